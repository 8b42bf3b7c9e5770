// serve-web.mjs: serves the browser build's folder on localhost, for make web-play and the
// browser tests. Usage: node scripts/serve-web.mjs FOLDER [PORT]; prints the address to open.
// A file that has a compressed copy beside it (FILE.br, FILE.gz, written by the build) is sent
// as that copy to a browser that accepts its encoding.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
};

// The compressed copies, best first, by the suffix the build gives them.
const ENCODINGS = [
  { name: 'br', suffix: '.br' },
  { name: 'gzip', suffix: '.gz' },
];

// The encodings an Accept-Encoding header allows: a name with no weight or a weight above 0,
// or "*" for every one not named.
export function acceptedEncodings(header) {
  const weights = new Map();
  for (const part of (header || '').split(',')) {
    const [token, ...parameters] = part.trim().toLowerCase().split(';');
    if (!token) continue;
    let weight = 1;
    for (const parameter of parameters) {
      const match = /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(parameter);
      if (match) weight = Number(match[1]);
    }
    weights.set(token, weight);
  }
  return new Set(
    ENCODINGS.map((encoding) => encoding.name).filter((name) => {
      const weight = weights.has(name) ? weights.get(name) : weights.get('*');
      return weight !== undefined && weight > 0;
    })
  );
}

async function fileStat(file) {
  try {
    const info = await stat(file);
    return info.isFile() ? info : null;
  } catch {
    return null;
  }
}

// Starts serving `folder` on 127.0.0.1 (port 0: any free one); resolves to { url, close }.
export function serve(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      let file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) {
        response.writeHead(403).end();
        return;
      }
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      let plain = await fileStat(file);
      if (!plain) throw new Error('not a file');
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      };
      // Which copy is sent depends on the request's Accept-Encoding wherever there is a choice.
      let sent = { file, info: plain, suffix: '' };
      const accepted = acceptedEncodings(request.headers['accept-encoding']);
      let choice = false;
      for (const encoding of ENCODINGS) {
        const info = await fileStat(file + encoding.suffix);
        if (!info) continue;
        choice = true;
        if (sent.suffix === '' && accepted.has(encoding.name)) {
          sent = { file: file + encoding.suffix, info, suffix: encoding.suffix };
          headers['Content-Encoding'] = encoding.name;
        }
      }
      if (choice) headers.Vary = 'Accept-Encoding';
      // A validator, so that a second fetch of an unchanged file (the service worker's, after
      // the page's) is answered without the body.
      const tag = `"${plain.size.toString(36)}-${Math.floor(plain.mtimeMs).toString(36)}${sent.suffix}"`;
      headers.ETag = tag;
      if (request.headers['if-none-match'] === tag) {
        response.writeHead(304, headers).end();
        return;
      }
      const body = await readFile(sent.file);
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      done({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () =>
          new Promise((closed) => {
            server.close(closed);
            server.closeAllConnections?.();
          }),
      });
    });
  });
}

// The first of the next few ports that can be listened on now, to suggest; any port otherwise.
async function freePortAfter(port) {
  for (let next = port + 1; next < port + 20 && next < 65536; ++next) {
    try {
      const server = await serve('.', next);
      await server.close();
      return next;
    } catch {
      // Taken as well: try the next.
    }
  }
  const server = await serve('.', 0);
  const any = new URL(server.url).port;
  await server.close();
  return any;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  if (!folder) {
    console.error('usage: node serve-web.mjs FOLDER [PORT]');
    process.exit(2);
  }
  try {
    await stat(join(folder, 'index.html'));
  } catch {
    console.error(`serve-web: ${folder} has no index.html; run make web first`);
    process.exit(1);
  }
  const port = Number(process.argv[3] || 8080);
  try {
    const { url } = await serve(folder, port);
    console.log(`Tovrin is served at ${url} (Ctrl+C stops it)`);
  } catch (error) {
    if (error.code !== 'EADDRINUSE' && error.code !== 'EACCES') throw error;
    const why = error.code === 'EADDRINUSE' ? 'is taken' : 'is not open to this user';
    const free = await freePortAfter(port);
    console.error(`serve-web: port ${port} ${why}; choose another, e.g. make web-play WEB_PORT=${free}`);
    process.exit(1);
  }
}
