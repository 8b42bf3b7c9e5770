# access_atk_test.py: the real game read by real AT-SPI clients (pyatspi, then Orca) on a private
# Xvfb and session bus, played by keys, checked against the device's trace of its description.
#
# Run as: /usr/bin/python3 access_atk_test.py GAME [orca]. It starts Xvfb, then runs itself again
# inside dbus-run-session with a HOME and runtime folder of its own, so nothing of the machine's
# own session (nor another user's reader) is touched.
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

WAIT = 20.0  # generous: every step takes well under a second; this only bounds a failure
failures = []


def Check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return condition


def Outer(game, mode):
    work = tempfile.mkdtemp(prefix="tovrin-atk-test-")
    try:
        read, write = os.pipe()
        # -noreset: without it the server resets whenever its last client leaves (the bus's
        # helpers look at the display and go), and a game connecting meanwhile finds no display.
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                                   "-nolisten", "tcp", "-noreset"], pass_fds=[write],
                                  stderr=subprocess.DEVNULL)
        os.close(write)
        number = os.read(read, 32).decode().strip()
        os.close(read)
        environment = dict(os.environ)
        for name in ["DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS",
                     "NO_AT_BRIDGE", "SPEECHD_ADDRESS", "XDG_CONFIG_HOME", "XDG_DATA_HOME"]:
            environment.pop(name, None)
        environment["DISPLAY"] = ":" + number
        environment["HOME"] = os.path.join(work, "home")
        environment["XDG_RUNTIME_DIR"] = os.path.join(work, "run")
        environment["TOVRIN_ATK_TEST_WORK"] = work
        os.makedirs(environment["HOME"])
        os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700)
        inner = subprocess.run(["dbus-run-session", "--", "/usr/bin/python3", __file__, game, mode,
                                "inner"], env=environment, timeout=300)
        server.terminate()
        server.wait(10)
        return inner.returncode
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# Inside the session.

def Pump(seconds, until=None):
    """Serves pyatspi's events for up to `seconds`, or until `until()` holds."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        if until is not None and until():
            return True
        time.sleep(0.01)
    return until is not None and until()


class Trace:
    """The device's account of the description it shows the readers (TOVRIN_TRACE)."""

    def __init__(self, path):
        self.path = path

    def Lines(self):
        try:
            with open(self.path) as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def Board(self):
        """The last description's cells: 144 letters, '.' empty, 'B' block, 'O' obstacle."""
        board = None
        for line in self.Lines():
            match = re.search(r" access \d+ panel (\d+) level (-?\d+) score (-?\d+) cells (\S+)$",
                              line)
            if match:
                board = match.group(4)
        return board

    def FocusMoves(self):
        return sum(1 for line in self.Lines() if re.search(r" access focus (-?\d+)$", line))

    def Focus(self):
        focus = None
        for line in self.Lines():
            match = re.search(r" access focus (-?\d+)$", line)
            if match:
                focus = int(match.group(1))
        return focus


STATES = {".": "empty", "B": "block", "O": "obstacle", "R": "removed"}


def CellWords(board, index):
    return "Row %d, column %d, %s" % (index // 12 + 1, index % 12 + 1, STATES[board[index]])


def FindApplication(pyatspi):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is not None and application.name == "Tovrin":
            return application
    return None


def Children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def Role(node):
    return node.getRoleName()


def Parts(frame):
    parts = {"table": None, "buttons": [], "dialog": None, "status": None, "notification": None}
    for child in Children(frame):
        role = Role(child)
        if role == "table":
            parts["table"] = child
        elif role == "push button":
            parts["buttons"].append(child)
        elif role == "dialog":
            parts["dialog"] = child
        elif role == "status bar":
            parts["status"] = child
        elif role == "notification":
            parts["notification"] = child
    return parts


def CheckBoard(pyatspi, table, board, when):
    """Every cell's name and place against the trace's board."""
    if not Check(table is not None, when + ": the frame holds the board's table"):
        return
    grid = table.queryTable()
    Check(grid.nRows == 12 and grid.nColumns == 12,
          "%s: the table is 12 x 12 (%d x %d)" % (when, grid.nRows, grid.nColumns))
    wrong = []
    for index in range(144):
        cell = grid.getAccessibleAt(index // 12, index % 12)
        if cell is None or cell.name != CellWords(board, index):
            wrong.append("%d: %r, not %r" % (index, cell.name if cell else None,
                                            CellWords(board, index)))
        elif Role(cell) != "table cell":
            wrong.append("%d: role %s" % (index, Role(cell)))
    Check(not wrong, "%s: the cells say what the board holds (%s)" % (when, "; ".join(wrong[:4])))


def SlideTimes(trace):
    """When the last panel was first described and when its slide ended (the game's next wait
    for input), on the monotonic clock the trace and this script share, in seconds."""
    described = None
    ended = None
    for line in trace.Lines():
        match = re.match(r"(\d+) (access \d+ panel (\d+)|sleep )", line)
        if not match:
            continue
        when = int(match.group(1)) / 1e6
        if match.group(3) is not None:
            if match.group(3) != "0" and described is None:
                described, ended = when, None
            elif match.group(3) == "0":
                described = None if ended is None else described
        elif described is not None and ended is None:
            ended = when
    return described, ended


def CheckDuringSlide(trace, changes):
    """The dialog reaches the readers, and the game answers them, while the panel still slides."""
    Check(Pump(WAIT, lambda: SlideTimes(trace)[1] is not None), "the panel's slide ends")
    described, ended = SlideTimes(trace)
    added = [(came, answered) for kind, _, child, came, answered in changes
             if kind.startswith("object:children-changed:add") and child == "dialog"]
    if not Check(described is not None and ended is not None and added,
                 "the trace shows the panel's slide, and the dialog came"):
        return
    came, answered = added[0]
    print("the dialog came %.3f s, answered %.3f s after the panel was described; its slide "
          "ended after %.3f s" % (came - described, answered - described, ended - described),
          flush=True)
    # The slide takes over a second; a dialog told of only at its end comes after it.
    Check(came < ended and answered < ended,
          "the dialog came %.3f s and was answered about %.3f s after the panel was described, "
          "before its slide ended at %.3f s" % (came - described, answered - described,
                                                ended - described))


def PressKey(pyatspi, symbol):
    """A key press and release through the X test extension, as a player's key."""
    pyatspi.Registry.generateKeyboardEvent(symbol, None, pyatspi.KEY_SYM)


KEY_RIGHT = 0xFF53
KEY_LEFT = 0xFF51
KEY_DOWN = 0xFF54
KEY_RETURN = 0xFF0D
KEY_ESCAPE = 0xFF1B


class Events:
    def __init__(self, pyatspi):
        self.focused = []  # objects that gained the focused state, in order
        self.notices = []  # names of notifications that turned showing
        self.changes = []  # (kind, parent role, child role) of children-changed events
        pyatspi.Registry.registerEventListener(self.OnFocus, "object:state-changed:focused")
        pyatspi.Registry.registerEventListener(self.OnShowing, "object:state-changed:showing")
        pyatspi.Registry.registerEventListener(self.OnChildren, "object:children-changed")

    def OnFocus(self, event):
        if event.detail1 == 1:
            self.focused.append((event.source, event.source.name))

    def OnShowing(self, event):
        if event.detail1 == 1 and event.source is not None and Role(event.source) == "notification":
            self.notices.append(event.source.name)

    def OnChildren(self, event):
        came = time.monotonic()
        child = event.any_data
        parent = Role(event.source)
        # Only the frame's children are asked their role: a cell's would be a question to the
        # game for each of the board's 144.
        role = Role(child) if child and parent == "frame" else None
        answered = None
        if role == "dialog" and event.type.startswith("object:children-changed:add"):
            # A question the game must answer itself (no client's cache holds its words in the
            # reader's language), as a reader asks about a dialog it was told of.
            child.getLocalizedRoleName()
            answered = time.monotonic()
        self.changes.append((event.type, parent, role, came, answered))


def StartGame(work, game, extra):
    environment = dict(os.environ)
    environment["TOVRIN_TRACE"] = os.path.join(work, "trace")
    environment["SDL_AUDIODRIVER"] = "dummy"
    environment.update(extra)
    errors = open(os.path.join(work, "game-errors"), "w")
    return subprocess.Popen([game], env=environment, stderr=errors)


def WaitForGame(pyatspi, trace):
    application = None

    def Found():
        nonlocal application
        application = FindApplication(pyatspi)
        return application is not None and trace.Board() is not None and trace.Focus() is None \
            and application.childCount == 1
    Pump(WAIT, Found)
    return application


def FocusedCell(events, count_before):
    for source, name in events.focused[count_before:]:
        if Role(source) == "table cell":
            return source, name
    return None, None


def PlayByKeys(pyatspi, work, trace):
    """The tree, its focus and its announcements while a game is played by keys."""
    events = Events(pyatspi)
    application = WaitForGame(pyatspi, trace)
    if not Check(application is not None, "the game's application is on the accessibility bus"):
        return
    frame = application.getChildAtIndex(0)
    Check(Role(frame) == "frame" and frame.name == "Tovrin", "the window is a frame named Tovrin")
    parts = Parts(frame)
    # The start-up picture covers the board: the tree holds what the screen shows, no cells.
    Check(parts["table"] is None and trace.Board() == "-" * 144,
          "start-up: no table while the picture covers the board")
    names = [button.name for button in parts["buttons"]]
    Check(names == ["Start/Stop", "Help", "About", "Minimise", "Exit"],
          "the five buttons are push buttons by their names (%r)" % names)
    Check(parts["status"] is not None and parts["status"].name == "No game.",
          "the status says there is no game")
    Check(parts["dialog"] is None, "no dialog before a panel opens")
    start = parts["buttons"][0]
    action = start.queryAction()
    Check(action.nActions == 1 and action.getName(0) == "click", "a button has a click action")

    # The reader's click on Start/Stop deals level 1.
    notices = len(events.notices)
    action.doAction(0)
    Check(Pump(WAIT, lambda: any("Level 1 begins." in n for n in events.notices[notices:])),
          "the start of level 1 is announced (%r)" % events.notices[notices:])
    Pump(WAIT, lambda: parts["status"].name.startswith("Level 1."))
    Check(parts["status"].name.startswith("Level 1. Score "),
          "the status follows the game (%r)" % parts["status"].name)
    Pump(1.0)
    board = trace.Board()
    parts = Parts(frame)
    CheckBoard(pyatspi, parts["table"], board, "level 1 dealt")

    # An arrow shows the focus, more arrows move it: every focus event names its cell.
    seen = len(events.focused)
    PressKey(pyatspi, KEY_RIGHT)
    Check(Pump(WAIT, lambda: FocusedCell(events, seen)[0] is not None),
          "the first arrow brings a focus event on a cell")
    empty = None
    for step in range(30):
        seen = len(events.focused)
        PressKey(pyatspi, KEY_RIGHT if (step // 11) % 2 == 0 else KEY_DOWN)
        if not Check(Pump(WAIT, lambda: FocusedCell(events, seen)[0] is not None),
                     "an arrow moves the focus to another cell (step %d)" % step):
            return
        source, name = FocusedCell(events, seen)
        index = trace.Focus()
        Check(index is not None and name == CellWords(board, index),
              "the focus event names the focused cell (%r, trace %r)" %
              (name, CellWords(board, index) if index is not None else None))
        Check(source.getState().contains(pyatspi.STATE_FOCUSED), "the focused cell is focused")
        if board[index] == ".":
            empty = index
            break
    if not Check(empty is not None, "the arrows reach an empty cell"):
        return

    # Enter places a block there: it is announced, and the cell's name says so.
    notices = len(events.notices)
    changes = len(events.changes)
    PressKey(pyatspi, KEY_RETURN)
    spoken = "Block placed at row %d, column %d." % (empty // 12 + 1, empty % 12 + 1)
    lost = "Five in a row: the game is lost."
    Check(Pump(WAIT, lambda: any(spoken in n or lost in n for n in events.notices[notices:])),
          "the placed block is announced (%r, wanted %r)" % (events.notices[notices:], spoken))
    if any(lost in n for n in events.notices[notices:]):
        # Some deals lose on the first block: then the lost panel is the one that slides in.
        Check(Pump(WAIT, lambda: Parts(frame)["dialog"] is not None) and
              Parts(frame)["dialog"].name == "Game over", "the lost panel is a dialog")
        CheckDuringSlide(trace, events.changes[changes:])
        return
    Pump(1.0)
    after = trace.Board()
    Check(after is not None and after[empty] in "BR", "the trace has the block in its cell (%r)" % [l for l in trace.Lines() if " access " in l][-4:])
    if after is not None and after[empty] == "B":
        cell = parts["table"].queryTable().getAccessibleAt(empty // 12, empty % 12)
        Check(cell.name == CellWords(after, empty), "the cell's name says block (%r)" % cell.name)
    parts = Parts(frame)
    if parts["table"] is not None:
        CheckBoard(pyatspi, parts["table"], after, "after the block")

    # About opens its panel: a dialog by its short name, its text reachable, its answer a button.
    parts = Parts(frame)
    about = [b for b in parts["buttons"] if b.name == "About"]
    if Check(len(about) == 1, "the About button is there to press"):
        changes = len(events.changes)
        about[0].queryAction().doAction(0)
        Check(Pump(WAIT, lambda: Parts(frame)["dialog"] is not None), "the About panel is a dialog")
        dialog = Parts(frame)["dialog"]
        if dialog is not None:
            Check(dialog.name == "About", "the dialog is named About (%r)" % dialog.name)
            inside = Children(dialog)
            labels = [c for c in inside if Role(c) == "label"]
            answers = [c for c in inside if Role(c) == "push button"]
            Check(len(labels) == 1 and len(labels[0].name) > 10, "its text is a label in it")
            Check(len(answers) >= 1, "its answers are push buttons in it")
            Check(Pump(WAIT, lambda: any(kind.startswith("object:children-changed:add") and
                                         child == "dialog"
                                         for kind, _, child, _, _ in events.changes[changes:])),
                  "the dialog came with a children-changed event (%r)" % [c for c in events.changes[changes:] if c[1] != "table"][:8])
            CheckDuringSlide(trace, events.changes[changes:])
            # An Escape pressed while the panel still slides in does not answer it: asked again
            # until it does.
            gone = False
            end = time.monotonic() + WAIT
            while not gone and time.monotonic() < end:
                PressKey(pyatspi, KEY_ESCAPE)
                gone = Pump(2.0, lambda: Parts(frame)["dialog"] is None)
            Check(gone, "Escape takes the dialog away")
            Check(Pump(WAIT, lambda: any(kind.startswith("object:children-changed:remove") and
                                         child == "dialog"
                                         for kind, _, child, _, _ in events.changes[changes:])),
                  "the dialog went with a children-changed event")
            Check(Pump(WAIT, lambda: Parts(frame)["table"] is not None),
                  "the board's table is back after the panel")


# ---------------------------------------------------------------------------------------------
# Orca, with a stand-in speech server that keeps what it is told to say.

class SpeechServer:
    def __init__(self, path):
        self.spoken = []
        self.commands = []  # every command line, for a failure's account
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(8)
        threading.Thread(target=self.Accept, daemon=True).start()

    def Accept(self):
        while True:
            connection, _ = self.listener.accept()
            threading.Thread(target=self.Serve, args=(connection,), daemon=True).start()

    def Serve(self, connection):
        lines = connection.makefile("rb")
        speaking = None
        for raw in lines:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            if speaking is not None:
                if line == ".":
                    # Orca speaks SSML with index marks: the words alone.
                    words = re.sub(r"<[^>]*>", "", " ".join(speaking))
                    self.spoken.append(re.sub(r"\s+", " ", words).strip())
                    speaking = None
                    connection.sendall(b"225-1\r\n225 OK MESSAGE QUEUED\r\n")
                else:
                    speaking.append(line[1:] if line.startswith("..") else line)
                continue
            command = line.split(" ")[0].upper()
            self.commands.append(line)
            if command == "SPEAK":
                speaking = []
                connection.sendall(b"230 OK RECEIVING DATA\r\n")
            elif line.upper().startswith("HISTORY GET CLIENT_ID"):
                connection.sendall(b"245-1\r\n245 OK CLIENT ID SENT\r\n")
            elif command == "LIST":
                # One module, one voice: name, language, variant.
                connection.sendall(b"250-stand-in\tnone\tnone\r\n250 OK LIST SENT\r\n")
            elif command == "QUIT":
                connection.sendall(b"231 HAPPY HACKING\r\n")
                break
            else:
                connection.sendall(b"200 OK\r\n")


def CheckSaidOnce(speech, said, frame):
    """The open panel's text reaches the speech once: by the announcement or with the dialog,
    not by both."""
    if not Check(Pump(WAIT, lambda: Parts(frame)["dialog"] is not None), "the panel is a dialog"):
        return
    labels = [c for c in Children(Parts(frame)["dialog"]) if Role(c) == "label"]
    if not Check(len(labels) == 1 and labels[0].name, "the dialog holds its text"):
        return
    # Its first line, as the speech has it (spaces for line breaks).
    line = re.sub(r"\s+", " ", labels[0].name.split(".")[0]).strip()
    Pump(WAIT, lambda: any(line in s for s in speech.spoken[said:]))
    # Time for a second telling: Orca speaks a dialog well within this once it is told of it.
    Pump(3.0)
    times = sum(s.count(line) for s in speech.spoken[said:])
    Check(times == 1, "Orca says the panel's text once (%d times: %r)" %
          (times, speech.spoken[said:]))


def PlayWithOrca(pyatspi, work, trace):
    """Orca speaks the cell an arrow focuses and the placed block, and the arrows still play."""
    speech = SpeechServer(os.path.join(work, "speech"))
    application = WaitForGame(pyatspi, trace)
    if not Check(application is not None, "the game's application is on the accessibility bus"):
        return
    environment = dict(os.environ)
    environment["SPEECHD_ADDRESS"] = "unix_socket:" + os.path.join(work, "speech")
    log = open(os.path.join(work, "orca-output"), "w")
    # As /usr/bin/orca starts it, less its look for other readers of the same user (and its
    # --replace, which would end them): other users' processes share this machine.
    start = ("import sys; from orca import orca; manager = orca.getSettingsManager(); "
             "manager.activate(None, {}); sys.path.insert(0, manager.getPrefsDir()); "
             "sys.exit(orca.main())")
    orca = subprocess.Popen(["/usr/bin/python3", "-c", start],
                            env=environment, stdout=log, stderr=log)
    try:
        Check(Pump(WAIT, lambda: len(speech.spoken) > 0), "Orca starts and speaks")
        Pump(1.5)
        frame = application.getChildAtIndex(0)
        start = [b for b in Parts(frame)["buttons"] if b.name == "Start/Stop"][0]
        said = len(speech.spoken)
        start.queryAction().doAction(0)
        Pump(WAIT, lambda: Parts(frame)["status"].name.startswith("Level 1."))
        # The deal brings the board's 144 cells: the announcement after them is not lost in
        # their signals (Orca drops a notification that comes in a flood of them).
        Check(Pump(WAIT, lambda: any("Level 1 begins." in s for s in speech.spoken[said:])),
              "Orca announces the start of level 1 (%r)" % speech.spoken[said:])
        Pump(1.0)
        board = trace.Board()
        # The first arrow shows the focus (or moves it from Start/Stop, which the click focused);
        # those after it move it, and Orca says where it went.
        moves = trace.FocusMoves()
        PressKey(pyatspi, KEY_RIGHT)
        Pump(WAIT, lambda: trace.FocusMoves() > moves)
        Pump(0.3)
        empty = None
        for step in range(30):
            before = trace.Focus()
            moves = trace.FocusMoves()
            said = len(speech.spoken)
            key = KEY_RIGHT if (step // 11) % 2 == 0 else KEY_DOWN
            PressKey(pyatspi, key)
            if not Check(Pump(WAIT, lambda: trace.Focus() != before),
                         "with Orca running an arrow still moves the game's focus (step %d)" % step):
                return
            # Time for a second move, if Orca's key grab handed the key on twice.
            Pump(0.3)
            index = trace.Focus()
            Check(trace.FocusMoves() == moves + 1,
                  "one arrow moves the focus once with Orca running (%d moves)" %
                  (trace.FocusMoves() - moves))
            if before < 144 and index < 144:
                Check(index - before == (1 if key == KEY_RIGHT else 12),
                      "an arrow moves the focus one cell (from %d to %d)" % (before, index))
            board = trace.Board()
            words = CellWords(board, index)
            Check(Pump(WAIT, lambda: any(words in s for s in speech.spoken[said:])),
                  "Orca says the focused cell (%r, wanted %r)" % (speech.spoken[said:], words))
            if board[index] == ".":
                empty = index
                break
        if not Check(empty is not None, "the arrows reach an empty cell"):
            return
        said = len(speech.spoken)
        PressKey(pyatspi, KEY_RETURN)
        spoken = "Block placed at row %d, column %d." % (empty // 12 + 1, empty % 12 + 1)
        lost = "You have lost."
        Check(Pump(WAIT, lambda: any(spoken in s or lost in s for s in speech.spoken[said:])),
              "Orca announces the placed block (%r, wanted %r)" % (speech.spoken[said:], spoken))
        if any(lost in s for s in speech.spoken[said:]):
            # Some deals lose on the first block: the lost panel is the one that opens.
            CheckSaidOnce(speech, said, frame)
        else:
            # About opens its panel: Orca says its text, once.
            Pump(1.0)
            said = len(speech.spoken)
            about = [b for b in Parts(frame)["buttons"] if b.name == "About"]
            if Check(len(about) == 1, "the About button is there to press"):
                about[0].queryAction().doAction(0)
                CheckSaidOnce(speech, said, frame)
        print("Orca said: %r" % speech.spoken, flush=True)
    finally:
        orca.terminate()
        try:
            orca.wait(10)
        except subprocess.TimeoutExpired:
            orca.kill()
        log.close()
        if failures:
            print("speech commands: %r" % speech.commands[:40])
            with open(os.path.join(work, "orca-output")) as output:
                print("Orca's output (its end):\n" + output.read()[-3000:])


def Inner(game, mode):
    work = os.environ["TOVRIN_ATK_TEST_WORK"]
    manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    import pyatspi
    trace = Trace(os.path.join(work, "trace"))
    player = StartGame(work, game, {})
    try:
        if mode == "orca":
            PlayWithOrca(pyatspi, work, trace)
        else:
            PlayByKeys(pyatspi, work, trace)
    finally:
        Check(player.poll() is None, "the game still runs")
        player.terminate()
        player.wait(10)
        manager.terminate()
        manager.wait(10)
        with open(os.path.join(work, "game-errors")) as errors:
            text = errors.read()
            if text:
                print("game's stderr:\n" + text)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print("usage: access_atk_test.py GAME [keys|orca]", file=sys.stderr)
        sys.exit(2)
    game = sys.argv[1]
    mode = sys.argv[2] if len(sys.argv) > 2 else "keys"
    if len(sys.argv) > 3 and sys.argv[3] == "inner":
        sys.exit(Inner(game, mode))
    sys.exit(Outer(game, mode))
