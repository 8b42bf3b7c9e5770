// serve_test.mjs: make web-play's server: which copy of a file each Accept-Encoding gets, with
// the headers a cache needs; the answer to a second fetch of an unchanged file; a path outside
// the folder; and the one line it says when its port is taken.
// Usage: node serve_test.mjs
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../scripts/serve-web.mjs';

const SERVER = fileURLToPath(new URL('../../scripts/serve-web.mjs', import.meta.url));

function get(url, path, headers = {}) {
  return new Promise((done, fail) => {
    const target = new URL(url);
    const call = request({ host: target.hostname, port: target.port, path, headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts).toString() }));
    });
    call.on('error', fail);
    call.end();
  });
}

const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
}

const folder = mkdtempSync(join(tmpdir(), 'tovrin-serve-'));
writeFileSync(join(folder, 'index.html'), 'plain page');
writeFileSync(join(folder, 'index.html.br'), 'brotli page');
writeFileSync(join(folder, 'index.html.gz'), 'gzip page');
writeFileSync(join(folder, 'only-gzip.js'), 'plain script');
writeFileSync(join(folder, 'only-gzip.js.gz'), 'gzip script');
writeFileSync(join(folder, 'icon.png'), 'picture');
const server = await serve(folder);
try {
  // Accept-Encoding, the file asked for, the copy expected (by its body) and its encoding.
  const cases = [
    ['gzip, deflate, br', '/', 'brotli page', 'br'],
    ['br', '/index.html', 'brotli page', 'br'],
    ['gzip', '/index.html', 'gzip page', 'gzip'],
    ['br;q=0, gzip', '/index.html', 'gzip page', 'gzip'],
    ['BR;Q=0.5', '/index.html', 'brotli page', 'br'],
    ['gzip;q=0, *', '/index.html', 'brotli page', 'br'],
    ['*;q=0', '/index.html', 'plain page', undefined],
    ['identity', '/index.html', 'plain page', undefined],
    [undefined, '/index.html', 'plain page', undefined],
    ['gzip, br', '/only-gzip.js', 'gzip script', 'gzip'],
    ['br', '/only-gzip.js', 'plain script', undefined],
    ['gzip, br', '/icon.png', 'picture', undefined],
  ];
  for (const [accept, path, body, encoding] of cases) {
    const label = `${path} with Accept-Encoding ${accept}`;
    const answer = await get(server.url, path, accept === undefined ? {} : { 'Accept-Encoding': accept });
    check(answer.status === 200, `${label}: status ${answer.status}`);
    check(answer.body === body, `${label}: sent "${answer.body}", not "${body}"`);
    check(answer.headers['content-encoding'] === encoding, `${label}: Content-Encoding ${answer.headers['content-encoding']}`);
    check(Number(answer.headers['content-length']) === Buffer.byteLength(body), `${label}: Content-Length ${answer.headers['content-length']}`);
    // A file with copies varies by the header; one without has nothing to vary.
    const varies = path !== '/icon.png';
    check((answer.headers.vary === 'Accept-Encoding') === varies, `${label}: Vary ${answer.headers.vary}`);
  }

  // A second fetch that names the copy it holds gets no body; each copy has its own tag.
  const first = await get(server.url, '/index.html', { 'Accept-Encoding': 'br' });
  const again = await get(server.url, '/index.html', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
  check(again.status === 304 && again.body === '', `a fetch of an unchanged copy: status ${again.status}, body "${again.body}"`);
  const plain = await get(server.url, '/index.html', { 'If-None-Match': first.headers.etag });
  check(plain.status === 200 && plain.body === 'plain page', `the plain file under the brotli copy's tag: status ${plain.status}`);

  const outside = await get(server.url, '/..%2f..%2fsecret');
  check(outside.status === 403, `a path outside the folder: status ${outside.status}`);
  const missing = await get(server.url, '/nothing.js');
  check(missing.status === 404, `a missing file: status ${missing.status}`);

  // A taken port: one line, naming the port and a way to choose another, and a failure.
  const holder = createServer();
  await new Promise((listening) => holder.listen(0, '127.0.0.1', listening));
  const port = holder.address().port;
  const run = spawn(process.execPath, [SERVER, folder, String(port)]);
  let out = '';
  let err = '';
  run.stdout.on('data', (part) => (out += part));
  run.stderr.on('data', (part) => (err += part));
  const code = await new Promise((ended) => run.on('close', ended));
  holder.close();
  const lines = err.split('\n').filter((line) => line !== '');
  check(code === 1, `a taken port ends with ${code}`);
  check(out === '', `a taken port prints "${out}"`);
  check(
    lines.length === 1 && new RegExp(`port ${port} is taken.*WEB_PORT=\\d+`).test(lines[0]),
    `a taken port says: ${err}`
  );
} finally {
  await server.close();
  rmSync(folder, { recursive: true, force: true });
}

if (failures.length) {
  console.error(`browser.serve: FAILED:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('browser.serve: passed');
