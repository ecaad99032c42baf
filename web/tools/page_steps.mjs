// Drives a page in headless Chromium through its DevTools protocol, step by step, and prints the page's
// console lines as they come. No packages: Node's own WebSocket (node --experimental-websocket) speaks the
// protocol.
//
//   node --experimental-websocket page_steps.mjs [--size WxH] [--timeout S] [--profile DIR] URL STEP...
//
// Steps, in order:
//   log=REGEX      wait for a console line matching REGEX (lines since the last navigation count)
//   absent=REGEX   fail unless no console line since the last navigation matches REGEX
//   js=EXPR        wait until EXPR is true in the page (checked every 20 ms)
//   click=X,Y      a click (mouse press and release) at X,Y in CSS pixels
//   tap=X,Y        a touch (finger down and up) at X,Y, as on a phone
//   type=TEXT      text typed into whatever has the keyboard focus (an IME's commit, when composing)
//   compose=TEXT   an IME's composition in progress, TEXT shown as not yet committed
//   key=NAME       a key press: Enter, Backspace or Escape
//   frames=N       wait for N animation frames
//   cost=N         over N animation frames, the main thread's busy time per frame (tasks, scripts)
//   shot=FILE      a PNG of the page
//   reload         reload the page (the profile, and so its storage, stays)
//   hide, show     another tab comes to the front (the page is hidden), or the page does again
// Each wait prints "step: ... after MS ms", counted from the last navigation. --profile keeps the
// browser's storage in DIR across runs; without it a fresh one is made and removed.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const argv = process.argv.slice(2);
const options = { size: '540x960', timeout: '120', profile: '' };
while (argv.length && argv[0].startsWith('--')) options[argv.shift().slice(2)] = argv.shift();
const [url, ...steps] = argv;
if (!url) {
  console.error('usage: page_steps.mjs [--size WxH] [--timeout S] [--profile DIR] URL STEP...');
  process.exit(2);
}
const [width, height] = options.size.split('x').map(Number);
const profile = options.profile || mkdtempSync(join(tmpdir(), 'page-steps-'));

const browser = spawn('chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
  '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
  '--autoplay-policy=no-user-gesture-required', 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
let finished = false;
const finish = (code, message) => {
  if (finished) return;
  finished = true;
  if (message) console.error(message);
  // Chromium's helper processes are in the group it leads, and write to the profile until they end.
  try {
    process.kill(-browser.pid, 'SIGTERM');
  } catch {
    // already gone
  }
  const done = () => {
    if (!options.profile) {
      try {
        rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 200 });
      } catch (e) {
        console.error(`page_steps: the browser profile ${profile} stays: ${e.message}`);
      }
    }
    process.exit(code);
  };
  if (browser.exitCode !== null || browser.signalCode !== null) done();
  else browser.once('exit', done);
};
let current = 'start';
setTimeout(() => finish(1, `page_steps: "${current}" did not happen within ${options.timeout} s`),
  Number(options.timeout) * 1000);

const endpoint = await new Promise((resolve, reject) => {
  let text = '';
  browser.stderr.on('data', (chunk) => {
    text += chunk;
    const m = text.match(/DevTools listening on (ws:\/\/\S+)/);
    if (m) resolve(m[1]);
  });
  browser.once('exit', () => reject(new Error('chromium ended before it listened')));
});
const http = endpoint.replace('ws://', 'http://').replace(/\/devtools\/.*/, '');
const list = await (await fetch(`${http}/json`)).json();
const page = list.find((t) => t.type === 'page');
const socket = new WebSocket(page.webSocketDebuggerUrl);
await new Promise((resolve) => socket.addEventListener('open', resolve, { once: true }));
let nextId = 1;
const pending = new Map();
let lines = [];
socket.addEventListener('message', (event) => {
  const message = JSON.parse(event.data);
  if (message.id && pending.has(message.id)) {
    const { resolve, reject } = pending.get(message.id);
    pending.delete(message.id);
    message.error ? reject(new Error(message.error.message)) : resolve(message.result);
  } else if (message.method === 'Runtime.consoleAPICalled') {
    const line = message.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
    lines.push(line);
    console.log(`console: ${line}`);
  } else if (message.method === 'Runtime.exceptionThrown') {
    const details = message.params.exceptionDetails;
    console.log(`exception: ${details.exception?.description ?? details.text}`);
  }
});
const send = (method, params = {}) => new Promise((resolve, reject) => {
  const id = nextId++;
  pending.set(id, { resolve, reject });
  socket.send(JSON.stringify({ id, method, params }));
});
const evaluate = async (expression) =>
  (await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true })).result.value;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const frames = (n) => evaluate(`new Promise((r) => { let n = ${n};
  const f = () => (--n > 0 ? requestAnimationFrame(f) : r(true)); requestAnimationFrame(f); })`);

await send('Runtime.enable');
await send('Page.enable');
await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
let navigated = Date.now();
let otherTab = null;
const navigate = async (how) => {
  lines = [];
  navigated = Date.now();
  await (how === 'reload' ? send('Page.reload') : send('Page.navigate', { url }));
};
await navigate('open');

const keys = {
  Enter: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  Backspace: { key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 },
  Escape: { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 },
};
for (const step of steps) {
  if (finished) break;
  current = step;
  const eq = step.indexOf('=');
  const [kind, value] = eq < 0 ? [step, ''] : [step.slice(0, eq), step.slice(eq + 1)];
  if (kind === 'log') {
    const pattern = new RegExp(value);
    while (!lines.some((line) => pattern.test(line))) await pause(20);
    console.log(`step: ${step} after ${Date.now() - navigated} ms`);
  } else if (kind === 'absent') {
    const pattern = new RegExp(value);
    const seen = lines.find((line) => pattern.test(line));
    if (seen !== undefined) finish(1, `page_steps: "${step}" failed: the page logged "${seen}"`);
    else console.log(`step: ${step}`);
  } else if (kind === 'js') {
    const check = `(() => { try { return !!(${value}); } catch (e) { return false; } })()`;
    while (!(await evaluate(check).catch(() => false))) await pause(20);
    console.log(`step: ${step} after ${Date.now() - navigated} ms`);
  } else if (kind === 'click') {
    const [x, y] = value.split(',').map(Number);
    for (const type of ['mousePressed', 'mouseReleased'])
      await send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  } else if (kind === 'tap') {
    const [x, y] = value.split(',').map(Number);
    await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await frames(2);
    await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  } else if (kind === 'compose') {
    await send('Input.imeSetComposition', { text: value, selectionStart: value.length, selectionEnd: value.length });
  } else if (kind === 'type') {
    await send('Input.insertText', { text: value });
  } else if (kind === 'key') {
    const key = keys[value];
    if (!key) finish(2, `page_steps: no key named ${value}`);
    await send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
    await send('Input.dispatchKeyEvent', { type: 'keyUp', ...key, text: undefined });
  } else if (kind === 'cost') {
    await send('Performance.enable');
    const metrics = async () =>
      Object.fromEntries((await send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const before = await metrics();
    const t0 = Date.now();
    await frames(Number(value));
    const after = await metrics();
    const per = (name) => ((after[name] - before[name]) * 1000 / Number(value)).toFixed(2);
    console.log(`step: cost over ${value} frames (${((Date.now() - t0) / Number(value)).toFixed(1)} ms apart): ` +
      `task ${per('TaskDuration')} ms, script ${per('ScriptDuration')} ms per frame`);
  } else if (kind === 'frames') {
    await frames(Number(value));
  } else if (kind === 'shot') {
    const shot = await send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(value, Buffer.from(shot.data, 'base64'));
    console.log(`step: shot ${value}`);
  } else if (kind === 'hide') {
    otherTab ??= await (await fetch(`${http}/json/new?about:blank`, { method: 'PUT' })).json();
    await fetch(`${http}/json/activate/${otherTab.id}`);
    while ((await evaluate('document.visibilityState')) !== 'hidden') await pause(20);
    console.log('step: hide');
  } else if (kind === 'show') {
    await fetch(`${http}/json/activate/${page.id}`);
    while ((await evaluate('document.visibilityState')) !== 'visible') await pause(20);
    console.log('step: show');
  } else if (kind === 'reload') {
    await navigate('reload');
  } else {
    finish(2, `page_steps: unknown step ${step}`);
  }
}
finish(0);
