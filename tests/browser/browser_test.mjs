// browser_test.mjs: the browser build of the game in the installed headless Chromium, frame for
// frame against the headless device (expected_frames), plus the page around it.
//
// Usage: node browser_test.mjs --case NAME --web DIR --expected DIR --modules DIR --output DIR
// NAME is one of the cases below; DIR of --modules holds node_modules with puppeteer-core. The
// browser is $TOVRIN_CHROMIUM or chromium from PATH. On a frame that differs, OUTPUT gets
// <step>-actual.png, <step>-expected.png and <step>-diff.png. The replay-url case also takes
// --journals DIR (the fixture journals) and --replay-tool PATH (tools/replay); cross-record takes
// --record FILE (the journal it leaves), cross-replay --watch DIR (the journals it replays) and
// --replay-tool PATH.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { deflateSync, inflateSync } from 'node:zlib';
import { serve } from '../../scripts/serve-web.mjs';

const WIDTH = 240;
const HEIGHT = 320;
const STEP_TIMEOUT_MS = 60000;

function options() {
  const args = process.argv.slice(2);
  const result = {};
  for (let i = 0; i < args.length; i += 2) {
    if (!args[i].startsWith('--') || args[i + 1] === undefined) throw new Error(`bad argument ${args[i]}`);
    result[args[i].slice(2)] = args[i + 1];
  }
  for (const name of ['case', 'web', 'expected', 'modules', 'output']) {
    if (!result[name]) throw new Error(`--${name} is missing`);
  }
  return result;
}

const settings = options();
const require = createRequire(join(resolve(settings.modules), 'node_modules') + '/');
const puppeteer = require('puppeteer-core');
const script = JSON.parse(readFileSync(join(settings.expected, 'script.json'), 'utf8'));

// ---------------------------------------------------------------------------------------------
// Pictures.

// A stored frame (5-6-5, low byte first) as RGBA, each channel's bits repeated into its low bits.
function frameToRgba(frame) {
  const rgba = Buffer.alloc(WIDTH * HEIGHT * 4);
  for (let i = 0; i < WIDTH * HEIGHT; ++i) {
    const value = frame[i * 2] | (frame[i * 2 + 1] << 8);
    const red = value >> 11;
    const green = (value >> 5) & 0x3f;
    const blue = value & 0x1f;
    rgba[i * 4] = (red << 3) | (red >> 2);
    rgba[i * 4 + 1] = (green << 2) | (green >> 4);
    rgba[i * 4 + 2] = (blue << 3) | (blue >> 2);
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

function writePng(path, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(WIDTH, 0);
  header.writeUInt32BE(HEIGHT, 4);
  header[8] = 8; // bits a channel
  header[9] = 6; // RGBA
  const rows = Buffer.alloc((WIDTH * 4 + 1) * HEIGHT);
  for (let y = 0; y < HEIGHT; ++y) {
    rgba.copy(rows, y * (WIDTH * 4 + 1) + 1, y * WIDTH * 4, (y + 1) * WIDTH * 4);
  }
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  writeFileSync(
    path,
    Buffer.concat([signature, pngChunk('IHDR', header), pngChunk('IDAT', deflateSync(rows)), pngChunk('IEND', Buffer.alloc(0))])
  );
}

// Compares the canvas with an expected frame; on a difference leaves the three pictures.
function expectFrame(actual, expectedFile, label) {
  const expected = frameToRgba(readFileSync(join(settings.expected, expectedFile)));
  let differing = 0;
  let first = -1;
  const diff = Buffer.alloc(expected.length);
  for (let i = 0; i < WIDTH * HEIGHT; ++i) {
    const same =
      actual[i * 4] === expected[i * 4] &&
      actual[i * 4 + 1] === expected[i * 4 + 1] &&
      actual[i * 4 + 2] === expected[i * 4 + 2] &&
      actual[i * 4 + 3] === expected[i * 4 + 3];
    if (!same) {
      ++differing;
      if (first < 0) first = i;
      diff.set([255, 0, 255, 255], i * 4);
    } else {
      diff.set([expected[i * 4] >> 2, expected[i * 4 + 1] >> 2, expected[i * 4 + 2] >> 2, 255], i * 4);
    }
  }
  if (differing === 0) return;
  const folder = resolve(settings.output);
  mkdirSync(folder, { recursive: true });
  writePng(join(folder, `${label}-actual.png`), actual);
  writePng(join(folder, `${label}-expected.png`), expected);
  writePng(join(folder, `${label}-diff.png`), diff);
  throw new Error(
    `${label}: ${differing} pixels differ, the first at (${first % WIDTH}, ${Math.floor(first / WIDTH)}); ` +
      `pictures in ${folder}`
  );
}

// Compares the canvas with an expected RGBA picture of the screen.
function expectRgba(actual, expected, label) {
  let differing = 0;
  for (let i = 0; i < WIDTH * HEIGHT * 4; i += 4) {
    if (actual[i] !== expected[i] || actual[i + 1] !== expected[i + 1] || actual[i + 2] !== expected[i + 2]) ++differing;
  }
  if (differing === 0) return;
  const folder = resolve(settings.output);
  mkdirSync(folder, { recursive: true });
  writePng(join(folder, `${label}-actual.png`), actual);
  writePng(join(folder, `${label}-expected.png`), expected);
  throw new Error(`${label}: ${differing} pixels differ; pictures in ${folder}`);
}

// A PNG of 8-bit RGB or RGBA, as Chromium's screenshots are, as { width, height, rgba }.
function readPng(bytes) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 4;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 6 && body[9] !== 2) || body[12] !== 0) throw new Error('unexpected PNG layout');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const corner = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const guess = left + up - corner;
        const a = Math.abs(guess - left);
        const b = Math.abs(guess - up);
        const c = Math.abs(guess - corner);
        add = a <= b && a <= c ? left : b <= c ? up : corner;
      }
      pixels[y * stride + i] = (line[i] + add) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[i * 4] = pixels[i * channels];
    rgba[i * 4 + 1] = pixels[i * channels + 1];
    rgba[i * 4 + 2] = pixels[i * channels + 2];
    rgba[i * 4 + 3] = 255;
  }
  return { width, height, rgba };
}

// Pixels of a shot of the page (one device pixel a page pixel) that are not the expected frame
// filling `box` sharply: a pixel inside one game pixel shows it, one across game pixels' edges a
// colour between theirs, channel by channel, give or take `slack`.
function fillMismatches(shot, box, expected, slack) {
  let wrong = 0;
  for (let y = 0; y < box.height; ++y) {
    for (let x = 0; x < box.width; ++x) {
      const left = Math.floor((x * WIDTH) / box.width);
      const right = Math.floor(((x + 1) * WIDTH - 1) / box.width);
      const top = Math.floor((y * HEIGHT) / box.height);
      const bottom = Math.floor(((y + 1) * HEIGHT - 1) / box.height);
      const at = ((box.y + y) * shot.width + box.x + x) * 4;
      for (let c = 0; c < 3; ++c) {
        let low = 255;
        let high = 0;
        for (let dy = top; dy <= bottom; ++dy) {
          for (let dx = left; dx <= right; ++dx) {
            const value = expected[(dy * WIDTH + dx) * 4 + c];
            low = Math.min(low, value);
            high = Math.max(high, value);
          }
        }
        if (shot.rgba[at + c] < low - slack || shot.rgba[at + c] > high + slack) {
          ++wrong;
          break;
        }
      }
    }
  }
  return wrong;
}

// ---------------------------------------------------------------------------------------------
// The browser and the page.

function chromiumPath() {
  if (process.env.TOVRIN_CHROMIUM) return process.env.TOVRIN_CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('no chromium on PATH (set TOVRIN_CHROMIUM to the browser to use)');
  }
}

async function launch() {
  const args = ['--disable-gpu', '--window-size=800,1000'];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    defaultViewport: { width: 800, height: 1000 },
  });
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function state(page) {
  return page.evaluate(() => document.body.getAttribute('data-state'));
}

async function waitForState(page, wanted) {
  await page.waitForFunction((name) => document.body.getAttribute('data-state') === name, { timeout: STEP_TIMEOUT_MS }, wanted);
}

// Waits until the program has taken every event the page queued and waits for more.
async function waitIdle(page, queuedAtLeast = 0) {
  await page.waitForFunction(
    (count) => window.tovrin && window.tovrin.stats && window.tovrin.stats.queued >= count && window.tovrin.stats.handed === window.tovrin.stats.queued && window.tovrin.idle(),
    { timeout: STEP_TIMEOUT_MS, polling: 20 },
    queuedAtLeast
  );
}

async function openGame(browser, url, query = '', viewport = null) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.errors = errors;
  await page.goto(url + query);
  await page.waitForFunction(() => window.tovrin && window.tovrin.stats && window.tovrin.stats.frames > 0, { timeout: STEP_TIMEOUT_MS });
  await waitIdle(page);
  return page;
}

// The frame on the canvas, which holds it at a whole factor: each game pixel must be a square
// of canvas pixels of one colour; a square that is not comes back transparent, to differ.
async function readCanvas(page) {
  const encoded = await page.evaluate((width, height) => {
    const canvas = document.getElementById('screen');
    const factor = canvas.width / width;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const frame = new Uint8Array(width * height * 4);
    const whole = Number.isInteger(factor) && canvas.height === height * factor;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const first = (y * factor * canvas.width + x * factor) * 4;
        let same = whole;
        for (let v = 0; v < factor && same; ++v) {
          for (let u = 0; u < factor && same; ++u) {
            const at = ((y * factor + v) * canvas.width + x * factor + u) * 4;
            same = data[at] === data[first] && data[at + 1] === data[first + 1] && data[at + 2] === data[first + 2];
          }
        }
        frame.set(same ? data.subarray(first, first + 4) : [255, 0, 255, 0], (y * width + x) * 4);
      }
    }
    let text = '';
    for (let i = 0; i < frame.length; i += 0x8000) text += String.fromCharCode.apply(null, frame.subarray(i, i + 0x8000));
    return btoa(text);
  }, WIDTH, HEIGHT);
  return Buffer.from(encoded, 'base64');
}

// The canvas's box on the page, its backing size and its rendering.
async function screenLayout(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return {
      width: box.width,
      height: box.height,
      left: box.left,
      top: box.top,
      canvasWidth: canvas.width,
      canvasHeight: canvas.height,
      rendering: getComputedStyle(canvas).imageRendering,
      viewportWidth: document.documentElement.clientWidth,
      viewportHeight: document.documentElement.clientHeight,
    };
  });
}

// Sets the viewport and waits until the page has refitted the screen to the given width; the
// page refits on its resize event, which may come a moment after the new viewport.
async function refit(page, viewport, width) {
  await page.setViewport(viewport);
  await page
    .waitForFunction((wanted) => Math.abs(document.getElementById('screen').getBoundingClientRect().width - wanted) < 0.01, { timeout: STEP_TIMEOUT_MS }, width)
    .catch(() => {});
  return screenLayout(page);
}

// The page point at the middle of a device pixel.
async function pagePoint(page, x, y) {
  const rect = await page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });
  return {
    x: rect.left + ((x + 0.5) * rect.width) / WIDTH,
    y: rect.top + ((y + 0.5) * rect.height) / HEIGHT,
    right: rect.left + rect.width,
  };
}

// Plays one step's events as a player would: pen events with the mouse (or a finger), a focus
// loss by showing another tab, a resume by coming back and tapping the page.
async function play(page, step, { touch = false } = {}) {
  const before = await page.evaluate(() => window.tovrin.stats.queued);
  let queued = 0;
  for (const event of step.events) {
    if (event.implied) {
      // The page makes this one itself.
      ++queued;
    } else if (event.type === 'down' || event.type === 'up') {
      const point = await pagePoint(page, event.x, event.y);
      const x = event.outside ? point.right + 30 : point.x;
      if (touch) {
        if (event.type === 'down') await page.touchscreen.touchStart(x, point.y);
        else await page.touchscreen.touchEnd();
      } else {
        await page.mouse.move(x, point.y);
        if (event.type === 'down') await page.mouse.down();
        else await page.mouse.up();
        page.pressed = event.type === 'down';
      }
      ++queued;
      // Each event once the program is idle again, as the expected frames were made; after the
      // last event of a step that ends the program, it never is.
      if (!(step.ends && event === step.events[step.events.length - 1])) await waitIdle(page, before + queued);
    } else if (event.type === 'hide') {
      const other = await page.browser().newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: STEP_TIMEOUT_MS });
      page.otherTab = other;
      if (page.pressed) {
        // Let go of the mouse the page already released for the game.
        await page.mouse.up();
        page.pressed = false;
      }
      ++queued;
    } else if (event.type === 'resume') {
      if (page.otherTab) {
        await page.bringToFront();
        await page.otherTab.close();
        page.otherTab = null;
      }
      await waitForState(page, 'paused');
      await page.mouse.click(400, 500);
      ++queued;
    }
  }
  if (!step.ends) await waitIdle(page, before + queued);
}

async function playScene(page, scene, label, { touchEvery = 0 } = {}) {
  const steps = script.scenes[scene];
  expectFrame(await readCanvas(page), steps[0].frame, `${label}-0-${steps[0].name}`);
  for (let i = 1; i < steps.length; ++i) {
    const step = steps[i];
    await play(page, step, { touch: touchEvery > 0 && i % touchEvery === 0 });
    if (step.ends) {
      await waitForState(page, 'ended');
      continue;
    }
    expectFrame(await readCanvas(page), step.frame, `${label}-${i}-${step.name}`);
  }
}

// ---------------------------------------------------------------------------------------------
// Play without a pointer: the elements over the canvas, as the keys and a screen reader find them.

const STATE_WORDS = { e: 'empty', b: 'block', o: 'obstacle' };

// Chromium's accessibility tree, as a screen reader sees the page, flattened in reading order.
async function accessibilityNodes(page) {
  const root = await page.accessibility.snapshot({ interestingOnly: false });
  const nodes = [];
  (function walk(node, parent) {
    const entry = { role: node.role, name: node.name || '', description: node.description || '', disabled: !!node.disabled, parent, children: [] };
    if (parent) parent.children.push(entry);
    nodes.push(entry);
    for (const child of node.children || []) walk(child, entry);
  })(root, null);
  return nodes;
}

// The grid of the board, its 12 rows of 12 named cells, and the buttons; with `board` (a step's
// cells row by row), every cell's name and that it answers.
function checkBoardTree(nodes, board, label) {
  const grids = nodes.filter((node) => node.role === 'grid');
  check(grids.length === 1, `${label}: ${grids.length} grids`);
  const rows = grids[0].children.filter((node) => node.role === 'row');
  check(rows.length === 12, `${label}: the grid has ${rows.length} rows`);
  rows.forEach((row, r) => {
    const cells = row.children.filter((node) => node.role === 'gridcell');
    check(cells.length === 12, `${label}: row ${r + 1} has ${cells.length} cells`);
    cells.forEach((cell, c) => {
      const state = board ? STATE_WORDS[board[r * 12 + c]] : 'empty';
      const name = `Row ${r + 1}, column ${c + 1}, ${state}`;
      check(cell.name === name, `${label}: cell "${cell.name}", not "${name}"`);
      check(cell.disabled === !board, `${label}: ${name} ${cell.disabled ? 'does not answer' : 'answers'}`);
    });
  });
  const buttons = nodes.filter((node) => node.role === 'button' && !node.disabled).map((node) => node.name);
  for (const name of ['Start/Stop', 'Help', 'About', 'Minimise', 'Exit']) {
    check(buttons.includes(name), `${label}: no button "${name}" among ${JSON.stringify(buttons)}`);
  }
}

// The start-up and idle pictures cover the board: the tree holds the buttons and no cell.
function checkPictureTree(nodes, label) {
  const board = nodes.filter((node) => node.role === 'grid' || node.role === 'row' || node.role === 'gridcell');
  check(board.length === 0, `${label}: the tree offers ${board.length} parts of a board the screen does not show`);
  const buttons = nodes.filter((node) => node.role === 'button' && !node.disabled).map((node) => node.name);
  for (const name of ['Start/Stop', 'Help', 'About', 'Minimise', 'Exit']) {
    check(buttons.includes(name), `${label}: no button "${name}" among ${JSON.stringify(buttons)}`);
  }
}

// What the counters show as a reader finds them beside the board: a text of the tree, in no live
// region (it is read when the reader goes to it, not spoken at each change).
async function checkStatus(page, nodes, step, label) {
  const expected = step.level > 0 ? `Level ${step.level}. Score ${step.score}.` : 'No game.';
  check(nodes.some((node) => node.name === expected), `${label}: the tree holds no "${expected}"`);
  const live = await page.evaluate((words) => {
    const holders = [...document.querySelectorAll('body *')].filter((element) => element.childElementCount === 0 && element.textContent === words);
    return holders.map((element) => !!element.closest('[aria-live], [role="status"], [role="alert"], [role="log"]'));
  }, expected);
  check(live.length === 1 && !live[0], `${label}: "${expected}" is held ${live.length} times, in a live region: ${JSON.stringify(live)}`);
}

// The words of the panels the game scene opens, as the announcement of their opening says them,
// and the dialog's short name.
const PANELS = {
  'rules-opened': { title: 'Rules', words: () => rulesPanelText().join(' ') },
  'level-won-17': { title: 'Level won', words: () => 'Start new level' },
  'line-removed-18': { title: 'Game over', words: () => 'You have lost. GAME OVER. Try once again.' },
};

function occurrences(text, words) {
  return text.split(words).length - 1;
}

// An open panel as a reader meets it: a dialog with its short name, no description, its text
// readable within it, and that text heard once on opening: the dialog's name, its description
// and the live region together hold it once.
async function checkDialog(page, nodes, panel, label) {
  const dialogs = nodes.filter((node) => node.role === 'dialog');
  check(dialogs.length === 1, `${label}: ${dialogs.length} dialogs in the tree`);
  const dialog = dialogs[0];
  check(dialog.name === panel.title && dialog.description === '', `${label}: the dialog is named "${dialog.name}", described "${dialog.description}"`);
  const words = panel.words();
  const live = await page.evaluate(() => document.querySelector('[aria-live="polite"]').textContent);
  const heard = occurrences([dialog.name, dialog.description, live].join('\n'), words);
  check(heard === 1, `${label}: the panel's text is heard ${heard} times`);
  const within = [];
  (function walk(node) {
    within.push(node.name);
    node.children.forEach(walk);
  })(dialog);
  check(within.includes(words), `${label}: the dialog holds no text "${words}"`);
}

// The element over the device pixel (x, y): its accessible name.
async function targetAt(page, x, y) {
  const point = await pagePoint(page, x, y);
  const name = await page.evaluate((px, py) => {
    for (const element of document.querySelectorAll('#access [role="gridcell"], #access [role="button"]')) {
      const box = element.getBoundingClientRect();
      if (element.getClientRects().length > 0 && px >= box.left && px < box.right && py >= box.top && py < box.bottom) {
        return element.getAttribute('aria-label');
      }
    }
    return null;
  }, point.x, point.y);
  check(name !== null, `no element over (${x}, ${y})`);
  return name;
}

async function focusedName(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    return element && element.closest('#access') ? element.getAttribute('aria-label') : null;
  });
}

// A key, once the program has taken it.
async function pressKey(page, key, { shift = false } = {}) {
  const before = await page.evaluate(() => window.tovrin.stats.queued);
  if (shift) await page.keyboard.down('Shift');
  await page.keyboard.press(key);
  if (shift) await page.keyboard.up('Shift');
  await waitIdle(page, before + 1);
}

const CELL_NAME = /^Row (\d+), column (\d+), /;

// Moves the focus with the keys to the target named `goal`: on the board with the arrows, cell
// by cell; to a button or an answer with Tab. Every key must bring the focus nearer.
async function moveFocusTo(page, goal) {
  const cell = CELL_NAME.exec(goal);
  for (let keys = 0; keys < 200; ++keys) {
    const name = await focusedName(page);
    if (name === goal) return keys;
    const at = name && CELL_NAME.exec(name);
    if (cell && at) {
      const [row, column] = [Number(at[1]), Number(at[2])];
      const [goalRow, goalColumn] = [Number(cell[1]), Number(cell[2])];
      await pressKey(page, goalRow < row ? 'ArrowUp' : goalRow > row ? 'ArrowDown' : goalColumn < column ? 'ArrowLeft' : 'ArrowRight');
      const moved = CELL_NAME.exec((await focusedName(page)) || '');
      check(moved && Math.abs(moved[1] - goalRow) + Math.abs(moved[2] - goalColumn) < Math.abs(row - goalRow) + Math.abs(column - goalColumn),
        `an arrow from "${name}" towards "${goal}" went to "${await focusedName(page)}"`);
    } else if (cell && name) {
      // From the buttons up onto the board.
      await pressKey(page, 'ArrowUp');
    } else {
      await pressKey(page, 'Tab');
    }
  }
  throw new Error(`the focus never reached "${goal}"; it is on "${await focusedName(page)}"`);
}

// What the live region must say after a step of the game scene, or null.
function newsOf(step) {
  const placed = /^block-placed-/.test(step.name);
  if (placed || /^level-won-/.test(step.name)) {
    const tap = step.events[0];
    if (placed) return `Block placed at row ${Math.floor(tap.y / 20) + 1}, column ${Math.floor(tap.x / 20) + 1}. Score ${step.score}.`;
    return `Level ${step.level} won. Score ${step.score}. Start new level`;
  }
  if (/^line-removed-/.test(step.name)) return 'Five in a row: the game is lost. You have lost. GAME OVER. Try once again.';
  if (step.name === 'rules-opened') return rulesPanelText().join(' ');
  return null;
}

async function checkNews(page, step, saidBefore, label) {
  const expected = newsOf(step);
  if (expected === null) return;
  const news = await page.evaluate(() => ({ said: window.tovrin.announced.slice(), live: document.querySelector('[aria-live="polite"]').textContent }));
  check(news.said.length > saidBefore, `${label}: nothing was announced`);
  check(news.said[news.said.length - 1] === expected && news.live === expected, `${label}: the live region says "${news.live}", not "${expected}"`);
}

// Plays the game scene without the pen: `tap` reaches the target named `goal` and taps it;
// `after`, when given, checks what the step left. `count`, when given, ends it after that many
// steps past the first.
async function playSceneWithout(page, label, tap, after = null, count = Infinity) {
  const steps = script.scenes.game.slice(0, count + 1);
  expectFrame(await readCanvas(page), steps[0].frame, `${label}-0-${steps[0].name}`);
  for (let i = 1; i < steps.length; ++i) {
    const step = steps[i];
    check(step.events.length === 2 && step.events[0].x === step.events[1].x && step.events[0].y === step.events[1].y, `${step.name} is not a tap`);
    const goal = await targetAt(page, step.events[0].x, step.events[0].y);
    const saidBefore = await page.evaluate(() => window.tovrin.announced.length);
    await tap(goal, i);
    expectFrame(await readCanvas(page), step.frame, `${label}-${i}-${step.name}`);
    await checkNews(page, step, saidBefore, `${label}-${i}-${step.name}`);
    if (step.board) checkBoardTree(await accessibilityNodes(page), step.board, `${label}-${i}-${step.name}`);
    if (after) await after(step, `${label}-${i}-${step.name}`);
  }
}

// ---------------------------------------------------------------------------------------------
// The kept game.

// The page's plans for its program (browser_keep.js).
const PLAN_KEEP = 0;
const PLAN_RESUME = 1;
const PLAN_ALONE = 3;

// Waits, across the page's own reloads, until the page's game (of the given plan, when one is
// given) has started and waits for input. Asked from here: a wait inside the page ends with the
// document it watched.
async function waitForGame(page, plan = -1) {
  const deadline = Date.now() + STEP_TIMEOUT_MS;
  for (;;) {
    const ready = await page
      .evaluate(
        (wanted) =>
          !!(window.tovrin && window.tovrin.stats && window.tovrin.keep) &&
          window.tovrin.stats.frames > 0 &&
          (wanted < 0 || window.tovrin.keep.plan === wanted) &&
          window.tovrin.stats.handed === window.tovrin.stats.queued &&
          window.tovrin.idle(),
        plan
      )
      .catch(() => false);
    if (ready) return;
    check(Date.now() < deadline, `the page's game did not start (plan ${plan})`);
    await new Promise((wait) => setTimeout(wait, 20));
  }
}

async function reloadGame(page) {
  await page.reload();
  await waitForGame(page);
}

// Every piece of the kept journal in the page's storage, by name.
async function keptPieces(page) {
  return page.evaluate(() => {
    const pieces = {};
    for (let i = 0; i < localStorage.length; ++i) {
      const name = localStorage.key(i);
      if (name.startsWith('tovrin-journal-')) pieces[name] = localStorage.getItem(name);
    }
    return pieces;
  });
}

// The screen a step left: its frame, and as a reader finds it, the level, the score and the board
// or the open panel.
async function expectScreen(page, step, label) {
  expectFrame(await readCanvas(page), step.frame, label);
  const nodes = await accessibilityNodes(page);
  const panel = PANELS[step.name];
  if (panel) {
    const dialogs = nodes.filter((node) => node.role === 'dialog');
    check(dialogs.length === 1 && dialogs[0].name === panel.title, `${label}: dialogs ${JSON.stringify(dialogs.map((node) => node.name))}`);
    const within = [];
    (function walk(node) {
      within.push(node.name);
      node.children.forEach(walk);
    })(dialogs[0]);
    check(within.includes(panel.words()), `${label}: the dialog holds no text "${panel.words()}"`);
  } else {
    await checkStatus(page, nodes, step, label);
    if (step.board) checkBoardTree(nodes, step.board, label);
  }
  check((await state(page)) === 'playing', `${label}: the page is ${await state(page)}`);
}

// The page's console lines from the game.
function gameLines(page) {
  const lines = [];
  page.on('console', (message) => {
    if (message.text().startsWith('tovrin:')) lines.push(message.text());
  });
  return lines;
}

// Answers the page's fetches of /journals/NAME with the file NAME of `folder`; the service
// worker's fetches would pass by, so it is bypassed.
async function serveJournals(page, folder) {
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (!path.startsWith('/journals/')) return request.continue();
    try {
      return request.respond({ status: 200, contentType: 'application/octet-stream', body: readFileSync(join(folder, path.slice('/journals/'.length))) });
    } catch {
      return request.respond({ status: 404, body: 'none' });
    }
  });
}

// Steps of the seeded game the other devices replay: the rules panel opened and closed, a level
// dealt and blocks placed.
const CROSS_STEPS = 12;

// ---------------------------------------------------------------------------------------------
// The cases.

const CASES = {
  // The whole seeded game with the keys alone: arrows, Tab, Enter and Space; frame for frame the
  // pen's, the live region saying what each tap did; the outline shows with keys, not with the pen.
  async keys(browser, url) {
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    await pressKey(page, 'Tab');
    const first = await page.evaluate(() => {
      const element = document.activeElement;
      return { name: element.getAttribute('aria-label'), outline: getComputedStyle(element).outlineStyle };
    });
    check(first.name !== null && first.outline !== 'none', `the first key shows no focus: ${JSON.stringify(first)}`);
    await playSceneWithout(page, 'keys', async (goal, i) => {
      // A panel's X mark answers Escape wherever the focus is.
      if (goal === 'Close') return pressKey(page, 'Escape');
      await moveFocusTo(page, goal);
      await pressKey(page, i % 2 === 0 ? 'Enter' : 'Space');
    });
    // With the lost game's board not answering, Shift+Tab from Start/Stop goes round to the last
    // button, and Tab back.
    await moveFocusTo(page, 'Start/Stop');
    await pressKey(page, 'Tab', { shift: true });
    check((await focusedName(page)) === 'Exit', `Shift+Tab from Start/Stop went to "${await focusedName(page)}"`);
    await pressKey(page, 'Tab');
    check((await focusedName(page)) === 'Start/Stop', `Tab from Exit went to "${await focusedName(page)}"`);
    // Stepped aside behind another tab and resumed with Enter: the focus is where it was.
    const other = await browser.newPage();
    await other.bringToFront();
    await waitForState(page, 'paused');
    await page.bringToFront();
    await other.close();
    await pressKey(page, 'Enter');
    await waitForState(page, 'playing');
    await waitIdle(page);
    check((await focusedName(page)) === 'Start/Stop', `after the resume the focus is on "${await focusedName(page)}"`);
    // A control of the page around the game keeps its own keys: Enter presses it, not the game.
    const resumed = await readCanvas(page);
    await page.evaluate(() => {
      const button = document.createElement('button');
      button.id = 'around';
      button.addEventListener('click', () => (button.dataset.pressed = 'yes'));
      document.body.appendChild(button);
      button.focus();
    });
    await pressKey(page, 'Enter');
    check((await page.evaluate(() => document.getElementById('around').dataset.pressed)) === 'yes', 'Enter did not reach the page\'s own button');
    check(Buffer.compare(resumed, await readCanvas(page)) === 0, 'Enter on the page\'s own button tapped the game');
    await page.evaluate(() => document.getElementById('around').remove());
    // A pen tap hides the focus; the next key brings it back.
    const last = await readCanvas(page);
    const point = await pagePoint(page, 10, 10);
    await page.mouse.click(point.x, point.y);
    await waitIdle(page);
    const afterPen = await page.evaluate(() => ({ focused: !!document.activeElement.closest('#access'), keys: document.getElementById('access').classList.contains('keys') }));
    check(!afterPen.focused && !afterPen.keys, `the focus stays after a pen tap: ${JSON.stringify(afterPen)}`);
    await pressKey(page, 'ArrowUp');
    check((await focusedName(page)) !== null, 'a key after the pen shows no focus');
    check(Buffer.compare(last, await readCanvas(page)) === 0, 'the focus changed the frame');
    check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
  },

  // The seeded game played by keys alone, frame for frame, its journal as the page gives it
  // written to --record for the other devices to replay.
  async 'cross-record'(browser, url) {
    check(settings.record, '--record is missing');
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    await pressKey(page, 'Tab');
    await playSceneWithout(page, 'cross-record', async (goal) => {
      if (goal === 'Close') return pressKey(page, 'Escape');
      await moveFocusTo(page, goal);
      await pressKey(page, 'Enter');
    }, null, CROSS_STEPS);
    const bytes = await page.evaluate(() => Array.from(window.tovrin.journal()));
    writeFileSync(settings.record, Buffer.from(bytes));
    check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
  },

  // Every journal of --watch replayed at once with ?replay=URL&fast: the last frame is the
  // headless device's (tools/replay), or, for a journal named wrong-*, the page reports the
  // failed check and its line.
  async 'cross-replay'(browser, url) {
    check(settings.watch, '--watch is missing');
    const folder = resolve(settings.watch);
    const names = readdirSync(folder).filter((name) => name.endsWith('.journal'));
    check(names.some((name) => name.startsWith('wrong-')) && names.some((name) => !name.startsWith('wrong-')), `--watch holds ${names.join(', ')}`);
    const output = resolve(settings.output);
    mkdirSync(output, { recursive: true });
    for (const name of names) {
      const page = await browser.newPage();
      const lines = gameLines(page);
      const errors = [];
      page.on('pageerror', (error) => errors.push(String(error)));
      await serveJournals(page, folder);
      await page.goto(url + `?replay=journals/${name}&fast`);
      await page.waitForFunction(() => window.tovrin && window.tovrin.keep && window.tovrin.keep.replay !== null, { timeout: STEP_TIMEOUT_MS });
      const watched = await page.evaluate(() => ({ ...window.tovrin.keep, frames: window.tovrin.stats.frames }));
      if (name.startsWith('wrong-')) {
        check(watched.replay === 'failed' && /^replay: the frame after message \d+ /.test(watched.replayLine), `${name}: the replay ${JSON.stringify(watched)}`);
        check(lines.length === 1 && lines[0] === 'tovrin: ' + watched.replayLine, `${name}: the console has ${JSON.stringify(lines)}`);
      } else {
        check(watched.replay === 'passed', `${name}: the replay ${JSON.stringify(watched)}`);
        // At once: its pauses skipped and only its last frame shown.
        check(watched.frames <= 2, `${name}: the fast replay showed ${watched.frames} frames`);
        const png = join(output, `${name}-last.png`);
        execFileSync(settings['replay-tool'], ['--png', png, join(folder, name)]);
        expectRgba(await readCanvas(page), readPng(readFileSync(png)).rgba, `cross-replay-${name}`);
        check(lines.length === 0, `${name}: the page says ${JSON.stringify(lines)}`);
      }
      check(errors.length === 0, `${name}: page errors: ${errors.join('; ')}`);
      await page.close();
    }
  },

  // The same game through a screen reader's view alone: the accessibility tree names the grid,
  // its 144 cells and the buttons (the start-up picture's screen only the buttons), a panel is a
  // dialog with its short name and its words, told of as it starts to slide in, the counters are
  // readable at every step, and each target is found by its name and clicked as a screen reader
  // does (now and then focused first).
  async 'screen-reader'(browser, url) {
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    const startup = await accessibilityNodes(page);
    checkPictureTree(startup, 'startup');
    await checkStatus(page, startup, script.scenes.game[0], 'startup');
    const slides = {};
    await playSceneWithout(page, 'screen-reader', async (goal, i) => {
      const nodes = await accessibilityNodes(page);
      const dialog = nodes.find((node) => node.role === 'dialog');
      if (dialog) {
        check(!nodes.some((node) => node.role === 'grid'), 'the board is listed beside an open panel');
        const answers = nodes.filter((node) => node.role === 'button' && !node.disabled).map((node) => node.name);
        check(answers.includes(goal), `the dialog's answers ${JSON.stringify(answers)} lack "${goal}"`);
      }
      const role = CELL_NAME.test(goal) ? 'gridcell' : 'button';
      const element = await page.$(`aria/${goal}[role="${role}"]`);
      check(element !== null, `no ${role} named "${goal}" in the accessibility tree`);
      const before = await page.evaluate(() => window.tovrin.stats.queued);
      if (i % 3 === 0) {
        // The page hands the focus on as it lands (or not at all, when it is there already).
        await element.focus();
        await waitIdle(page);
        check((await focusedName(page)) === goal, `focusing "${goal}" left the focus on "${await focusedName(page)}"`);
      }
      const step = script.scenes.game[i];
      const start = await page.evaluate(() => ({ frames: window.tovrin.stats.frames, said: window.tovrin.announced.length }));
      await element.evaluate((target) => target.click());
      if (PANELS[step.name]) {
        // The dialog is in the tree once it is told of, while it slides in.
        await page.waitForFunction((said) => window.tovrin.announced.length > said, { timeout: STEP_TIMEOUT_MS }, start.said);
        check((await accessibilityNodes(page)).some((node) => node.role === 'dialog'), `${step.name}: announced with no dialog in the tree`);
        slides[step.name] = start.frames;
      }
      await waitIdle(page, before + 1);
    }, async (step, label) => {
      const nodes = await accessibilityNodes(page);
      const panel = PANELS[step.name];
      if (!panel) {
        await checkStatus(page, nodes, step, label);
        return;
      }
      await checkDialog(page, nodes, panel, label);
      // Told of as the slide starts: nearly all of the step's frames come after the words (the
      // frames before them are a turn's own animation, or none).
      const { frames, at } = await page.evaluate(() => ({ frames: window.tovrin.stats.frames, at: window.tovrin.announcedAt[window.tovrin.announcedAt.length - 1] }));
      const start = slides[step.name];
      check(frames - at > at - start, `${label}: announced after ${at - start} of the step's ${frames - start} frames`);
    });
    // The lost game: every cell is there and none answers.
    const nodes = await accessibilityNodes(page);
    const cells = nodes.filter((node) => node.role === 'gridcell');
    check(cells.length === 144 && cells.every((node) => node.disabled), 'the lost game\'s cells still answer');
    const removed = cells.filter((node) => node.name.endsWith(', removed')).length;
    check(removed >= 5, `the lost line shows ${removed} removed cells`);
    // The elements follow the canvas to its new size: each still lies over its own target.
    const wide = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
    await page.setViewport({ width: 500, height: 700 });
    await page.waitForFunction((old) => document.getElementById('screen').getBoundingClientRect().width !== old, { timeout: STEP_TIMEOUT_MS }, wide);
    await page.waitForFunction(() => {
      const canvas = document.getElementById('screen').getBoundingClientRect();
      const layer = document.getElementById('access').getBoundingClientRect();
      return canvas.left === layer.left && canvas.top === layer.top && canvas.width === layer.width && canvas.height === layer.height;
    }, { timeout: STEP_TIMEOUT_MS });
    for (const [x, y, name] of [[0, 0, /^Row 1, column 1, /], [239, 239, /^Row 12, column 12, /], [130, 70, /^Row 4, column 7, /], [55, 282, /^Help$/], [223, 307, /^Exit$/]]) {
      const found = await targetAt(page, x, y);
      check(name.test(found), `over (${x}, ${y}) of the resized canvas lies "${found}"`);
    }
    check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
  },
  // The first screen, with the generator left to the clock.
  async startup(browser, url) {
    const page = await openGame(browser, url);
    expectFrame(await readCanvas(page), script.scenes.game[0].frame, 'startup');
    check((await state(page)) === 'playing', 'the page does not show the game');
    check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
  },

  // The scripted game of the fixed seed, every second step tapped with a finger.
  async game(browser, url) {
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    await playScene(page, 'game', 'game', { touchEvery: 2 });
    check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
  },

  // A press on a button whose release comes off the canvas lifts the button.
  async 'release-outside'(browser, url) {
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    await playScene(page, 'release-outside', 'release-outside');
  },

  // Another tab in front suspends the game; coming back and tapping resumes it as it was, with
  // a panel open; the minimise button hides it the same way.
  async 'suspend-resume'(browser, url) {
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    await playScene(page, 'suspend', 'suspend');
  },

  // Visits without a seed, one after another, each dealing level 1 with Start/Stop: each deals a
  // board of its own. Twenty, because a seed counted from the page's own start (its loading
  // time) falls in a band some tens of milliseconds wide: five visits seldom meet in it, twenty
  // nearly always do (13 to 16 distinct boards in six runs here).
  async 'first-levels'(browser, url) {
    const VISITS = 20;
    const deal = script.scenes.game.find((step) => step.name === 'level-dealt');
    check(deal, 'the game scene deals no level');
    const boards = [];
    for (let visit = 0; visit < VISITS; ++visit) {
      // Each visit in a browser context of its own: a second tab would find the game running in
      // the first, and a closed tab may still hold its claim a moment on a loaded machine.
      const context = await browser.createBrowserContext();
      const page = await openGame(context, url);
      await play(page, deal);
      const board = await page.evaluate(() =>
        Array.from(document.querySelectorAll('#access [role="gridcell"]'), (cell) => cell.getAttribute('aria-label').replace(/^Row \d+, column \d+, /, '')[0]).join('')
      );
      check(board.length === 144 && board.includes('b'), `visit ${visit + 1}: the board reads "${board}"`);
      check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
      boards.push(board);
      await context.close();
    }
    const distinct = new Set(boards).size;
    check(distinct === VISITS, `${VISITS} visits dealt ${distinct} distinct first levels:\n${boards.join('\n')}`);
  },

  // A second tab hands over to the first and says so; when the first ends, it offers to play.
  async 'second-tab'(browser, url) {
    const first = await openGame(browser, url, `?seed=${script.seed}`);
    const before = await readCanvas(first);
    // The minimise button: the first tab's game steps aside.
    const minimise = script.minimise;
    await play(first, { events: [{ type: 'down', x: minimise.x, y: minimise.y }, { type: 'up', x: minimise.x, y: minimise.y }] });
    await waitForState(first, 'paused');
    const second = await browser.newPage();
    await second.goto(url);
    await waitForState(second, 'elsewhere');
    const notice = await second.evaluate(() => document.getElementById('elsewhere').innerText);
    check(/already running in another tab/.test(notice), `the second tab says: ${notice}`);
    check((await second.evaluate(() => window.tovrin.stats.frames)) === 0, 'the second tab drew a game');
    // The first tab came forward by itself.
    await waitForState(first, 'playing');
    await first.bringToFront();
    await waitIdle(first);
    expectFrame(await readCanvas(first), script.scenes.game[0].frame, 'second-tab-first-resumed');
    check(Buffer.compare(before, await readCanvas(first)) === 0, 'the first tab came back changed');
    await first.close();
    await waitForState(second, 'elsewhere-ended');
    await second.bringToFront();
    await Promise.all([second.waitForNavigation(), second.click('#elsewhere-ended button')]);
    await second.waitForFunction(() => window.tovrin && window.tovrin.stats.frames > 0, { timeout: STEP_TIMEOUT_MS });
    await waitForState(second, 'playing');
  },

  // A page loaded again comes back at once to the screen it showed: with a panel open, in the
  // middle of a level, and reloaded while a panel was still sliding in (it comes back open); the
  // game then goes on from there, kept on across the next reload.
  async keep(browser, url) {
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    const steps = script.scenes.game;
    const stepNamed = (name) => steps.findIndex((step) => step.name === name);
    let at = 1;
    const playTo = async (name) => {
      for (const end = stepNamed(name); at <= end; ++at) await play(page, steps[at]);
    };
    for (const name of ['rules-opened', 'block-placed-5', 'block-placed-9']) {
      await playTo(name);
      await expectScreen(page, steps[at - 1], `keep-${name}-before`);
      await reloadGame(page);
      const kept = await page.evaluate(() => window.tovrin.keep);
      check(kept.plan === PLAN_RESUME && kept.replay === 'passed', `keep-${name}: the page ${JSON.stringify(kept)}`);
      await expectScreen(page, steps[at - 1], `keep-${name}-reloaded`);
    }
    // Reloaded while the won level's panel slides in: the tap was taken, its slide not done.
    await playTo('block-placed-16');
    const won = steps[at];
    check(won.name === 'level-won-17', `the step after the 16th block is ${won.name}`);
    const said = await page.evaluate(() => window.tovrin.announced.length);
    const point = await pagePoint(page, won.events[0].x, won.events[0].y);
    await page.mouse.move(point.x, point.y);
    await page.mouse.down();
    await page.mouse.up();
    await page.waitForFunction((count) => window.tovrin.announced.length > count, { timeout: STEP_TIMEOUT_MS, polling: 5 }, said);
    check(!(await page.evaluate(() => window.tovrin.idle())), 'the panel had slid in before the reload');
    await reloadGame(page);
    await expectScreen(page, won, 'keep-mid-slide-reloaded');
    // The game goes on from the open panel, and is kept on.
    for (++at; at < steps.length; ++at) {
      await play(page, steps[at]);
      await expectScreen(page, steps[at], `keep-${steps[at].name}-after`);
    }
    await reloadGame(page);
    await expectScreen(page, steps[steps.length - 1], 'keep-lost-reloaded');
    // The bytes of the journal the page keeps are the running game's whole journal.
    const journal = await page.evaluate(() => Array.from(window.tovrin.journal()));
    const pieces = Object.values(await keptPieces(page)).join('');
    check(journal.length > 100 && String.fromCharCode(...journal.slice(0, 4)) === 'TOVJ', `the journal holds ${journal.length} bytes`);
    check(pieces === String.fromCharCode(...journal), `the page keeps ${pieces.length} bytes of a journal of ${journal.length}`);
    check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
  },

  // The program's own end forgets the game: the page loaded again starts afresh.
  async 'keep-exit'(browser, url) {
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    check(Object.keys(await keptPieces(page)).length > 0, 'nothing is kept of a running game');
    await playScene(page, 'exit', 'keep-exit');
    const pieces = await keptPieces(page);
    check(Object.keys(pieces).length === 0, `an ended game is still kept: ${Object.keys(pieces)}`);
    await reloadGame(page);
    check((await page.evaluate(() => window.tovrin.keep.plan)) === PLAN_KEEP, 'the page after the end brought a game back');
    await expectScreen(page, script.scenes.game[0], 'keep-exit-reloaded');
  },

  // A second tab of the game neither plays nor replays nor forgets the first tab's game, also
  // once the first has been reloaded; the first goes on with its game.
  async 'keep-second-tab'(browser, url) {
    const first = await openGame(browser, url, `?seed=${script.seed}`);
    const steps = script.scenes.game;
    for (let i = 1; i <= 4; ++i) await play(first, steps[i]);
    const journalOf = async (page) => page.evaluate(() => String.fromCharCode(...window.tovrin.journal()));
    for (const round of ['first', 'reloaded']) {
      const kept = Object.values(await keptPieces(first)).join('');
      check(kept === (await journalOf(first)), `${round}: the first tab keeps ${kept.length} bytes of its journal`);
      const second = await browser.newPage();
      const lines = gameLines(second);
      await second.goto(url + `?seed=${script.seed}`);
      await waitForState(second, 'elsewhere');
      const seen = await second.evaluate(() => ({ plan: window.tovrin.keep.plan, frames: window.tovrin.stats.frames }));
      check(seen.plan === PLAN_ALONE && seen.frames === 0, `${round}: the second tab ${JSON.stringify(seen)}`);
      check(lines.length === 0, `${round}: the second tab says ${lines.join('; ')}`);
      await second.close();
      // Still the first tab's journal: the same, and the call that brought it forward after it.
      const after = Object.values(await keptPieces(first)).join('');
      check(after.startsWith(kept) && after === (await journalOf(first)), `${round}: the kept game is no longer the first tab's`);
      await first.bringToFront();
      await waitIdle(first);
      await expectScreen(first, steps[4], `keep-second-tab-${round}`);
      if (round === 'first') await reloadGame(first);
    }
    await play(first, steps[5]);
    await expectScreen(first, steps[5], 'keep-second-tab-played-on');
  },

  // A kept journal that is refused (damaged bytes), or whose replay fails a check (another game,
  // as an older build's would be): one line, and the page starts afresh and keeps its new game.
  async 'keep-refused'(browser, url) {
    const page = await openGame(browser, url);
    const lines = gameLines(page);
    const deal = script.scenes.game.find((step) => step.name === 'level-dealt');
    await play(page, deal);
    // Its generator's seed changed: the level it deals is another.
    await page.evaluate(() => {
      const text = localStorage.getItem('tovrin-journal-0');
      localStorage.setItem('tovrin-journal-0', text.slice(0, 6) + String.fromCharCode(text.charCodeAt(6) ^ 0x55) + text.slice(7));
    });
    const cases = [
      { name: 'another game', damage: null, reloads: 2 },
      { name: 'damaged', damage: 'TOVJ\x01\x01\x00\x00\x00\x00\x0f', reloads: 1 },
    ];
    for (const c of cases) {
      lines.length = 0;
      if (c.damage) await page.evaluate((text) => localStorage.setItem('tovrin-journal-0', text), c.damage);
      let loads = 0;
      const counting = () => ++loads;
      page.on('load', counting);
      await page.reload();
      await waitForGame(page, PLAN_KEEP);
      page.off('load', counting);
      check(lines.length === 1 && /dropped/.test(lines[0]), `${c.name}: the page says ${JSON.stringify(lines)}`);
      check(loads === c.reloads, `${c.name}: the page loaded ${loads} times`);
      await expectScreen(page, script.scenes.game[0], `keep-refused-${c.name}`);
      const kept = Object.values(await keptPieces(page)).join('');
      check(kept.startsWith('TOVJ') && kept !== c.damage, `${c.name}: the page keeps ${JSON.stringify(kept.slice(0, 12))}`);
    }
    // The game started afresh is kept as any.
    await play(page, deal);
    const fresh = await readCanvas(page);
    await reloadGame(page);
    check(Buffer.compare(fresh, await readCanvas(page)) === 0, 'the new game does not come back');
    check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
  },

  // A write the storage refuses (a full quota) stops the keeping with one line and forgets what
  // was kept; the game plays on, and a reload starts afresh.
  async 'keep-full'(browser, url) {
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    const lines = gameLines(page);
    const steps = script.scenes.game;
    await play(page, steps[1]);
    check(Object.keys(await keptPieces(page)).length === 1, 'the running game is not kept');
    await page.evaluate(() => {
      Storage.prototype.setItem = function () {
        throw new DOMException('the quota is full', 'QuotaExceededError');
      };
    });
    for (let i = 2; i <= 4; ++i) {
      await play(page, steps[i]);
      await expectScreen(page, steps[i], `keep-full-${steps[i].name}`);
    }
    check(lines.length === 1 && /no longer be kept/.test(lines[0]), `the page says ${JSON.stringify(lines)}`);
    check(Object.keys(await keptPieces(page)).length === 0, 'what was kept stays');
    await reloadGame(page);
    check((await page.evaluate(() => window.tovrin.keep.plan)) === PLAN_KEEP, 'the reloaded page brought a game back');
    await expectScreen(page, steps[0], 'keep-full-reloaded');
    check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
  },

  // ?replay=URL plays a journal of the site at the game's pace, to its last frame, and touches
  // no kept game; an address it cannot fetch or that is no journal is one line on the page.
  async 'replay-url'(browser, url) {
    const journals = settings.journals;
    const page = await browser.newPage();
    const lines = gameLines(page);
    // The journals come from here: the service worker's fetches would pass by.
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const path = new URL(request.url()).pathname;
      if (!path.startsWith('/journals/')) return request.continue();
      const name = path.slice('/journals/'.length);
      if (name === 'not-a-journal') return request.respond({ status: 200, body: 'nothing' });
      try {
        return request.respond({ status: 200, contentType: 'application/octet-stream', body: readFileSync(join(journals, name)) });
      } catch {
        return request.respond({ status: 404, body: 'none' });
      }
    });
    // A game kept by another visit, put there from a page of the site that runs none.
    await page.goto(url + 'manifest.webmanifest');
    await page.evaluate(() => localStorage.setItem('tovrin-journal-0', 'kept elsewhere'));
    const folder = resolve(settings.output);
    mkdirSync(folder, { recursive: true });
    execFileSync(settings['replay-tool'], ['--png', join(folder, 'won-last.png'), join(journals, 'won.journal')]);
    const last = readPng(readFileSync(join(folder, 'won-last.png')));
    await page.goto(url + '?replay=journals/won.journal');
    await page.waitForFunction(() => window.tovrin && window.tovrin.keep && window.tovrin.keep.replay !== null, { timeout: STEP_TIMEOUT_MS });
    const watched = await page.evaluate(() => ({ ...window.tovrin.keep, frames: window.tovrin.stats.frames }));
    check(watched.replay === 'passed', `the replay ${JSON.stringify(watched)}`);
    // At the game's pace: every frame shown, its pauses slept.
    check(watched.frames > 20 && watched.replayMs > 1000, `the replay showed ${watched.frames} frames in ${watched.replayMs} ms`);
    expectRgba(await readCanvas(page), last.rgba, 'replay-url-last');
    check(lines.length === 0, `the page says ${JSON.stringify(lines)}`);
    check(JSON.stringify(await keptPieces(page)) === JSON.stringify({ 'tovrin-journal-0': 'kept elsewhere' }), 'the replay changed the kept game');

    for (const [address, said] of [
      ['journals/missing.journal', /could not be fetched: it answered 404/],
      ['journals/not-a-journal', /cannot be replayed: not a Tovrin journal/],
      ['http://example.invalid/won.journal', /Only a journal of this site/],
    ]) {
      lines.length = 0;
      await page.goto(url + '?replay=' + encodeURIComponent(address));
      await waitForState(page, 'failed');
      const shown = await page.evaluate(() => ({ reason: document.getElementById('failed-reason').textContent, frames: window.tovrin.stats.frames }));
      check(said.test(shown.reason) && shown.frames === 0, `${address}: the page shows ${JSON.stringify(shown)}`);
      check(lines.length === 1, `${address}: the console has ${JSON.stringify(lines)}`);
    }
  },

  // Yes to the exit question ends the program; the page says so and starts it again.
  async 'end'(browser, url) {
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    await playScene(page, 'exit', 'exit');
    const notice = await page.evaluate(() => document.getElementById('ended').innerText);
    check(/has ended/.test(notice) && /start it again/i.test(notice), `the end page says: ${notice}`);
    check((await page.evaluate(() => window.tovrin.exitCode)) === 0, 'the exit code is not 0');
    await Promise.all([page.waitForNavigation(), page.click('#ended button')]);
    await page.waitForFunction(() => window.tovrin && window.tovrin.stats.frames > 0, { timeout: STEP_TIMEOUT_MS });
    await waitForState(page, 'playing');
  },

  // The message box is a modal dialog with the caption, the text and OK.
  async dialog(browser, url) {
    const page = await openGame(browser, url);
    const answer = page.evaluate(() => window.tovrinPage.messageBox('The given screen dimension is not supported by the program.', 'Error'));
    await page.waitForSelector('#message[open]');
    const shown = await page.evaluate(() => {
      const dialog = document.getElementById('message');
      return {
        modal: dialog.matches(':modal'),
        caption: document.getElementById('message-caption').textContent,
        text: document.getElementById('message-text').textContent,
        button: dialog.querySelector('button').textContent,
      };
    });
    check(shown.modal, 'the message box is not modal');
    check(shown.caption === 'Error', `caption ${shown.caption}`);
    check(shown.text === 'The given screen dimension is not supported by the program.', `text ${shown.text}`);
    check(shown.button === 'OK', `button ${shown.button}`);
    // A tap on the game behind the dialog does not reach it.
    const queued = await page.evaluate(() => window.tovrin.stats.queued);
    const point = await pagePoint(page, 55, 282);
    await page.mouse.click(point.x, point.y);
    await page.click('#message button');
    check((await answer) === 1, 'OK does not answer 1');
    check(!(await page.evaluate(() => document.getElementById('message').open)), 'the dialog stays open');
    check((await page.evaluate(() => window.tovrin.stats.queued)) === queued, 'a tap went through the dialog');
  },

  // The screen's size and place on pages of many sizes, in both scales: the canvas holds the
  // frame exactly at a whole factor, is smoothed down only where the page is no exact multiple,
  // and what the page shows is sharp: every pixel inside a game pixel is that pixel's colour.
  async sizes(browser, url) {
    const expected = frameToRgba(readFileSync(join(settings.expected, script.scenes.game[0].frame)));
    const cases = [
      // The query, the viewport, the screen's box in page pixels, the canvas's backing width.
      { query: '', viewport: { width: 800, height: 1000 }, box: [25, 0, 750, 1000], canvas: 960, smooth: true },
      { query: '', viewport: { width: 333, height: 777 }, box: [0, 166.5, 333, 444], canvas: 480, smooth: true },
      { query: '', viewport: { width: 1279, height: 400 }, box: [489.5, 0, 300, 400], canvas: 480, smooth: true },
      { query: '', viewport: { width: 720, height: 960 }, box: [0, 0, 720, 960], canvas: 720, smooth: false },
      { query: '', viewport: { width: 200, height: 200 }, box: [25, 0, 150, 200], canvas: 240, smooth: true },
      // 1.5 device pixels a page pixel: 1200 x 1500 device pixels, filled 1125 x 1500.
      { query: '', viewport: { width: 800, height: 1000, deviceScaleFactor: 1.5 }, box: [25, 0, 750, 1000], canvas: 1200, smooth: true },
      { query: '?scale=integer', viewport: { width: 800, height: 1000 }, box: [40, 20, 720, 960], canvas: 720, smooth: false },
      // Smaller than the screen: still whole-sized, once.
      { query: '?scale=integer', viewport: { width: 200, height: 200 }, box: [-20, -60, 240, 320], canvas: 240, smooth: false },
      // Four times the screen: each game pixel a square of 4 x 4 device pixels, 640 page pixels.
      { query: '?scale=integer', viewport: { width: 800, height: 1000, deviceScaleFactor: 1.5 }, box: [80, 73.33, 640, 853.33], canvas: 960, smooth: false },
    ];
    // One page at a time: a second tab would find the game running in the first.
    let page = null;
    for (const c of cases) {
      const label = `${c.query || 'fill'} ${c.viewport.width} x ${c.viewport.height} at ${c.viewport.deviceScaleFactor || 1}`;
      if (!page || page.query !== c.query) {
        if (page) {
          check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
          await page.close();
        }
        page = await openGame(browser, url, c.query);
        page.query = c.query;
      }
      const layout = await refit(page, c.viewport, c.box[2]);
      const [left, top, width, height] = c.box;
      check(
        Math.abs(layout.left - left) <= 0.5 && Math.abs(layout.top - top) <= 0.5 && Math.abs(layout.width - width) < 0.01 && Math.abs(layout.height - height) < 0.01,
        `${label}: screen at ${layout.left}, ${layout.top}, ${layout.width} x ${layout.height}`
      );
      check(layout.canvasWidth === c.canvas && layout.canvasHeight === (c.canvas * HEIGHT) / WIDTH, `${label}: canvas ${layout.canvasWidth} x ${layout.canvasHeight}`);
      const smooth = layout.rendering === 'auto';
      check(smooth === c.smooth, `${label}: rendering ${layout.rendering}`);
      // A new canvas size drew the frame again, whole.
      expectFrame(await readCanvas(page), script.scenes.game[0].frame, `sizes-${c.query ? 'integer' : 'fill'}-${c.viewport.width}x${c.viewport.height}`);
      if ((c.viewport.deviceScaleFactor || 1) === 1 && left >= 0 && top >= 0) {
        const shot = readPng(await page.screenshot({ type: 'png' }));
        const box = { x: Math.round(layout.left), y: Math.round(layout.top), width, height };
        const wrong = fillMismatches(shot, box, expected, 3);
        check(wrong === 0, `${label}: ${wrong} page pixels are not the sharp picture`);
      }
    }
    check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
  },

  // Title, icon, manifest, and a start with the network gone.
  async page(browser, url) {
    const page = await openGame(browser, url);
    check((await page.title()) === 'Tovrin', `title ${await page.title()}`);
    const layout = await page.evaluate(() => {
      const style = getComputedStyle(document.getElementById('screen'));
      const body = getComputedStyle(document.body);
      return { touch: style.touchAction, select: body.userSelect, overflow: body.overflow };
    });
    check(layout.touch === 'none' && layout.select === 'none' && layout.overflow === 'hidden', JSON.stringify(layout));
    // A reader may zoom the page (pinch or the browser's zoom); no double tap zooms, and the game's
    // screen and the elements over it take every touch as the pen's.
    const zoom = await page.evaluate(() => ({
      viewport: document.querySelector('meta[name="viewport"]').content,
      page: getComputedStyle(document.body).touchAction,
      access: getComputedStyle(document.getElementById('access')).touchAction,
    }));
    const viewport = Object.fromEntries(zoom.viewport.split(',').map((part) => part.trim().split('=')));
    check(!('user-scalable' in viewport) && !('maximum-scale' in viewport), `the page forbids zoom: ${zoom.viewport}`);
    check(zoom.page === 'manipulation' && zoom.access === 'none', `touch: ${JSON.stringify(zoom)}`);

    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const response = await fetch(link.href);
      return response.json();
    });
    check(manifest.name === 'Tovrin' && manifest.start_url && manifest.display === 'standalone', JSON.stringify(manifest));
    check(manifest.icons.length > 0, 'the manifest has no icon');
    // Chromium's own verdict on whether the page can be installed as an app.
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
    for (const icon of manifest.icons) {
      const size = await page.evaluate(async (src) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        return `${image.naturalWidth}x${image.naturalHeight}`;
      }, icon.src);
      check(size === icon.sizes, `icon ${icon.src} is ${size}, not ${icon.sizes}`);
    }
    const favicon = await page.evaluate(() => document.querySelector('link[rel="icon"]').href);
    check(favicon.startsWith('data:image/png'), 'the page icon is not the program\'s icon');

    // Offline: the service worker holds every file, and the game starts without the network.
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    await page.waitForFunction(
      async () => {
        const names = await caches.keys();
        for (const name of names) {
          const cache = await caches.open(name);
          if ((await cache.match('tovrin.wasm')) && (await cache.match('index.html'))) return true;
        }
        return false;
      },
      { timeout: STEP_TIMEOUT_MS }
    );
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => window.tovrin && window.tovrin.stats && window.tovrin.stats.frames > 0, { timeout: STEP_TIMEOUT_MS });
    await waitIdle(page);
    expectFrame(await readCanvas(page), script.scenes.game[0].frame, 'offline-startup');
  },

  // The page's own words beside the game on a wide screen, the rules as the game's rules panel
  // gives them, and nothing but the game on a phone held upright.
  async layout(browser, url) {
    const wide = await openGame(browser, url, '', { width: 1280, height: 800 });
    expectFrame(await readCanvas(wide), script.scenes.game[0].frame, 'layout-wide');
    const shown = await wide.evaluate(() => {
      const box = (element) => {
        const rect = element.getBoundingClientRect();
        return { left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom, width: rect.width };
      };
      const aside = document.getElementById('aside');
      const screen = box(document.getElementById('screen'));
      // What is on top at points spread over the game's screen.
      const covered = [];
      for (const fx of [0.02, 0.5, 0.98]) {
        for (const fy of [0.02, 0.5, 0.98]) {
          const x = screen.left + fx * (screen.right - screen.left);
          const y = screen.top + fy * (screen.bottom - screen.top);
          const top = document.elementFromPoint(x, y);
          if (!top || top.id !== 'screen') covered.push(`${x},${y}: ${top && (top.id || top.tagName)}`);
        }
      }
      return {
        aside: box(aside),
        screen,
        covered,
        title: aside.querySelector('h1').textContent,
        lines: [...aside.querySelectorAll('#how-to-play li')].map((item) => item.textContent.replace(/\s+/g, ' ').trim()),
        link: aside.querySelector('a[href="#rules"]') !== null,
        rulesShown: document.getElementById('rules').getBoundingClientRect().height > 0,
      };
    });
    check(shown.aside.width >= 150, `the words beside the game are ${shown.aside.width} wide`);
    check(shown.aside.right <= shown.screen.left, `the words reach over the game: ${JSON.stringify(shown)}`);
    check(shown.covered.length === 0, `something lies over the game: ${shown.covered.join('; ')}`);
    check(shown.title === 'Tovrin', `title ${shown.title}`);
    check(shown.lines.length === 4 && /Start\/Stop/.test(shown.lines[0]), `how to play: ${JSON.stringify(shown.lines)}`);
    check(shown.link && !shown.rulesShown, 'no link to the rules, or the rules show before it is followed');

    // The words can be selected as a reader selects them: three clicks take a line.
    const line = await wide.$('#how-to-play li');
    const point = await line.boundingBox();
    await wide.mouse.click(point.x + 5, point.y + point.height / 2, { count: 3 });
    const selected = await wide.evaluate(() => String(window.getSelection()));
    check(/Start\/Stop/.test(selected), `three clicks on a line select "${selected}"`);

    // The link brings up the rules, word for word the rules panel's paragraphs.
    await wide.click('a[href="#rules"]');
    const rules = await wide.evaluate(() => {
      const section = document.getElementById('rules');
      return {
        height: section.getBoundingClientRect().height,
        paragraphs: [...section.querySelectorAll('p')].map((paragraph) => paragraph.textContent),
      };
    });
    const expected = rulesPanelText();
    check(rules.height > 0, 'the rules do not show once their link is followed');
    check(JSON.stringify(rules.paragraphs) === JSON.stringify(expected), `rules ${JSON.stringify(rules.paragraphs)}, not ${JSON.stringify(expected)}`);
    check((await wide.evaluate(() => window.tovrin.stats.queued)) === 0, 'reading the page reached the game');

    // A phone held upright: only the game's stage shows anything. One copy plays at a time.
    await wide.close();
    const phone = await openGame(browser, url, '', { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    expectFrame(await readCanvas(phone), script.scenes.game[0].frame, 'layout-phone');
    const others = await phone.evaluate(() => {
      const stage = document.getElementById('stage');
      return [...document.body.querySelectorAll('*')]
        .filter((element) => !stage.contains(element) && !['SCRIPT', 'STYLE', 'NOSCRIPT'].includes(element.tagName))
        .filter((element) => {
          const rect = element.getBoundingClientRect();
          return rect.width > 0 && rect.height > 0 && element.checkVisibility({ visibilityProperty: true });
        })
        .map((element) => element.id || element.tagName);
    });
    check(others.length === 0, `beside the game on a phone held upright: ${others.join(', ')}`);
    await phone.close();

    // A phone held sideways: how to play in sight beside the game, and the rules, once their link
    // is followed, scrolled into sight within the words' own room; the page itself never scrolls.
    const sideways = await openGame(browser, url, '', { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    expectFrame(await readCanvas(sideways), script.scenes.game[0].frame, 'layout-sideways');
    const reach = async () =>
      sideways.evaluate(() => {
        const aside = document.getElementById('aside');
        const words = [...aside.querySelectorAll('h1, h2, li, p')].filter((element) => element.getClientRects().length > 0);
        const room = aside.getBoundingClientRect();
        const style = getComputedStyle(aside);
        const scrolls = /auto|scroll/.test(style.overflowY) && /auto|pan-y|manipulation/.test(style.touchAction);
        // Scrolled as far as it goes, as a finger or a reader's move takes it.
        aside.scrollTop = aside.scrollHeight;
        const last = words[words.length - 1].getBoundingClientRect();
        const screen = document.getElementById('screen').getBoundingClientRect();
        return {
          room: { top: room.top, bottom: room.bottom, right: room.right, width: room.width },
          last: { top: last.top, bottom: last.bottom, text: words[words.length - 1].textContent.slice(0, 40) },
          scrolls,
          overflows: aside.scrollHeight > aside.clientHeight,
          screenLeft: screen.left,
          page: { height: document.scrollingElement.scrollHeight, width: document.scrollingElement.scrollWidth },
          viewport: { height: innerHeight, width: innerWidth },
        };
      });
    const seen = await reach();
    check(seen.room.width >= 150 && seen.room.right <= seen.screenLeft, `the words beside the game: ${JSON.stringify(seen)}`);
    check(!seen.overflows && seen.last.bottom <= seen.viewport.height, `how to play is cut off on a phone held sideways: ${JSON.stringify(seen)}`);
    await sideways.click('a[href="#rules"]');
    const scrolled = await reach();
    check(scrolled.scrolls && scrolled.last.bottom <= scrolled.room.bottom + 0.5 && scrolled.last.top >= scrolled.room.top, `the rules cannot be scrolled into sight: ${JSON.stringify(scrolled)}`);
    check(/^At installation/.test(scrolled.last.text), `the last words are "${scrolled.last.text}"`);
    check(scrolled.page.height <= scrolled.viewport.height && scrolled.page.width <= scrolled.viewport.width, `the page scrolls: ${JSON.stringify(scrolled)}`);
    check((await sideways.evaluate(() => window.tovrin.stats.queued)) === 0, 'reading the page reached the game');
  },

  // axe-core's checks find nothing wrong on the start-up screen, in a running game and with a
  // panel open.
  async axe(browser, url) {
    const page = await openGame(browser, url, `?seed=${script.seed}`);
    const axeScript = join(resolve(settings.modules), 'node_modules', 'axe-core', 'axe.min.js');
    const audit = async (label) => {
      // Injected afresh: the page may have been reloaded meanwhile.
      if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: axeScript });
      const violations = await page.evaluate(async () => {
        const result = await window.axe.run(document);
        return result.violations.map((violation) => `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(' ')).slice(0, 5).join(', ')}`);
      });
      check(violations.length === 0, `${label}: axe-core finds ${violations.join('; ')}`);
    };
    await audit('start-up');
    const steps = script.scenes.game;
    for (const name of ['rules-opened', 'rules-closed', 'level-dealt']) {
      const step = steps.find((each) => each.name === name);
      await play(page, step);
      if (name === 'rules-opened') await audit('rules open');
    }
    await audit('a running game');
    check(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
  },
};

// The rules panel's paragraphs as the picture generator draws them, read from its text
// catalogue here as C++ reads it: adjacent literals join, a comma ends a paragraph.
function rulesPanelText() {
  const source = readFileSync(new URL('../../resources/texts.h', import.meta.url), 'utf8');
  const list = /RULES_PARAGRAPHS\[\]\s*=\s*\{([\s\S]*?)\};/.exec(source)[1];
  return list.split(/"\s*,\s*"/).map((paragraph) =>
    JSON.parse(`"${paragraph.trim().replace(/^"|"$/g, '').replace(/"\s+"/g, '')}"`)
  );
}

const run = CASES[settings.case];
if (!run) {
  console.error(`unknown case ${settings.case}; cases: ${Object.keys(CASES).join(', ')}`);
  process.exit(2);
}
const server = await serve(settings.web);
const browser = await launch();
let failed = false;
try {
  await run(browser, server.url);
  console.log(`browser.${settings.case}: passed`);
} catch (error) {
  failed = true;
  console.error(`browser.${settings.case}: FAILED: ${error.stack || error}`);
} finally {
  await browser.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
