// bench_browser.mjs: figures of the browser build: the bytes of tovrin.wasm and tovrin.js, raw and
// gzipped; the time from navigation to the first frame on the canvas in headless Chromium,
// beside the desktop's start-up measured in the same run (bench_shell_startup); and what one
// present costs in the page (a whole frame converted from 5-6-5 and put on the canvas) against
// a plain copy of the frame. Nothing here passes or fails.
//
// Usage: node bench_browser.mjs --web DIR --modules DIR [--desktop PATH]
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serve } from '../../scripts/serve-web.mjs';

const STARTS = 10;
const PRESENTS = 2000;

const args = process.argv.slice(2);
const settings = {};
for (let i = 0; i < args.length; i += 2) settings[args[i].replace(/^--/, '')] = args[i + 1];
const require = createRequire(join(resolve(settings.modules), 'node_modules') + '/');
const puppeteer = require('puppeteer-core');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

for (const file of ['tovrin.wasm', 'tovrin.js']) {
  const bytes = readFileSync(join(settings.web, file));
  console.log(`${file}: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} gzipped`);
}

const chromium = process.env.TOVRIN_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const launchArgs = ['--disable-gpu'];
if (process.getuid?.() === 0) launchArgs.push('--no-sandbox');
const server = await serve(settings.web);
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: launchArgs });
try {
  // Each start in a fresh profile: nothing cached, no service worker, the program compiled anew.
  const starts = [];
  for (let i = 0; i < STARTS; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.tovrin && window.tovrin.stats && window.tovrin.stats.firstFrameMs >= 0, { timeout: 60000 });
    starts.push(await page.evaluate(() => window.tovrin.stats.firstFrameMs));
    await context.close();
  }
  console.log(
    `browser: navigation to the first frame on the canvas: median ${median(starts).toFixed(1)} ms, ` +
      `best ${Math.min(...starts).toFixed(1)} ms, worst ${Math.max(...starts).toFixed(1)} ms (${STARTS} starts)`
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
} finally {
  await browser.close();
  await server.close();
}
