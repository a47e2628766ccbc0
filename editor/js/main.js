// The editor page: loads the font from the command, wires the sheet, the glyph canvas, the
// preview, the header form and the messages together, and saves.
import * as api from './api.js';
import { GlyphCanvas } from './canvas.js';
import { Font, charCode, codeHex, codeLabel } from './font.js';
import { History } from './history.js';
import { loading } from './load.js';
import { Messages } from './messages.js';
import { Preview } from './preview.js';
import { Sheet } from './sheet.js';
import { Trace } from './trace.js';
import { clipboardText, copyOps, fitted, limits, pastedLines, setLimits } from './strokes.js';

const $ = (id) => document.getElementById(id);

let font = null;
let current = null;  // the open glyph
let saving = false;
let saveAgain = false;  // a save asked for while one is under way: made when it ends
let version = null;     // the file's version the page's font was made from

const history = new History(updateState);
const sheet = new Sheet($('sheet'), {
  onOpen: (code) => openGlyph(code, true),
  onType: (ch) => addCharacter(ch),
  onPick: (count) => showPicked(count),
  onRemove: (codes) => removeGlyphs(codes),
});
const preview = new Preview($('preview-text'), $('preview'));
const messages = new Messages($('messages'), $('glyph-messages'), (code) => openGlyph(code, true));
const canvas = new GlyphCanvas($('canvas'), {
  // Each frame of an edit reaches the sheet's cell and the preview; only a new width sets the
  // preview's line again.
  onLive: (glyph) => {
    sheet.update(glyph);
    if (glyph === current && Number($('width').value) !== glyph.width) {
      $('width').value = glyph.width;
      preview.set();
    } else {
      preview.update(glyph);
    }
  },
  onCommit: ({ label, glyph, before, after }) => {
    history.push({
      label,
      undo: () => applyGlyph(glyph, before),
      redo: () => applyGlyph(glyph, after),
    });
  },
  onSelect: (count, mode) => updateTools(count, mode),
  onCursor: (p) => { $('cursor-pos').textContent = `${p.x}, ${p.y}`; },
  onRefuse: (text) => refuse(text),
});

const trace = new Trace({
  layer: canvas.traceLayer,
  form: $('trace'),
  name: $('trace-name'),
  onSheet: (picture) => sheet.setPicture(picture),
  onRefuse: (text) => refuse(text),
});

function status(text, kind = '') {
  const s = $('status');
  s.textContent = text;
  s.className = kind;
}

function updateState() {
  $('undo').disabled = !history.canUndo();
  $('redo').disabled = !history.canRedo();
  $('dirty').hidden = !history.dirty();
  document.title = `${history.dirty() ? '● ' : ''}${font?.field('prefix.name') || 'font'} - strokefont edit`;
}

// `selected`: how many points are selected.
function updateTools(selected, mode) {
  const open = current !== null;
  for (const b of document.querySelectorAll('[data-needs="glyph"]')) b.disabled = !open;
  for (const b of document.querySelectorAll('[data-needs="selection"]')) b.disabled = !selected;
  $('add-line').disabled = !open;
  $('add-line').setAttribute('aria-pressed', String(mode === 'adding'));
  $('width').disabled = !open;
  $('selection-size').textContent = selected ? `${selected} selected` : '';
}

function applyGlyph(glyph, state) {
  if (glyph !== current) openGlyph(glyph.code, false);
  canvas.apply(glyph, state);
  sheet.update(glyph);
  preview.set();
  $('width').value = glyph.width;
}

// A message beside the glyph, for what could not be done (nothing was changed).
function refuse(text) {
  const li = document.createElement('li');
  li.className = 'error';
  li.textContent = text;
  $('glyph-messages').replaceChildren(li);
  status(text, 'error');
}

// Adds the glyph of `code`, undoably, and opens it.
function addGlyph(code) {
  if (!font.canAdd(code)) {
    refuse(`${codeHex(code)}: the font's first code can be at most ${codeHex(limits.firstMax)}`);
    return;
  }
  const g = font.addGlyph(code);
  const put = () => {
    if (!font.glyph(code)) font.insert(g);
    showSheet();
    openGlyph(code, false);
    preview.set();
  };
  const take = () => {
    font.removeGlyph(code);
    afterRemove(code);
  };
  put();
  history.push({ label: `add ${codeHex(code)}`, undo: take, redo: put });
  $('canvas').focus({ preventScroll: true });
}

// A typed character that the sheet has no cell for.
function addCharacter(ch) {
  const code = charCode(ch);
  if (code === null) {
    refuse(`"${ch}" (U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}) is not in the font's code page, ${limits.encoding}`);
    return;
  }
  addGlyph(code);
}

// Takes the glyphs of `codes` out, as one undoable change: their codes stay, undefined. The
// open glyph stays open unless it is among them; undo puts them back, selected.
function removeGlyphs(codes) {
  const glyphs = codes.map((c) => font.glyph(c)).filter(Boolean);
  if (glyphs.length === 0) return;
  const open = current?.code ?? null;
  const take = () => {
    for (const g of glyphs) font.removeGlyph(g.code);
    if (open !== null && !font.glyph(open)) afterRemove(open);
    else {
      showSheet();
      preview.set();
      sheet.select(open);
    }
  };
  const put = () => {
    for (const g of glyphs) font.insert(g);
    showSheet();
    openGlyph(open ?? glyphs[0].code, false);
    sheet.pick(glyphs.map((g) => g.code));
    preview.set();
  };
  take();
  const label = glyphs.length === 1 ? `remove ${codeHex(glyphs[0].code)}` : `remove ${glyphs.length} glyphs`;
  history.push({ label, undo: put, redo: take });
}

// How many glyphs the sheet has selected, and what acts on them.
function showPicked(count) {
  $('picked-count').textContent = count > 1 ? `${count} glyphs selected` : 'Shift+click, Ctrl+click: select several';
  $('picked-count').classList.toggle('hint', count <= 1);
  for (const b of document.querySelectorAll('[data-needs="picked"]')) b.disabled = count === 0;
}

function afterRemove(code) {
  showSheet();
  preview.set();
  current = null;
  canvas.clear();
  sheet.select(code);
  $('glyph-title').textContent = `${codeLabel(code)} (${codeHex(code)}): no glyph`;
  trace.show(null);
  updateTools(0);
}

function openGlyph(code, focus) {
  if (font && !font.glyph(code) && sheet.cells.has(code)) {
    addGlyph(code);
    return;
  }
  const g = font?.glyph(code);
  if (!g) return;
  canvas.endLine();
  current = g;
  sheet.select(code);
  $('glyph-title').textContent = `${codeLabel(code)} (${codeHex(code)})`;
  $('width').value = g.width;
  canvas.show(font, g);
  trace.show(code);
  updateTools(0);
  messages.render(code, sheet);
  if (focus) $('canvas').focus({ preventScroll: true });
}

// Each glyph set between the side bearings, as one undoable change; a glyph that draws nothing
// or would leave the grid keeps its place and width.
function fit(glyphs) {
  const changes = [];
  for (const g of glyphs) {
    const f = fitted(g.ops, bearings.left, bearings.right);
    if (!f || f.width > limits.width[1]) continue;
    changes.push({ g, before: { ops: copyOps(g.ops), width: g.width }, after: { ops: f.ops, width: f.width } });
  }
  if (changes.length === 0) return;
  const apply = (which) => {
    for (const c of changes) {
      c.g.ops = copyOps(c[which].ops);
      c.g.width = c[which].width;
      sheet.update(c.g);
    }
    if (current) {
      canvas.apply(current, { ops: current.ops, width: current.width });
      $('width').value = current.width;
    }
    preview.set();
  };
  apply('after');
  history.push({ label: changes.length === 1 ? 'fit the width' : `fit ${changes.length} widths`, undo: () => apply('before'), redo: () => apply('after') });
}

// ---- the sheet's range -------------------------------------------------------------------

// The sheet, every code of the font's range, and the range's fields.
function showSheet() {
  sheet.show(font);
  fillRange();
}

function fillRange() {
  const r = font.range();
  $('range-first').value = codeHex(r.first);
  $('range-last').value = codeHex(r.last);
}

// A code as the range fields take it: 0xNN, or a number.
function codeValue(text) {
  const t = text.trim();
  if (/^0x[0-9a-f]{1,2}$/i.test(t)) return parseInt(t, 16);
  if (/^\d{1,3}$/.test(t)) return Number(t);
  return null;
}

function changeRange() {
  const first = codeValue($('range-first').value);
  const last = codeValue($('range-last').value);
  const before = font.range();
  if (first === null || last === null) {
    refuse(`codes: "${first === null ? $('range-first').value : $('range-last').value}" is no code (0xNN, or a number); nothing changed`);
    fillRange();
    return;
  }
  if (first === before.first && last === before.last) return;
  const set = (r) => {
    font.setRange(r.first, r.last);
    showSheet();
    if (current) sheet.select(current.code);
  };
  try {
    set({ first, last });
  } catch (err) {
    refuse(`codes ${codeHex(first)}..${codeHex(last)}: ${err.message}; nothing changed`);
    fillRange();
    return;
  }
  history.push({ label: 'change the codes', undo: () => set(before), redo: () => set({ first, last }) });
}

$('range-first').addEventListener('change', changeRange);
$('range-last').addEventListener('change', changeRange);

// ---- the header form ---------------------------------------------------------------------

const form = $('header-form');

// The side bearings "fit" uses: the page's own, stored nowhere in the file.
const bearings = { left: 1, right: 1 };

function fillForm() {
  for (const input of form.elements) {
    if (!input.name) continue;
    if (input.name.startsWith('bearing.')) {
      input.value = bearings[input.name.slice(8)];
      continue;
    }
    const v = font.field(input.name);
    if (input.type === 'checkbox') {
      input.checked = v === true;
      input.indeterminate = typeof v === 'number';
    } else {
      input.value = v ?? '';
    }
  }
}

function formValue(input) {
  if (input.type === 'checkbox') return input.checked;
  if (input.type === 'number') return Number(input.value);
  return input.value;
}

form.addEventListener('submit', (e) => e.preventDefault());
form.addEventListener('change', (e) => {
  const input = e.target;
  if (!input.name || !input.checkValidity()) return;
  if (input.name.startsWith('bearing.')) {
    bearings[input.name.slice(8)] = Number(input.value);
    return;
  }
  const before = font.field(input.name);
  const after = formValue(input);
  if (before === after) return;
  const set = (v) => {
    font.setField(input.name, v);
    fillForm();
    if (/^header\.(cap|base|dec)$/.test(input.name)) refreshMetrics();
  };
  set(after);
  history.push({ label: `change ${input.name}`, undo: () => set(before), redo: () => set(after) });
});

function refreshMetrics() {
  showSheet();
  if (current) {
    sheet.select(current.code);
    canvas.drawGuides();
  }
  preview.set();
  messages.render(current?.code ?? null, sheet);
}

// ---- saving ------------------------------------------------------------------------------

// A save made while another is under way waits for it, then goes with the page's font as it
// is then: never lost, never two at once.
async function save(overwrite = false) {
  if (!font) return;
  if (saving) {
    saveAgain = true;
    return;
  }
  canvas.endLine();
  // A header field being typed in counts as changed (its change event comes with the blur).
  const typing = document.activeElement;
  if (typing?.form === form) {
    typing.blur();
    typing.focus();
  }
  saving = true;
  status('Saving…');
  hideConflict();
  const sent = font.toForm();
  const position = history.position;
  try {
    const res = await api.putFont(sent, overwrite ? '*' : version);
    if (res.status === 200) {
      version = res.version ?? version;
      messages.fromCheck(res.json, sent);
      const fresh = await api.getFont();
      if (fresh.ok) {
        font.adoptSaved(fresh.json);
        version = fresh.version ?? version;
      }
      if (history.position === position) history.markSaved();
      else history.savedAt = position;
      updateState();
      const n = res.json?.diagnostics?.length ?? 0;
      status(n ? `Saved; ${n} ${n === 1 ? 'message' : 'messages'}` : 'Saved', 'ok');
    } else if (res.status === 409) {
      saveAgain = false;
      status(`Not saved: ${res.json?.message ?? 'the file changed on disk'}`, 'error');
      showConflict();
    } else if (res.status === 422) {
      messages.fromCompile(res.json ?? { message: 'the font did not compile' }, sent);
      status('Not saved: the font does not compile (see the messages)', 'error');
      const m = messages.list[0];
      if (m?.code !== null && m?.code !== undefined && m.code !== current?.code) openGlyph(m.code, false);
    } else {
      status(`Not saved: ${res.json?.message ?? res.json?.error ?? `status ${res.status}`}`, 'error');
    }
  } catch (err) {
    status(`Not saved: ${err.message} (is the command still running?)`, 'error');
  } finally {
    saving = false;
    messages.render(current?.code ?? null, sheet);
  }
  if (saveAgain) {
    saveAgain = false;
    await save();
  }
}

// After a 409: the file on disk is another program's. Reload takes it (the page's unsaved
// changes go, after a question when there are any); overwrite saves the page's font over it,
// the file's version kept as FONT~.
function showConflict() {
  $('conflict').hidden = false;
}

function hideConflict() {
  $('conflict').hidden = true;
}

async function reload() {
  if (history.dirty() && !window.confirm('Reload the font from the file? The changes made here since the last save go.')) return;
  const [res, check] = await Promise.all([api.getFont(), api.getCheck()]);
  if (!res.ok) {
    status(`Cannot read the font: ${res.json?.message ?? `status ${res.status}`}`, 'error');
    return;
  }
  hideConflict();
  showFont(res, check);
  history.clear();
  status('Reloaded from the file', 'ok');
}

// ---- the clipboard -----------------------------------------------------------------------

// Strokes go to the clipboard as JSON text, {"skrib_strokes": 1, "strokes": "M0,0 L5,14"}, so
// that another tab of the editor (another font) takes them, and a text editor shows them as a
// glyph of the JSON form does. Ctrl+C, X and V use the page's copy and paste events, which
// need no permission; the buttons ask the browser for the clipboard.
function copyText() {
  if (!current || canvas.isAdding()) return null;
  const lines = canvas.copied();
  if (lines.length === 0) {
    refuse(canvas.selection.size > 0 ? 'copy: no segment has both its ends selected; nothing copied' : 'copy: the glyph draws nothing; nothing copied');
    return null;
  }
  status(`Copied ${segments(lines)}`, 'ok');
  return clipboardText(lines);
}

function pasteText(text) {
  if (!current || canvas.isAdding()) return;
  let lines;
  try {
    lines = pastedLines(text ?? '');
  } catch (err) {
    refuse(`paste: the clipboard holds no strokes: ${err.message}; nothing changed`);
    return;
  }
  canvas.paste(lines);
  status(`Pasted ${segments(lines)}`, 'ok');
}

function segments(lines) {
  const n = lines.filter((o) => o.op === 'L').length;
  return `${n} ${n === 1 ? 'segment' : 'segments'}`;
}

// Whether a copy or paste belongs to a field or to text selected on the page, not to the glyph.
function textCopy() {
  const at = document.activeElement;
  if (at?.matches('input, textarea')) return true;
  return at !== $('canvas') && String(window.getSelection() ?? '') !== '';
}

document.addEventListener('copy', (e) => clipboardEvent(e, false));
document.addEventListener('cut', (e) => clipboardEvent(e, true));
document.addEventListener('paste', (e) => {
  if (textCopy() || !current) return;
  e.preventDefault();
  pasteText(e.clipboardData.getData('text/plain'));
});

function clipboardEvent(e, cut) {
  if (textCopy() || !current) return;
  e.preventDefault();
  const text = copyText();
  if (text === null) return;
  e.clipboardData.setData('text/plain', text);
  if (cut) canvas.cut();
}

async function clipboardButton(action) {
  try {
    if (action === 'paste') {
      pasteText(await navigator.clipboard.readText());
      return;
    }
    const text = copyText();
    if (text === null) return;
    await navigator.clipboard.writeText(text);
    if (action === 'cut') canvas.cut();
  } catch (err) {
    refuse(`${action}: the browser keeps the clipboard from the page (${err.message}); Ctrl+${action === 'paste' ? 'V' : action === 'cut' ? 'X' : 'C'} works without asking`);
  }
}

// ---- keys and buttons --------------------------------------------------------------------

function undo() {
  if (canvas.isAdding()) canvas.endLine();
  history.undo();
}

document.addEventListener('keydown', (e) => {
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.toLowerCase();
  const inField = e.target.matches('input, textarea');
  if (ctrl && key === 's') {
    e.preventDefault();
    save();
  } else if (ctrl && key === 'z' && !inField) {
    e.preventDefault();
    if (e.shiftKey) history.redo();
    else undo();
  } else if (ctrl && key === 'y' && !inField) {
    e.preventDefault();
    history.redo();
  } else if (ctrl && key === 'a' && e.target.closest('#sheet')) {
    e.preventDefault();
    sheet.pickAll();
  } else if (ctrl && key === 'a' && !inField && current) {
    e.preventDefault();
    canvas.selectAll();
  } else if (e.key === 'Escape' && !inField && canvas.selection.size > 0 && !canvas.isAdding()) {
    canvas.setSelection([], null);
  } else if (e.key === 'Escape' && e.target === $('canvas') && !canvas.isAdding()) {
    sheet.focus();
  }
});

$('undo').addEventListener('click', undo);
$('redo').addEventListener('click', () => history.redo());
$('save').addEventListener('click', () => save());
$('conflict').addEventListener('click', (e) => {
  const action = e.target.closest('[data-action]')?.dataset.action;
  if (action === 'reload') reload();
  else if (action === 'overwrite') save(true);
});
$('add-line').addEventListener('click', () => {
  canvas.isAdding() ? canvas.endLine() : canvas.startLine();
  $('canvas').focus();
});
$('remove-glyph').addEventListener('click', () => current && removeGlyphs([current.code]));
document.querySelector('[data-action="remove-selected"]').addEventListener('click', () => removeGlyphs(sheet.pickedCodes()));
$('select-all').addEventListener('click', () => canvas.selectAll());
for (const action of ['copy', 'cut', 'paste']) {
  document.querySelector(`[data-action="${action}"]`).addEventListener('click', () => clipboardButton(action));
}
$('scale').addEventListener('click', () => canvas.scale(Number($('scale-factor').value)));
$('rotate').addEventListener('click', () => canvas.rotate(Number($('rotate-angle').value)));
$('mirror-h').addEventListener('click', () => canvas.mirror('h'));
$('background').addEventListener('click', () => $('background-file').click());
$('background-file').addEventListener('change', async (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  if (!file || !current) return;
  if (await trace.load(file, current.code, font.metrics())) status(`Tracing ${file.name}`, 'ok');
});
document.querySelector('[data-action="background-remove"]').addEventListener('click', () => trace.remove());
$('mirror-v').addEventListener('click', () => canvas.mirror('v'));
$('fit-width').addEventListener('click', () => fit(current ? [current] : []));
$('fit-all').addEventListener('click', () => fit(font.glyphs));
document.querySelector('[data-action="fit-selected"]').addEventListener('click', () => fit(sheet.pickedCodes().map((c) => font.glyph(c))));
$('add-glyph').addEventListener('click', () => {
  const text = $('add-code').value.trim();
  if (text === '') return;
  const hex = /^0x([0-9a-f]{1,2})$/i.exec(text);
  if (hex) addGlyph(parseInt(hex[1], 16));
  else if ([...text].length === 1) addCharacter(text);
  else refuse(`"${text}" is neither one character nor a code 0x00..0xff`);
});
$('delete-point').addEventListener('click', () => canvas.deleteSelected(false));
$('delete-line').addEventListener('click', () => canvas.deleteSelected(true));
$('zoom-in').addEventListener('click', () => canvas.zoom(1.25));
$('zoom-out').addEventListener('click', () => canvas.zoom(0.8));
$('zoom-fit').addEventListener('click', () => canvas.fit());
$('width').addEventListener('change', (e) => canvas.setWidth(Number(e.target.value)));

window.addEventListener('beforeunload', (e) => {
  if (!history.dirty()) return;
  e.preventDefault();
  e.returnValue = 'There are unsaved changes.';
});

// ---- start -------------------------------------------------------------------------------

function showFont(res, check) {
  version = res.version;
  const code = current?.code;
  current = null;
  font = new Font(res.json);
  $('font-title').textContent = check.json?.file ?? font.field('prefix.name') ?? 'font';
  showSheet();
  sheet.pick([]);
  fillForm();
  preview.show(font);
  messages.list = [];
  if (check.ok) messages.fromCheck(check.json, font.form);
  const first = font.glyph(code ?? 0x41) ?? font.glyphs[0];
  if (first) openGlyph(first.code, false);
  else canvas.showEmpty?.();
  messages.render(current?.code ?? null, sheet);
  updateState();
}

async function start() {
  if (!api.hasToken()) {
    status('No token: open the address strokefont edit printed, with its #token=…', 'error');
    return;
  }
  const [res, check, format] = await loading;
  if (!res.ok || !format.ok) {
    const bad = res.ok ? format : res;
    status(`Cannot read the font: ${bad.json?.message ?? bad.json?.error ?? `status ${bad.status}`}`, 'error');
    return;
  }
  setLimits(format.json);
  showFont(res, check);
  status(`${font.glyphs.length} glyphs`);
  document.documentElement.dataset.ready = 'true';
  performance.mark('editor-ready');
  document.dispatchEvent(new Event('editor-ready'));
}

start().catch((err) => status(`The editor failed to start: ${err.message}`, 'error'));

// For tests and benchmarks: the state of the page, read only.
window.editorState = () => ({
  dirty: history.dirty(),
  current: current?.code ?? null,
  picked: sheet.pickedCodes(),
  ops: current ? copyOps(current.ops) : null,
  view: { ...canvas.view },
  background: trace.state(),
});
