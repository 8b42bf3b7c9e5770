// browser_device.js: the page side of the browser device (an Emscripten JS library): the queue of
// host events the game waits on, the canvas, the pointer, the keys, the page's visibility, the
// modal dialog and the page that is left when the program ends.
//
// Frames go to a 240 x 320 canvas of the device's own and from there, each game pixel a square
// of whole canvas pixels, to the page's canvas, whose size page.js sets: only the changed band
// is drawn again.
//
// Event records are [input, a, b] with the numbers of the core's DeviceInput.

mergeInto(LibraryManager.library, {
  $TovrinDevice: {
    PEN_DOWN: 0,
    PEN_UP: 1,
    KEY_DOWN: 2,
    KEY_UP: 3,
    FOCUS_LOST: 4,
    RESUME: 5,
    REDRAW: 7,
    WIDTH: 240,
    HEIGHT: 320,

    queue: [],
    // While the program waits for input: the call that wakes it.
    wake: null,
    timer: 0,
    canvas: null,
    context: null,
    image: null,
    // The frame at the device's own size, the picture the page's canvas is drawn from.
    frame: null,
    frameContext: null,
    // The pen: the pointer that pressed on the canvas, and the last device pixel it was at.
    pen: { id: -1, x: 0, y: 0 },
    windowShown: false,
    ended: false,
    leaving: false,
    // Figures the tests and benchmarks read through window.tovrin.
    stats: { queued: 0, handed: 0, frames: 0, firstFrameMs: -1, waiting: false, forever: false },

    push: function (input, a, b) {
      if (TovrinDevice.ended) return;
      TovrinDevice.queue.push([input, a | 0, b | 0]);
      TovrinDevice.stats.queued++;
      if (TovrinDevice.wake) TovrinDevice.wake();
    },

    // The device pixel nearest to a point of the page: a release off the canvas still lands on
    // the screen's edge, as the handheld's pen never leaves its screen. The canvas's box is the
    // screen's place on the page in either scale, so the point maps through it.
    devicePoint: function (event) {
      var rect = TovrinDevice.canvas.getBoundingClientRect();
      var x = Math.floor(((event.clientX - rect.left) * TovrinDevice.WIDTH) / rect.width);
      var y = Math.floor(((event.clientY - rect.top) * TovrinDevice.HEIGHT) / rect.height);
      return {
        x: Math.min(TovrinDevice.WIDTH - 1, Math.max(0, x)),
        y: Math.min(TovrinDevice.HEIGHT - 1, Math.max(0, y)),
      };
    },

    releasePen: function () {
      var pen = TovrinDevice.pen;
      if (pen.id === -1) return;
      pen.id = -1;
      TovrinDevice.push(TovrinDevice.PEN_UP, pen.x, pen.y);
    },

    // Virtual keys of the keys the game's keyboard had; everything else stays the browser's.
    virtualKey: function (event) {
      var code = event.code || '';
      if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3);
      if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
      switch (code) {
        case 'ControlLeft':
        case 'ControlRight':
          return 0x11;
        case 'Backspace':
          return 0x08;
        case 'Tab':
          return 0x09;
        case 'Enter':
        case 'NumpadEnter':
          return 0x0d;
        case 'Escape':
          return 0x1b;
        case 'Space':
          return 0x20;
      }
      return 0;
    },

    playing: function () {
      return TovrinDevice.windowShown && !TovrinDevice.ended && !TovrinDevice.dialogOpen();
    },

    dialogOpen: function () {
      var dialog = document.getElementById('message');
      return !!(dialog && dialog.open);
    },

    resume: function () {
      if (!TovrinDevice.windowShown && !TovrinDevice.ended) {
        TovrinDevice.push(TovrinDevice.RESUME, 0, 0);
      }
    },

    install: function () {
      var device = TovrinDevice;
      var canvas = document.getElementById('screen');
      device.canvas = canvas;
      device.context = canvas ? canvas.getContext('2d', { alpha: false }) : null;
      if (device.context) {
        device.frame = document.createElement('canvas');
        device.frame.width = device.WIDTH;
        device.frame.height = device.HEIGHT;
        device.frameContext = device.frame.getContext('2d', { alpha: false });
        if (window.tovrinPage) {
          window.tovrinPage.redraw = function () {
            device.drawBand(0, 0, device.WIDTH, device.HEIGHT);
          };
        }
      }

      if (canvas) {
        canvas.addEventListener('pointerdown', function (event) {
          event.preventDefault();
          if (!device.playing() || device.pen.id !== -1) return;
          if (event.pointerType === 'mouse' && event.button !== 0) return;
          var point = device.devicePoint(event);
          device.pen = { id: event.pointerId, x: point.x, y: point.y };
          // The release comes to the canvas wherever the pointer is let go.
          try {
            canvas.setPointerCapture(event.pointerId);
          } catch (e) {}
          device.push(device.PEN_DOWN, point.x, point.y);
        });
        canvas.addEventListener('pointermove', function (event) {
          if (event.pointerId !== device.pen.id) return;
          var point = device.devicePoint(event);
          device.pen.x = point.x;
          device.pen.y = point.y;
        });
        canvas.addEventListener('pointerup', function (event) {
          if (event.pointerId !== device.pen.id) return;
          var point = device.devicePoint(event);
          device.pen.x = point.x;
          device.pen.y = point.y;
          device.releasePen();
        });
        // A press the browser takes away (a gesture, a lost capture) still ends with a release,
        // where the pen was last.
        canvas.addEventListener('pointercancel', function (event) {
          if (event.pointerId === device.pen.id) device.releasePen();
        });
        canvas.addEventListener('lostpointercapture', function (event) {
          if (event.pointerId === device.pen.id) device.releasePen();
        });
        canvas.addEventListener('contextmenu', function (event) {
          event.preventDefault();
        });
        // A canvas whose picture the browser dropped is painted again by the program.
        canvas.addEventListener('contextrestored', function () {
          device.drawBand(0, 0, device.WIDTH, device.HEIGHT);
          device.push(device.REDRAW, 0, 0);
        });
      }

      // The page going out of sight (another tab, another program, a locked phone) is the focus
      // loss the game answers by stepping aside. A page that is going (a reload, a closed tab)
      // hides too, after its pagehide: its game is kept as it is, to come back as it was.
      window.addEventListener('pagehide', function () {
        device.leaving = true;
      });
      window.addEventListener('pageshow', function () {
        device.leaving = false;
      });
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden' && !device.leaving) {
          device.releasePen();
          if (device.windowShown) device.push(device.FOCUS_LOST, 0, 0);
        }
      });

      // While the game stands aside, a tap or a key on the page brings it back.
      var paused = document.getElementById('paused');
      if (paused) {
        paused.addEventListener('pointerdown', function (event) {
          event.preventDefault();
          device.resume();
        });
      }

      window.addEventListener('keydown', function (event) {
        if (device.ended || device.dialogOpen()) return;
        if (!device.windowShown) {
          if (event.code === 'Enter' || event.code === 'Space') {
            event.preventDefault();
            device.resume();
          }
          return;
        }
        var key = device.virtualKey(event);
        if (key !== 0) device.push(device.KEY_DOWN, key, event.repeat ? 1 : 0);
      });
      window.addEventListener('keyup', function (event) {
        if (!device.playing()) return;
        var key = device.virtualKey(event);
        if (key !== 0) device.push(device.KEY_UP, key, 0);
      });

      // No zooming with the wheel or by pinching while playing.
      window.addEventListener(
        'wheel',
        function (event) {
          if (event.ctrlKey) event.preventDefault();
        },
        { passive: false }
      );
      document.addEventListener('gesturestart', function (event) {
        event.preventDefault();
      });

      // A resume request from a second tab (link_browser.js) comes as a page event too.
      Module['tovrinResume'] = function () {
        device.push(device.RESUME, 0, 0);
      };

      window.tovrin = window.tovrin || {};
      window.tovrin.stats = device.stats;
      // True while the program waits for input, with no time limit and nothing left to hand it.
      window.tovrin.idle = function () {
        return device.stats.waiting && device.stats.forever && device.queue.length === 0;
      };
      window.tovrin.benchPresent = function (count) {
        return Module['_BrowserBenchPresent'](count);
      };
      window.tovrin.benchConvert = function (count) {
        return Module['_BrowserBenchConvert'](count);
      };
      window.tovrin.benchCopy = function (count) {
        return Module['_BrowserBenchCopy'](count);
      };
    },

    // The band of the device's frame onto the page's canvas, each pixel a square of whole canvas
    // pixels (the canvas is a whole multiple of the screen: page.js).
    drawBand: function (left, top, right, bottom) {
      var device = TovrinDevice;
      var canvas = device.canvas;
      var factor = Math.max(1, Math.round(canvas.width / device.WIDTH));
      var context = device.context;
      context.imageSmoothingEnabled = false;
      context.drawImage(
        device.frame,
        left,
        top,
        right - left,
        bottom - top,
        left * factor,
        top * factor,
        (right - left) * factor,
        (bottom - top) * factor
      );
    },

    setState: function (state) {
      document.body.setAttribute('data-state', state);
    },
  },

  BrowserInstall__deps: ['$TovrinDevice'],
  BrowserInstall: function () {
    TovrinDevice.install();
  },

  BrowserOpenWindow__deps: ['$TovrinDevice'],
  BrowserOpenWindow: function (title, icon, width, height) {
    var device = TovrinDevice;
    if (!device.context) {
      err('tovrin: the page has no canvas to draw on');
      return 0;
    }
    document.title = UTF8ToString(title);
    if (icon && width > 0 && height > 0) {
      // The program's own icon becomes the page's.
      var picture = document.createElement('canvas');
      picture.width = width;
      picture.height = height;
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, icon, width * height * 4).slice();
      picture.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
      var link = document.querySelector('link[rel="icon"]');
      if (!link) {
        link = document.createElement('link');
        link.rel = 'icon';
        document.head.appendChild(link);
      }
      link.type = 'image/png';
      link.href = picture.toDataURL('image/png');
    }
    return 1;
  },

  BrowserShowWindow__deps: ['$TovrinDevice'],
  BrowserShowWindow: function (visible, raise) {
    var device = TovrinDevice;
    device.windowShown = !!visible;
    if (!visible) device.releasePen();
    device.setState(visible ? 'playing' : 'paused');
    if (visible && raise) {
      try {
        window.focus();
      } catch (e) {}
    }
  },

  BrowserPutFrame__deps: ['$TovrinDevice'],
  BrowserPutFrame: function (rgba, left, top, right, bottom) {
    var device = TovrinDevice;
    if (!device.context) return;
    // The memory never grows, so the picture over it stays valid for the whole run.
    if (!device.image) {
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, device.WIDTH * device.HEIGHT * 4);
      device.image = new ImageData(pixels, device.WIDTH, device.HEIGHT);
    }
    device.frameContext.putImageData(device.image, 0, 0, left, top, right - left, bottom - top);
    device.drawBand(left, top, right, bottom);
    device.stats.frames++;
    if (device.stats.firstFrameMs < 0) {
      device.stats.firstFrameMs = performance.now();
    }
  },

  BrowserMessageBox__deps: ['$TovrinDevice'],
  BrowserMessageBox: function (text, caption) {
    var message = UTF8ToString(text);
    var title = UTF8ToString(caption);
    return Asyncify.handleSleep(function (wakeUp) {
      window.tovrinPage.messageBox(message, title).then(wakeUp);
    });
  },

  BrowserWait__deps: ['$TovrinDevice'],
  BrowserWait: function (timeout) {
    var device = TovrinDevice;
    timeout = timeout >>> 0;
    return Asyncify.handleSleep(function (wakeUp) {
      if (device.queue.length > 0) {
        wakeUp(0);
        return;
      }
      var forever = timeout === 0xffffffff;
      device.stats.waiting = true;
      device.stats.forever = forever;
      device.wake = function () {
        device.wake = null;
        device.stats.waiting = false;
        if (device.timer) clearTimeout(device.timer);
        device.timer = 0;
        wakeUp(0);
      };
      if (!forever) device.timer = setTimeout(device.wake, timeout);
    });
  },

  BrowserTakeEvent__deps: ['$TovrinDevice'],
  BrowserTakeEvent: function (record) {
    var event = TovrinDevice.queue.shift();
    if (!event) return 0;
    TovrinDevice.stats.handed++;
    HEAP32[record >> 2] = event[0];
    HEAP32[(record >> 2) + 1] = event[1];
    HEAP32[(record >> 2) + 2] = event[2];
    return 1;
  },

  // Milliseconds on the page's steady clock since the Unix epoch: its time origin (when the page
  // began to load, on the system's clock) plus the time since.
  BrowserTicks: function () {
    return performance.timeOrigin + performance.now();
  },

  // The page's ?seed=N (0 to 2147483647), or -1.
  BrowserSeed: function () {
    var seed = new URLSearchParams(location.search).get('seed');
    if (seed === null || !/^[0-9]{1,10}$/.test(seed)) return -1;
    var value = Number(seed);
    return value <= 0x7fffffff ? value : -1;
  },

  BrowserProgramEnded__deps: ['$TovrinDevice'],
  BrowserProgramEnded: function (exitCode) {
    var device = TovrinDevice;
    device.ended = true;
    device.windowShown = false;
    device.queue.length = 0;
    var link = Module['tovrinLink'];
    if (link && link.handedOver) {
      device.setState('elsewhere');
      link.whenOtherEnds(function () {
        device.setState('elsewhere-ended');
      });
    } else {
      device.setState('ended');
    }
    window.tovrin.exitCode = exitCode;
  },
});
