// The engine's browser backends against a real brisko-server, through the page of web/net/: the WebSocket
// (back to the page's own host and port, a login and its answer, the close code, a failed attempt), HTTP
// (a page, a picture, a 404, a packaged file, refusals) and window.briskoAutomation itself; and the server
// as the browser meets it (application/wasm, gzip, a second visit answered from the cache).
//
//   node net_page.mjs SERVER NET_ROOT NOTICE_PAGES PICTURE

import { cpSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { ask, check, closeBrowser, launchBrowser, openPage, skip, startServer, steps, waitFor } from './browser.mjs';

const [serverProgram, netRoot, noticePages, picture] = process.argv.slice(2);
const chromium = '/usr/bin/chromium';
if (!existsSync(join(netRoot, 'net', 'index.html'))) skip(`no net page in ${netRoot} (scripts/web_net.sh builds it)`);
if (!existsSync(chromium)) skip('no chromium (scripts/web.sh installs it)');
const require = createRequire(join(process.env.BRISKO_WEB_TEST_MODULES, 'index.js'));
const puppeteer = require('puppeteer-core');

// The web root: the page, the notice pages and a picture, copied (a link out of the root is never served).
const root = mkdtempSync(join(tmpdir(), 'brisko-web-root-'));
cpSync(join(netRoot, 'net'), join(root, 'net'), { recursive: true });
cpSync(noticePages, join(root, 'brisko'), { recursive: true });
cpSync(picture, join(root, 'pictures', 'head.png'));

const server = await startServer(serverProgram, root);
const browser = await launchBrowser(puppeteer, chromium);
const wasm = [];
let page;
const state = () => ask(page, { op: 'state' });

const ok = await steps([
  ['the page loads, its wasm as application/wasm and gzip-compressed', async () => {
    page = await browser.newPage();
    page.on('console', (m) => console.log(`[net] ${m.text()}`));
    page.on('response', (r) => { if (r.url().endsWith('/net.wasm')) wasm.push(r); });
    await page.goto(`${server.origin}/net/#room=424242`, { waitUntil: 'load', timeout: 0 });
    await page.waitForFunction(() => typeof window.briskoAutomation === 'function', { timeout: 0, polling: 100 });
    check(wasm.length === 1, `one wasm download, saw ${wasm.length}`);
    const headers = wasm[0].headers();
    check(wasm[0].status() === 200, `wasm status ${wasm[0].status()}`);
    check(headers['content-type'] === 'application/wasm', `wasm type ${headers['content-type']}`);
    check(headers['content-encoding'] === 'gzip', `wasm encoding ${headers['content-encoding']}`);
    check(Boolean(headers.etag), 'wasm has an ETag');
  }],
  ['the bridge answers as the driver port does', async () => {
    const s = await state();
    check(s.ok === true && s.in_browser === true, JSON.stringify(s));
    check(s.fragment === 'room=424242', `fragment ${s.fragment}`);
    const wrong = await ask(page, { op: 'nonsense' });
    check(wrong.ok === false && /unknown op/.test(wrong.error), JSON.stringify(wrong));
    // Answers come back to their own callers, also when several wait at once.
    const [a, b, c] = await Promise.all([ask(page, { op: 'frames', n: 5 }), state(), ask(page, { op: 'frames', n: 1 })]);
    check(a.ok && b.ok && b.frames >= 0 && c.ok, JSON.stringify([a, b, c]));
    const long = await page.evaluate(() => window.briskoAutomation('x'.repeat((1 << 20) + 1)));
    check(/longer than 1 MiB/.test(long), long);
  }],
  ['the WebSocket goes back to the page\'s own host and port and logs in', async () => {
    check((await ask(page, { op: 'connect', url: '' })).ok, 'connect');
    const opened = await waitFor(page, { op: 'state' }, (s) => s.events.some((e) => e.open), 'the open');
    check(opened.ws_url === `ws://127.0.0.1:${server.port}/`, `address ${opened.ws_url}`);
    check(opened.ws_state === 1, `state ${opened.ws_state}`);
    check((await ask(page, { op: 'login', name: 'webnet' })).ok, 'login sent');
    const answered = await waitFor(page, { op: 'state' }, (s) => s.answers.some((a) => a.proto === 'PBLoginACK'),
                                   'the login answer');
    const ack = answered.answers.find((a) => a.proto === 'PBLoginACK');
    check(ack.name === 'webnet' && !ack.error_msg, JSON.stringify(ack));
  }],
  ['a close reports code 1000 and the state closed', async () => {
    await ask(page, { op: 'close' });
    const closed = await waitFor(page, { op: 'state' }, (s) => s.events.some((e) => 'close' in e), 'the close');
    check(closed.events.find((e) => 'close' in e).close === 1000, JSON.stringify(closed.events));
    check(closed.ws_state === 3, `state ${closed.ws_state}`);
  }],
  ['a message over the size limit ends the connection with 1009', async () => {
    const before = (await state()).events.length;
    // The login's answer is some tens of bytes: more than this connection takes.
    await ask(page, { op: 'connect', url: '', max_message_bytes: 8 });
    await waitFor(page, { op: 'state' }, (s) => s.events.slice(before).some((e) => e.open), 'the open');
    await ask(page, { op: 'login', name: 'webnet' });
    const cut = await waitFor(page, { op: 'state' }, (s) => s.ws_state === 3, 'the cut');
    const events = cut.events.slice(before);
    check(JSON.stringify(events) === JSON.stringify([{ open: true }, { close: 1009 }]), JSON.stringify(events));
  }],
  ['an attempt nobody answers reports an error and no close', async () => {
    // A port that was free a moment ago: nothing listens there.
    const free = await new Promise((resolve) => {
      const probe = createServer().listen(0, '127.0.0.1', () => {
        const { port } = probe.address();
        probe.close(() => resolve(port));
      });
    });
    const before = (await state()).events.length;
    await ask(page, { op: 'connect', url: `ws://127.0.0.1:${free}/` });
    const failed = await waitFor(page, { op: 'state' }, (s) => s.ws_state === 3, 'the failed attempt');
    // Once the attempt has failed, later frames bring no close for it.
    await ask(page, { op: 'frames', n: 30 });
    const events = (await state()).events.slice(before);
    check(events.length === 1 && /could not open|closed before it opened/.test(events[0].error),
          JSON.stringify(failed.events));
  }],
  ['HTTP: a page, a picture, a packaged file, and refusals with their reasons', async () => {
    for (const request of [
      { op: 'get', url: '/brisko/UpdateLog.html' },
      { op: 'get', url: '/pictures/head.png', image: true },
      { op: 'get', url: '/missing.html' },
      { op: 'get', url: 'file:///net/picture.png' },
      { op: 'get', url: '/brisko/UpdateLog.html', image: true },
      { op: 'get', url: 'gopher://127.0.0.1/' },
    ]) check((await ask(page, request)).ok, JSON.stringify(request));
    const s = await waitFor(page, { op: 'state' }, (x) => x.requests.every((r) => r.done), 'the transfers');
    const [html, png, missing, packaged, notPicture, scheme] = s.requests;
    check(html.status === 200 && html.error === '' && html.text.includes('<'), JSON.stringify(html));
    check(png.error === '' && png.picture[0] > 0 && png.picture[1] > 0, JSON.stringify(png));
    check(missing.status === 404 && /HTTP 404/.test(missing.error), JSON.stringify(missing));
    check(packaged.error === '' && packaged.bytes > 0, JSON.stringify(packaged));
    check(notPicture.status === 200 && notPicture.error !== '', JSON.stringify(notPicture));
    check(/scheme is not allowed/.test(scheme.error), JSON.stringify(scheme));
  }],
  ['a text copied from the page reaches the clipboard', async () => {
    await browser.defaultBrowserContext().overridePermissions(server.origin, ['clipboard-read', 'clipboard-write']);
    await page.bringToFront();
    const copied = await ask(page, { op: 'copy', text: `${server.origin}/play/#room=424242` });
    check(copied.ok && copied.copied, JSON.stringify(copied));
    const text = await page.evaluate(() => navigator.clipboard.readText());
    check(text === `${server.origin}/play/#room=424242`, `the clipboard holds ${text}`);
  }],
  ['a second visit takes the wasm from the cache', async () => {
    wasm.length = 0;
    await page.reload({ waitUntil: 'load', timeout: 0 });
    await page.waitForFunction(() => typeof window.briskoAutomation === 'function', { timeout: 0, polling: 100 });
    check(wasm.length === 1, `one wasm response, saw ${wasm.length}`);
    // Revalidated with its tag: a 304 (Chromium shows the cached answer's headers with it) or the cache.
    check(wasm[0].status() === 304 || wasm[0].fromCache(), `status ${wasm[0].status()}, from cache ${wasm[0].fromCache()}`);
  }],
]);

await closeBrowser(browser);
await server.stop();
rmSync(root, { recursive: true, force: true });
process.exit(ok ? 0 : 1);
