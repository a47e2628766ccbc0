// The editor in a real browser: strokefont edit on a copy of the sample font, driven in
// headless chromium as a person would use it.
//   node editor_test.mjs STROKEFONT SAMPLE_FONT OUT_DIR
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, run, startEditor as startServer } from './browser.mjs';

const [strokefont, sample, outDir] = process.argv.slice(2);
mkdirSync(outDir, { recursive: true });
const work = mkdtempSync(join(tmpdir(), 'skrib-edit-'));
let browser;

// Every server started, so that a test that fails leaves none running.
const servers = [];
async function startEditor(...args) {
  const server = await startServer(...args);
  servers.push(server.child);
  return server;
}

before(async () => { browser = await launchBrowser(); });
after(async () => {
  for (const child of servers) if (child.exitCode === null && child.signalCode === null) child.kill('SIGINT');
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

const exportJson = (font) => JSON.parse(run(strokefont, ['export', font, '-o', '-']));

// A fresh font (a copy of the sample, or one that strokefont new makes with `newArgs`), its
// export, the server on it and a page open at its address (in `context`, when tabs share one).
async function openEditor(name, { newArgs = null, context = null } = {}) {
  const font = join(work, name);
  if (newArgs) run(strokefont, ['new', font, ...newArgs]);
  else copyFileSync(sample, font);
  const server = await startEditor(strokefont, font);
  const viewport = { width: 1400, height: 860 };
  const page = context ? await context.newPage() : await browser.newPage({ viewport });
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

// A drag with the mouse, holding `keys` (Shift, Alt, Control) throughout.
async function drag(page, from, to, keys = []) {
  for (const k of keys) await page.keyboard.down(k);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
  for (const k of keys) await page.keyboard.up(k);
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
  // A selected point moved by the arrows, and back by undo.
  await page.keyboard.press('[');
  await page.keyboard.press('ArrowDown');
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

  // Zoom (keys and wheel) and pan (Ctrl+dragging the grid), and Fit back.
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
  await drag(page, empty, { x: empty.x + 5 * fitted.ppu, y: empty.y }, ['Control']);
  // (The pointer lands on whole pixels: within a thousandth of a unit.)
  assert.ok(Math.abs((await view()).cx - (fitted.cx - 5)) < 1e-3, JSON.stringify([await view(), fitted]));
  await page.keyboard.press('0');
  assert.equal(await ops(), 'M2,1 L12,1 M4,8 L6,8');

  // A header field, saved while it is being typed in.
  await page.fill('#header-form [name="header.cap"]', '15');
  await page.press('#header-form [name="header.cap"]', 'Control+S');
  await page.waitForFunction(() => /^Saved/.test(document.getElementById('status').textContent));
  assert.match(await page.textContent('#glyph-messages'), /code 'L' \(0x4c\): the strokes reach X 2\.\.12, outside the width 10/);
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

// Where a grid point is on screen, from the view the page reports.
async function gridToScreen(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  const v = await page.evaluate(() => window.editorState().view);
  return { x: box.x + box.width / 2 + (x - v.cx) * v.ppu, y: box.y + box.height / 2 - (y - v.cy) * v.ppu };
}

const opsOf = async (page) => (await page.evaluate(() => window.editorState().ops)).map((o) => `${o.op}${o.x},${o.y}`).join(' ');

// A line drawn by clicking its points, ended by `end` (Enter or Escape); with `alt`, the first
// click is an Alt+click.
async function drawLine(page, points, end = 'Enter', alt = false) {
  await page.click('[data-action="draw-line"]');
  for (const [k, [x, y]] of points.entries()) {
    const p = await gridToScreen(page, x, y);
    if (alt && k === 0) await page.keyboard.down('Alt');
    await page.mouse.click(p.x, p.y);
    if (alt && k === 0) await page.keyboard.up('Alt');
  }
  await page.keyboard.press(end);
}

test('a font from nothing: new, glyphs added and drawn, one point for two ends, fit, save, 409', async () => {
  const { font, server, page, errors } = await openEditor('made.skf', { newArgs: ['--name', 'MADE', '--cap', '14', '--dec', '-4'] });

  // Every code of the range has a cell; all but the space are undefined.
  const cells = await page.$$eval('#sheet [data-code]', (cs) => cs.map((c) => [c.dataset.code, 'undefined' in c.dataset]));
  assert.equal(cells.length, 0x7e - 0x20 + 1);
  assert.deepEqual(cells.filter(([, undef]) => !undef).map(([c]) => c), ['0x20']);

  // A click on A's cell adds and opens it. Lines drawn by clicking: a first click on a line's
  // end continues that line, Alt+click starts one of its own there (two ends at one place).
  await page.click('#sheet [data-code="0x41"]');
  assert.equal(await page.getAttribute('#sheet [data-code="0x41"]', 'data-undefined'), null);
  assert.match(await page.textContent('#glyph-title'), /^41 A/);
  const ops = () => opsOf(page);
  await drawLine(page, [[5, 14], [0, 0]], 'Enter');
  await drawLine(page, [[5, 14], [10, 0]], 'Escape', true);
  await drawLine(page, [[2, 5], [8, 5]], 'Enter');
  assert.equal(await ops(), 'M5,14 L0,0 M5,14 L10,0 M2,5 L8,5');
  assert.equal(await page.locator('#canvas [data-line]').count(), 3);
  assert.equal(await page.locator('#canvas .pt[data-x="5"][data-y="14"]').count(), 2);
  // The crossbar continued from its last end, then from its first (turned round): no pen lift.
  await drawLine(page, [[8, 5], [9, 3]], 'Enter');
  await drawLine(page, [[2, 5], [1, 3]], 'Escape');
  assert.equal(await ops(), 'M5,14 L0,0 M5,14 L10,0 M9,3 L8,5 L2,5 L1,3');
  // A line of one point draws nothing; a click on a line's end alone continues it by nothing.
  await drawLine(page, [[-3, -3]], 'Enter');
  await drawLine(page, [[1, 3]], 'Enter');
  assert.equal(await ops(), 'M5,14 L0,0 M5,14 L10,0 M9,3 L8,5 L2,5 L1,3');
  await page.keyboard.press('Control+Z');
  await page.keyboard.press('Control+Z');
  assert.equal(await ops(), 'M5,14 L0,0 M5,14 L10,0 M2,5 L8,5');

  // The apex dragged: both ends go (the A stays whole); Alt+drag takes one alone, undone.
  const apex = await gridToScreen(page, 5, 14);
  const to = await gridToScreen(page, 6, 15);
  await drag(page, apex, to);
  assert.equal(await ops(), 'M6,15 L0,0 M6,15 L10,0 M2,5 L8,5');
  await page.keyboard.down('Alt');
  await drag(page, to, await gridToScreen(page, 4, 15));
  await page.keyboard.up('Alt');
  assert.equal((await ops()).split(' ').filter((w) => w.endsWith('4,15')).length, 1);
  await page.keyboard.press('Control+Z');
  await page.keyboard.press('Control+Z');
  assert.equal(await ops(), 'M5,14 L0,0 M5,14 L10,0 M2,5 L8,5');

  // Fit: the ink 1 from the origin and 1 before the advance (the bearings' defaults).
  await page.click('[data-action="fit-width"]');
  assert.equal(await ops(), 'M6,14 L1,0 M6,14 L11,0 M3,5 L9,5');
  assert.equal(await page.inputValue('#width'), '12');

  // B typed in the sheet is added, mirrored, then removed; undo brings it back.
  await page.focus('#sheet [data-code="0x41"]');
  await page.keyboard.press('Escape');
  await page.click('#sheet [data-code="0x42"]');
  await drawLine(page, [[0, 0], [0, 14], [6, 10]], 'Enter');
  await page.click('[data-action="mirror-h"]');
  assert.equal(await ops(), 'M6,0 L6,14 L0,10');
  await page.click('[data-action="remove-glyph"]');
  assert.equal(await page.getAttribute('#sheet [data-code="0x42"]', 'data-undefined'), '');
  await page.keyboard.press('Control+Z');
  assert.equal(await page.getAttribute('#sheet [data-code="0x42"]', 'data-undefined'), null);

  // A character outside the code page: a message, nothing added.
  await page.fill('#add-code', 'Ω');
  await page.click('[data-action="add-glyph"]');
  assert.match(await page.textContent('#glyph-messages'), /not in the font's code page, latin1/);

  await saveAndWait(page);
  const saved = exportJson(font);
  assert.equal(saved.header.first, 0x20);
  assert.equal(saved.header.nchrs, 0x7e - 0x20 + 1);
  assert.deepEqual(saved.glyphs.map((g) => [g.code, g.width, g.strokes]), [
    ['0x20', 8, ''],
    ['A', 12, 'M6,14 L1,0 M6,14 L11,0 M3,5 L9,5'],
    ['B', 12, 'M6,0 L6,14 L0,10'],  // the average width
  ]);
  await page.screenshot({ path: join(outDir, 'editor-new-font.png') });

  // Another program writes the file: the next save is refused, the page offers reload and
  // overwrite; overwrite saves, the other program's font kept as FONT~.
  const other = structuredClone(saved);
  other.glyphs[1].width = 13;
  const otherJson = join(work, 'other.json');
  writeFileSync(otherJson, JSON.stringify(other));
  run(strokefont, ['compile', otherJson, '-o', font]);
  const theirs = readFileSync(font);
  await page.focus('#canvas');
  await page.keyboard.press('ArrowRight');
  await page.click('#save');
  await page.waitForSelector('#conflict:not([hidden])');
  assert.match(await page.textContent('#status'), /changed on disk/);
  assert.deepEqual(readFileSync(font), theirs);
  await page.click('[data-action="overwrite"]');
  await page.waitForFunction(() => /^Saved/.test(document.getElementById('status').textContent));
  assert.deepEqual(readFileSync(font + '~'), theirs);
  assert.equal(exportJson(font).glyphs[1].width, 12);

  // And reload takes the file as it is.
  run(strokefont, ['compile', otherJson, '-o', font]);
  await page.keyboard.press('ArrowLeft');
  await page.click('#save');
  await page.waitForSelector('#conflict:not([hidden])');
  page.once('dialog', (d) => d.accept());
  await page.click('[data-action="reload"]');
  await page.waitForFunction(() => /^Reloaded/.test(document.getElementById('status').textContent));
  await page.click('#sheet [data-code="0x41"]');
  assert.equal(await page.inputValue('#width'), '13');
  assert.equal(await page.evaluate(() => window.editorState().dirty), false);

  await page.close();
  await stop(server);
  // The two refused saves are the browser's to report; nothing else went wrong.
  assert.deepEqual(errors.filter((e) => !/status of 409/.test(e)), []);
});

const selectedOf = (page) => page.$$eval('#canvas .pt.selected', (ps) => ps.map((p) => `${p.dataset.x},${p.dataset.y}`).sort());
const saved = async (page, font, code) => {
  await saveAndWait(page);
  const g = exportJson(font).glyphs.find((e) => hex(String(e.code)) === code);
  return g ? g.strokes : null;
};

test('a selection: band, Shift+click, Ctrl+A; dragged, moved, mirrored, scaled, rotated on the grid, refused off it; undo', async () => {
  const { font, server, page, errors } = await openEditor('selection.skf');
  await page.click('#sheet [data-code="0x41"]');
  assert.equal(await opsOf(page), 'M0,0 L5,14 L10,0 M2,5 L8,5');

  // A band over the feet and the crossbar; Shift+click adds the apex and takes it out again,
  // Shift+click on a line takes its points out; a click on the background selects nothing.
  await drag(page, await gridToScreen(page, -1.5, -1.5), await gridToScreen(page, 10.5, 6.5));
  assert.deepEqual(await selectedOf(page), ['0,0', '10,0', '2,5', '8,5']);
  const apex = await gridToScreen(page, 5, 14);
  await page.keyboard.down('Shift');
  await page.mouse.click(apex.x, apex.y);
  assert.deepEqual(await selectedOf(page), ['0,0', '10,0', '2,5', '5,14', '8,5']);
  await page.mouse.click(apex.x, apex.y);
  const bar = await gridToScreen(page, 5, 5);
  await page.mouse.click(bar.x, bar.y);
  await page.keyboard.up('Shift');
  assert.deepEqual(await selectedOf(page), ['0,0', '10,0']);
  assert.equal(await page.textContent('#selection-size'), '2 selected');
  const empty = await gridToScreen(page, 12, 12);
  await page.mouse.click(empty.x, empty.y);
  assert.deepEqual(await selectedOf(page), []);

  // A shift-band adds to the selection; dragging one of its points drags all, snapped.
  await page.mouse.click(bar.x, bar.y);
  await drag(page, await gridToScreen(page, -1.5, -1.5), await gridToScreen(page, 0.5, 0.5), ['Shift']);
  assert.deepEqual(await selectedOf(page), ['0,0', '2,5', '8,5']);
  const foot = await gridToScreen(page, 0, 0);
  await drag(page, foot, { x: foot.x + 1.2 * (await page.evaluate(() => window.editorState().view.ppu)), y: foot.y });
  assert.equal(await opsOf(page), 'M1,0 L5,14 L10,0 M3,5 L9,5');
  // Arrow keys move the selection (the glyph without one).
  await page.keyboard.press('ArrowUp');
  assert.equal(await opsOf(page), 'M1,1 L5,14 L10,0 M3,6 L9,6');

  // The crossbar alone: scaled by 2 about its middle, rotated a quarter turn, mirrored.
  await page.keyboard.press('Escape');
  await page.mouse.click(bar.x, (await gridToScreen(page, 5, 6)).y);
  assert.deepEqual(await selectedOf(page), ['3,6', '9,6']);
  await page.click('[data-action="scale"]');  // the factor's default, 2
  assert.equal(await opsOf(page), 'M1,1 L5,14 L10,0 M0,6 L12,6');
  await page.screenshot({ path: join(outDir, 'editor-selection.png') });
  await page.fill('#rotate-angle', '90');
  await page.click('[data-action="rotate"]');
  assert.equal(await opsOf(page), 'M1,1 L5,14 L10,0 M6,0 L6,12');
  await page.click('[data-action="mirror-v"]');
  assert.equal(await opsOf(page), 'M1,1 L5,14 L10,0 M6,12 L6,0');
  // An angle that is no quarter turn lands on the nearest grid points.
  await page.fill('#rotate-angle', '45');
  await page.click('[data-action="rotate"]');
  assert.equal(await opsOf(page), 'M1,1 L5,14 L10,0 M2,10 L10,2');

  // Off the grid: refused, with a message beside the glyph, nothing changed; a drag stops at
  // the grid's edge.
  await page.fill('#scale-factor', '20');
  await page.click('[data-action="scale"]');
  assert.match(await page.textContent('#glyph-messages'), /scale by 20: a point would go to .*outside the grid -64\.\.63; nothing changed/);
  assert.equal(await opsOf(page), 'M1,1 L5,14 L10,0 M2,10 L10,2');
  const end = await gridToScreen(page, 10, 2);
  await drag(page, end, { x: end.x + 200 * (await page.evaluate(() => window.editorState().view.ppu)), y: end.y });
  assert.equal(await opsOf(page), 'M1,1 L5,14 L10,0 M55,10 L63,2');
  await page.keyboard.press('ArrowRight');
  assert.match(await page.textContent('#glyph-messages'), /move the selection: a point would go to 64,2/);
  assert.equal(await opsOf(page), 'M1,1 L5,14 L10,0 M55,10 L63,2');

  // Ctrl+A, the whole glyph mirrored about the middle of its points; undo goes back step by step.
  await page.focus('#canvas');
  await page.keyboard.press('Control+A');
  assert.equal((await selectedOf(page)).length, 5);
  await page.click('[data-action="mirror-h"]');
  assert.equal(await opsOf(page), 'M63,1 L59,14 L54,0 M9,10 L1,2');
  for (const expected of ['M1,1 L5,14 L10,0 M55,10 L63,2', 'M1,1 L5,14 L10,0 M2,10 L10,2']) {
    await page.keyboard.press('Control+Z');
    assert.equal(await opsOf(page), expected);
  }
  // Delete takes the selected points out, Shift+Delete their lines.
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Escape');
  const crossEnd = await gridToScreen(page, 2, 10);
  await page.mouse.click(crossEnd.x, crossEnd.y);
  await page.keyboard.press('Shift+Delete');
  assert.equal(await opsOf(page), 'M1,1 L5,14 L10,0');

  assert.equal(await saved(page, font, '0x41'), 'M1,1 L5,14 L10,0');
  await page.close();
  await stop(server);
  assert.deepEqual(errors, []);
});

test('the clipboard: copy, cut and paste in a glyph, between glyphs, and between two tabs of two fonts; not strokes refused', async () => {
  // Two tabs of one browser share its clipboard.
  const context = await browser.newContext({ viewport: { width: 1400, height: 860 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const first = await openEditor('clip-sans.skf', { context });
  const second = await openEditor('clip-made.skf', { context, newArgs: ['--cap', '14', '--dec', '-4'] });
  const [a, b, made] = [first.page, second.page, second.font];

  // The crossbar of sans's A, copied by a click on its line: the JSON strokes on the clipboard.
  await a.click('#sheet [data-code="0x41"]');
  const bar = await gridToScreen(a, 5, 5);
  await a.mouse.click(bar.x, bar.y);
  await a.keyboard.press('Control+C');
  assert.match(await a.textContent('#status'), /^Copied 1 segment$/);

  // Pasted in the other font's H (added by its cell), where it was, selected: moved up by keys.
  await b.bringToFront();
  await b.click('#sheet [data-code="0x48"]');
  await b.focus('#canvas');
  await b.keyboard.press('Control+V');
  assert.equal(await opsOf(b), 'M2,5 L8,5');
  assert.deepEqual(await selectedOf(b), ['2,5', '8,5']);
  await b.keyboard.press('ArrowUp');
  // The whole of sans's H copied (nothing selected), pasted into the same H beside the bar.
  await a.bringToFront();
  await a.click('#sheet [data-code="0x48"]');
  const h = await opsOf(a);
  await a.focus('#canvas');
  await a.keyboard.press('Control+C');
  await b.bringToFront();
  await b.focus('#canvas');
  await b.keyboard.press('Control+V');
  assert.equal(await opsOf(b), `M2,6 L8,6 ${h}`);
  // Within a glyph: the bar cut and pasted back, then into I by the buttons (which ask the
  // browser for the clipboard); undo takes the second paste back.
  await b.keyboard.press('Escape');
  const barB = await gridToScreen(b, 5, 6);
  await b.mouse.click(barB.x, barB.y);
  await b.keyboard.press('Control+X');
  assert.equal(await opsOf(b), h);
  await b.keyboard.press('Control+V');
  assert.equal(await opsOf(b), `${h} M2,6 L8,6`);
  await b.click('[data-action="copy"]');
  await b.waitForFunction(() => /^Copied 1 segment$/.test(document.getElementById('status').textContent));
  await b.click('#sheet [data-code="0x49"]');
  for (const n of [2, 4]) {
    await b.click('[data-action="paste"]');
    await b.waitForFunction((length) => window.editorState().ops.length === length, n);
  }
  await b.keyboard.press('Control+Z');
  assert.equal(await opsOf(b), 'M2,6 L8,6');

  // Text that is not strokes (copied from the preview's field): a message, nothing changed.
  for (const text of ['hello', '{"strokes": 3}', 'M1,1 L99,1']) {
    await b.fill('#preview-text', text);
    await b.focus('#preview-text');
    await b.keyboard.press('Control+A');
    await b.keyboard.press('Control+C');
    await b.focus('#canvas');
    await b.keyboard.press('Control+V');
    assert.match(await b.textContent('#glyph-messages'), /paste: the clipboard holds no strokes: .*; nothing changed/);
    assert.equal(await opsOf(b), 'M2,6 L8,6');
  }

  await saveAndWait(b);
  const form = exportJson(made);
  assert.deepEqual(form.glyphs.map((g) => [g.code, g.strokes]), [['0x20', ''], ['H', `${h} M2,6 L8,6`], ['I', 'M2,6 L8,6']]);
  await context.close();
  await stop(first.server);
  await stop(second.server);
  assert.deepEqual([...first.errors, ...second.errors], []);
});

test("the font's own code page without --encoding; the range widened to the format's limits, refused beyond", async () => {
  const { font, server, page, errors } = await openEditor('koi.skf', { newArgs: ['--encoding', 'koi8-r', '--cap', '14', '--dec', '-4'] });
  const message = () => page.textContent('#glyph-messages');

  // The range's ends: refused beyond the format's limits or past a glyph, nothing changed.
  for (const [field, value, said] of [
    ['#range-first', '0x80', /codes 0x80\.\.0x7e: the first code must lie in 0x00\.\.0x7f; nothing changed/],
    ['#range-last', '256', /codes 0x20\.\.0x100: the last code must lie in 0x20\.\.0xff/],
    ['#range-first', '0x21', /codes 0x21\.\.0x7e: 0x20 has a glyph/],
    ['#range-last', 'ff', /codes: "ff" is no code/],
  ]) {
    await page.fill(field, value);
    await page.press(field, 'Enter');
    assert.match(await message(), said);
    assert.equal(await page.locator('#sheet [data-code]').count(), 0x7e - 0x20 + 1);
  }
  assert.equal(await page.inputValue('#range-first'), '0x20');

  // Widened to 0x10..0xff: the sheet labels the codes above 0x7f in KOI8-R, the font's own code
  // page; a typed Ж adds its glyph at 0xf6, which the preview draws.
  await page.fill('#range-first', '0x10');
  await page.press('#range-first', 'Tab');
  await page.fill('#range-last', '0xff');
  await page.press('#range-last', 'Tab');
  assert.equal(await page.locator('#sheet [data-code]').count(), 0xff - 0x10 + 1);
  assert.equal(await page.textContent('#sheet [data-code="0xe1"] .label'), 'E1 А');
  await page.fill('#add-code', 'Ж');
  await page.click('[data-action="add-glyph"]');
  assert.match(await page.textContent('#glyph-title'), /^F6 Ж \(0xf6\)/);
  await drawLine(page, [[0, 0], [6, 14]]);
  await page.fill('#preview-text', 'ЖЖ');
  assert.deepEqual(await page.$$eval('#preview .glyph-path', (ps) => ps.map((p) => p.dataset.code)), ['0xf6', '0xf6']);
  // A glyph below the old first code.
  await page.click('#sheet [data-code="0x10"]');
  await drawLine(page, [[1, 1], [2, 2]]);
  // Continued from its end, saved as one line.
  await drawLine(page, [[2, 2], [3, 1]]);
  // Undoing the glyphs leaves the range as it was widened.
  for (let k = 0; k < 4; k++) await page.click('#undo');
  assert.equal(await page.locator('#sheet [data-code]').count(), 0xff - 0x10 + 1);
  for (let k = 0; k < 4; k++) await page.click('#redo');

  await saveAndWait(page);
  const form = exportJson(font);
  assert.equal(form.encoding, 'koi8-r');
  assert.equal(form.header.first, 0x10);
  assert.equal(form.header.nchrs, 0xff - 0x10 + 1);
  assert.deepEqual(form.glyphs.map((g) => [g.code, g.strokes]), [['0x10', 'M1,1 L2,2 L3,1'], ['0x20', ''], ['0xf6', 'M0,0 L6,14']]);
  await page.close();
  await stop(server);
  assert.deepEqual(errors, []);
});

test('tracing: a PNG or SVG from the disk behind one glyph or every glyph and the sheet, placed, scaled, faded; not a picture refused; never sent', async () => {
  const { font, server, page, errors } = await openEditor('trace.skf');
  const png = join(work, 'R.png');
  const svg = join(work, 'R.svg');
  run(strokefont, ['render', sample, 'R', '-o', png, '--size', '120']);
  run(strokefont, ['render', sample, 'R', '-o', svg, '--size', '120']);
  const sent = [];
  page.on('request', (r) => sent.push(`${r.method()} ${new URL(r.url()).pathname} ${r.postData() ?? ''}`));
  const choose = async (files) => {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('[data-action="background"]')]);
    await chooser.setFiles(files);
  };
  const picture = () => page.evaluate(() => window.editorState().background);
  const shown = () => page.$eval('#canvas-grid image.trace', (i) => ({
    href: (i.getAttribute('href') ?? '').split(',')[0], display: i.style.display,
    box: ['x', 'y', 'width', 'height', 'opacity'].map((a) => Number(i.getAttribute(a)).toFixed(2)).join(' '),
  }));

  // R's picture: at first from the descender (-4) to the cap line (14), at the origin, faded.
  await page.click('#sheet [data-code="0x52"]');
  await choose(png);
  await page.waitForFunction(() => window.editorState().background !== null);
  const first = await picture();
  assert.deepEqual({ ...first, width: undefined }, { file: 'R.png', x: 0, y: -4, height: 18, width: undefined, opacity: 0.4, scope: 'glyph' });
  assert.ok(first.width > 5 && first.width < 30, `the picture is ${first.width} units wide`);
  assert.equal((await shown()).href, 'data:image/png;base64');
  // Placed, scaled and faded by its fields.
  await page.fill('[name="background.x"]', '-2');
  await page.fill('[name="background.y"]', '-5');
  await page.fill('[name="background.height"]', '20');
  await page.fill('[name="background.opacity"]', '0.7');
  const w = (20 * first.width / 18).toFixed(2);
  assert.equal((await shown()).box, `-2.00 -15.00 ${w} 20.00 0.70`);
  await page.screenshot({ path: join(outDir, 'editor-trace.png') });

  // Another glyph has none; R keeps its own.
  await page.click('#sheet [data-code="0x41"]');
  assert.equal(await picture(), null);
  assert.equal((await shown()).display, 'none');
  assert.equal(await page.isHidden('#trace'), true);
  await page.click('#sheet [data-code="0x52"]');
  assert.equal((await picture()).x, -2);

  // Every glyph's and the sheet's: A shows it, every cell of the sheet too.
  await page.selectOption('[name="background.scope"]', 'all');
  await page.click('#sheet [data-code="0x41"]');
  assert.equal((await picture()).scope, 'all');
  assert.equal(await page.locator('#sheet [data-code] use.trace').count(), await page.locator('#sheet [data-code]').count());
  assert.equal(await page.getAttribute('#sheet-trace', 'height'), '20');

  // B's own SVG picture stands before every glyph's; files that are no picture are refused
  // and change nothing; B's removed, every glyph's shows again.
  await page.click('#sheet [data-code="0x42"]');
  await choose(svg);
  await page.waitForFunction(() => window.editorState().background?.file === 'R.svg');
  assert.equal((await shown()).href, 'data:image/svg+xml;base64');
  for (const [file, said] of [
    [{ name: 'junk.png', mimeType: 'image/png', buffer: Buffer.from('not a picture') }, /junk\.png: the browser cannot show it as a picture.*; nothing changed/],
    [{ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('R') }, /notes\.txt: not a PNG, JPEG or SVG picture; nothing changed/],
  ]) {
    await choose(file);
    await page.waitForFunction(() => document.getElementById('glyph-messages').textContent !== '');
    assert.match(await page.textContent('#glyph-messages'), said);
    assert.equal((await picture()).file, 'R.svg');
    await page.click('#sheet [data-code="0x42"]');  // the message goes with the glyph reopened
  }
  await page.click('[data-action="background-remove"]');
  assert.equal((await picture()).file, 'R.png');

  // Saved: the font is as it was, and nothing but the API's own requests left the page.
  const before = exportJson(font);
  await page.focus('#canvas');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowLeft');
  await saveAndWait(page);
  assert.deepEqual(exportJson(font), before);
  assert.ok(sent.every((r) => !/data:|base64|R\.png/.test(r)), 'a request carried the picture');
  assert.deepEqual([...new Set(sent.map((r) => r.split(' ').slice(0, 2).join(' ')))].sort(), ['GET /api/font', 'PUT /api/font']);
  await page.close();
  await stop(server);
  assert.deepEqual(errors, []);
});

test('several sheet cells selected: Shift+click, Ctrl+click, Shift+arrows, Ctrl+A; fit selected and remove selected, each one undo step', async () => {
  const { font, server, page, errors, old } = await openEditor('picked.skf');
  const picked = () => page.evaluate(() => window.editorState().picked.map((c) => '0x' + c.toString(16)));
  const marked = () => page.$$eval('#sheet .cell.picked', (cs) => cs.map((c) => c.dataset.code));
  const advances = () => page.$$eval('#preview .glyph-path', (ps) => ps.map((p) => p.getAttribute('transform')));
  const click = (code, modifiers = []) => page.click(`#sheet [data-code="${code}"]`, { modifiers });
  await page.fill('[name="bearing.left"]', '2');
  await page.fill('[name="bearing.right"]', '3');
  await page.press('[name="bearing.right"]', 'Tab');
  await page.fill('#preview-text', '?BI A');
  const unfitted = await advances();

  // A plain click opens ? and selects it alone, marked as open only; Shift+click reaches B over
  // the undefined @, which it leaves out; Ctrl+click adds I and takes A out, and does nothing on
  // an undefined cell. ? stays open throughout.
  await click('0x3f');
  assert.deepEqual(await picked(), ['0x3f']);
  assert.deepEqual(await marked(), []);
  await click('0x42', ['Shift']);
  assert.deepEqual(await picked(), ['0x3f', '0x41', '0x42']);
  await click('0x49', ['Control']);
  await click('0x41', ['Control']);
  await click('0x40', ['Control']);
  assert.deepEqual(await picked(), ['0x3f', '0x42', '0x49']);
  assert.deepEqual(await marked(), ['0x3f', '0x42', '0x49']);
  assert.deepEqual(await page.$$eval('#sheet [aria-selected="true"]', (cs) => cs.map((c) => c.dataset.code)), ['0x3f', '0x42', '0x49']);
  assert.match(await page.textContent('#glyph-title'), /^3F \?/);
  assert.equal(await page.textContent('#picked-count'), '3 glyphs selected');

  // Fit selected: each of the three between the bearings 2 and 3, the others as they were; the
  // open glyph and the preview show it at once. One step of undo takes all three back.
  await page.click('[data-action="fit-selected"]');
  assert.equal(await opsOf(page), 'M2,12 L4,14 L8,14 L10,12 L10,9 L6,6 L6,4 M6,1 L6,0');
  assert.equal(await page.inputValue('#width'), '13');
  const fittedAdvances = ['translate(0 0)', 'translate(13 0)', 'translate(28 0)', 'translate(39 0)', 'translate(47 0)'];
  assert.deepEqual(await advances(), fittedAdvances);
  await page.keyboard.press('Control+Z');
  assert.deepEqual(await advances(), unfitted);
  assert.equal(await page.inputValue('#width'), '10');
  await page.keyboard.press('Control+Shift+Z');
  assert.deepEqual(await advances(), fittedAdvances);

  // Delete in the sheet removes the selected glyphs, the open one among them; one undo brings
  // all three back, selected again.
  await page.focus('#sheet [data-code="0x42"]');
  await page.keyboard.press('Delete');
  for (const code of ['0x3f', '0x42', '0x49']) assert.equal(await page.getAttribute(`#sheet [data-code="${code}"]`, 'data-undefined'), '');
  assert.match(await page.textContent('#glyph-title'), /no glyph/);
  assert.deepEqual(await picked(), []);
  assert.equal(await page.isDisabled('[data-action="fit-selected"]'), true);
  await page.keyboard.press('Control+Z');
  assert.deepEqual(await picked(), ['0x3f', '0x42', '0x49']);
  assert.match(await page.textContent('#glyph-title'), /^3F \?/);
  assert.deepEqual(await advances(), fittedAdvances);

  // Ctrl+A in the sheet selects every glyph, a plain click the one it opens; Shift+arrows and
  // Shift+End in the sheet select from it, Escape the open one alone again. X and Y removed by
  // the button, the open W staying open.
  await page.focus('#sheet [data-code="0x42"]');
  await page.keyboard.press('Control+A');
  assert.equal((await picked()).length, old.glyphs.length);
  await click('0x57');
  assert.deepEqual(await picked(), ['0x57']);
  await page.focus('#sheet [data-code="0x57"]');
  await page.keyboard.press('Shift+ArrowRight');
  await page.keyboard.press('Shift+ArrowRight');
  assert.deepEqual(await picked(), ['0x57', '0x58', '0x59']);
  await page.keyboard.press('Escape');
  assert.deepEqual(await picked(), ['0x57']);
  await page.keyboard.press('Shift+End');
  assert.equal((await picked()).length, 4);  // W to Z
  await click('0x57', ['Control']);
  await click('0x5a', ['Control']);
  await page.click('[data-action="remove-selected"]');
  assert.match(await page.textContent('#glyph-title'), /^57 W/);

  await saveAndWait(page);
  const expected = structuredClone(old);
  const glyph = (code) => expected.glyphs.find((g) => g.code === code);
  Object.assign(glyph('?'), { width: 13, strokes: 'M2,12 L4,14 L8,14 L10,12 L10,9 L6,6 L6,4 M6,1 L6,0' });
  Object.assign(glyph('B'), { width: 15, strokes: 'M2,0 L2,14 L9,14 L11,12 L11,9 L9,7 L2,7 M9,7 L12,5 L12,2 L10,0 L2,0' });
  Object.assign(glyph('I'), { width: 11 });
  expected.glyphs = expected.glyphs.filter((g) => g.code !== 'X' && g.code !== 'Y');
  assert.deepEqual(stripLayout(exportJson(font)), stripLayout(expected));
  await page.close();
  await stop(server);
  assert.deepEqual(errors, []);
});

test('the glyph toolbar: two rows in a window 1400 pixels wide, three at 1024, every control inside the pane', async () => {
  const { server, page, errors } = await openEditor('toolbar.skf');
  await page.click('#sheet [data-code="0x41"]');
  // The rows the toolbar's controls stand in (by their middles), and any control that sticks
  // out of the glyph's pane.
  const layout = () => page.evaluate(() => {
    const pane = document.getElementById('glyph-pane').getBoundingClientRect();
    const boxes = [...document.querySelectorAll('.toolbar button, .toolbar input:not([hidden]), .toolbar h2')]
      .map((e) => ({ id: e.id, box: e.getBoundingClientRect() }));
    const middles = boxes.map((b) => b.box.top + b.box.height / 2).sort((a, b) => a - b);
    const rows = middles.filter((m, k) => k === 0 || m - middles[k - 1] > 8).length;
    const outside = boxes.filter((b) => b.box.left < pane.left || b.box.right > pane.right || b.box.width === 0).map((b) => b.id);
    return { rows, outside };
  });
  for (const [width, rows] of [[1400, 2], [1024, 3]]) {
    await page.setViewportSize({ width, height: 860 });
    assert.deepEqual(await layout(), { rows, outside: [] }, `at ${width} pixels`);
    await page.screenshot({ path: join(outDir, `editor-${width}.png`) });
  }
  await page.close();
  await stop(server);
  assert.deepEqual(errors, []);
});
