// browser_keep.js: the page side of the game's journal (an Emscripten JS library): the running
// game's journal, kept in the page's storage so that a page loaded again brings the game back,
// and the journal of ?replay=URL, fetched to be played.
//
// The journal goes to localStorage: its writes are synchronous, so a record is kept once its
// call returns, whatever happens to the page next (a reload, a closed tab, a tab the browser
// discards), and a game of 1,000 taps is some 11 KB, far inside its quota. Each byte is one
// character (0-255, which the browser stores as one byte), in pieces of at most PIECE
// characters under KEY + 0, 1, ...: a record rewrites only the last piece, so writing one costs
// the same late in a long game as early.
//
// One tab keeps the journal: the one that holds the Web Lock LOCK, from before its program
// starts until it ends. A second tab of the game, which hands over to the first, never reads,
// replays or clears it.

mergeInto(LibraryManager.library, {
  $TovrinKeep: {
    KEY: 'tovrin-journal-',
    PIECE: 4096,
    LOCK: 'tovrin-keep',
    // What the program does with a journal: the numbers of browser_device.cpp's BrowserPlan.
    PLAN_KEEP: 0, // a new game, kept
    PLAN_RESUME: 1, // the kept game, brought back and kept on
    PLAN_WATCH: 2, // ?replay=URL: the fetched journal, played at the game's pace (&fast: at once)
    PLAN_ALONE: 3, // a game not kept (another tab keeps one, or the page cannot keep)
    PLAN_NOTHING: 4, // ?replay=URL that could not be fetched: nothing runs

    keeping: false, // this tab writes the journal to storage
    pieces: 0, // pieces in storage
    last: '', // the last piece's text
    parts: [], // the whole journal of this run, as written: window.tovrin.journal()
    size: 0,
    bytes: null, // the journal to replay, until the program takes it
    release: null, // lets go of the lock

    // Which of the plans this page's program follows; `bytes` holds the journal it replays.
    plan: function () {
      var keep = TovrinKeep;
      var address = new URLSearchParams(location.search).get('replay');
      if (address !== null) return keep.fetchJournal(address);
      return keep.claim().then(function (held) {
        if (!held) return keep.PLAN_ALONE;
        keep.keeping = true;
        var text = keep.read();
        if (text === null) return keep.PLAN_ALONE;
        if (text === '') return keep.PLAN_KEEP;
        keep.bytes = new Uint8Array(text.length);
        for (var i = 0; i < text.length; ++i) keep.bytes[i] = text.charCodeAt(i);
        keep.remember(keep.bytes);
        return keep.PLAN_RESUME;
      });
    },

    // Resolves to true once this tab holds the lock, false when another tab does (or the page
    // has no locks: not served securely, where the tabs could not tell whose journal it is).
    claim: function () {
      var keep = TovrinKeep;
      if (!navigator.locks) return Promise.resolve(false);
      return new Promise(function (resolve) {
        navigator.locks
          .request(keep.LOCK, { ifAvailable: true }, function (lock) {
            if (!lock) {
              resolve(false);
              return undefined;
            }
            resolve(true);
            return new Promise(function (done) {
              keep.release = done;
            });
          })
          .catch(function () {
            resolve(false);
          });
      });
    },

    // The kept journal's text ('' for none), or null when the storage cannot be used.
    read: function () {
      var keep = TovrinKeep;
      try {
        var pieces = [];
        for (;;) {
          var piece = localStorage.getItem(keep.KEY + pieces.length);
          if (piece === null) break;
          pieces.push(piece);
        }
        keep.pieces = pieces.length;
        keep.last = pieces.length > 0 ? pieces[pieces.length - 1] : '';
        return pieces.join('');
      } catch (e) {
        console.warn('tovrin: the game cannot be kept here: ' + e);
        keep.keeping = false;
        return null;
      }
    },

    remember: function (bytes) {
      TovrinKeep.parts.push(bytes);
      TovrinKeep.size += bytes.length;
    },

    // The program's records, as they are made.
    write: function (bytes) {
      var keep = TovrinKeep;
      keep.remember(bytes);
      if (!keep.keeping) return;
      var text = String.fromCharCode.apply(null, bytes);
      var at = keep.pieces - 1;
      var piece = keep.last;
      if (keep.pieces === 0 || piece.length >= keep.PIECE) {
        at = keep.pieces;
        piece = '';
      }
      piece += text;
      try {
        localStorage.setItem(keep.KEY + at, piece);
      } catch (e) {
        // A full quota or storage turned off: the game goes on, no longer kept. What is kept
        // would bring back a moment long past, so it goes too.
        keep.keeping = false;
        console.warn('tovrin: the game can no longer be kept (' + e + '); a reload will start afresh');
        keep.clear();
        return;
      }
      keep.pieces = at + 1;
      keep.last = piece;
    },

    // Forgets the kept journal: the first piece first, so that a page that goes meanwhile
    // leaves nothing that reads as a journal; then every piece, a stale one past the end too.
    clear: function () {
      var keep = TovrinKeep;
      keep.pieces = 0;
      keep.last = '';
      try {
        localStorage.removeItem(keep.KEY + 0);
        var names = [];
        for (var i = 0; i < localStorage.length; ++i) {
          var name = localStorage.key(i);
          if (name !== null && name.indexOf(keep.KEY) === 0) names.push(name);
        }
        names.forEach(function (name) {
          localStorage.removeItem(name);
        });
      } catch (e) {}
    },

    // The kept journal was refused: dropped, and this run keeps its own from the start.
    drop: function (line) {
      var keep = TovrinKeep;
      console.warn('tovrin: the kept game is dropped and a new one starts: ' + line);
      keep.clear();
      keep.parts = [];
      keep.size = 0;
    },

    // ?replay=URL: the journal at that address of this site. Resolves to PLAN_WATCH with the
    // bytes, or to PLAN_NOTHING after saying on the page why there are none.
    fetchJournal: function (address) {
      var keep = TovrinKeep;
      var url = null;
      try {
        url = new URL(address, location.href);
      } catch (e) {}
      if (url === null || url.origin !== location.origin) {
        keep.say('Only a journal of this site can be replayed, not ' + (url ? url.href : address) + '.');
        return Promise.resolve(keep.PLAN_NOTHING);
      }
      return fetch(url.href)
        .then(function (response) {
          if (!response.ok) throw new Error('it answered ' + response.status + ' ' + response.statusText);
          return response.arrayBuffer();
        })
        .then(function (buffer) {
          keep.bytes = new Uint8Array(buffer);
          return keep.PLAN_WATCH;
        })
        .catch(function (error) {
          keep.say('The journal ' + url.href + ' could not be fetched: ' + (error && error.message ? error.message : error) + '.');
          return keep.PLAN_NOTHING;
        });
    },

    // One line on the page, in place of the game.
    say: function (line) {
      console.warn('tovrin: ' + line);
      var reason = document.getElementById('failed-reason');
      if (reason) reason.textContent = line;
      document.body.setAttribute('data-state', 'failed');
    },

    // The whole journal of this run so far, header first.
    journal: function () {
      var keep = TovrinKeep;
      var all = new Uint8Array(keep.size);
      var at = 0;
      keep.parts.forEach(function (part) {
        all.set(part, at);
        at += part.length;
      });
      return all;
    },

    install: function () {
      window.tovrin = window.tovrin || {};
      // For tests and tools: the running game's journal, whole, as a Uint8Array.
      window.tovrin.journal = TovrinKeep.journal;
      window.tovrin.keep = { plan: -1, replay: null, replayMs: -1 };
      // For the benchmarks (bench/browser): milliseconds for `count` records of 6 bytes kept, in
      // pieces of their own that are forgotten after.
      window.tovrin.benchKeep = function (count) {
        var keep = TovrinKeep;
        var saved = { KEY: keep.KEY, keeping: keep.keeping, pieces: keep.pieces, last: keep.last, parts: keep.parts, size: keep.size };
        keep.KEY = 'tovrin-bench-';
        keep.keeping = true;
        keep.pieces = 0;
        keep.last = '';
        var record = new Uint8Array([0x12, 0x03, 0x04, 0x13, 0x03, 0x04]);
        var start = performance.now();
        for (var i = 0; i < count; ++i) keep.write(record);
        var spent = performance.now() - start;
        keep.clear();
        Object.assign(keep, saved);
        return spent;
      };
    },
  },

  BrowserJournalPlan__deps: ['$TovrinKeep'],
  BrowserJournalPlan: function (size) {
    return Asyncify.handleSleep(function (wakeUp) {
      var keep = TovrinKeep;
      keep.install();
      keep.plan().then(function (plan) {
        window.tovrin.keep.plan = plan;
        HEAP32[size >> 2] = keep.bytes ? keep.bytes.length : 0;
        wakeUp(plan);
      });
    });
  },

  // ?replay=URL&fast: the journal played at once rather than at the game's pace.
  BrowserReplayFast: function () {
    return new URLSearchParams(location.search).has('fast') ? 1 : 0;
  },

  BrowserJournalCopy__deps: ['$TovrinKeep'],
  BrowserJournalCopy: function (out) {
    var keep = TovrinKeep;
    if (keep.bytes) HEAPU8.set(keep.bytes, out);
    keep.bytes = null;
  },

  BrowserJournalWrite__deps: ['$TovrinKeep'],
  BrowserJournalWrite: function (bytes, size) {
    TovrinKeep.write(HEAPU8.slice(bytes, bytes + size));
  },

  BrowserJournalDrop__deps: ['$TovrinKeep'],
  BrowserJournalDrop: function (line) {
    TovrinKeep.drop(UTF8ToString(line));
    window.tovrin.keep.plan = TovrinKeep.PLAN_KEEP;
  },

  // The journal of ?replay=URL is not one: the reader's line, on the page.
  BrowserJournalRefused__deps: ['$TovrinKeep'],
  BrowserJournalRefused: function (line) {
    TovrinKeep.say('The journal cannot be replayed: ' + UTF8ToString(line).replace(/^journal: /, '') + '.');
  },

  // The kept game's replay failed a check: its program is not the one that kept it. The page
  // starts again, with nothing kept; unless the program found the game running in another tab
  // (a tab that opened at the same moment), which is that tab's to keep.
  BrowserJournalFailed__deps: ['$TovrinKeep'],
  BrowserJournalFailed: function (line) {
    var keep = TovrinKeep;
    var link = Module['tovrinLink'];
    if (link && link.handedOver) return;
    keep.drop(UTF8ToString(line));
    keep.keeping = false;
    location.reload();
  },

  // How a replay ended (the numbers of JournalResult), its line, and how long it took.
  BrowserJournalReplayed__deps: ['$TovrinKeep'],
  BrowserJournalReplayed: function (result, line, milliseconds) {
    var text = UTF8ToString(line);
    window.tovrin.keep.replay = ['idle', 'playing', 'passed', 'failed', 'closed'][result];
    window.tovrin.keep.replayLine = text;
    window.tovrin.keep.replayMs = milliseconds;
    // A kept game's failure is told once, as it is dropped.
    if (text && window.tovrin.keep.plan === TovrinKeep.PLAN_WATCH) console.warn('tovrin: ' + text);
  },

  // The program's own end: the game is over and nothing is kept.
  BrowserJournalEnded__deps: ['$TovrinKeep'],
  BrowserJournalEnded: function () {
    var keep = TovrinKeep;
    var link = Module['tovrinLink'];
    if (keep.keeping && !(link && link.handedOver)) keep.clear();
    keep.keeping = false;
    if (keep.release) {
      keep.release();
      keep.release = null;
    }
  },
});
