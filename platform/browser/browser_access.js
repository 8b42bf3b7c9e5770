// browser_access.js: the page side of the access layer (an Emscripten JS library): the game's pen
// targets as focusable elements over the canvas (the board as a grid of cells, the buttons, an
// open panel as a dialog with its answers), the keys that move and use the core's focus, a
// polite live region that says what a tap changed, and the counters' words to read at any time.
// Every word comes with the description (browser_access.cpp); this only places them.
//
// One focus: the core's. Keys become access actions for the core; a focus that the page itself
// gives an element (a screen reader moving to it) asks the core to focus that target; and after
// each change the core's focus is put back onto the page as DOM focus. The elements never take
// the pointer: pen input still goes to the canvas, and the frames stay the game's own.

mergeInto(LibraryManager.library, {
  $TovrinAccess__deps: ['$TovrinDevice'],
  $TovrinAccess: {
    // Page event records (browser_access.h) and the core's access actions.
    ACTION: 16,
    FOCUS: 17,
    CLICK: 18,
    UP: 0,
    DOWN: 1,
    LEFT: 2,
    RIGHT: 3,
    NEXT: 4,
    PREVIOUS: 5,
    TAP: 6,
    ESCAPE: 7,
    // The description's numbers (platform/device.h).
    CELL: 0,
    BUTTON: 1,
    PANEL_NONE: 0,

    layer: null,
    grid: null,
    cells: [],
    buttons: null,
    dialog: null,
    dialogName: null,
    dialogText: null,
    live: null,
    status: null,
    // Elements by the what of a button or an answer.
    named: {},
    // The element of each target of the description shown, by index.
    elements: [],
    description: null,
    focus: -1,
    // Set while the page itself puts the core's focus onto an element.
    moving: false,
    announced: [],
    announcedAt: [],

    // Only a value that changes is written, so a screen reader hears of nothing else.
    name: function (element, words) {
      if (element.getAttribute('aria-label') !== words) element.setAttribute('aria-label', words);
    },

    // A position of the 240 x 320 screen as a share of the layer, which covers the canvas.
    place: function (element, left, top, right, bottom) {
      var box = [left, top, right, bottom].join(' ');
      if (element.tovrinBox === box) return;
      element.tovrinBox = box;
      var style = element.style;
      style.left = (left * 100) / TovrinDevice.WIDTH + '%';
      style.top = (top * 100) / TovrinDevice.HEIGHT + '%';
      style.width = ((right - left) * 100) / TovrinDevice.WIDTH + '%';
      style.height = ((bottom - top) * 100) / TovrinDevice.HEIGHT + '%';
    },

    target: function (parent, role) {
      var element = document.createElement('div');
      element.className = 'access-target';
      element.setAttribute('role', role);
      element.tabIndex = -1;
      parent.appendChild(element);
      return element;
    },

    // The layer follows the canvas's box, whatever size and place the page gives the canvas.
    follow: function () {
      var access = TovrinAccess;
      var canvas = TovrinDevice.canvas;
      if (!access.layer || !canvas) return;
      var box = canvas.getBoundingClientRect();
      var stage = access.layer.offsetParent;
      var origin = stage ? stage.getBoundingClientRect() : { left: 0, top: 0 };
      var style = access.layer.style;
      style.left = box.left - origin.left + 'px';
      style.top = box.top - origin.top + 'px';
      style.width = box.width + 'px';
      style.height = box.height + 'px';
    },

    install: function () {
      var access = TovrinAccess;
      var device = TovrinDevice;
      var canvas = device.canvas;
      if (!canvas || access.layer) return;
      var layer = document.createElement('div');
      layer.id = 'access';
      canvas.insertAdjacentElement('afterend', layer);
      access.layer = layer;

      var grid = document.createElement('div');
      grid.setAttribute('role', 'grid');
      grid.setAttribute('aria-label', 'Board');
      grid.setAttribute('aria-rowcount', '12');
      grid.setAttribute('aria-colcount', '12');
      grid.className = 'access-group';
      layer.appendChild(grid);
      access.grid = grid;
      for (var row = 0; row < 12; ++row) {
        var line = document.createElement('div');
        line.setAttribute('role', 'row');
        line.setAttribute('aria-rowindex', String(row + 1));
        line.setAttribute('aria-label', 'Row ' + (row + 1));
        line.className = 'access-group';
        grid.appendChild(line);
        var cells = [];
        for (var column = 0; column < 12; ++column) {
          var cell = access.target(line, 'gridcell');
          cell.setAttribute('aria-colindex', String(column + 1));
          cells.push(cell);
        }
        access.cells.push(cells);
      }

      access.buttons = document.createElement('div');
      access.buttons.className = 'access-group';
      layer.appendChild(access.buttons);

      var dialog = document.createElement('div');
      dialog.className = 'access-group';
      dialog.setAttribute('role', 'dialog');
      dialog.setAttribute('aria-modal', 'true');
      dialog.id = 'access-panel';
      access.dialogName = document.createElement('h2');
      access.dialogName.id = 'access-panel-name';
      access.dialogName.className = 'access-words';
      // The panel's text, to read within the dialog; the announcement of its opening says it,
      // so it is not the dialog's description as well, which a reader would say again.
      access.dialogText = document.createElement('p');
      access.dialogText.id = 'access-panel-text';
      access.dialogText.className = 'access-words';
      dialog.appendChild(access.dialogName);
      dialog.appendChild(access.dialogText);
      dialog.setAttribute('aria-labelledby', 'access-panel-name');
      dialog.hidden = true;
      layer.appendChild(dialog);
      access.dialog = dialog;

      // Beside the layer, not in it, so that what it says stays while the game is paused.
      var live = document.createElement('div');
      live.id = 'access-news';
      live.className = 'access-words';
      live.setAttribute('role', 'status');
      live.setAttribute('aria-live', 'polite');
      layer.insertAdjacentElement('afterend', live);
      access.live = live;
      // The counters as words, for a reader to find at any time: no live region, since the
      // announcements already tell of each change worth hearing.
      var status = document.createElement('p');
      status.id = 'access-status';
      status.className = 'access-words';
      live.insertAdjacentElement('afterend', status);
      access.status = status;

      layer.addEventListener('focusin', function (event) {
        var index = access.elements.indexOf(event.target);
        if (access.moving || index < 0 || index === access.focus) return;
        device.push(access.FOCUS, index, access.description.serial);
      });
      // A screen reader's click (its default action): the pen cannot reach the elements.
      layer.addEventListener('click', function (event) {
        var index = access.elements.indexOf(event.target);
        if (index < 0 || !device.playing()) return;
        event.preventDefault();
        if (!access.description.targets[index][4]) return;
        device.push(access.CLICK, index, access.description.serial);
      });

      window.addEventListener('keydown', function (event) {
        // A key the device already took (Enter or Space resuming the paused game, which may
        // show the game again before this listener runs) taps nothing.
        if (event.defaultPrevented || !device.playing() || !access.ownsKeys()) return;
        var key = access.keyAction(event);
        if (!key.taken) return;
        // Tab stays on the game's targets, and the arrows and Space scroll nothing.
        event.preventDefault();
        if (key.action >= 0) device.push(access.ACTION, key.action, 0);
      });

      window.addEventListener('resize', access.follow);
      if (typeof ResizeObserver === 'function') new ResizeObserver(access.follow).observe(canvas);
      access.follow();
      window.tovrin = window.tovrin || {};
      window.tovrin.announced = access.announced;
      window.tovrin.announcedAt = access.announcedAt;
    },

    // What a key event does to the focus, as the keyboard's table has it on every device
    // (platform/keyboard; tests/browser/page_keys_test.mjs holds the page to it): `taken` for the
    // focus's keys, kept from the browser, and `action` the access action or -1. The arrows and Tab
    // move the focus and repeat while held, Enter and Space tap and Escape is the open panel's way
    // out, once per press, as a pen held down taps once; with Ctrl, Alt or the system key held no
    // key is the focus's.
    keyAction: function (event) {
      var none = { taken: false, action: -1 };
      if (event.ctrlKey || event.altKey || event.metaKey) return none;
      var action = -1;
      var once = false;
      switch (event.code) {
        case 'ArrowUp':
          action = TovrinAccess.UP;
          break;
        case 'ArrowDown':
          action = TovrinAccess.DOWN;
          break;
        case 'ArrowLeft':
          action = TovrinAccess.LEFT;
          break;
        case 'ArrowRight':
          action = TovrinAccess.RIGHT;
          break;
        case 'Tab':
          action = event.shiftKey ? TovrinAccess.PREVIOUS : TovrinAccess.NEXT;
          break;
        case 'Enter':
        case 'NumpadEnter':
        case 'Space':
          action = TovrinAccess.TAP;
          once = true;
          break;
        case 'Escape':
          action = TovrinAccess.ESCAPE;
          once = true;
          break;
        default:
          return none;
      }
      return { taken: true, action: once && event.repeat ? -1 : action };
    },

    // The keys are the game's while nothing else of the page has the focus: a control of the
    // page around the game keeps its own Enter, Space and Tab.
    ownsKeys: function () {
      var active = document.activeElement;
      return (
        !active ||
        active === document.body ||
        active === document.documentElement ||
        active === TovrinDevice.canvas ||
        TovrinAccess.layer.contains(active)
      );
    },

    announce: function (text) {
      var access = TovrinAccess;
      access.announced.push(text);
      // How many frames the page had drawn by then: when it was said, as the game's steps count it.
      access.announcedAt.push(TovrinDevice.stats.frames);
      // Emptied first, so that the same words said twice are heard twice.
      access.live.textContent = '';
      access.live.textContent = text;
    },

    show: function (description) {
      var access = TovrinAccess;
      access.description = description;
      var elements = [];
      var shown = { cells: false, buttons: false };
      var used = {};
      description.targets.forEach(function (target, index) {
        var kind = target[0];
        var what = target[1];
        var element;
        if (kind === access.CELL) {
          element = access.cells[target[2]][target[3]];
          shown.cells = true;
        } else {
          element = access.named[what];
          var parent = kind === access.BUTTON ? access.buttons : access.dialog;
          if (!element || element.parentNode !== parent) {
            if (element) element.remove();
            element = access.target(parent, 'button');
            access.named[what] = element;
          }
          element.hidden = false;
          used[what] = true;
          if (kind === access.BUTTON) shown.buttons = true;
        }
        access.name(element, target[9]);
        if (target[4]) element.removeAttribute('aria-disabled');
        else if (!element.hasAttribute('aria-disabled')) element.setAttribute('aria-disabled', 'true');
        access.place(element, target[5], target[6], target[7], target[8]);
        elements[index] = element;
      });
      Object.keys(access.named).forEach(function (what) {
        if (!used[what]) access.named[what].hidden = true;
      });
      access.grid.hidden = !shown.cells;
      access.buttons.hidden = !shown.buttons;
      var panelOpen = description.panel !== access.PANEL_NONE;
      access.dialog.hidden = !panelOpen;
      if (panelOpen) {
        access.dialogName.textContent = description.title;
        access.dialogText.textContent = description.words;
      }
      if (access.status.textContent !== description.status) access.status.textContent = description.status;
      access.elements = elements;
      if (description.news) access.announce(description.news);
    },

    // Puts the core's focus onto the page: DOM focus on its element and the outline shown, or,
    // while the core's focus is hidden (after pen input), neither.
    placeFocus: function (focus) {
      var access = TovrinAccess;
      access.focus = focus;
      var element = focus >= 0 ? access.elements[focus] : null;
      access.elements.forEach(function (each) {
        var index = each === element ? 0 : -1;
        if (each.tabIndex !== index) each.tabIndex = index;
      });
      if (!element) {
        access.layer.classList.remove('keys');
        if (access.layer.contains(document.activeElement)) document.activeElement.blur();
        return;
      }
      access.layer.classList.add('keys');
      if (document.activeElement !== element) {
        access.moving = true;
        try {
          element.focus({ preventScroll: true });
        } finally {
          access.moving = false;
        }
      }
    },
  },

  BrowserAccessShow__deps: ['$TovrinAccess'],
  BrowserAccessShow: function (description, focus) {
    var access = TovrinAccess;
    var start = performance.now();
    access.install();
    if (!access.layer) return;
    if (description) access.show(JSON.parse(UTF8ToString(description)));
    access.placeFocus(focus);
    // What keeping the elements up to date costs, for measuring it (window.tovrin.stats).
    var stats = TovrinDevice.stats;
    stats.accessShown = (stats.accessShown || 0) + 1;
    stats.accessMs = (stats.accessMs || 0) + performance.now() - start;
  },
});
