// The editor in a real browser: strokefont edit on a copy of the sample font, driven in
// headless chromium as a person would use it.
//   node editor_test.mjs STROKEFONT SAMPLE_FONT OUT_DIR
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, run, startEditor } from './browser.mjs';

const [strokefont, sample, outDir] = process.argv.slice(2);
mkdirSync(outDir, { recursive: true });
const work = mkdtempSync(join(tmpdir(), 'skrib-edit-'));
let browser;

before(async () => { browser = await launchBrowser(); });
after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

const exportJson = (font) => JSON.parse(run(strokefont, ['export', font, '-o', '-']));

// A fresh copy of the sample, its export, the server on it and a page open at its address.
async function openEditor(name) {
  const font = join(work, name);
  copyFileSync(sample, font);
  const server = await startEditor(strokefont, font);
  const page = await browser.newPage({ viewport: { width: 1400, height: 860 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  await page.goto(server.address);
  await page.waitForSelector('html[data-ready="true"]');
  return { font, server, page, errors, old: exportJson(font) };
}

async function stop(server) {
  server.child.kill('SIGINT');
  const r = await server.exited();
  assert.equal(r.code, 0, `strokefont edit ended with ${r.code} ${r.signal}: ${r.stderr}`);
}

const hex = (code) => '0x' + (code.length === 1 ? code.charCodeAt(0) : parseInt(code, 16)).toString(16).padStart(2, '0');

// The centre of a point on screen, and the screen size of one grid unit (from two points of
// the glyph that lie a known distance apart).
async function pointCentre(page, index) {
  const box = await page.locator(`#canvas .pt[data-index="${index}"]`).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
}

function within(ms, promise, what) {
  let timer;
  const timeout = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(what)), ms); });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function saveAndWait(page) {
  await page.click('#save');
  await page.waitForFunction(() => /^Saved/.test(document.getElementById('status').textContent));
}

test('open A, drag a point two grid units, preview, save: the file differs in that point only', async () => {
  const { font, server, page, errors, old } = await openEditor('sans.skf');

  // The sheet holds every glyph of the font, each cell drawing its glyph.
  const codes = await page.$$eval('#sheet [data-code]:not([data-undefined])', (cells) => cells.map((c) => c.dataset.code));
  assert.deepEqual(codes, old.glyphs.map((g) => hex(g.code)));
  const drawn = await page.$$eval('#sheet [data-code] .glyph-path', (paths) => paths.filter((p) => p.getAttribute('d')).length);
  assert.equal(drawn, old.glyphs.filter((g) => g.strokes).length);

  await page.click('#sheet [data-code="0x41"]');
  assert.match(await page.textContent('#glyph-title'), /^41 A/);
  // A is "M0,0 L5,14 L10,0 M2,5 L8,5": points 0 and 2 lie 10 units apart on the base line.
  const left = await pointCentre(page, 0);
  const right = await pointCentre(page, 2);
  const unit = (right.x - left.x) / 10;
  assert.ok(unit > 4, `a grid unit is ${unit} pixels`);
  const apex = await pointCentre(page, 1);
  // Two units and a little: the point snaps to the grid.
  await drag(page, apex, { x: apex.x + 2.3 * unit, y: apex.y + 0.2 * unit });
  const ops = await page.evaluate(() => window.editorState().ops);
  assert.deepEqual(ops[1], { op: 'L', x: 7, y: 14 });

  // Undo and redo by keyboard.
  await page.keyboard.press('Control+Z');
  assert.deepEqual((await page.evaluate(() => window.editorState().ops))[1], { op: 'L', x: 5, y: 14 });
  await page.keyboard.press('Control+Shift+Z');
  assert.deepEqual((await page.evaluate(() => window.editorState().ops))[1], { op: 'L', x: 7, y: 14 });

  // The sheet's cell and the preview draw the edited A; the preview sets the typed line, a
  // path a character.
  assert.match(await page.getAttribute('#sheet [data-code="0x41"] .glyph-path', 'd'), /L7 14/);
  // Each laid out in a box of its own: the cell's picture and the preview keep their heights.
  for (const [where, least] of [['#sheet [data-code="0x41"] .glyph-path', 20], ['#preview [data-code="0x41"]', 30]]) {
    const box = await page.locator(where).first().boundingBox();
    assert.ok(box.height > least, `${where} is ${box.height} pixels high`);
  }
  await page.fill('#preview-text', '');
  await page.click('#preview-text');
  await page.keyboard.type('VAN AXE 42');
  const set = await page.$$eval('#preview .glyph-path', (ps) => ps.map((p) => p.dataset.code));
  assert.deepEqual(set, [...'VAN AXE 42'].map((c) => '0x' + c.charCodeAt(0).toString(16)));
  for (const d of await page.$$eval('#preview [data-code="0x41"]', (ps) => ps.map((p) => p.getAttribute('d')))) {
    assert.match(d, /L7 14/);
  }
  await page.screenshot({ path: join(outDir, 'editor.png') });

  assert.equal(await page.evaluate(() => window.editorState().dirty), true);
  await saveAndWait(page);
  assert.equal(await page.evaluate(() => window.editorState().dirty), false);

  // An unsaved change asks before the page goes.
  await page.focus('#canvas');
  await page.keyboard.press('ArrowRight');
  const dialog = new Promise((resolve) => page.once('dialog', (d) => { resolve(d.type()); d.dismiss(); }));
  await page.goto('about:blank').catch(() => {});  // dismissed: the navigation is aborted
  assert.equal(await within(5000, dialog, 'no warning before leaving'), 'beforeunload');
  assert.match(page.url(), /^http:\/\/127\.0\.0\.1:/);
  await page.close();
  await stop(server);
  assert.deepEqual(errors, []);

  // On disk: the export differs from the old one in A's moved point (and A's checksum) only;
  // FONT~ is the old font.
  const now = exportJson(font);
  const expected = structuredClone(old);
  const a = expected.glyphs.findIndex((g) => g.code === 'A');
  expected.glyphs[a].strokes = 'M0,0 L7,14 L10,0 M2,5 L8,5';
  expected.layout.checksums.A = now.layout.checksums.A;
  assert.notEqual(now.layout.checksums.A, old.layout.checksums.A);
  assert.deepEqual(now, expected);
  assert.deepEqual(readFileSync(font + '~'), readFileSync(sample));
});

test('keys and pointer: pick, move, add, delete, width, header; messages beside their glyph', async () => {
  const { font, server, page, errors, old } = await openEditor('edits.skf');
  const ops = async () => (await page.evaluate(() => window.editorState().ops)).map((o) => `${o.op}${o.x},${o.y}`).join(' ');

  // The sheet by keyboard: a typed character goes to its cell, Enter opens it.
  await page.focus('#sheet [data-code]:first-child');
  await page.keyboard.press('L');
  await page.keyboard.press('Enter');
  assert.match(await page.textContent('#glyph-title'), /^4C L/);
  assert.equal(await ops(), 'M0,14 L0,0 L10,0');

  // Arrow keys move the whole glyph.
  await page.focus('#canvas');
  for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp']) await page.keyboard.press(key);
  assert.equal(await ops(), 'M2,15 L2,1 L12,1');

  // A line by keyboard: L, the cross from the last point, Space adds, Enter ends.
  await page.keyboard.press('l');
  for (const key of ['ArrowUp', 'ArrowUp', 'ArrowUp', 'Space', 'ArrowLeft', 'ArrowLeft', 'Space', 'Enter']) {
    await page.keyboard.press(key);
  }
  assert.equal(await ops(), 'M2,15 L2,1 L12,1 M12,4 L10,4');

  // A line by pointer: the button, two clicks (snapped), Escape ends.
  const p1 = await pointCentre(page, 1);  // 2,1
  const p2 = await pointCentre(page, 2);  // 12,1
  const unit = (p2.x - p1.x) / 10;
  const at = (x, y) => ({ x: p1.x + (x - 2) * unit, y: p1.y - (y - 1) * unit });
  await page.click('#add-line');
  for (const [x, y] of [[4.2, 7.9], [5.8, 8.3]]) await page.mouse.click(at(x, y).x, at(x, y).y);
  await page.keyboard.press('Escape');
  assert.equal(await ops(), 'M2,15 L2,1 L12,1 M12,4 L10,4 M4,8 L6,8');

  // Delete a point (the first: its line now starts at the next) and a line (by its point).
  await page.keyboard.press(']');
  await page.keyboard.press('Delete');
  assert.equal(await ops(), 'M2,1 L12,1 M12,4 L10,4 M4,8 L6,8');
  await page.mouse.click(at(12, 4).x, at(12, 4).y);
  await page.keyboard.press('Shift+Delete');
  assert.equal(await ops(), 'M2,1 L12,1 M4,8 L6,8');
  // A selected point moved by Alt+arrows, and back by undo.
  await page.keyboard.press('[');
  await page.keyboard.press('Alt+ArrowDown');
  assert.equal(await ops(), 'M2,1 L12,1 M4,8 L6,7');
  await page.keyboard.press('Control+Z');
  assert.equal(await ops(), 'M2,1 L12,1 M4,8 L6,8');

  // The advance dragged from 12 to 10, past the strokes (check warns of that after the save);
  // > and undo, redo.
  const handle = await page.locator('#canvas .advance-handle').boundingBox();
  const hx = handle.x + handle.width / 2;
  const hy = handle.y + handle.height / 2;
  await drag(page, { x: hx, y: hy }, { x: hx - 2 * unit, y: hy });
  assert.equal(await page.inputValue('#width'), '10');
  await page.focus('#canvas');
  await page.keyboard.press('>');
  assert.equal(await page.inputValue('#width'), '11');
  await page.keyboard.press('Control+Z');
  assert.equal(await page.inputValue('#width'), '10');

  // Zoom (keys and wheel) and pan (dragging the grid), and Fit back.
  const view = () => page.evaluate(() => window.editorState().view);
  const fitted = await view();
  await page.focus('#canvas');
  await page.keyboard.press('+');
  assert.ok(Math.abs((await view()).ppu / fitted.ppu - 1.25) < 1e-9);
  await page.keyboard.press('0');
  assert.deepEqual(await view(), fitted);
  const frame = await page.locator('#canvas').boundingBox();
  const empty = { x: frame.x + 20, y: frame.y + 20 };
  await page.mouse.move(empty.x, empty.y);
  await page.mouse.wheel(0, -200);
  await page.waitForFunction((ppu) => window.editorState().view.ppu > ppu, fitted.ppu);
  await page.keyboard.press('0');
  await drag(page, empty, { x: empty.x + 5 * fitted.ppu, y: empty.y });
  assert.ok(Math.abs((await view()).cx - (fitted.cx - 5)) < 1e-6);
  await page.keyboard.press('0');
  assert.equal(await ops(), 'M2,1 L12,1 M4,8 L6,8');

  // A header field, saved while it is being typed in.
  await page.fill('#header-form [name="header.cap"]', '15');
  await page.press('#header-form [name="header.cap"]', 'Control+S');
  await page.waitForFunction(() => /^Saved/.test(document.getElementById('status').textContent));
  assert.match(await page.textContent('#glyph-messages'), /code 0x4c \(L\): the strokes reach X 2\.\.12, outside the width 10/);
  assert.equal(await page.getAttribute('#sheet [data-code="0x4c"]', 'class'), 'cell selected has-warning');

  const saved = exportJson(font);
  const expected = structuredClone(old);
  const l = expected.glyphs.find((g) => g.code === 'L');
  l.strokes = 'M2,1 L12,1 M4,8 L6,8';
  l.width = 10;
  expected.header.cap = 15;
  assert.deepEqual(stripLayout(saved), stripLayout(expected));
  assert.deepEqual(readFileSync(font + '~'), readFileSync(sample));

  // A form the command cannot compile (here made so on its way): the message from compile is
  // shown beside the glyph it names, and nothing is written.
  await page.route('**/api/font', (route) => {
    const req = route.request();
    if (req.method() !== 'PUT') return route.continue();
    return route.continue({ postData: req.postData().replace('"M2,1 L12,1 M4,8 L6,8"', '"M2,1 L99,1"') });
  });
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Control+S');
  await page.waitForFunction(() => /^Not saved/.test(document.getElementById('status').textContent));
  assert.match(await page.textContent('#glyph-messages'), /glyphs\[\d+\]\.strokes: .*coordinate 99 lies outside -64\.\.63/);
  assert.equal(await page.getAttribute('#sheet [data-code="0x4c"]', 'class'), 'cell selected has-error');
  assert.deepEqual(exportJson(font), saved);
  await page.screenshot({ path: join(outDir, 'editor-messages.png') });

  await page.close();
  await stop(server);
  assert.deepEqual(errors.filter((e) => !/status of 422/.test(e)), []);
});

// The layout's offsets and checksums follow the edits; the rest must be as expected.
function stripLayout(form) {
  const { layout, ...rest } = form;
  rest.prefix = { ...rest.prefix, font_size: undefined };
  rest.header = { ...rest.header, cdefs: undefined };
  return rest;
}
