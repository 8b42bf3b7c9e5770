// bench_browser.mjs: figures of the browser build: the bytes of tovrin.wasm and tovrin.js, raw and
// as the build compresses them; what a first visit transfers in all, as Chromium's network
// events count it (headers included), against its goal of 110 KB; the time from navigation to
// the first frame on the canvas in headless Chromium, on an open network beside the desktop's
// start-up measured in the same run (bench_shell_startup), and on puppeteer's "Fast 3G" against
// its goal of 2.0 s; and what one present costs in the page (a whole frame converted from 5-6-5
// and put on the canvas) against a plain copy of the frame; a kept game of 1,000 taps (its
// journal as the page keeps it) brought back at full speed when the page loads, against its goal
// of 2 s, and what keeping one record costs. Nothing here passes or fails.
//
// Usage: node bench_browser.mjs --web DIR --modules DIR [--desktop PATH] [--journal FILE]
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { serve } from '../../scripts/serve-web.mjs';

const STARTS = 10;
const SLOW_STARTS = 5;
const PRESENTS = 2000;
// 110 KB, read as 110,000 bytes, the stricter of its two readings.
const FIRST_VISIT_GOAL = 110000;
const SLOW_FIRST_FRAME_GOAL_MS = 2000;
const KEPT_RETURNS = 5;
const KEPT_GOAL_MS = 2000;
const KEEP_WRITES = 5000;

const args = process.argv.slice(2);
const settings = {};
for (let i = 0; i < args.length; i += 2) settings[args[i].replace(/^--/, '')] = args[i + 1];
const require = createRequire(join(resolve(settings.modules), 'node_modules') + '/');
const puppeteer = require('puppeteer-core');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

for (const file of ['tovrin.wasm', 'tovrin.js', 'index.html']) {
  const sizes = ['', '.br', '.gz'].map((suffix) => {
    const path = join(settings.web, file + suffix);
    return existsSync(path) ? readFileSync(path).length : 'no';
  });
  console.log(`${file}: ${sizes[0]} bytes, ${sizes[1]} as brotli, ${sizes[2]} as gzip`);
}

// A fresh profile's visit: nothing cached, no service worker. Resolves to the page, with the
// bytes of every response as Chromium received them (headers and all) counted in `received`.
async function freshVisit(browser, url, conditions) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const received = new Map();
  const names = new Map();
  const count = (session) => {
    session.on('Network.requestWillBeSent', (event) => names.set(event.requestId, event.request.url));
    session.on('Network.loadingFinished', (event) => {
      const name = names.get(event.requestId) || event.requestId;
      received.set(name, (received.get(name) || 0) + event.encodedDataLength);
    });
  };
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  count(session);
  // The service worker fetches on its own target: each is held at its start until it is counted.
  const browserSession = await browser.target().createCDPSession();
  browserSession.on('Target.attachedToTarget', async ({ sessionId, targetInfo }) => {
    const worker = browserSession.connection().session(sessionId);
    if (!worker) return;
    if (targetInfo.type === 'service_worker') {
      count(worker);
      await worker.send('Network.enable').catch(() => {});
    }
    await worker.send('Runtime.runIfWaitingForDebugger').catch(() => {});
  });
  await browserSession.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  if (conditions) await page.emulateNetworkConditions(conditions);
  await page.goto(url);
  await page.waitForFunction(() => window.tovrin && window.tovrin.stats && window.tovrin.stats.firstFrameMs >= 0, { timeout: 60000 });
  return { context, page, received };
}

// The bytes of a whole first visit: until the service worker has kept the game and the
// network has been quiet for a moment.
async function firstVisitBytes(browser, url) {
  const { context, page, received } = await freshVisit(browser, url);
  await page.evaluate(async () => {
    if ('serviceWorker' in navigator) await navigator.serviceWorker.ready;
  });
  let total = -1;
  for (;;) {
    await new Promise((wait) => setTimeout(wait, 500));
    const now = [...received.values()].reduce((sum, bytes) => sum + bytes, 0);
    if (now === total) break;
    total = now;
  }
  const files = [...received.entries()].map(([name, bytes]) => `${name.replace(url, '') || './'} ${bytes}`);
  await context.close();
  return { total, files };
}

const chromium = process.env.TOVRIN_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const launchArgs = ['--disable-gpu'];
if (process.getuid?.() === 0) launchArgs.push('--no-sandbox');
const server = await serve(settings.web);
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: launchArgs });
try {
  const visit = await firstVisitBytes(browser, server.url);
  console.log(
    `first visit: ${visit.total} bytes transferred in all (goal ${FIRST_VISIT_GOAL}, ` +
      `${visit.total <= FIRST_VISIT_GOAL ? 'met' : 'NOT met'}): ${visit.files.join(', ')}`
  );

  // Each start in a fresh profile: nothing cached, no service worker, the program compiled anew.
  const measureStarts = async (count, conditions) => {
    const starts = [];
    for (let i = 0; i < count; ++i) {
      const { context, page } = await freshVisit(browser, server.url, conditions);
      starts.push(await page.evaluate(() => window.tovrin.stats.firstFrameMs));
      await context.close();
    }
    return starts;
  };
  const describe = (starts) =>
    `median ${median(starts).toFixed(1)} ms, best ${Math.min(...starts).toFixed(1)} ms, ` +
    `worst ${Math.max(...starts).toFixed(1)} ms (${starts.length} starts)`;
  const starts = await measureStarts(STARTS);
  console.log(`browser: navigation to the first frame on the canvas: ${describe(starts)}`);
  const slow = await measureStarts(SLOW_STARTS, puppeteer.PredefinedNetworkConditions['Fast 3G']);
  console.log(
    `browser on Fast 3G: navigation to the first frame: ${describe(slow)} (goal ${SLOW_FIRST_FRAME_GOAL_MS} ms, ` +
      `${median(slow) <= SLOW_FIRST_FRAME_GOAL_MS ? 'met' : 'NOT met'})`
  );
  if (settings.desktop) {
    const output = execFileSync(settings.desktop, { encoding: 'utf8' });
    const line = output.split('\n').find((text) => text.startsWith('process start to first screen'));
    console.log(`desktop, in the same run: ${line || output.trim()}`);
  } else {
    console.log('desktop, in the same run: not measured (bench_shell_startup needs X11)');
  }

  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.tovrin && window.tovrin.idle && window.tovrin.idle(), { timeout: 60000 });
  // In calls of ten, as the game's presents come one call each: the browser compiles a
  // function's optimised code only after it has been called a few times.
  const costs = await page.evaluate((count) => {
    const time = (run, total) => {
      let spent = 0;
      for (let done = 0; done < total; done += 10) spent += run(10);
      return spent;
    };
    time(window.tovrin.benchPresent, 500);
    time(window.tovrin.benchConvert, 500);
    time(window.tovrin.benchCopy, 500);
    return {
      present: time(window.tovrin.benchPresent, count),
      convert: time(window.tovrin.benchConvert, count),
      copy: time(window.tovrin.benchCopy, count),
    };
  }, PRESENTS);
  const present = (costs.present * 1000) / PRESENTS;
  const convert = (costs.convert * 1000) / PRESENTS;
  const copy = (costs.copy * 1000) / PRESENTS;
  console.log(
    `a present (whole frame converted and put): ${present.toFixed(1)} us, of which the conversion ` +
      `${convert.toFixed(1)} us; a plain copy of the frame: ${copy.toFixed(1)} us ` +
      `(the present ${(present / copy).toFixed(1)} times as long), ${PRESENTS} of each`
  );

  if (settings.journal) {
    const journal = readFileSync(settings.journal);
    const text = String.fromCharCode(...journal);
    const returns = [];
    const screens = [];
    for (let i = 0; i < KEPT_RETURNS; ++i) {
      // Kept as the page keeps it, from a page of the site that runs no game; then the game's.
      const context = await browser.createBrowserContext();
      const kept = await context.newPage();
      await kept.goto(server.url + 'manifest.webmanifest');
      await kept.evaluate((all, piece) => {
        for (let at = 0, n = 0; at < all.length; at += piece, ++n) localStorage.setItem('tovrin-journal-' + n, all.slice(at, at + piece));
      }, text, 4096);
      await kept.goto(server.url);
      await kept.waitForFunction(() => window.tovrin && window.tovrin.keep && window.tovrin.keep.replay !== null && window.tovrin.stats.frames > 0, { timeout: 60000 });
      const seen = await kept.evaluate(() => ({ ...window.tovrin.keep, firstFrameMs: window.tovrin.stats.firstFrameMs }));
      if (seen.replay !== 'passed') throw new Error(`the kept game did not come back: ${JSON.stringify(seen)}`);
      returns.push(seen.replayMs);
      screens.push(seen.firstFrameMs);
      await context.close();
    }
    console.log(
      `a kept game of 1,000 taps (${journal.length} bytes) brought back at full speed: ${describe(returns)} ` +
        `(goal ${KEPT_GOAL_MS} ms, ${median(returns) <= KEPT_GOAL_MS ? 'met' : 'NOT met'}); navigation to its screen: ${describe(screens)}`
    );
    // In the page of the presents, which keeps its game (a second tab would keep none).
    const write = await page.evaluate((count) => window.tovrin.benchKeep(count), KEEP_WRITES);
    console.log(`keeping a record (6 bytes, written to the page's storage): ${((write * 1000) / KEEP_WRITES).toFixed(1)} us, ${KEEP_WRITES} of them`);
  }
} finally {
  await browser.close();
  await server.close();
}
