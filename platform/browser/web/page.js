// page.js: the page around the game: the screen's size on the page, the message dialog, the
// notices' buttons, offline use through the service worker, and what the program's loader needs.
'use strict';

(function () {
  var WIDTH = 240;
  var HEIGHT = 320;

  // ?scale=integer keeps whole-number scales; otherwise the screen fills the page.
  var integerScale = new URLSearchParams(location.search).get('scale') === 'integer';

  // The screen's place in device pixels, as every device places it: filling the largest
  // rectangle of its shape, or at the largest whole factor that fits (at least 1).
  function screenSize(width, height) {
    if (integerScale) {
      var factor = Math.max(1, Math.floor(Math.min(width / WIDTH, height / HEIGHT)));
      return { width: WIDTH * factor, height: HEIGHT * factor };
    }
    var widthForHeight = Math.floor((height * WIDTH) / HEIGHT);
    if (widthForHeight <= width) return { width: widthForHeight, height: height };
    return { width: width, height: Math.floor((width * HEIGHT) / WIDTH) };
  }

  // Sharp at any size: the canvas holds the screen at the smallest whole factor that reaches
  // its size on the page, each game pixel a square of canvas pixels (browser_device.js draws
  // it so), and the browser's smooth filter takes it the rest of the way down, which blends
  // only the device pixels across each game pixel's edge. At an exact multiple the canvas is
  // shown pixel for pixel, unfiltered.
  function fitScreen() {
    var canvas = document.getElementById('screen');
    if (!canvas) return;
    var ratio = window.devicePixelRatio || 1;
    var size = screenSize(
      Math.floor(document.documentElement.clientWidth * ratio),
      Math.floor(document.documentElement.clientHeight * ratio)
    );
    var factor = Math.max(1, Math.ceil(Math.max(size.width / WIDTH, size.height / HEIGHT)));
    var exact = size.width === WIDTH * factor && size.height === HEIGHT * factor;
    canvas.style.width = size.width / ratio + 'px';
    canvas.style.height = size.height / ratio + 'px';
    canvas.classList.toggle('smooth', !exact);
    if (canvas.width !== WIDTH * factor || canvas.height !== HEIGHT * factor) {
      // A new size clears the canvas: the device draws the last frame again.
      canvas.width = WIDTH * factor;
      canvas.height = HEIGHT * factor;
      if (typeof window.tovrinPage.redraw === 'function') window.tovrinPage.redraw();
    }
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

  // redraw: set by the device, to draw the last frame again on a new canvas size.
  window.tovrinPage = { messageBox: messageBox, fitScreen: fitScreen, redraw: null };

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
