// The README's picture of the page in Debian's chromium, made from the bundle:
//   node tools/web/screenshot.js build-web/site docs/screenshot-web.png
// As docs/screenshot.txt does for the native one: Alt+PageDown, then some typing.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { spawnSync } = require('child_process');
const { chromium } = require('playwright-core');

const [site, out] = process.argv.slice(2);
const dir = path.resolve(site);
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://localhost').pathname.replace(/^\/+/, '') || 'index.html';
  const file = path.join(dir, path.normalize(name));
  if (!file.startsWith(dir) || !fs.existsSync(file)) return res.writeHead(404).end();
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
server.listen(0, '127.0.0.1', async () => {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const executablePath = spawnSync('sh', ['-c', 'command -v chromium']).stdout.toString().trim();
  const browser = await chromium.launch({ executablePath, args });
  const page = await browser.newPage({ viewport: { width: 640, height: 520 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.folvexFirstFrame);
  await page.keyboard.press('Alt+PageDown');
  await page.keyboard.type('Hello, world');
  await page.waitForTimeout(500);
  await page.screenshot({ path: out });
  await browser.close();
  server.close();
});
