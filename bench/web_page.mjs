// The browser build's page as it reaches a player, measured side by side with the desktop client in one run:
// what a first and a second visit download (bytes on the wire, as brisko-server sends them), and the time
// from opening the page (starting the desktop client) to the login screen being there, median of 5.
//
//   node bench/web_page.mjs SERVER WEB_ROOT CLIENT [RUNS]
//   (puppeteer-core from scripts/web_test_deps.sh: BRISKO_WEB_TEST_MODULES=build/web-test/node_modules)

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { closeBrowser, launchBrowser, startServer } from '../tests/web/browser.mjs';

const [serverProgram, webRoot, clientProgram, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
const require = createRequire(join(process.env.BRISKO_WEB_TEST_MODULES, 'index.js'));
const puppeteer = require('puppeteer-core');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await startServer(serverProgram, webRoot);
const url = `${server.origin}/play/`;
const browser = await launchBrowser(puppeteer, '/usr/bin/chromium');

// One visit of a page in context: milliseconds to a visible LoginButton, and the bytes received per file.
async function visit(context) {
  const page = await context.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 2 });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const names = new Map();
  const bytes = {};
  cdp.on('Network.responseReceived', (e) => names.set(e.requestId, `${e.response.url.split('/').pop()} ${e.response.status}`));
  cdp.on('Network.loadingFinished', (e) => { bytes[names.get(e.requestId) || e.requestId] = e.encodedDataLength; });
  const start = performance.now();
  await page.goto(url, { waitUntil: 'load', timeout: 0 });
  await page.waitForFunction(async () => {
    if (typeof window.briskoAutomation !== 'function') return false;
    const found = JSON.parse(await window.briskoAutomation(JSON.stringify({ op: 'find', name: 'LoginButton' })));
    return (found.paths || []).length > 0;
  }, { timeout: 0, polling: 20 });
  const ms = performance.now() - start;
  // The JavaScript heap, and the module's own memory (an ArrayBuffer outside that heap).
  const memory = await page.evaluate(() => ({
    js: performance.memory ? performance.memory.usedJSHeapSize : 0,
    wasm: typeof HEAP8 !== 'undefined' ? HEAP8.length : 0,
  }));
  await page.close();
  return { ms, bytes, memory };
}

async function desktopOnce() {
  const data = mkdtempSync(join(tmpdir(), 'brisko-bench-desktop-'));
  const start = performance.now();
  const child = spawn(clientProgram, ['--headless', '--automation', '0', '--window', '1080x1920', '--data-dir', data,
                                      '--server', `ws://127.0.0.1:${server.port}/`], { stdio: ['ignore', 'pipe', 'ignore'] });
  const first = await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', resolve));
  const socket = connect(Number(/:(\d+)\s*$/.exec(first)[1]), '127.0.0.1');
  const lines = createInterface({ input: socket })[Symbol.asyncIterator]();
  let ms = 0;
  for (;;) {
    socket.write(`${JSON.stringify({ op: 'find', name: 'LoginButton' })}\n`);
    const answer = JSON.parse((await lines.next()).value);
    if ((answer.paths || []).length > 0) { ms = performance.now() - start; break; }
  }
  socket.end();
  child.kill('SIGKILL');
  rmSync(data, { recursive: true, force: true });
  return ms;
}

const total = (bytes) => Object.values(bytes).reduce((a, b) => a + b, 0);
const browserTimes = [];
const desktopTimes = [];
let firstBytes;
let secondBytes;
let memory = { js: 0, wasm: 0 };
for (let i = 0; i < runs; i += 1) {
  // A fresh profile each time: a first visit, then a second one in the same profile.
  const context = await browser.createBrowserContext();
  const first = await visit(context);
  const second = await visit(context);
  await context.close();
  browserTimes.push(first.ms);
  firstBytes = first.bytes;
  secondBytes = second.bytes;
  memory = first.memory;
  desktopTimes.push(await desktopOnce());
}

console.log('first visit, bytes received per answer:', JSON.stringify(firstBytes));
console.log('second visit, bytes received per answer:', JSON.stringify(secondBytes));
console.log(`first visit ${(total(firstBytes) / 1e6).toFixed(2)} MB, second visit ${(total(secondBytes) / 1e3).toFixed(1)} kB`);
console.log(`to the login screen, median of ${runs}: page ${median(browserTimes).toFixed(0)} ms ` +
            `(${browserTimes.map((t) => t.toFixed(0)).join(', ')}), desktop ${median(desktopTimes).toFixed(0)} ms ` +
            `(${desktopTimes.map((t) => t.toFixed(0)).join(', ')}), ratio ${(median(browserTimes) / median(desktopTimes)).toFixed(2)}x`);
console.log(`at the login screen: JavaScript heap in use ${(memory.js / 1e6).toFixed(1)} MB (performance.memory), ` +
            `wasm memory ${(memory.wasm / 1e6).toFixed(1)} MB`);
await closeBrowser(browser);
await server.stop();
