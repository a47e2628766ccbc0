// The editor page: loads the font from the command, wires the sheet, the glyph canvas, the
// preview, the header form and the messages together, and saves.
import * as api from './api.js';
import { GlyphCanvas } from './canvas.js';
import { Font, codeHex, codeLabel } from './font.js';
import { History } from './history.js';
import { loading } from './load.js';
import { Messages } from './messages.js';
import { Preview } from './preview.js';
import { Sheet } from './sheet.js';
import { copyOps } from './strokes.js';

const $ = (id) => document.getElementById(id);

let font = null;
let current = null;  // the open glyph
let saving = false;

const history = new History(updateState);
const sheet = new Sheet($('sheet'), (code) => openGlyph(code, true));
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
  onSelect: (op, mode) => updateTools(op, mode),
  onCursor: (p) => { $('cursor-pos').textContent = `${p.x}, ${p.y}`; },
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

function updateTools(op, mode) {
  const open = current !== null;
  $('add-line').disabled = !open;
  $('add-line').setAttribute('aria-pressed', String(mode === 'adding'));
  $('delete-point').disabled = !op;
  $('delete-line').disabled = !op;
  $('width').disabled = !open;
}

function applyGlyph(glyph, state) {
  if (glyph !== current) openGlyph(glyph.code, false);
  canvas.apply(glyph, state);
  sheet.update(glyph);
  preview.set();
  $('width').value = glyph.width;
}

function openGlyph(code, focus) {
  const g = font?.glyph(code);
  if (!g) return;
  canvas.endLine();
  current = g;
  sheet.select(code);
  $('glyph-title').textContent = `${codeLabel(code)} (${codeHex(code)})`;
  $('width').value = g.width;
  canvas.show(font, g);
  updateTools(null);
  messages.render(code, sheet);
  if (focus) $('canvas').focus({ preventScroll: true });
}

// ---- the header form ---------------------------------------------------------------------

const form = $('header-form');

function fillForm() {
  for (const input of form.elements) {
    if (!input.name) continue;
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
  sheet.show(font);
  if (current) {
    sheet.select(current.code);
    canvas.drawGuides();
  }
  preview.set();
  messages.render(current?.code ?? null, sheet);
}

// ---- saving ------------------------------------------------------------------------------

async function save() {
  if (saving || !font) return;
  canvas.endLine();
  // A header field being typed in counts as changed (its change event comes with the blur).
  const typing = document.activeElement;
  if (typing?.form === form) {
    typing.blur();
    typing.focus();
  }
  saving = true;
  status('Saving…');
  const sent = font.toForm();
  const position = history.position;
  try {
    const res = await api.putFont(sent);
    if (res.status === 200) {
      messages.fromCheck(res.json, sent);
      const fresh = await api.getFont();
      if (fresh.ok) font.adoptSaved(fresh.json);
      if (history.position === position) history.markSaved();
      else history.savedAt = position;
      updateState();
      const n = res.json?.diagnostics?.length ?? 0;
      status(n ? `Saved; ${n} ${n === 1 ? 'message' : 'messages'}` : 'Saved', 'ok');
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
  } else if (e.key === 'Escape' && e.target === $('canvas') && !canvas.isAdding()) {
    sheet.focus();
  }
});

$('undo').addEventListener('click', undo);
$('redo').addEventListener('click', () => history.redo());
$('save').addEventListener('click', save);
$('add-line').addEventListener('click', () => {
  canvas.isAdding() ? canvas.endLine() : canvas.startLine();
  $('canvas').focus();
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

async function start() {
  if (!api.hasToken()) {
    status('No token: open the address strokefont edit printed, with its #token=…', 'error');
    return;
  }
  const [res, check] = await loading;
  if (!res.ok) {
    status(`Cannot read the font: ${res.json?.message ?? res.json?.error ?? `status ${res.status}`}`, 'error');
    return;
  }
  font = new Font(res.json);
  $('font-title').textContent = check.json?.file ?? font.field('prefix.name') ?? 'font';
  sheet.show(font);
  fillForm();
  preview.show(font);
  if (check.ok) messages.fromCheck(check.json, font.form);
  const first = font.glyph(0x41) ?? font.glyphs[0];
  if (first) openGlyph(first.code, false);
  messages.render(current?.code ?? null, sheet);
  updateState();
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
  ops: current ? copyOps(current.ops) : null,
  view: { ...canvas.view },
});
