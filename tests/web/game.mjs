// The game in the browser, played as a person would, against brisko-server serving its browser build:
// the page loads, the login screen appears and looks as the desktop client's does, a nickname is typed,
// the menu opens, a solo match is played by tapping free cards until the result screen, a reload keeps the
// account; then two browsers meet in one private room and a chat line crosses, and a room link opened in
// a third offers to join that room. Everything is asked through window.briskoAutomation, the desktop
// driver's requests; the browser has no manual clock, so waits are in frames of real time.
//
//   node game.mjs SERVER WEB_ROOT REPOSITORY CLIENT SHOT_COMPARE
//   BRISKO_WEB_SHOTS=DIR   where the screenshots go (default: a folder that is removed afterwards)

import { spawn, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { ask, check, closeBrowser, launchBrowser, openPage, skip, startServer, steps, waitFor } from './browser.mjs';

const [serverProgram, webRoot, repository, clientProgram, shotCompare] = process.argv.slice(2);
const chromium = '/usr/bin/chromium';
if (!existsSync(join(webRoot, 'play', 'index.html'))) skip(`no browser build of the game in ${webRoot}/play/`);
if (!existsSync(chromium)) skip('no chromium (scripts/web.sh installs it)');
const require = createRequire(join(process.env.BRISKO_WEB_TEST_MODULES, 'index.js'));
const puppeteer = require('puppeteer-core');

const scratch = mkdtempSync(join(tmpdir(), 'brisko-web-game-'));
const shots = process.env.BRISKO_WEB_SHOTS || join(scratch, 'shots');
mkdirSync(shots, { recursive: true });
// The web root as a deployment has it: the game at /play/ and the notice pages beside it.
const root = join(scratch, 'root');
cpSync(join(webRoot, 'play'), join(root, 'play'), { recursive: true });
cpSync(join(repository, 'assets', 'web', 'brisko'), join(root, 'brisko'), { recursive: true });

// A phone-sized page; at two device pixels to the CSS pixel its canvas shows the game's picture one to one,
// as the desktop client draws it in a window of that size.
const WIDTH = 540;
const HEIGHT = 960;
const SCALE = 2;

// --- the tree, read as Person does on the desktop ---

function findVisible(node, name) {
  if (!node || !node.visible) return null;
  if (node.name === name) return node;
  for (const child of node.children || []) {
    const found = findVisible(child, name);
    if (found) return found;
  }
  return null;
}

function childNamed(node, name) {
  return (node.children || []).find((c) => c.name === name) || null;
}

function visibleTexts(node, out = []) {
  if (!node || !node.visible) return out;
  if (typeof node.text === 'string' && node.text) out.push(node.text);
  for (const child of node.children || []) visibleTexts(child, out);
  return out;
}

function readTable(tree) {
  const table = { inBattle: false, result: Boolean(findVisible(tree, 'BattleResult')), free: [], hand: [], limit: 0 };
  const battle = findVisible(tree, 'Battle');
  if (!battle) return table;
  table.inBattle = true;
  table.out = Boolean(findVisible(battle, 'DiePanel'));
  const limit = findVisible(battle, 'CardLimitText');
  if (limit && /^\d{1,3}$/.test(limit.text || '')) table.limit = Number(limit.text);
  const collect = (node) => {
    if (!node.visible) return;
    if (node.name === 'card') {
      const state = childNamed(node, 'State');
      if (state && state.visible) return;  // covered
      const back = childNamed(node, 'IconBack');
      const icon = back && childNamed(back, 'Icon');
      table.free.push({ path: node.path, kind: (icon && icon.sprite) || '' });
      return;
    }
    for (const child of node.children || []) collect(child);
  };
  const layout = findVisible(battle, 'LayoutScrollView');
  if (layout) collect(layout);
  const hand = findVisible(battle, 'MyCardPanel');
  if (hand) {
    for (const card of hand.children) {
      const icon = card.visible && findVisible(card, 'Icon');
      if (icon) table.hand.push(icon.sprite || '');
    }
  }
  return table;
}

// Free cards, best first: one that clears a pair, then one that makes a pair, then a new kind while there
// is room, then anything.
function cardsToTry(table) {
  const held = {};
  const free = {};
  for (const kind of table.hand) held[kind] = (held[kind] || 0) + 1;
  for (const card of table.free) free[card.kind] = (free[card.kind] || 0) + 1;
  const room = table.limit - table.hand.length;
  const worth = (card) => {
    const have = held[card.kind] || 0;
    if (have === 2) return 1000 + free[card.kind];
    if (have === 1 && room >= 2) return 500 + free[card.kind];
    if (have === 0 && room >= 3) return free[card.kind];
    return -1;
  };
  return [...table.free].sort((a, b) => worth(b) - worth(a));
}

// --- one person in one page ---

class Player {
  constructor(page, name) {
    this.page = page;
    this.name = name;
  }
  ask(request) { return ask(this.page, request); }
  tree() { return this.ask({ op: 'tree' }).then((a) => a.tree); }
  state() { return this.ask({ op: 'state' }); }
  async find(name) { return (await this.ask({ op: 'find', name })).paths || []; }
  async waitForWidget(name, inside = '') {
    const answer = await waitFor(this.page, { op: 'find', name },
                                 (a) => (a.paths || []).some((p) => p.includes(inside)), `${name} on ${this.name}'s screen`);
    return answer.paths.find((p) => p.includes(inside));
  }
  async tap(name, inside = '') {
    const path = await this.waitForWidget(name, inside);
    const answer = await this.ask({ op: 'click', path });
    check(answer.ok, `${this.name} taps ${path}: ${answer.error}`);
  }
  async type(name, text) {
    const path = await this.waitForWidget(name);
    const answer = await this.ask({ op: 'type', path, text });
    check(answer.ok, `${this.name} types into ${path}: ${answer.error}`);
  }
  waitForState(test, what) { return waitFor(this.page, { op: 'state' }, (s) => s.ok && test(s), `${what} (${this.name})`); }
  waitForScreen(model) { return this.waitForState((s) => (s.screens || []).includes(model), model); }
  async sees(text) {
    await waitFor(this.page, { op: 'tree' }, (a) => a.ok && visibleTexts(a.tree).some((t) => t.includes(text)),
                  `"${text}" on ${this.name}'s screen`);
  }
  async closeNotices() {
    await this.waitForWidget('LoginButton');
    for (const close of ['BtnAgree', 'BtnClose']) {
      const [path] = await this.find(close);
      if (path) await this.ask({ op: 'click', path });
    }
    await this.ask({ op: 'frames', n: 5 });
  }
  // The login button, then the sign-in prompt's nickname when no account is cached on this page.
  async logIn(nickname) {
    await this.closeNotices();
    await this.tap('LoginButton');
    if (nickname) {
      await this.type('Nickname', nickname);
      await this.tap('BtnOK', 'TapTapSignIn');
    }
    return this.waitForState((s) => s.logged_in, 'logged in');
  }
  async shot(file) {
    await this.ask({ op: 'frames', n: 2 });
    const canvas = await this.page.$('canvas');
    await canvas.screenshot({ path: file });
    return file;
  }
  // Taps free cards until the result screen shows.
  async playToResult() {
    let picks = 0;
    for (let turn = 0; turn < 3000; turn += 1) {
      const table = readTable(await this.tree());
      if (table.result) return picks;
      check(table.inBattle, `${this.name} lost the battle screen without a result`);
      for (const card of cardsToTry(table).slice(0, 3)) {
        if ((await this.ask({ op: 'click', path: card.path })).ok) {
          picks += 1;
          break;
        }
      }
      await this.ask({ op: 'frames', n: 6 });
    }
    throw new Error(`no result after 3000 turns and ${picks} picks`);
  }
}

// --- the desktop client, for the picture to compare with ---

async function desktopLoginShot(port, file) {
  const data = join(scratch, 'desktop');
  const child = spawn(clientProgram, ['--headless', '--automation', '0', '--window', `${WIDTH * SCALE}x${HEIGHT * SCALE}`,
                                      '--data-dir', data, '--server', `ws://127.0.0.1:${port}/`],
                      { stdio: ['ignore', 'pipe', 'ignore'] });
  try {
    const first = await new Promise((resolve, reject) => {
      child.once('exit', (code) => reject(new Error(`the desktop client ended (${code})`)));
      createInterface({ input: child.stdout }).once('line', resolve);
    });
    const socket = connect(Number(/:(\d+)\s*$/.exec(first)[1]), '127.0.0.1');
    const lines = createInterface({ input: socket });
    const answers = [];
    let waiting = null;
    lines.on('line', (line) => { answers.push(JSON.parse(line)); if (waiting) waiting(); });
    const request = async (r) => {
      socket.write(`${JSON.stringify(r)}\n`);
      while (answers.length === 0) await new Promise((resolve) => { waiting = resolve; });
      return answers.shift();
    };
    const desktop = new Player(null, 'the desktop client');
    desktop.ask = request;
    desktop.page = { evaluate: async (_f, text) => JSON.stringify(await request(JSON.parse(text))) };
    await desktop.closeNotices();
    await request({ op: 'frames', n: 2 });
    const answer = await request({ op: 'screenshot', file });
    check(answer.ok, `the desktop screenshot: ${answer.error}`);
    socket.end();
  } finally {
    child.kill('SIGKILL');
  }
}

// --- the run ---

const server = await startServer(serverProgram, root);
const browser = await launchBrowser(puppeteer, chromium);
const url = `${server.origin}/play/`;
let ann;
let annUid;
let room;

const ok = await steps([
  ['the page loads and the login screen appears', async () => {
    const started = Date.now();
    const page = await openPage(browser, url, { width: WIDTH, height: HEIGHT, scale: SCALE, name: 'ann' });
    ann = new Player(page, 'ann');
    await ann.waitForWidget('LoginButton');
    console.log(`from opening the page to the login screen: ${Date.now() - started} ms`);
  }],
  ['the login screen looks as the desktop client\'s does', async () => {
    await ann.closeNotices();
    const browserShot = await ann.shot(join(shots, 'web_login.png'));
    const desktopShot = join(shots, 'desktop_login.png');
    await desktopLoginShot(server.port, desktopShot);
    const compared = spawnSync(shotCompare, [desktopShot, browserShot], { encoding: 'utf8' });
    console.log(`login screen, desktop against browser: ${compared.stdout.trim()}${compared.stderr.trim()}`);
    check(compared.status === 0, 'the two login screens differ more than the screenshot tests allow');
  }],
  ['a nickname typed logs in and the menu opens', async () => {
    const state = await ann.logIn('网页阿安');
    check(state.name === '网页阿安', `logged in as ${state.name}`);
    annUid = state.uid;
    await ann.waitForScreen('UIMainModel');
    await ann.ask({ op: 'frames', n: 30 });
    await ann.shot(join(shots, 'web_menu.png'));
  }],
  ['a solo match is played by tapping free cards until its result', async () => {
    await ann.tap('BtnSoloMode');
    await ann.tap('BtnOK', 'ConfirmBox');
    await ann.waitForScreen('UIBattleModel');
    await waitFor(ann.page, { op: 'tree' }, (a) => readTable(a.tree).free.length > 0, 'the deal');
    await ann.shot(join(shots, 'web_battle.png'));
    const picks = await ann.playToResult();
    check(picks > 0, 'some cards were taken');
    await ann.shot(join(shots, 'web_result.png'));
  }],
  ['a reload keeps the account', async () => {
    await ann.page.reload({ waitUntil: 'load', timeout: 0 });
    await ann.page.waitForFunction(() => typeof window.briskoAutomation === 'function', { timeout: 0, polling: 100 });
    const state = await ann.logIn(null);
    check(state.uid === annUid && state.name === '网页阿安', `after the reload: ${state.uid} ${state.name}`);
  }],
  ['two browsers meet in a private room and a chat line crosses', async () => {
    const hostContext = await browser.createBrowserContext();
    const guestContext = await browser.createBrowserContext();
    const host = new Player(await openPage(hostContext, url, { width: WIDTH, height: HEIGHT, scale: SCALE, name: 'host' }), 'host');
    const guest = new Player(await openPage(guestContext, url, { width: WIDTH, height: HEIGHT, scale: SCALE, name: 'guest' }), 'guest');
    await host.logIn('房主阿明');
    await guest.logIn('访客小红');
    await host.tap('BtnCreateRoom');
    await host.type('Passwd', 'mima2024');
    await host.tap('BtnOK', 'CreateRoom');
    room = (await host.waitForState((s) => s.room_id && s.room_id !== 1, 'a room of his own')).room_id;
    await host.sees(String(room));
    await guest.tap('BtnJoin');
    await guest.type('RoomId', String(room));
    await guest.type('Passwd', 'mima2024');
    await guest.tap('BtnOK', 'JoinRoom');
    await guest.waitForState((s) => s.room_id === room, 'in the host\'s room');
    await guest.waitForScreen('UIBattleModel');
    await host.type('InputMsg', '今晚八点再来一局');
    await host.tap('BtnSendMsg', 'Battle');
    await guest.sees('今晚八点再来一局');
    await host.shot(join(shots, 'web_private_room.png'));
    // The room's link, as the host's copy-link button gives it, opened by a third person.
    await hostContext.overridePermissions(server.origin, ['clipboard-read', 'clipboard-write']);
    await host.page.bringToFront();
    await host.tap('BtnCopyRoomLink', 'Battle');
    const link = await host.page.evaluate(() => navigator.clipboard.readText());
    await host.shot(join(shots, 'web_room_link_copied.png'));
    check(link === `${server.origin}/play/#room=${room}`, `the link is ${link}`);
    const friendContext = await browser.createBrowserContext();
    const friend = new Player(await openPage(friendContext, link, { width: WIDTH, height: HEIGHT, scale: SCALE, name: 'friend' }),
                              'friend');
    await friend.logIn('好友小刚');
    const field = await friend.waitForWidget('RoomId', 'JoinRoom');
    const shown = await friend.ask({ op: 'tree' });
    const text = visibleTexts(findVisible(shown.tree, 'JoinRoom') || {}).join(' ');
    check(text.includes(String(room)), `the join dialog shows the room (${field}: ${text})`);
    await friend.shot(join(shots, 'web_room_link_join.png'));
    await friend.type('Passwd', 'mima2024');
    await friend.tap('BtnOK', 'JoinRoom');
    await friend.waitForState((s) => s.room_id === room, 'in the room of the link');
  }],
]);

await closeBrowser(browser);
await server.stop();
rmSync(scratch, { recursive: true, force: true });
process.exit(ok ? 0 : 1);
