// The web page's rows of the benchmark table: the bundle's gzipped size and the first
// frame after the page's load event in Debian's headless chromium, with the native
// headless build's start-up to its first shot beside it as the floor.
// Usage: node web_rows.js SITE_DIR NATIVE_FOLVEX [RUNS]
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const { chromium } = require(path.join(__dirname, '../tools/web/node_modules/playwright-core'));

const [site, nativeArg, runsArg] = process.argv.slice(2);
const nativeFolvex = path.resolve(nativeArg);
const runs = Number(runsArg || 10);

function stats(values) {
  const s = [...values].sort((a, b) => a - b);
  return { median: s[s.length >> 1], min: s[0], max: s[s.length - 1], n: s.length };
}
function row(name, unit, s, target, met, floor) {
  const f = floor ? floor.toFixed(3) : '', ratio = floor ? (s.median / floor).toFixed(2) + 'x' : '';
  const line = `${name.padEnd(62)} ${s.median.toFixed(3).padStart(10)} ${s.min.toFixed(3).padStart(10)} ` +
               `${s.max.toFixed(3).padStart(10)} ${String(s.n).padStart(4)}  ${unit.padEnd(9)} ${f.padStart(10)} ` +
               `${ratio.padStart(7)}  ${target.padEnd(12)} ${met ? 'met' : 'MISSED'}`;
  console.log(line);
}

function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://localhost').pathname.replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file)) return res.writeHead(404).end();
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The native headless program from its start to its exit after one shot.
function nativeFirstShot() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'folvex-web-bench-'));
  fs.writeFileSync(path.join(dir, 'script.txt'), 'shot first.png\n');
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const started = process.hrtime.bigint();
    const r = spawnSync(nativeFolvex, [], { cwd: dir, env: { ...process.env, PM_BACKEND: 'headless', PM_DESKTOP: '640x480',
                                                 PM_SCRIPT: 'script.txt' } });
    if (r.status !== 0) throw new Error(`${nativeFolvex} failed: ${r.stderr}`);
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  fs.rmSync(dir, { recursive: true, force: true });
  return stats(times);
}

(async () => {
  const dir = path.resolve(site);
  let bytes = 0;
  for (const f of fs.readdirSync(dir)) bytes += zlib.gzipSync(fs.readFileSync(path.join(dir, f)), { level: 9 }).length;
  const mb = bytes / 1e6;
  row('web page: bundle gzipped (html, js, wasm, font)', 'MB', { median: mb, min: mb, max: mb, n: 1 }, '<= 1.5 MB',
      mb <= 1.5);

  const server = await serve(dir);
  const url = `http://127.0.0.1:${server.address().port}/?size=640x480`;
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const chromiumPath = spawnSync('sh', ['-c', 'command -v chromium']).stdout.toString().trim();
  const browser = await chromium.launch({ executablePath: chromiumPath, args });
  const frames = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext({ viewport: { width: 680, height: 600 } });
    const page = await context.newPage();
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.folvexFirstFrame, null, { timeout: 20000 });
    frames.push(await page.evaluate(() => window.folvexFirstFrame - window.folvexLoaded));
    await context.close();
  }
  await browser.close();
  server.close();
  const frame = stats(frames);
  row('web page: first frame after the load event (headless chromium)', 'ms', frame, '<= 300 ms',
      frame.median <= 300, nativeFirstShot().median);
})().catch(e => { console.error(e); process.exit(1); });
