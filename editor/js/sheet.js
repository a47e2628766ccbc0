// The sheet: every code of the font's range in a cell, as strokefont sheet draws it (the glyph
// on a shared frame, its base, cap and descender lines, origin and advance, and the code under
// it); a code without a glyph greyed (data-undefined), a click on it adds the glyph.
//
// Besides the open glyph the sheet keeps a selection of glyphs, for what acts on several at
// once: a plain click opens one and selects it alone, Shift+click selects the glyphs from the
// last one picked to here, Ctrl+click (Cmd on a Mac) adds one or takes it out.
import { charCode, codeHex, codeLabel } from './font.js';
import { pathData } from './strokes.js';
import { placePicture } from './trace.js';

export class Sheet {
  constructor(container, { onOpen, onType, onPick, onRemove }) {
    this.container = container;
    this.onOpen = onOpen;
    this.onType = onType;
    this.onPick = onPick;
    this.onRemove = onRemove;
    this.cells = new Map();
    this.paths = new Map();
    this.open = null;         // the open glyph's code
    this.picked = new Set();  // the selected glyphs' codes (only codes that have a glyph)
    this.anchor = null;       // where a Shift+click's range starts
    container.addEventListener('click', (e) => {
      const cell = e.target.closest('[data-code]');
      if (!cell) return;
      const code = parseInt(cell.dataset.code, 16);
      if (e.shiftKey) this.pickRange(code);
      else if (e.ctrlKey || e.metaKey) this.pickToggle(code);
      else {
        this.picked.clear();
        this.onOpen(code);
      }
    });
    container.addEventListener('keydown', (e) => this.key(e));
  }

  show(font) {
    this.font = font;
    // The cells are made anew: the one that had the focus gets it back.
    const focused = this.container.contains(document.activeElement) ? document.activeElement.dataset.code : null;
    this.paths.clear();
    this.cells.clear();
    const f = font.frame();
    const pad = 1;
    const viewBox = `${f.x0 - pad} ${-f.y1 - pad} ${f.x1 - f.x0 + 2 * pad} ${f.y1 - f.y0 + 2 * pad}`;
    const m = font.metrics();
    // The base, cap and descender lines across the cell (Y downward here), and the origin.
    const across = (y) => `M${f.x0 - pad} ${-y}H${f.x1 + pad}`;
    const guides = `<path class="guide" d="${across(m.cap)}${across(m.dec)}"/>` +
      `<path class="guide base" d="${across(m.base)}"/><circle class="origin" r="0.6"/>`;
    // A traced picture behind every cell: one image, which each cell uses.
    const trace = this.picture ? '<use class="trace" href="#sheet-trace"/>' : '';
    let html = '';
    const { first, last } = font.range();
    for (let code = first; code <= last; code++) {
      const g = font.glyph(code);
      const hex = codeHex(code);
      if (!g) {
        html +=
          `<button type="button" class="cell undefined" role="gridcell" tabindex="-1" data-code="${hex}" data-undefined=""` +
          ` title="${hex}: no glyph yet; click to add it"><span class="picture">` +
          `${trace ? `<svg viewBox="${viewBox}" aria-hidden="true">${trace}</svg>` : ''}</span>` +
          `<span class="label">${escapeHtml(codeLabel(code))}</span></button>`;
        continue;
      }
      html +=
        `<button type="button" class="cell" role="gridcell" tabindex="-1" data-code="${hex}"` +
        ` title="${hex}"><span class="picture"><svg viewBox="${viewBox}" aria-hidden="true">${trace}${guides}` +
        `<line class="advance" x1="${g.width}" x2="${g.width}" y1="${-f.y1 - pad}" y2="${-f.y0 + pad}"/>` +
        `<path class="glyph-path" transform="scale(1,-1)" d="${pathData(g.ops)}"/></svg></span>` +
        `<span class="label">${escapeHtml(codeLabel(code))}</span></button>`;
    }
    this.container.innerHTML = html;
    for (const cell of this.container.children) {
      const code = parseInt(cell.dataset.code, 16);
      this.cells.set(code, cell);
      const path = cell.querySelector('.glyph-path');
      if (path) this.paths.set(code, path);
    }
    const firstCell = this.container.firstElementChild;
    if (firstCell) firstCell.tabIndex = 0;
    for (const code of this.picked) if (!font.glyph(code)) this.picked.delete(code);
    this.markOpen();
    this.markPicked();
    const again = focused && this.cells.get(parseInt(focused, 16));
    if (again) {
      this.rove(again);
      again.focus({ preventScroll: true });
    }
  }

  // The picture traced behind every glyph (trace.js), or null: drawn once, in the page's
  // hidden #sheet-trace, which the cells use; a new placement moves that one image.
  setPicture(p) {
    const had = this.picture !== null && this.picture !== undefined;
    this.picture = p;
    const image = document.getElementById('sheet-trace');
    if (p) {
      image.setAttribute('href', p.href);
      placePicture(image, p);
    } else {
      image.removeAttribute('href');
    }
    if (had !== Boolean(p) && this.font) this.show(this.font);
  }

  // The glyph's strokes or width changed.
  update(glyph) {
    this.paths.get(glyph.code)?.setAttribute('d', pathData(glyph.ops));
    const advance = this.cells.get(glyph.code)?.querySelector('.advance');
    if (advance) {
      advance.setAttribute('x1', glyph.width);
      advance.setAttribute('x2', glyph.width);
    }
  }

  // The glyph of `code` is open. A selection that was the open glyph alone (or nothing) is
  // this one alone now; one of several glyphs stays as it is.
  select(code) {
    const alone = this.picked.size === 0 || (this.picked.size === 1 && this.picked.has(this.open));
    this.open = code;
    if (alone) {
      this.picked = new Set(this.font?.glyph(code) ? [code] : []);
      this.anchor = code;
    }
    this.markOpen();
    this.markPicked();
    const cell = this.cells.get(code);
    if (cell) this.rove(cell);
  }

  markOpen() {
    for (const cell of this.container.querySelectorAll('.selected')) cell.classList.remove('selected');
    this.cells.get(this.open)?.classList.add('selected');
  }

  // The selected glyphs, in the order of their codes.
  pickedCodes() {
    return [...this.picked].sort((a, b) => a - b);
  }

  // Selects the glyphs of `codes` (those the font has), as undo puts a selection back.
  pick(codes) {
    this.picked = new Set(codes.filter((c) => this.font.glyph(c)));
    this.markPicked();
  }

  pickToggle(code) {
    if (this.picked.has(code)) this.picked.delete(code);
    else if (this.font.glyph(code)) this.picked.add(code);
    this.anchor = code;
    this.markPicked();
  }

  // Every glyph from the anchor to `code`, both ends among them; the anchor stays.
  pickRange(code) {
    const from = this.anchor ?? this.open ?? code;
    const [lo, hi] = from < code ? [from, code] : [code, from];
    this.picked = new Set(this.font.glyphs.filter((g) => g.code >= lo && g.code <= hi).map((g) => g.code));
    this.markPicked();
  }

  pickAll() {
    this.picked = new Set(this.font.glyphs.map((g) => g.code));
    this.markPicked();
  }

  // A cell selected among others is marked; the open glyph selected alone is marked as open
  // only, as it always was.
  markPicked() {
    const alone = this.picked.size === 1 && this.picked.has(this.open);
    for (const [code, cell] of this.cells) {
      const on = this.picked.has(code);
      cell.classList.toggle('picked', on && !alone);
      if (on) cell.setAttribute('aria-selected', 'true');
      else cell.removeAttribute('aria-selected');
    }
    this.onPick?.(this.picked.size);
  }

  mark(code, severity) {
    const cell = this.cells.get(code);
    if (!cell) return;
    cell.classList.toggle('has-error', severity === 'error');
    cell.classList.toggle('has-warning', severity === 'warning');
  }

  clearMarks() {
    for (const cell of this.cells.values()) cell.classList.remove('has-error', 'has-warning');
  }

  focus() {
    (this.container.querySelector('[tabindex="0"]') ?? this.container.firstElementChild)?.focus();
  }

  rove(cell) {
    for (const c of this.container.querySelectorAll('[tabindex="0"]')) c.tabIndex = -1;
    cell.tabIndex = 0;
  }

  // The cells in a row as the pane lays them out.
  columns(cells) {
    const top = cells[0]?.offsetTop;
    let n = 0;
    while (n < cells.length && cells[n].offsetTop === top) n++;
    return Math.max(1, n);
  }

  // Arrow keys, Home and End move among the cells (with Shift, selecting the glyphs on the
  // way); Enter and Space (the button's own) open one; Delete removes the selected glyphs and
  // Escape selects the open one alone; a typed character goes to its glyph.
  key(e) {
    const cell = e.target.closest('[data-code]');
    if (!cell || e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.key === 'Delete' || e.key === 'Backspace') {
      e.preventDefault();
      this.onRemove(this.pickedCodes());
      return;
    }
    if (e.key === 'Escape' && !(this.picked.size === 1 && this.picked.has(this.open))) {
      // Back to the open glyph alone (the glyph's own selection is the glyph view's Escape).
      e.stopPropagation();
      this.pick(this.open === null ? [] : [this.open]);
      return;
    }
    const cells = [...this.container.children];
    const at = cells.indexOf(cell);
    const columns = this.columns(cells);
    const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns };
    let to = null;
    if (e.key in moves) to = at + moves[e.key];
    else if (e.key === 'Home') to = 0;
    else if (e.key === 'End') to = cells.length - 1;
    else if ([...e.key].length === 1 && e.key !== ' ') {
      // A typed character goes to its cell; one the font has no cell for is the page's to add.
      const code = charCode(e.key);
      const target = code === null ? null : this.cells.get(code);
      if (target) to = cells.indexOf(target);
      else {
        e.preventDefault();
        this.onType(e.key);
        return;
      }
    }
    if (to === null) return;
    e.preventDefault();
    to = Math.max(0, Math.min(cells.length - 1, to));
    this.rove(cells[to]);
    cells[to].focus();
    if (e.shiftKey && (e.key in moves || e.key === 'Home' || e.key === 'End')) this.pickRange(parseInt(cells[to].dataset.code, 16));
  }
}

export function escapeHtml(s) {
  return s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}
