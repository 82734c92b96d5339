// The browser tests of the web build: node tests/web/run.mjs SITE_DIR.
//
// Serves SITE_DIR on localhost and plays it in Debian's Chromium, headless,
// drawing WebGL2 on its software renderer, as a phone: 390×844 CSS pixels at
// device scale 3, touch. One browser profile for the whole run (a fresh one),
// so the stored settings carry from one test to the next as on a phone:
//   1. the page loads and shows level 1 (a screenshot, not blank, with the HUD);
//   2. the canvas follows the phone turned to landscape and back;
//   3. a touch held below the hero makes him climb;
//   4. the bot (?autoplay&seed=N) wins level 1;
//   5. reloading after the win resumes at level 2;
//   6. nothing was reported as an error on the console, in any test.
// Prints one line a test and the figures (web.first_frame, the download
// size); exit status 1 when a test failed.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const site = path.resolve(process.argv[2] ?? 'build-web/site');
const here = path.dirname(new URL(import.meta.url).pathname);
const port = 20000 + Math.floor(Math.random() * 20000);
const origin = `http://127.0.0.1:${port}/`;
const seed = Number(process.env.TOLM_WEB_SEED ?? 1);
// Game states as GameController has them (game/GameState.h).
const State = { Home: 1, Playing: 2, Victory: 3, Defeat: 4 };

const results = [];
const consoleErrors = [];

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function test(name, body) {
  const started = Date.now();
  try {
    const detail = await body();
    results.push({ name, ok: true });
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)${detail ? ': ' + detail : ''}`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`FAIL ${name}: ${error.message}`);
  }
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// The game's state object, once the program has made it.
async function state(page) {
  return page.evaluate(() => (window.Module && Module.tolmState ? { ...Module.tolmState } : null));
}

// Waits until `accept(state)` holds; fails with the last state after `seconds`.
async function waitFor(page, what, accept, seconds) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (last && last.error) throw new Error(`the game stopped: ${last.error}`);
    if (last && accept(last)) return last;
    await sleep(100);
  }
  throw new Error(`${what} did not happen in ${seconds} s (last state: ${JSON.stringify(last)})`);
}

// How many distinct colours (to 4 bits a channel) a PNG holds, and the share
// of its pixels that differ from the most common colour, in `band` (a part of
// the height, [from, to] in 0..1): decoded by the browser itself.
async function colours(browser, png, band = [0, 1]) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(
      async (data, band) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + data;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const top = Math.floor(band[0] * image.height);
        const rows = Math.max(1, Math.floor((band[1] - band[0]) * image.height));
        const pixels = context.getImageData(0, top, image.width, rows).data;
        const counts = new Map();
        for (let i = 0; i < pixels.length; i += 4) {
          const key = ((pixels[i] >> 4) << 8) | ((pixels[i + 1] >> 4) << 4) | (pixels[i + 2] >> 4);
          counts.set(key, (counts.get(key) ?? 0) + 1);
        }
        const most = Math.max(...counts.values());
        return { distinct: counts.size, varied: 1 - most / (pixels.length / 4) };
      },
      png.toString('base64'),
      band,
    );
  } finally {
    await page.close();
  }
}

function downloadSize() {
  let raw = 0;
  let packed = 0;
  for (const name of fs.readdirSync(site)) {
    const bytes = fs.readFileSync(path.join(site, name));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, packed };
}

const server = spawn('python3', [path.join(here, '../../apps/web/serve.py'), site, String(port)], {
  stdio: 'inherit',
});
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tolm-web-profile-'));
let browser;
let status = 1;
try {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  // The sandbox needs a user without root's rights; CI runs as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: process.env.TOLM_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
  });
  const page = await browser.newPage();
  await page.emulate({
    userAgent:
      'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  });
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  for (let i = 0; i < 50; ++i) {
    try {
      await fetch(origin);
      break;
    } catch {
      await sleep(100);
    }
  }

  let firstFrameMs = -1;
  await test('the page loads and shows level 1', async () => {
    await page.goto(origin, { waitUntil: 'load' });
    const s = await waitFor(page, 'level 1 at home', (s) => s.level === 1 && s.gameState === State.Home, 60);
    firstFrameMs = s.firstFrameMs;
    check(s.screenWidth === 390 * 3 && s.screenHeight === 844 * 3,
      `the canvas draws ${s.screenWidth}×${s.screenHeight} pixels, not the phone's 1170×2532`);
    await waitFor(page, 'a few frames', (t) => t.frames >= s.frames + 10, 30);
    const png = await page.screenshot({ type: 'png' });
    fs.writeFileSync(path.join(os.tmpdir(), 'tolm-web-level1.png'), png);
    const whole = await colours(browser, png);
    check(whole.distinct >= 8 && whole.varied > 0.05, `the screenshot is blank (${JSON.stringify(whole)})`);
    // The HUD's level labels and progress bar sit in the top tenth.
    const hud = await colours(browser, png, [0, 0.1]);
    check(hud.distinct >= 3 && hud.varied > 0.01, `no HUD at the top of the screen (${JSON.stringify(hud)})`);
    return `first frame ${firstFrameMs.toFixed(0)} ms after navigation`;
  });

  await test('the canvas follows a turn of the phone and back', async () => {
    const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
    await page.setViewport({ ...phone, width: 844, height: 390, isLandscape: true });
    await waitFor(page, 'a landscape canvas', (s) => s.screenWidth === 844 * 3 && s.screenHeight === 390 * 3, 10);
    await page.setViewport(phone);
    await waitFor(page, 'the portrait canvas again', (s) => s.screenWidth === 390 * 3 && s.screenHeight === 844 * 3,
      10);
  });

  await test('a touch held below the hero makes him climb', async () => {
    // On the virtual clock (1/60 s a frame), so that a software renderer
    // drawing a few frames a second plays the same game as a phone.
    await page.goto(`${origin}?virtualclock`, { waitUntil: 'load' });
    const s = await waitFor(page, 'level 1 at home', (s) => s.gameState === State.Home, 60);
    const dpr = 3;
    const x = s.heroScreenX / dpr;
    const y = (s.screenHeight - s.heroScreenY) / dpr + 80;
    await page.touchscreen.touchStart(x, y);
    const start = await waitFor(page, 'play to start', (t) => t.gameState === State.Playing, 10);
    // Held for 90 frames (1.5 s of game time), watching his highest point.
    let highest = start.heroY;
    let now = start;
    while (now.frames < start.frames + 90) {
      await sleep(20);
      now = await state(page);
      highest = Math.max(highest, now.heroY);
    }
    await page.touchscreen.touchEnd();
    check(highest > start.heroY + 1,
      `the hero rose from y ${start.heroY.toFixed(2)} to at most ${highest.toFixed(2)} while the touch was held`);
    return `climbed ${(highest - start.heroY).toFixed(1)} units in 1.5 s`;
  });

  await test(`the bot wins level 1 (?autoplay&seed=${seed})`, async () => {
    await page.goto(`${origin}?autoplay&seed=${seed}`, { waitUntil: 'load' });
    await waitFor(page, 'level 1', (s) => s.level === 1 && s.frames > 0, 60);
    const s = await waitFor(page, 'a victory', (s) => s.gameState === State.Victory || s.gameState === State.Defeat,
      600);
    check(s.gameState === State.Victory, `the bot lost level 1 (at frame ${s.frames})`);
    await waitFor(page, 'the level to be stored', () => true, 1);
    await page.waitForFunction(() => Module.tolmStored(), { timeout: 10000 });
    return `won at frame ${s.frames}`;
  });

  await test('reloading after the win resumes at level 2', async () => {
    await page.goto(origin, { waitUntil: 'load' });
    const s = await waitFor(page, 'a level at home', (s) => s.gameState === State.Home, 60);
    check(s.level === 2, `the reloaded page is at level ${s.level}`);
  });

  await test('the console reports no error', async () => {
    check(consoleErrors.length === 0, `${consoleErrors.length} errors: ${consoleErrors.slice(0, 5).join(' | ')}`);
  });

  const size = downloadSize();
  console.log(`web.first_frame: ${firstFrameMs.toFixed(0)} ms (navigation to the first drawn frame)`);
  console.log(`web.download: ${(size.packed / 1e6).toFixed(2)} MB compressed (gzip), ${(size.raw / 1e6).toFixed(2)} MB raw`);
  const failed = results.filter((r) => !r.ok).length;
  console.log(`${results.length - failed} of ${results.length} browser tests passed`);
  status = failed ? 1 : 0;
} catch (error) {
  console.log(`FAIL the browser could not run the tests: ${error.stack ?? error}`);
} finally {
  if (browser) await browser.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(status);
