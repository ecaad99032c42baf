// What every browser test needs: a real brisko-server serving a web root on a free loopback port, Debian's
// chromium driven headless through puppeteer-core, and the page's window.briskoAutomation.
//
// Waiting is always for a condition, asked again after some frames of the page, never for a fixed time;
// the only limit is a generous overall one, so a loaded 2-core machine is slower but does not fail.

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export const SKIP = 77;

export function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(SKIP);
}

// brisko-server --web-root root on 127.0.0.1, a port of the system's choice, a database of its own.
export async function startServer(serverProgram, webRoot) {
  const scratch = mkdtempSync(join(tmpdir(), 'brisko-web-'));
  const child = spawn(serverProgram, ['--listen', '127.0.0.1:0', '--db', join(scratch, 'brisko.db'),
                                      '--web-root', webRoot, '--quiet'],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const port = await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`brisko-server ended (${code}) before it listened`)));
    lines.on('line', (line) => {
      const found = /listening on .*:(\d+)/.exec(line);
      if (found) resolve(Number(found[1]));
    });
  });
  return {
    port,
    origin: `http://127.0.0.1:${port}`,
    async stop() {
      if (child.exitCode === null) {
        const ended = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await ended;
      }
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

// Ends a browser however it is: a page that crashed can leave close() waiting for ever.
export async function closeBrowser(browser) {
  const process = browser.process();
  await Promise.race([browser.close().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 10_000))]);
  if (process && process.exitCode === null) process.kill('SIGKILL');
}

export async function launchBrowser(puppeteer, chromium) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // No GPU here: SDL draws with its software renderer into a 2D canvas.
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--hide-scrollbars'],
    protocolTimeout: 600_000,
  });
}

// Opens url in a fresh page and waits until its window.briskoAutomation exists. Console lines of the page
// go to ours, so a failing run shows what the page said.
export async function openPage(browser, url, { width = 540, height = 960, scale = 1, name = 'page' } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: scale });
  page.on('console', (m) => console.log(`[${name}] ${m.text()}`));
  page.on('response', (r) => { if (r.status() >= 400) console.log(`[${name}] ${r.status()} for ${r.url()}`); });
  page.on('pageerror', (e) => console.log(`[${name}] page error: ${(e && (e.stack || e.message)) || String(e)}`));
  await page.goto(url, { waitUntil: 'load', timeout: 0 });
  await page.waitForFunction(() => typeof window.briskoAutomation === 'function', { timeout: 0, polling: 100 });
  return page;
}

// One request of the driver's, as the desktop port takes it; the parsed answer.
export async function ask(page, request) {
  const text = await page.evaluate((t) => window.briskoAutomation(t), JSON.stringify(request));
  return JSON.parse(text);
}

// Asks until test(answer) holds, letting the page run some frames between tries.
export async function waitFor(page, request, test, what, { frames = 10, limitMs = 300_000 } = {}) {
  const start = Date.now();
  let answer;
  for (;;) {
    answer = await ask(page, request);
    if (test(answer)) return answer;
    if (Date.now() - start > limitMs) {
      throw new Error(`gave up waiting for ${what}; the last answer: ${JSON.stringify(answer).slice(0, 2000)}`);
    }
    await ask(page, { op: 'frames', n: frames });
  }
}

export function check(condition, message) {
  if (!condition) throw new Error(`check failed: ${message}`);
}

// Runs the named steps in order, printing each; the first that fails ends the run with its reason.
export async function steps(list) {
  let passed = 0;
  for (const [name, body] of list) {
    const start = Date.now();
    try {
      await body();
      passed += 1;
      console.log(`ok ${name} (${Date.now() - start} ms)`);
    } catch (e) {
      console.log(`FAILED ${name}: ${e.stack || e}`);
      console.log(`${passed} passed, 1 failed`);
      return false;
    }
  }
  console.log(`${passed} passed, 0 failed`);
  return true;
}
