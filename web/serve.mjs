// Serves folders over HTTP on localhost: `node web/serve.mjs DIR [PORT]`,
// or serve(...) from a test. Paths are resolved inside the folder only.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
};

// mounts: {'/': dir, '/data/': otherDir}; longest prefix first.
export function serve(mounts, port = 0) {
    const prefixes = Object.keys(mounts).sort((a, b) => b.length - a.length);
    const server = createServer(async (request, response) => {
        try {
            const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
            const prefix = prefixes.find((p) => path.startsWith(p));
            const root = resolve(mounts[prefix]);
            let file = normalize(join(root, path.slice(prefix.length)));
            if (file !== root && !file.startsWith(root + sep)) throw new Error('outside');
            if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
            const body = await readFile(file);
            response.writeHead(200, { 'Content-Type': kTypes[extname(file).toLowerCase()] || 'application/octet-stream' });
            response.end(body);
        } catch {
            response.writeHead(404, { 'Content-Type': 'text/plain' });
            response.end('not found');
        }
    });
    return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const dir = process.argv[2] || '.';
    const server = await serve({ '/': dir }, Number(process.argv[3] || 8000));
    console.log(`Serving ${dir} at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
