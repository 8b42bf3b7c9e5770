// link_browser.js: the page side of the single-copy link (an Emscripten JS library). A tab that
// finds the game's names free takes a Web Lock on them and keeps it until the program ends; a
// later tab of the same site finds the lock taken, sends its request to come forward over a
// BroadcastChannel, and the tab that runs answers that it took it.

mergeInto(LibraryManager.library, {
  $TovrinLink: {
    CHANNEL: 'tovrin-link',
    ANSWER_MS: 2000,
    channel: null,
    held: null, // the names this tab holds
    release: null, // lets go of the lock
    published: null,
    handedOver: false, // this tab found the game running elsewhere and asked it forward
    nextId: 1,
    waiting: {}, // answers awaited, by request id

    lockName: function (className, title) {
      return 'tovrin-link:' + className + '\n' + title;
    },

    open: function () {
      var link = TovrinLink;
      if (link.channel || typeof BroadcastChannel === 'undefined') return link.channel;
      link.channel = new BroadcastChannel(link.CHANNEL);
      link.channel.onmessage = function (event) {
        var message = event.data || {};
        if (message.type === 'resume' && message.name === link.published) {
          link.channel.postMessage({ type: 'resumed', id: message.id });
          // The device queues it with the page's own events; its wait hands it to the program.
          if (Module['tovrinResume']) Module['tovrinResume']();
        } else if (message.type === 'who' && message.name === link.published) {
          link.channel.postMessage({ type: 'here', id: message.id });
        } else if ((message.type === 'resumed' || message.type === 'here') && link.waiting[message.id]) {
          link.waiting[message.id](1);
        }
      };
      return link.channel;
    },

    // Sends a message and waits for the answer to it: 1, or 0 when none came in time.
    ask: function (message) {
      var link = TovrinLink;
      return new Promise(function (resolve) {
        if (!link.open()) {
          resolve(0);
          return;
        }
        var id = link.nextId++ + ':' + Math.random();
        var timer = setTimeout(function () {
          delete link.waiting[id];
          resolve(0);
        }, link.ANSWER_MS);
        link.waiting[id] = function (answer) {
          clearTimeout(timer);
          delete link.waiting[id];
          resolve(answer);
        };
        message.id = id;
        link.channel.postMessage(message);
      });
    },

    // Calls `done` once no tab holds the names any more.
    whenOtherEnds: function (done) {
      var link = TovrinLink;
      if (!navigator.locks || !link.lastName) return;
      navigator.locks.request(link.lastName, { mode: 'shared' }, function () {
        done();
      });
    },
  },

  LinkBrowserFind__deps: ['$TovrinLink'],
  LinkBrowserFind: function (className, title) {
    var link = TovrinLink;
    var name = link.lockName(UTF8ToString(className), UTF8ToString(title));
    link.lastName = name;
    Module['tovrinLink'] = link;
    // Everything that decides happens inside: winding back calls this again, which must reach
    // handleSleep to be given the answer.
    return Asyncify.handleSleep(function (wakeUp) {
      if (link.held === name) {
        wakeUp(0);
        return;
      }
      var found = function (answer) {
        if (answer) link.handedOver = true;
        wakeUp(answer);
      };
      if (!navigator.locks) {
        // Without locks (a page not served securely) the tabs can only ask each other.
        link.ask({ type: 'who', name: name }).then(found);
        return;
      }
      navigator.locks
        .request(name, { ifAvailable: true }, function (lock) {
          if (!lock) {
            found(1);
            return undefined;
          }
          link.held = name;
          var kept = new Promise(function (resolve) {
            link.release = resolve;
          });
          found(0);
          return kept;
        })
        .catch(function (error) {
          err("tovrin: the link failed: " + error);
        });
    });
  },

  LinkBrowserResume__deps: ['$TovrinLink'],
  LinkBrowserResume: function (className, title) {
    var link = TovrinLink;
    var name = link.lockName(UTF8ToString(className), UTF8ToString(title));
    return Asyncify.handleSleep(function (wakeUp) {
      link.ask({ type: 'resume', name: name }).then(wakeUp);
    });
  },

  LinkBrowserPublish__deps: ['$TovrinLink'],
  LinkBrowserPublish: function (className, title) {
    var link = TovrinLink;
    link.published = link.lockName(UTF8ToString(className), UTF8ToString(title));
    link.open();
  },

  LinkBrowserShutdown__deps: ['$TovrinLink'],
  LinkBrowserShutdown: function () {
    var link = TovrinLink;
    link.published = null;
    link.held = null;
    if (link.release) {
      link.release();
      link.release = null;
    }
  },
});
