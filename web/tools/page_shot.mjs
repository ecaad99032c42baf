// Opens a page in headless Chromium through its DevTools protocol, waits until the page's console shows
// a line matching a pattern (or a JavaScript condition holds), then saves a screenshot. No packages:
// Node's own WebSocket (node --experimental-websocket) speaks the protocol.
//
//   node --experimental-websocket page_shot.mjs URL OUT.png [--wait-log REGEX] [--wait-js EXPR]
//        [--size WxH] [--timeout SECONDS] [--profile DIR] [--settle-frames N]
//
// Prints the page's console lines, then "shot: OUT.png after MS ms" (from navigation to the condition).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const args = process.argv.slice(2);
const [url, out] = args;
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
if (!url || !out) {
  console.error('usage: page_shot.mjs URL OUT.png [--wait-log REGEX] [--wait-js EXPR] [--size WxH] ...');
  process.exit(2);
}
const waitLog = option('--wait-log') ? new RegExp(option('--wait-log')) : null;
const waitJs = option('--wait-js');
const [width, height] = option('--size', '540x960').split('x').map(Number);
const timeoutMs = Number(option('--timeout', '120')) * 1000;
const settleFrames = Number(option('--settle-frames', '10'));
const ownProfile = !option('--profile');
const profile = option('--profile') || mkdtempSync(join(tmpdir(), 'page-shot-'));

const browser = spawn('chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
  '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
  'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
let finished = false;
const finish = (code, message) => {
  if (finished) return;
  finished = true;
  if (message) console.error(message);
  browser.kill('SIGTERM');
  browser.once('exit', () => {
    if (ownProfile) rmSync(profile, { recursive: true, force: true, maxRetries: 10 });
    process.exit(code);
  });
};
setTimeout(() => finish(1, `page_shot: nothing matched within ${timeoutMs / 1000} s`), timeoutMs);

const endpoint = await new Promise((resolve, reject) => {
  let text = '';
  browser.stderr.on('data', (chunk) => {
    text += chunk;
    const m = text.match(/DevTools listening on (ws:\/\/\S+)/);
    if (m) resolve(m[1]);
  });
  browser.once('exit', () => reject(new Error('chromium ended before it listened')));
});
const targets = await (await fetch(endpoint.replace('ws://', 'http://').replace(/\/devtools\/.*/, '/json'))).json();
const socket = new WebSocket(targets.find((t) => t.type === 'page').webSocketDebuggerUrl);
await new Promise((resolve) => socket.addEventListener('open', resolve, { once: true }));
let nextId = 1;
const pending = new Map();
const listeners = [];
socket.addEventListener('message', (event) => {
  const message = JSON.parse(event.data);
  if (message.id && pending.has(message.id)) {
    const { resolve, reject } = pending.get(message.id);
    pending.delete(message.id);
    message.error ? reject(new Error(message.error.message)) : resolve(message.result);
  } else if (message.method) {
    for (const listener of listeners) listener(message);
  }
});
const send = (method, params = {}) => new Promise((resolve, reject) => {
  const id = nextId++;
  pending.set(id, { resolve, reject });
  socket.send(JSON.stringify({ id, method, params }));
});

let matched = null;
let started = 0;
listeners.push((message) => {
  if (message.method === 'Runtime.consoleAPICalled') {
    const line = message.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
    console.log(`console: ${line}`);
    if (waitLog && !matched && waitLog.test(line)) matched = Date.now() - started;
  } else if (message.method === 'Runtime.exceptionThrown') {
    console.log(`exception: ${message.params.exceptionDetails.exception?.description ??
      message.params.exceptionDetails.text}`);
  }
});
await send('Runtime.enable');
await send('Page.enable');
await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
started = Date.now();
await send('Page.navigate', { url });

const evaluate = async (expression) =>
  (await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true })).result.value;
// The condition is checked each animation frame of the page, so the time is that of the first frame
// that shows it.
while (matched === null) {
  if (waitJs && (await evaluate(`(() => { try { return !!(${waitJs}); } catch (e) { return false; } })()`).catch(() => false)))
    matched = Date.now() - started;
  if (matched === null) await new Promise((r) => setTimeout(r, 20));
}
// A few more frames so that the picture is the one drawn after the condition, not the one before.
await evaluate(`new Promise((r) => { let n = ${settleFrames}; const f = () => (--n > 0 ? requestAnimationFrame(f) : r(true)); requestAnimationFrame(f); })`);
const shot = await send('Page.captureScreenshot', { format: 'png' });
writeFileSync(out, Buffer.from(shot.data, 'base64'));
console.log(`shot: ${out} after ${matched} ms`);
finish(0);
