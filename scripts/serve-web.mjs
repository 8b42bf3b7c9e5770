// serve-web.mjs: serves the browser build's folder on localhost, for make web-play and the
// browser tests. Usage: node scripts/serve-web.mjs FOLDER [PORT]; prints the address to open.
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
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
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
        close: () => new Promise((closed) => server.close(closed)),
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
