// page.js: the page around the game: the screen's whole-number scale, the message dialog, the
// notices' buttons, offline use through the service worker, and what the program's loader needs.
'use strict';

(function () {
  var WIDTH = 240;
  var HEIGHT = 320;

  // The largest whole factor of device pixels that fits the viewport, at least 1; the canvas is
  // then exactly 240 x 320 times that many device pixels, each game pixel a square of them.
  function fitScreen() {
    var canvas = document.getElementById('screen');
    if (!canvas) return;
    var ratio = window.devicePixelRatio || 1;
    var width = document.documentElement.clientWidth * ratio;
    var height = document.documentElement.clientHeight * ratio;
    var factor = Math.max(1, Math.floor(Math.min(width / WIDTH, height / HEIGHT)));
    canvas.style.width = (WIDTH * factor) / ratio + 'px';
    canvas.style.height = (HEIGHT * factor) / ratio + 'px';
  }

  function watchRatio() {
    // A change of zoom or of screen changes the ratio; its media query fires once per change.
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var changed = function () {
      query.removeEventListener('change', changed);
      fitScreen();
      watchRatio();
    };
    query.addEventListener('change', changed);
  }

  // The message box: the caption, the text and OK, modal over the page. Resolves to 1 once it
  // is answered, 0 when it cannot be shown.
  function messageBox(text, caption) {
    var dialog = document.getElementById('message');
    if (!dialog || typeof dialog.showModal !== 'function') return Promise.resolve(0);
    document.getElementById('message-caption').textContent = caption;
    document.getElementById('message-text').textContent = text;
    return new Promise(function (resolve) {
      dialog.addEventListener(
        'close',
        function () {
          resolve(1);
        },
        { once: true }
      );
      try {
        dialog.showModal();
      } catch (e) {
        resolve(0);
      }
    });
  }

  function fail(reason) {
    document.getElementById('failed-reason').textContent = reason;
    document.body.setAttribute('data-state', 'failed');
  }

  window.tovrinPage = { messageBox: messageBox, fitScreen: fitScreen };

  window.Module = {
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      console.error(text);
    },
    onAbort: function (what) {
      fail('It stopped with an error: ' + what);
    },
  };

  if (typeof WebAssembly !== 'object') {
    fail('This browser cannot run WebAssembly.');
  }

  document.addEventListener('DOMContentLoaded', function () {
    fitScreen();
    watchRatio();
    window.addEventListener('resize', fitScreen);
    document.querySelectorAll('[data-action="reload"]').forEach(function (button) {
      button.addEventListener('click', function () {
        location.reload();
      });
    });
  });

  // Offline play: the service worker keeps every file of the game. Only where the browser
  // allows it (a secure page: https or localhost).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.warn('tovrin: cannot work offline: ' + error);
      });
    });
  }
})();
