// The frame time of a solo battle in the browser build's page against the desktop client's, side by side
// in one run, both against one brisko-server serving the page. Each client logs in under a new name and
// opens the solo challenge (a pile of 120 cards, the largest a person alone gets; a card is drawn once a
// quarter of it shows), and then, nobody picking, the two are measured in turns, the page then the
// desktop, WINDOWS times:
//
//   page: a DevTools trace (devtools.timeline) of WINDOW_MS of its real frames. "work" is the mean
//         duration of the FireAnimationFrame events, the main loop's callback, i.e. one whole frame of the
//         game (input, update, the draw calls into the canvas's WebGL context, which the browser's GPU
//         process then rasterises, outside this figure); "interval" the mean time between their starts.
//   desktop (--manual-clock, a window of the same pixels, shown when DISPLAY is set, else --headless): "work" is one `advance` of as many
//         frames as the page had, divided by them: the clock moves only in those frames, so they run back
//         to back, each its whole frame (input, update, drawing: headless with SDL's software renderer, in a
//         window with its GL renderer, as the page draws, rasterised in-process by the GL driver) and nothing
//         else; "interval" is one `frames` request of as many, on the real pace of 60 a second.
//
// The table gives the median of the windows (min and max). Memory is read once in the battle: the
// page's performance.memory and its module's memory (HEAP8), the desktop's resident set from /proc.
//
//   node bench/web_battle_frame.mjs SERVER WEB_ROOT CLIENT [WINDOWS] [WINDOW_MS]
//   (puppeteer-core from scripts/web_test_deps.sh: BRISKO_WEB_TEST_MODULES=build/web-test/node_modules)
//   BRISKO_BENCH_SHOTS=DIR   also a picture of each battle as measured (page.png, desktop.png)

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

import { ask, closeBrowser, launchBrowser, openPage, startServer } from '../tests/web/browser.mjs';

const [serverProgram, webRoot, clientProgram, windowsText, windowMsText] = process.argv.slice(2);
const windows = Number(windowsText || 5);
const windowMs = Number(windowMsText || 2000);
// With a display the desktop client opens its window (under Xvfb: drawn and shown as on a desktop);
// without one it runs --headless and shows nothing.
const desktopShown = Boolean(process.env.DISPLAY);
const framesPerWindow = Math.round((windowMs / 1000) * 60);
const require = createRequire(join(resolve(process.env.BRISKO_WEB_TEST_MODULES), 'index.js'));
const puppeteer = require('puppeteer-core');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A phone-sized page at two device pixels to the CSS pixel, and a desktop window of the same pixels.
const WIDTH = 540;
const HEIGHT = 960;
const SCALE = 2;

// --- the tree ---

function findVisible(node, name) {
  if (!node || !node.visible) return null;
  if (node.name === name) return node;
  for (const child of node.children || []) {
    const found = findVisible(child, name);
    if (found) return found;
  }
  return null;
}

// Cards of the pile drawn on the board, and how many of them are free.
function countCards(tree) {
  const layout = findVisible(findVisible(tree, 'Battle'), 'LayoutScrollView');
  const counts = { cards: 0, free: 0 };
  const walk = (node) => {
    if (node.name === 'card') {
      counts.cards += 1;
      const state = (node.children || []).find((c) => c.name === 'State');
      if (!(state && state.visible)) counts.free += 1;
      return;
    }
    for (const child of node.children || []) walk(child);
  };
  if (layout) walk(layout);
  return counts;
}

// --- one client, whichever end answers its requests ---

async function waitFor(request, send, test, what) {
  const start = Date.now();
  for (;;) {
    const answer = await send(request);
    if (test(answer)) return answer;
    if (Date.now() - start > 300_000) throw new Error(`gave up waiting for ${what}: ${JSON.stringify(answer).slice(0, 500)}`);
    await send({ op: 'frames', n: 10 });
  }
}

async function tap(send, name, inside = '') {
  const found = await waitFor({ op: 'find', name }, send, (a) => (a.paths || []).some((p) => p.includes(inside)), name);
  const answer = await send({ op: 'click', path: found.paths.find((p) => p.includes(inside)) });
  if (!answer.ok) throw new Error(`tap ${name}: ${answer.error}`);
}

// From the login screen into a solo battle whose deal is drawn; the cards on the board.
async function intoSoloBattle(send, nickname) {
  await waitFor({ op: 'find', name: 'LoginButton' }, send, (a) => (a.paths || []).length > 0, 'the login screen');
  for (const close of ['BtnAgree', 'BtnClose']) {
    const [path] = (await send({ op: 'find', name: close })).paths || [];
    if (path) await send({ op: 'click', path });
  }
  await send({ op: 'frames', n: 5 });
  await tap(send, 'LoginButton');
  const typed = await waitFor({ op: 'find', name: 'Nickname' }, send, (a) => (a.paths || []).length > 0, 'the nickname');
  await send({ op: 'type', path: typed.paths[0], text: nickname });
  await tap(send, 'BtnOK', 'TapTapSignIn');
  await waitFor({ op: 'state' }, send, (s) => s.ok && s.logged_in, 'logged in');
  await waitFor({ op: 'state' }, send, (s) => (s.screens || []).includes('UIMainModel'), 'the menu');
  await tap(send, 'BtnSoloMode');
  await tap(send, 'BtnOK', 'ConfirmBox');
  await waitFor({ op: 'state' }, send, (s) => (s.screens || []).includes('UIBattleModel'), 'the battle');
  const dealt = await waitFor({ op: 'tree' }, send, (a) => a.ok && countCards(a.tree).free > 0, 'the deal');
  await send({ op: 'frames', n: 60 });
  return countCards(dealt.tree);
}

// --- the page ---

async function pageWindow(page) {
  await page.tracing.start({ categories: ['devtools.timeline'] });
  await page.evaluate((ms) => new Promise((resolve) => setTimeout(resolve, ms)), windowMs);
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
  const events = (trace.traceEvents || trace).filter((e) => e.name === 'FireAnimationFrame' && e.ph === 'X');
  events.sort((a, b) => a.ts - b.ts);
  const work = events.reduce((sum, e) => sum + e.dur, 0) / 1000 / events.length;
  const interval = (events[events.length - 1].ts - events[0].ts) / 1000 / (events.length - 1);
  return { work, interval, frames: events.length, longest: Math.max(...events.map((e) => e.dur / 1000)) };
}

// --- the desktop client ---

async function startDesktop(port) {
  const data = mkdtempSync(join(tmpdir(), 'brisko-bench-frame-'));
  const child = spawn(clientProgram, [...(desktopShown ? [] : ['--headless']), '--manual-clock', '--automation', '0', '--window',
                                      `${WIDTH * SCALE}x${HEIGHT * SCALE}`, '--data-dir', data,
                                      '--server', `ws://127.0.0.1:${port}/`], { stdio: ['ignore', 'pipe', 'ignore'] });
  const first = await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`the desktop client ended (${code})`)));
    createInterface({ input: child.stdout }).once('line', resolve);
  });
  const socket = connect(Number(/:(\d+)\s*$/.exec(first)[1]), '127.0.0.1');
  const answers = [];
  let waiting = null;
  createInterface({ input: socket }).on('line', (line) => { answers.push(JSON.parse(line)); if (waiting) waiting(); });
  const send = async (request) => {
    socket.write(`${JSON.stringify(request)}\n`);
    while (answers.length === 0) await new Promise((resolve) => { waiting = resolve; });
    return answers.shift();
  };
  return {
    send,
    pid: child.pid,
    stop() {
      socket.end();
      child.kill('SIGKILL');
      rmSync(data, { recursive: true, force: true });
    },
  };
}

async function timed(send, request) {
  const start = performance.now();
  const answer = await send(request);
  if (!answer.ok) throw new Error(`${JSON.stringify(request)}: ${answer.error}`);
  return performance.now() - start;
}

// One request of a window's frames each: frames on the real clock are paced to 60 a second, and the
// request and its answer each wait for a frame boundary, so timing single frames would time the pacing.
async function desktopWindow(send) {
  const work = await timed(send, { op: 'advance', seconds: framesPerWindow / 60 });
  const interval = await timed(send, { op: 'frames', n: framesPerWindow });
  return { work: work / framesPerWindow, interval: interval / framesPerWindow, frames: framesPerWindow };
}

// --- the run ---

const server = await startServer(serverProgram, webRoot);
const browser = await launchBrowser(puppeteer, '/usr/bin/chromium');
let desktop = null;
try {
  const page = await openPage(browser, `${server.origin}/play/`, { width: WIDTH, height: HEIGHT, scale: SCALE, name: 'page' });
  const pageSend = (request) => ask(page, request);
  desktop = await startDesktop(server.port);
  const pageDeal = await intoSoloBattle(pageSend, '网页测帧');
  const desktopDeal = await intoSoloBattle(desktop.send, '桌面测帧');
  console.log(`desktop client: ${desktopShown ? `a window on ${process.env.DISPLAY}` : '--headless'}`);
  console.log(`on the board: page ${pageDeal.cards} cards (${pageDeal.free} free), desktop ${desktopDeal.cards} cards (${desktopDeal.free} free)`);

  const results = { page: [], desktop: [] };
  for (let i = 0; i < windows; i += 1) {
    results.page.push(await pageWindow(page));
    results.desktop.push(await desktopWindow(desktop.send));
    console.log(`window ${i + 1}: page work ${results.page[i].work.toFixed(2)} ms (longest ${results.page[i].longest.toFixed(2)}), interval ${results.page[i].interval.toFixed(2)} ms ` +
                `(${results.page[i].frames} frames); desktop work ${results.desktop[i].work.toFixed(2)} ms, ` +
                `interval ${results.desktop[i].interval.toFixed(2)} ms (${results.desktop[i].frames} frames)`);
  }

  const shots = process.env.BRISKO_BENCH_SHOTS;
  if (shots) {
    await (await page.$('canvas')).screenshot({ path: join(resolve(shots), 'page.png') });
    const answer = await desktop.send({ op: 'screenshot', file: join(resolve(shots), 'desktop.png') });
    if (!answer.ok) console.log(`the desktop's picture: ${answer.error}`);
  }

  // Still in the battle, with the pile on the board: the figures are of the battle screen.
  for (const [name, send] of [['page', pageSend], ['desktop', desktop.send]]) {
    const state = await send({ op: 'state' });
    const tree = await send({ op: 'tree' });
    console.log(`after the windows, ${name}: battle shown ${(state.screens || []).includes('UIBattleModel')}, ` +
                `${countCards(tree.tree).cards} cards on the board`);
  }
  const memory = await page.evaluate(() => ({
    js: performance.memory ? performance.memory.usedJSHeapSize : 0,
    jsTotal: performance.memory ? performance.memory.totalJSHeapSize : 0,
    wasm: typeof HEAP8 !== 'undefined' ? HEAP8.length : 0,
  }));
  // Which canvas SDL draws into: a 2D one (its software renderer) or WebGL (its GLES2 renderer), and on what.
  const canvas = await page.evaluate(() => {
    const c = document.querySelector('canvas');
    if (c.getContext('2d')) return '2d (software renderer)';
    const gl = c.getContext('webgl2') || c.getContext('webgl');
    if (!gl) return 'unknown';
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return `WebGL on ${info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER)}`;
  });
  console.log(`the page's canvas: ${canvas}`);
  const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${desktop.pid}/status`, 'utf8'))[1]) * 1024;

  const summary = (list, key) => {
    const values = list.map((r) => r[key]);
    return { median: median(values), min: Math.min(...values), max: Math.max(...values) };
  };
  const show = (s) => `${s.median.toFixed(2)} ms (${s.min.toFixed(2)} to ${s.max.toFixed(2)})`;
  for (const key of ['work', 'interval']) {
    const p = summary(results.page, key);
    const d = summary(results.desktop, key);
    console.log(`frame ${key}, median of ${windows} windows (min to max): page ${show(p)}, desktop ${show(d)}, ` +
                `page / desktop ${(p.median / d.median).toFixed(2)}x`);
  }
  console.log(`in the battle: page JavaScript heap ${(memory.js / 1e6).toFixed(1)} MB used of ${(memory.jsTotal / 1e6).toFixed(1)} MB ` +
              `(performance.memory), wasm memory ${(memory.wasm / 1e6).toFixed(1)} MB; desktop resident ${(rss / 1e6).toFixed(1)} MB`);
} finally {
  // Whatever failed, nothing started here outlives the run.
  if (desktop) desktop.stop();
  await closeBrowser(browser);
  await server.stop();
}
