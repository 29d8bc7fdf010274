// Plays the web build in the system's headless Chromium: loads the page from a local server,
// waits for the main menu, taps Start, plays a few seconds with touch and keys, takes
// screenshots, and reloads the page to see that the coins and settings were kept.
//
//   node tests/web/play.js SITE_DIR OUT_DIR
//
// Prints the download size, the time to the main menu and the frame times it saw.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { chromium } = require('playwright-core');

const site = path.resolve(process.argv[2] || 'build-web/site');
const out = path.resolve(process.argv[3] || path.join(site, '..', 'screens'));
const slow = Number(process.env.TUMBLEKIN_WEB_TIMEOUT_SCALE || 1);

// The design is 1136 x 640 points; the page is half that (software WebGL fills four times fewer
// pixels), so a design point is half a page pixel, with y turned over.
const W = 1136, H = 640, SCALE = 0.5;
const onPage = (x, y) => ({ x: x * SCALE, y: (H - y) * SCALE });
// The main menu's Start: the first row at 0.45 of the height, the menu scaled 1.2 about the
// centre and lifted 10 points.
const START = onPage(W / 2, H / 2 + 1.2 * (0.45 * H - H / 2) + 10);

function fail(why) {
  console.error('browser test: ' + why);
  process.exitCode = 1;
  throw new Error(why);
}

function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch (e) { /* next */ }
    }
  }
  fail('no chromium on PATH (scripts/install-deps installs it)');
}

// A static server for the site folder only: no path leaves it.
function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
                  '.data': 'application/octet-stream' };
  const server = http.createServer((req, res) => {
    let url;
    try { url = decodeURIComponent((req.url || '/').split('?')[0]); } catch (e) { res.writeHead(400); res.end(); return; }
    const file = path.resolve(root, '.' + (url.endsWith('/') ? url + 'index.html' : url));
    if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function until(page, what, test, seconds) {
  const deadline = Date.now() + seconds * 1000 * slow;
  for (;;) {
    const v = await page.evaluate(test).catch(() => null);
    if (v) return v;
    if (Date.now() > deadline) fail('timed out waiting for ' + what);
    await page.waitForTimeout(50);
  }
}

const state = (page) => page.evaluate(() => window.tumblekin && window.tumblekin.state());
const frames = (page) => page.evaluate(() => window.tumblekin.frames());

async function waitSteps(page, n) {
  const start = (await frames(page)).steps;
  await until(page, n + ' frames', `window.tumblekin.frames().steps >= ${start + n}`, 30 + n / 10);
}

// Milliseconds from asking for the page to its first game frame (download, compile, start-up) and
// to the main menu (after the splash and the menu's own delay).
async function openGame(page, url, reload) {
  const t0 = Date.now();
  if (reload) await page.reload();
  else await page.goto(url);
  await until(page, 'the first frame', () => window.tumblekin &&
    (window.tumblekin.phase() === 'error' || window.tumblekin.state()), 120);
  const phase = await page.evaluate(() => window.tumblekin.phase());
  if (phase === 'error')
    fail('the page shows an error: ' + await page.evaluate(() => document.getElementById('errortext').textContent));
  const firstFrame = Date.now() - t0;
  await until(page, 'the main menu', () => {
    const s = window.tumblekin && window.tumblekin.state();
    return s && s.scene === 'Intro';
  }, 120);
  await waitSteps(page, 65);  // the menu comes up a second into the scene
  return { firstFrame, menu: Date.now() - t0 };
}

async function main() {
  for (const f of ['index.html', 'game.js', 'game.wasm', 'game.data'])
    if (!fs.existsSync(path.join(site, f))) fail(`${f} is missing from ${site} (make web builds it)`);
  fs.mkdirSync(out, { recursive: true });
  const size = (f) => fs.statSync(path.join(site, f)).size;
  const download = ['index.html', 'game.js', 'game.wasm', 'game.data'].reduce((a, f) => a + size(f), 0);

  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/?seed=7`;
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // WebGL through SwiftShader, the software rasteriser: no GPU or display is needed. No sandbox,
    // as CI runs as root; shared memory in /tmp, as containers keep /dev/shm small.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--autoplay-policy=no-user-gesture-required', '--no-sandbox', '--disable-dev-shm-usage'],
  });
  const problems = [];
  try {
    const context = await browser.newContext({ viewport: { width: W * SCALE, height: H * SCALE }, deviceScaleFactor: 1, hasTouch: true });
    const page = await context.newPage();
    page.on('pageerror', (e) => problems.push('page error: ' + e.message));
    page.on('console', (m) => {
      const t = m.text();
      if (/Aborted|exception|RuntimeError/.test(t)) problems.push('console: ' + t);
    });

    const opened = await openGame(page, url, false);
    const sound = await frames(page);
    if (sound.sound !== 'openal' || !sound.music) fail(`no music at the menu (${sound.sound}, playing ${sound.music})`);
    await page.screenshot({ path: path.join(out, 'menu.png') });
    const before = await state(page);

    // Start, with a finger on the canvas.
    await page.touchscreen.tap(START.x, START.y);
    await until(page, 'the first level', () => window.tumblekin.state().scene === 'GameLayer', 30);
    await until(page, 'the level intro to end', () => {
      const s = window.tumblekin.state();
      return s.hero && !s.isFrozen;
    }, 60);
    await waitSteps(page, 20);
    const atStart = await state(page);

    // Play: walk right on the keyboard, jump, then steer with a finger on the stick side.
    const f0 = await frames(page);
    await page.keyboard.down('ArrowRight');
    await waitSteps(page, 90);
    await page.keyboard.press('Space');
    await waitSteps(page, 90);
    await page.keyboard.up('ArrowRight');
    const afterKeys = await state(page);
    if (!(afterKeys.hero.x > atStart.hero.x + 50))
      fail(`the arrow key did not walk the hero (x ${atStart.hero.x} -> ${afterKeys.hero.x})`);

    const cdp = await context.newCDPSession(page);
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 7 }] });
    // A finger on the stick side, slid to the right and held there.
    const from = onPage(200, 190);
    await touch('touchStart', from.x, from.y);
    for (let i = 1; i <= 10; ++i) {
      const p = onPage(200 + 12 * i, 190);
      await touch('touchMove', p.x, p.y);
      await page.waitForTimeout(16);
    }
    await waitSteps(page, 90);
    await touch('touchEnd');
    const afterTouch = await state(page);
    if (!(afterTouch.hero.x > afterKeys.hero.x + 20))
      fail(`the touch stick did not walk the hero (x ${afterKeys.hero.x} -> ${afterTouch.hero.x})`);
    const f1 = await frames(page);
    await page.screenshot({ path: path.join(out, 'level.png') });

    // The browser takes the WebGL context away and gives it back: the game draws on.
    const lost = await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl');
      const ext = gl && gl.getExtension('WEBGL_lose_context');
      if (!ext) return false;
      ext.loseContext();
      setTimeout(() => ext.restoreContext(), 300);
      return true;
    });
    if (!lost) fail('the page gives no WEBGL_lose_context to test with');
    await page.waitForTimeout(600);
    await waitSteps(page, 30);
    const drawn = await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl');
      return !gl.isContextLost();
    });
    if (!drawn) fail('the WebGL context did not come back');
    await page.screenshot({ path: path.join(out, 'level-after-context-loss.png') });

    // A hidden tab is the background: the game stands still until the tab shows again.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await page.keyboard.down('ArrowRight');
    await setHidden(true);
    await waitSteps(page, 5);
    const hiddenAt = (await state(page)).hero.x;
    await waitSteps(page, 60);
    const stillAt = (await state(page)).hero.x;
    await setHidden(false);
    await waitSteps(page, 60);
    const shownAt = (await state(page)).hero.x;
    await page.keyboard.up('ArrowRight');
    if (stillAt !== hiddenAt) fail(`the game went on in a hidden tab (x ${hiddenAt} -> ${stillAt})`);
    if (shownAt === stillAt) fail('the game did not come back when the tab showed again');

    // What was gathered must be in the browser's storage before the page goes.
    const played = await state(page);
    const coins = played.coins;
    await until(page, 'the progress to be saved', `(() => { const s = window.tumblekin.state();
        return window.tumblekin.saved() && s.persisted.coins === ${coins}; })()`, 20);
    if (!(coins > before.coins)) fail(`no coins were gathered on the way (${before.coins} -> ${coins})`);

    const reopened = await openGame(page, url, true);
    const back = await state(page);
    if (back.coins !== coins) fail(`the coins did not survive a reload (${coins} -> ${back.coins})`);
    for (const key of ['keys.right', 'keys.jump', 'pad.jump'])
      if (back.persisted[key] !== played.persisted[key]) fail(`the setting ${key} did not survive a reload`);
    await page.screenshot({ path: path.join(out, 'menu-after-reload.png') });

    // A setting changed in the options: the buttons' side ("Left" under "Buttons").
    const options = onPage(W / 2, H / 2 + 1.2 * (0.40 * H - H / 2) + 10);
    await page.mouse.click(options.x, options.y);
    await until(page, 'the options', () => window.tumblekin.state().scene === 'TAOptions', 20);
    await waitSteps(page, 130);  // the options slide in
    await page.screenshot({ path: path.join(out, 'options.png') });
    const side = onPage(700, 283);
    await page.mouse.click(side.x, side.y);
    await until(page, 'the buttons side to be saved', () => {
      const s = window.tumblekin.state();
      return window.tumblekin.saved() && s.persisted.isLeft === false;
    }, 20);
    await openGame(page, url, true);
    const third = await state(page);
    if (third.persisted.isLeft !== false) fail('the buttons side chosen in the options did not survive a reload');
    if (third.coins !== coins) fail(`the coins did not survive a second reload (${coins} -> ${third.coins})`);

    // Leaving: the back key asks, "Yes" (the right of the question's two buttons) shows the
    // closing screen; the page stays.
    await page.keyboard.press('Escape');
    await waitSteps(page, 20);
    const yes = onPage(W / 2 + 800 / 6, H / 2 - 450 / 5);
    await page.mouse.click(yes.x, yes.y);
    await until(page, 'the closing screen', () => window.tumblekin.phase() === 'closed', 10);
    await page.screenshot({ path: path.join(out, 'closed.png') });

    // Any window shape shows the whole design area, with bars where the shapes differ: a 4:3
    // window and a 16:9 one, each from a fresh page.
    for (const [w, h] of [[1024, 768], [1280, 720]]) {
      const shaped = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: 1 });
      const p = await shaped.newPage();
      await openGame(p, url, false);
      const seen = (await state(p)).visible;
      if (seen.x !== 0 || seen.y !== 0 || seen.width !== W || seen.height !== H)
        fail(`a ${w} x ${h} window shows ${JSON.stringify(seen)} of the ${W} x ${H} design`);
      await p.screenshot({ path: path.join(out, `menu-${w}x${h}.png`) });
      await shaped.close();
    }
    const favicon = await page.evaluate(() => {
      const link = document.querySelector('link[rel="icon"]');
      return link ? fetch(link.href).then((r) => r.ok && r.headers.get('content-type') === 'image/png') : false;
    });
    if (!favicon) fail('the page has no favicon');

    const callbacks = f1.callbacks - f0.callbacks;
    const report = {
      downloadBytes: download,
      wasmBytes: size('game.wasm'), dataBytes: size('game.data'), jsBytes: size('game.js'),
      msToFirstFrame: opened.firstFrame, msToMainMenu: opened.menu,
      msToFirstFrameAfterReload: reopened.firstFrame, msToMainMenuAfterReload: reopened.menu,
      frameWorkMs: +((f1.workMs - f0.workMs) / callbacks).toFixed(2),
      frameMaxWorkMs: +f1.maxWorkMs.toFixed(2),
      frameIntervalMs: +((f1.intervalMs - f0.intervalMs) / callbacks).toFixed(2),
      stepsPerCallback: +((f1.steps - f0.steps) / callbacks).toFixed(3),
      coins, screenshots: out,
    };
    fs.writeFileSync(path.join(out, 'report.json'), JSON.stringify(report, null, 2) + '\n');
    console.log('browser test: ' + JSON.stringify(report));
    if (problems.length) fail(problems.join('\n'));
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  if (!process.exitCode) console.error('browser test: ' + (e && e.stack || e));
  process.exitCode = 1;
});
