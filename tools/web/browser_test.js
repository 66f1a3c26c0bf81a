// The page in a real browser: Debian's chromium, headless, through playwright-core.
// Usage: node browser_test.js SITE_DIR NATIVE_FOLVEX WORK_DIR
// Serves the bundle from SITE_DIR on localhost, drives the page, and compares its canvas
// with the native headless build's shots of the same input (ImageMagick's compare).
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { chromium } = require('playwright-core');

const [site, nativeArg, work] = process.argv.slice(2);
const nativeFolvex = path.resolve(nativeArg);
const W = 640, H = 480;
const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok    ' : 'FAILED ') + what);
  if (!ok) failures.push(what);
}

function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The native headless build's run of a script: its shots and dumps land in `dir`.
function native(name, lines, scale) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'script.txt'), lines.join('\n') + '\n');
  const env = { ...process.env, PM_BACKEND: 'headless', PM_DESKTOP: `${W * scale}x${H * scale}`,
                PM_SCRIPT: 'script.txt', PM_SCALE: String(scale) };
  execFileSync(nativeFolvex, [], { cwd: dir, env, stdio: 'inherit' });
  return dir;
}

function differingPixels(a, b, fuzz = '0') {
  const r = spawnSync('compare', ['-metric', 'AE', '-fuzz', fuzz, a, b, path.join(work, 'diff-' + path.basename(a))]);
  return Number(String(r.stderr).trim().split(/\s/)[0]);
}

function browserExecutable() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('no chromium on PATH');
}

// Waits until the page has drawn and then stayed still for a while.
async function settled(page) {
  let frames = -1;
  for (let i = 0; i < 50; ++i) {
    await page.waitForTimeout(100);
    const now = await page.evaluate(() => window.folvexFrames || 0);
    if (now > 0 && now === frames) return;
    frames = now;
  }
}

async function canvasShot(page, file) {
  await settled(page);
  await page.locator('#desktop').screenshot({ path: file });
  return file;
}

function findEntryField(dumpFile) {
  const dump = JSON.parse(fs.readFileSync(dumpFile, 'utf8'));
  let found = null;
  (function walk(list) {
    for (const w of list || []) {
      if (!found && w.class === 'WC_ENTRYFIELD' && w.visible) found = w;
      walk(w.children);
    }
  })(dump.windows);
  return found;
}

function focusedWindow(dumpFile) {
  const dump = JSON.parse(fs.readFileSync(dumpFile, 'utf8'));
  let found = null;
  (function walk(list) {
    for (const w of list || []) {
      if (w.hwnd === dump.focus) found = w;
      walk(w.children);
    }
  })(dump.windows);
  return found;
}

function findTab(dumpFile, status) {
  const dump = JSON.parse(fs.readFileSync(dumpFile, 'utf8'));
  let rect = null;
  (function walk(list) {
    for (const w of list || []) {
      for (const p of w.pages || []) if (p.status === status && p.tabrect) rect = p.tabrect;
      walk(w.children);
    }
  })(dump.windows);
  return rect;
}

(async () => {
  fs.mkdirSync(work, { recursive: true });
  // Where the tab and the field are, from the native build's dumps.
  const start = native('layout', ['dump start.json', 'click 0 0', 'dump after.json'], 1);
  const tab = findTab(path.join(start, 'start.json'), 'Page 2');
  check(tab !== null, 'the notebook has a "Page 2" tab');
  const tabAt = [tab[0] + (tab[2] >> 1), tab[1] + (tab[3] >> 1)];
  const page2 = native('page2', [`click ${tabAt[0]} ${tabAt[1]}`, 'dump page2.json'], 1);
  const field = findEntryField(path.join(page2, 'page2.json'));
  check(field !== null, 'Page 2A has an entry field');
  const fieldAt = [field.x + 8, field.y + (field.cy >> 1)];
  const steps = native('steps', [
    'shot 0-start.png',
    `click ${tabAt[0]} ${tabAt[1]}`, 'shot 1-page2.png',
    `click ${fieldAt[0]} ${fieldAt[1]}`, 'type Hello', 'shot 2-typed.png', 'dump typed.json',
    'key Ctrl+a', 'key Ctrl+c', 'key Alt+PageDown', 'shot 3-turned.png', 'dump turned.json'], 1);
  const typed = JSON.parse(fs.readFileSync(path.join(steps, 'typed.json'), 'utf8'));
  check(JSON.stringify(typed).includes('"text":"Hello"'), 'the native build took the typing too');
  const dense = native('dense', ['shot 0-start.png'], 2);

  const server = await serve(path.resolve(site));
  const url = `http://127.0.0.1:${server.address().port}/?size=${W}x${H}`;
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: browserExecutable(), args });
  try {
    const context = await browser.newContext({ viewport: { width: W + 40, height: H + 120 }, deviceScaleFactor: 1 });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url });
    const page = await context.newPage();
    const problems = [];
    page.on('console', m => { if (m.type() === 'error') problems.push(m.text()); });
    page.on('pageerror', e => problems.push(String(e)));
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.folvexFirstFrame, null, { timeout: 20000 });
    const firstFrame = await page.evaluate(() => window.folvexFirstFrame - window.folvexLoaded);
    console.log(`first frame ${firstFrame.toFixed(0)} ms after the load event`);
    fs.writeFileSync(path.join(work, 'first-frame-ms.txt'), firstFrame.toFixed(1) + '\n');
    const box = await page.locator('#desktop').boundingBox();
    const at = ([x, y]) => [box.x + x + 0.5, box.y + (H - 1 - y) + 0.5];
    const same = (shot, name, what) => {
      const differ = differingPixels(shot, path.join(steps, name));
      check(differ === 0, `${what} (${differ} pixels differ from the native shot)`);
    };

    same(await canvasShot(page, path.join(work, '0-start.png')), '0-start.png',
         'the frame is drawn, as the native build draws it, at device scale 1');
    await page.mouse.click(...at(tabAt));
    same(await canvasShot(page, path.join(work, '1-page2.png')), '1-page2.png',
         'clicking "Page 2" shows Page 2A\'s controls');
    await page.mouse.click(...at(fieldAt));
    await page.keyboard.type('Hello');
    same(await canvasShot(page, path.join(work, '2-typed.png')), '2-typed.png',
         'typing into the entry field shows the text');
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+c');
    await settled(page);
    const clip = await page.evaluate(() => navigator.clipboard.readText());
    check(clip === 'Hello', `Ctrl+C put the field's text on the browser's clipboard (${JSON.stringify(clip)})`);
    // Ctrl+V takes the browser's clipboard: what another program put there.
    await page.evaluate(() => navigator.clipboard.writeText('World'));
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+v');
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+c');
    await settled(page);
    const pasted = await page.evaluate(() => navigator.clipboard.readText());
    check(pasted === 'World', `Ctrl+V pasted the browser's clipboard into the field (${JSON.stringify(pasted)} copied back)`);
    // An input method's result arrives with compositionend; a dead key types nothing
    // itself, the key after it brings the composed character.
    await page.keyboard.press('Control+a');
    await page.evaluate(() => {
      const input = document.querySelector('#screen textarea');
      input.dispatchEvent(new CompositionEvent('compositionstart', { data: '' }));
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Process', code: 'KeyU', isComposing: true }));
      input.dispatchEvent(new CompositionEvent('compositionend', { data: '\u00FC' }));
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Dead', code: 'BracketLeft' }));
      input.dispatchEvent(new KeyboardEvent('keyup', { key: 'Dead', code: 'BracketLeft' }));
      input.dispatchEvent(new KeyboardEvent('keydown', { key: '\u00EA', code: 'KeyE' }));
      input.dispatchEvent(new KeyboardEvent('keyup', { key: '\u00EA', code: 'KeyE' }));
    });
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+c');
    await settled(page);
    const composed = await page.evaluate(() => navigator.clipboard.readText());
    check(composed === '\u00FC\u00EA', `a composition and a dead key type their characters (${JSON.stringify(composed)})`);
    const cursor = await page.evaluate(() => document.getElementById('desktop').style.cursor);
    check(cursor === 'text', `over the entry field the pointer is the text cursor (${JSON.stringify(cursor)})`);
    await page.keyboard.press('Alt+PageDown');
    same(await canvasShot(page, path.join(work, '3-turned.png')), '3-turned.png', 'Alt+PageDown turns the page');
    // A larger page: the desktop takes the canvas's new size and draws all of it; its
    // origin is at the lower left, so the frame keeps its place from the bottom.
    await page.evaluate(() => {
      const screen = document.getElementById('screen');
      screen.style.width = '800px';
      screen.style.height = '600px';
      dispatchEvent(new Event('resize'));
    });
    const grown = await canvasShot(page, path.join(work, '4-grown.png'));
    const grownSize = await page.evaluate(() => [document.getElementById('desktop').width, document.getElementById('desktop').height]);
    check(grownSize[0] === 800 && grownSize[1] === 600, `the canvas follows the page's size (${grownSize})`);
    // The focused field's caret blinks on its own clock: its field is left out of both.
    const focused = focusedWindow(path.join(steps, 'turned.json'));
    const blank = ['-fill', 'black', '-draw',
                   `rectangle ${focused.x},${H - focused.y - focused.cy} ${focused.x + focused.cx},${H - 1 - focused.y}`];
    const corner = path.join(work, '4-grown-corner.png'), before = path.join(work, '4-before.png');
    execFileSync('convert', [grown, '-crop', `${W}x${H}+0+${600 - H}`, '+repage', ...blank, corner]);
    execFileSync('convert', [path.join(steps, '3-turned.png'), ...blank, before]);
    const moved = differingPixels(corner, before);
    check(moved === 0, `after the resize the desktop is drawn again with the frame where it was (${moved} pixels differ)`);
    // Closing the frame ends the program, and the page says so.
    await page.keyboard.press('Alt+F4');
    await page.waitForFunction(() => /ended/.test(document.getElementById('note').textContent), null,
                               { timeout: 5000 }).catch(() => {});
    const note = await page.evaluate(() => document.getElementById('note').textContent);
    check(/ended/.test(note), `Alt+F4 closes the frame and the page says the program ended (${JSON.stringify(note)})`);
    check(problems.length === 0, `no console error (${problems.join(' | ')})`);
    await context.close();

    const denseContext = await browser.newContext({ viewport: { width: W + 40, height: H + 120 }, deviceScaleFactor: 2 });
    const densePage = await denseContext.newPage();
    await densePage.goto(url, { waitUntil: 'load' });
    await densePage.waitForFunction(() => window.folvexFirstFrame, null, { timeout: 20000 });
    const size = await densePage.evaluate(() => [document.getElementById('desktop').width, document.getElementById('desktop').height]);
    check(size[0] === 2 * W && size[1] === 2 * H, `at device scale 2 the canvas has a pixel per device pixel (${size})`);
    // Past scale 1 a few antialiased pixels of arcs come out one level apart in the two
    // builds (their C libraries' sin and cos differ in the last bit): the drawing is
    // compared within 1%, which a drawing enlarged from scale 1 is nowhere near.
    const denseShot = await canvasShot(densePage, path.join(work, 'dense.png'));
    const canvasFile = path.join(work, 'dense-canvas.png');
    const dataUrl = await densePage.evaluate(() => document.getElementById('desktop').toDataURL('image/png'));
    fs.writeFileSync(canvasFile, Buffer.from(dataUrl.split(',')[1], 'base64'));
    const exact = differingPixels(canvasFile, path.join(dense, '0-start.png'), '1%');
    check(exact === 0, `at device scale 2 the canvas holds the native build's scale-2 drawing (${exact} pixels differ by more than 1%)`);
    const enlarged = path.join(work, 'enlarged.png');
    execFileSync('convert', [path.join(steps, '0-start.png'), '-filter', 'point', '-resize', '200%', enlarged]);
    const blurry = differingPixels(enlarged, path.join(dense, '0-start.png'), '1%');
    check(blurry > 1000, `the scale-1 drawing enlarged is not what scale 2 draws (${blurry} pixels differ), so the check above tells them apart`);
    const shown = differingPixels(denseShot, path.join(dense, '0-start.png'), '1%');
    check(shown === 0, `at device scale 2 the screenshot is that drawing, crisp, not enlarged (${shown} pixels differ by more than 1%)`);
    await denseContext.close();
  } finally {
    await browser.close();
    server.close();
  }
  if (failures.length) {
    console.log(`${failures.length} check(s) failed; the shots are in ${work}`);
    process.exit(1);
  }
})().catch(e => { console.error(e); process.exit(1); });
