// The glyph on its grid: points shown and dragged (snapped to the grid), lines added and
// deleted, the glyph moved, the advance dragged; zoom and pan. Every change reaches the page
// twice: live (onLive, each frame of a drag) and as one undoable entry (onCommit) when it is
// done.
import {
  appendIndex, bounds, clampToGrid, clampWidth, copyOps, deleteLine, deletePoint,
  isPoint, limits, lineRuns, moveAll, pathData, samePlace,
} from './strokes.js';
import { svgElement } from './svg.js';

const POINT_RADIUS_PX = 5;
const MIN_PPU = 2;
const MAX_PPU = 80;
function gridLines(step) {
  const [lo, hi] = limits.grid;
  let d = '';
  for (let v = lo; v <= hi; v++) {
    if ((v - lo) % step !== 0 && step !== 1) continue;
    d += `M${v} ${lo}V${hi}M${lo} ${v}H${hi}`;
  }
  return d;
}

export class GlyphCanvas {
  constructor(svg, { onLive, onCommit, onSelect, onCursor }) {
    this.svg = svg;
    this.onLive = onLive;
    this.onCommit = onCommit;
    this.onSelect = onSelect;
    this.onCursor = onCursor;
    this.glyph = null;
    this.font = null;
    this.selected = null;  // an operation's index
    this.adding = null;    // {before, at, count} while a line is being added
    this.cursor = { x: 0, y: 0 };
    this.view = { cx: 0, cy: 0, ppu: 8 };
    this.drag = null;
    this.frameRequested = false;
    this.build();
    svg.addEventListener('pointerdown', (e) => this.pointerDown(e));
    svg.addEventListener('pointermove', (e) => this.pointerMove(e));
    svg.addEventListener('pointerup', (e) => this.pointerUp(e));
    svg.addEventListener('pointercancel', (e) => this.pointerUp(e));
    svg.addEventListener('wheel', (e) => this.wheel(e), { passive: false });
    svg.addEventListener('keydown', (e) => this.key(e));
    new ResizeObserver(() => this.applyView()).observe(svg);
  }

  // Two layers: beneath, what a drag never changes (the grid, the guides, the origin), so that
  // a frame of a drag redraws only the glyph's own layer.
  build() {
    this.grid = this.svg.previousElementSibling;
    const under = svgElement('g', { transform: 'scale(1,-1)' }, this.grid);
    this.under = under;
    this.guides = svgElement('g', { class: 'guides' }, under);
    svgElement('path', { class: 'origin', d: 'M-2 0H2M0 -2V2' }, under);
    this.labels = svgElement('g', { class: 'labels' }, this.grid);
    const flip = svgElement('g', { class: 'flip', transform: 'scale(1,-1)' }, this.svg);
    this.flip = flip;
    this.advance = svgElement('line', { class: 'advance' }, flip);
    this.advanceHandle = svgElement('path', { class: 'advance-handle', 'data-handle': 'advance' }, flip);
    this.path = svgElement('path', { class: 'edit-path' }, flip);
    this.lines = svgElement('g', { class: 'lines' }, flip);
    this.rubber = svgElement('path', { class: 'rubber' }, flip);
    this.points = svgElement('g', { class: 'points' }, flip);
    this.ghost = svgElement('path', { class: 'ghost' }, flip);
    this.dragged = svgElement('circle', { class: 'pt dragged selected' }, flip);
    this.cursorMark = svgElement('path', { class: 'cursor' }, flip);
  }

  // The grid as the format bounds it, drawn once the command has said how far it reaches.
  drawGrid() {
    if (this.gridDrawn) return;
    this.gridDrawn = true;
    const [lo, hi] = limits.grid;
    const first = this.under.firstChild;
    this.under.insertBefore(svgElement('rect', { class: 'grid-area', x: lo, y: lo, width: hi - lo, height: hi - lo }), first);
    this.under.insertBefore(svgElement('path', { class: 'grid-minor', d: gridLines(1) }), first);
    this.under.insertBefore(svgElement('path', { class: 'grid-major', d: gridLines(8) }), first);
  }

  // No glyph open (one just removed).
  clear() {
    this.endLine();
    this.glyph = null;
    this.selected = null;
    this.path.setAttribute('d', '');
    this.points.replaceChildren();
  }

  show(font, glyph) {
    this.drawGrid();
    this.endLine();
    this.font = font;
    this.glyph = glyph;
    this.selected = null;
    this.cursor = { x: 0, y: 0 };
    this.drawGuides();
    this.redraw();
    this.fit();
  }

  // ---- drawing -------------------------------------------------------------------------------

  drawGuides() {
    const m = this.font.metrics();
    this.guides.replaceChildren();
    this.labels.replaceChildren();
    const named = new Map();  // height -> the lines there, one label for lines that coincide
    for (const [name, y] of [['cap', m.cap], ['base', m.base], ['descender', m.dec]]) {
      svgElement('line', { class: `guide ${name}`, x1: limits.grid[0], x2: limits.grid[1], y1: y, y2: y }, this.guides);
      named.set(y, [...(named.get(y) ?? []), name]);
    }
    for (const [y, names] of named) {
      const label = svgElement('text', { class: 'guide-label', y: -y - 0.3 }, this.labels);
      label.textContent = names.join(', ');
    }
    this.applyView();
  }

  redraw() {
    const g = this.glyph;
    if (!g) return;
    this.path.setAttribute('d', pathData(g.ops));
    this.drawAdvance();
    let html = '';
    g.ops.forEach((o, i) => {
      if (!isPoint(o)) return;
      const cls = `pt${o.op === 'M' ? ' start' : ''}${i === this.selected ? ' selected' : ''}`;
      html += `<circle class="${cls}" data-index="${i}" data-x="${o.x}" data-y="${o.y}" cx="${o.x}" cy="${o.y}"/>`;
    });
    this.points.innerHTML = html;
    // Each line, for tests and the eye: data-line is its place in the glyph.
    let lines = '';
    lineRuns(g.ops).forEach(([start, end], k) => {
      lines += `<path class="line" data-line="${k}" d="${pathData(g.ops.slice(start, end))}"/>`;
    });
    this.lines.innerHTML = lines;
    this.drawAdding();
  }

  drawAdvance() {
    const g = this.glyph;
    const m = this.font.metrics();
    this.advance.setAttribute('x1', g.width);
    this.advance.setAttribute('x2', g.width);
    this.advance.setAttribute('y1', limits.grid[0]);
    this.advance.setAttribute('y2', limits.grid[1]);
    const s = 10 / this.view.ppu;
    this.advanceHandle.setAttribute('d', `M${g.width} ${m.base}l${-s} ${-1.6 * s}h${2 * s}z`);
  }

  // Only the moved point and the path: what a frame of a drag must redo.
  redrawPoint(i) {
    const o = this.glyph.ops[i];
    for (const c of [this.points.querySelector(`[data-index="${i}"]`), this.dragged]) {
      c?.setAttribute('cx', o.x);
      c?.setAttribute('cy', o.y);
    }
    this.path.setAttribute('d', pathData(this.glyph.ops));
  }

  drawAdding() {
    const show = this.adding !== null;
    this.cursorMark.setAttribute('d', show ? `M${this.cursor.x - 1.5} ${this.cursor.y}h3M${this.cursor.x} ${this.cursor.y - 1.5}v3` : '');
    let rubber = '';
    if (show && this.adding.count > 0) {
      const last = this.glyph.ops[this.adding.at - 1];
      rubber = `M${last.x} ${last.y}L${this.cursor.x} ${this.cursor.y}`;
    }
    this.rubber.setAttribute('d', rubber);
  }

  // While a point is dragged the others stand still: they are drawn as one path, and the
  // point elements made transparent (one style change, no layout), so that a frame lays out
  // and paints the glyph, one path of points and the dragged one, not hundreds of elements.
  showGhost(dragged) {
    const r = POINT_RADIUS_PX / this.view.ppu;
    let d = '';
    this.glyph.ops.forEach((o, i) => {
      if (i !== dragged && isPoint(o)) d += `M${o.x - r} ${o.y}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;
    });
    this.ghost.setAttribute('d', d);
    const o = this.glyph.ops[dragged];
    this.dragged.setAttribute('cx', o.x);
    this.dragged.setAttribute('cy', o.y);
    this.svg.classList.add('dragging');
  }

  hideGhost() {
    if (!this.svg.classList.contains('dragging')) return;
    this.svg.classList.remove('dragging');
    this.ghost.setAttribute('d', '');
  }

  // Coalesces the changes of one frame into one redraw.
  requestFrame(draw) {
    this.pendingDraw = draw;
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame(() => {
      this.frameRequested = false;
      this.pendingDraw();
      this.onLive(this.glyph);
    });
  }

  // ---- the view ------------------------------------------------------------------------------

  applyView() {
    const w = this.svg.clientWidth || 1;
    const h = this.svg.clientHeight || 1;
    this.box = null;
    const { cx, cy, ppu } = this.view;
    const vw = w / ppu;
    const vh = h / ppu;
    const viewBox = `${cx - vw / 2} ${-cy - vh / 2} ${vw} ${vh}`;
    this.svg.setAttribute('viewBox', viewBox);
    this.grid.setAttribute('viewBox', viewBox);
    this.svg.style.setProperty('--r', `${POINT_RADIUS_PX / ppu}px`);
    this.grid.style.setProperty('--label', `${12 / ppu}px`);
    // The guide labels stay at the left edge of the view.
    for (const label of this.labels.children) label.setAttribute('x', cx - vw / 2 + 4 / ppu);
    if (this.glyph) this.drawAdvance();
  }

  fit() {
    const g = this.glyph;
    if (!g) return;
    const m = this.font.metrics();
    const box = { x0: Math.min(0, g.width), x1: Math.max(0, g.width), y0: Math.min(m.dec, m.base), y1: m.cap };
    const b = bounds(g.ops);
    if (b) {
      box.x0 = Math.min(box.x0, b.x0);
      box.x1 = Math.max(box.x1, b.x1);
      box.y0 = Math.min(box.y0, b.y0);
      box.y1 = Math.max(box.y1, b.y1);
    }
    const margin = 4;
    const w = this.svg.clientWidth || 400;
    const h = this.svg.clientHeight || 400;
    const ppu = Math.min(w / (box.x1 - box.x0 + 2 * margin), h / (box.y1 - box.y0 + 2 * margin));
    this.view = { cx: (box.x0 + box.x1) / 2, cy: (box.y0 + box.y1) / 2, ppu: Math.max(MIN_PPU, Math.min(MAX_PPU, ppu)) };
    this.applyView();
  }

  zoom(factor, at = null) {
    const v = this.view;
    const ppu = Math.max(MIN_PPU, Math.min(MAX_PPU, v.ppu * factor));
    if (at) {
      // The grid point under the pointer stays under it.
      v.cx = at.x - (at.x - v.cx) * (v.ppu / ppu);
      v.cy = at.y - (at.y - v.cy) * (v.ppu / ppu);
    }
    v.ppu = ppu;
    this.applyView();
  }

  pan(dxUnits, dyUnits) {
    this.view.cx += dxUnits;
    this.view.cy += dyUnits;
    this.applyView();
  }

  // The pointer's place in font units, unrounded. The view's scale is the same both ways, so
  // this is arithmetic on the canvas's box, taken when the view or the layout may have changed
  // (not at every move, where reading the layout would force it).
  fontPoint(e) {
    const r = this.box ?? this.measure();
    const { cx, cy, ppu } = this.view;
    return { x: cx + (e.clientX - r.left - r.width / 2) / ppu, y: cy - (e.clientY - r.top - r.height / 2) / ppu };
  }

  measure() {
    const r = this.svg.getBoundingClientRect();
    // The content box: the viewBox fills it, inside the border.
    const bx = this.svg.clientLeft;
    const by = this.svg.clientTop;
    this.box = { left: r.left + bx, top: r.top + by, width: this.svg.clientWidth, height: this.svg.clientHeight };
    return this.box;
  }

  gridPoint(e) {
    const p = this.fontPoint(e);
    return { x: clampToGrid(p.x), y: clampToGrid(p.y) };
  }

  // ---- pointer -------------------------------------------------------------------------------

  pointerDown(e) {
    if (!this.glyph) return;
    this.svg.focus({ preventScroll: true });
    this.measure();
    const point = e.target.closest('.pt');
    const handle = e.target.closest('[data-handle="advance"]');
    if (e.button === 1 || (e.button === 0 && e.shiftKey && this.adding === null)) {
      this.startDrag(e, { kind: 'pan', from: { x: e.clientX, y: e.clientY }, view: { ...this.view } });
    } else if (e.button !== 0) {
      return;
    } else if (this.adding !== null) {
      this.cursor = this.gridPoint(e);
      this.addPoint();
    } else if (point) {
      const i = Number(point.dataset.index);
      this.select(i);
      // Ends that coincide are one point; Alt takes the one under the pointer alone.
      const indices = e.altKey ? [i] : samePlace(this.glyph.ops, i);
      this.startDrag(e, { kind: 'point', index: i, indices, before: copyOps(this.glyph.ops), moved: false });
    } else if (handle) {
      this.startDrag(e, { kind: 'advance', before: this.glyph.width });
    } else {
      this.select(null);
      this.startDrag(e, { kind: 'pan', from: { x: e.clientX, y: e.clientY }, view: { ...this.view } });
    }
    e.preventDefault();
  }

  startDrag(e, drag) {
    this.drag = drag;
    if (drag.kind === 'point') this.showGhost(drag.index);
    this.svg.setPointerCapture(e.pointerId);
  }

  pointerMove(e) {
    if (this.glyph) {
      const p = this.gridPoint(e);
      this.onCursor(p);
      if (this.adding !== null && !this.drag) {
        this.cursor = p;
        this.drawAdding();
      }
    }
    const d = this.drag;
    if (!d) return;
    if (d.kind === 'pan') {
      this.view.cx = d.view.cx - (e.clientX - d.from.x) / this.view.ppu;
      this.view.cy = d.view.cy + (e.clientY - d.from.y) / this.view.ppu;
      this.applyView();
    } else if (d.kind === 'point') {
      const p = this.gridPoint(e);
      const o = this.glyph.ops[d.index];
      if (o.x === p.x && o.y === p.y) return;
      for (const i of d.indices) {
        this.glyph.ops[i].x = p.x;
        this.glyph.ops[i].y = p.y;
      }
      d.moved = true;
      this.requestFrame(() => this.redrawPoint(d.index));
    } else if (d.kind === 'advance') {
      const w = clampWidth(this.fontPoint(e).x);
      if (w === this.glyph.width) return;
      this.glyph.width = w;
      this.requestFrame(() => this.drawAdvance());
    }
  }

  pointerUp(e) {
    const d = this.drag;
    if (!d) return;
    this.drag = null;
    this.hideGhost();
    if (this.svg.hasPointerCapture(e.pointerId)) this.svg.releasePointerCapture(e.pointerId);
    if (d.kind === 'point' && d.moved) {
      this.commit('move a point', { ops: d.before }, { ops: copyOps(this.glyph.ops) });
      this.redraw();
    } else if (d.kind === 'advance' && d.before !== this.glyph.width) {
      this.commit('change the width', { width: d.before }, { width: this.glyph.width });
    }
  }

  wheel(e) {
    if (!this.glyph) return;
    e.preventDefault();
    const at = this.fontPoint(e);
    this.zoom(Math.exp(-e.deltaY / 400), at);
  }

  // ---- edits ---------------------------------------------------------------------------------

  // Applies a change and records it: before and after are {ops} or {width}.
  commit(label, before, after) {
    const glyph = this.glyph;
    this.onCommit({ label, glyph, before, after });
  }

  // Sets a glyph's state, from an edit or from undo and redo.
  apply(glyph, state) {
    if (state.ops) glyph.ops = copyOps(state.ops);
    if (state.width !== undefined) glyph.width = state.width;
    if (glyph === this.glyph) {
      if (this.selected !== null && !isPoint(glyph.ops[this.selected] ?? {})) this.selected = null;
      this.redraw();
    }
  }

  change(label, ops) {
    if (!ops) return;
    const before = { ops: copyOps(this.glyph.ops) };
    this.glyph.ops = ops;
    this.commit(label, before, { ops: copyOps(ops) });
    this.redraw();
    this.onLive(this.glyph);
  }

  changeWidth(delta) {
    const w = clampWidth(this.glyph.width + delta);
    this.setWidth(w);
  }

  setWidth(w) {
    if (!this.glyph || w === this.glyph.width || !Number.isInteger(w)) return;
    const before = { width: this.glyph.width };
    this.glyph.width = w;
    this.commit('change the width', before, { width: w });
    this.drawAdvance();
    this.onLive(this.glyph);
  }

  select(i) {
    this.selected = i;
    for (const c of this.points.querySelectorAll('.selected')) c.classList.remove('selected');
    if (i !== null) this.points.querySelector(`[data-index="${i}"]`)?.classList.add('selected');
    this.onSelect(i === null ? null : this.glyph.ops[i]);
  }

  selectStep(step) {
    const indices = [];
    this.glyph.ops.forEach((o, i) => isPoint(o) && indices.push(i));
    if (indices.length === 0) return;
    const at = indices.indexOf(this.selected);
    const next = at < 0 ? (step > 0 ? 0 : indices.length - 1) : (at + step + indices.length) % indices.length;
    this.select(indices[next]);
  }

  // The selected point, and every end that coincides with it.
  deleteSelected(wholeLine) {
    if (this.selected === null || !this.glyph) return;
    const i = this.selected;
    this.selected = null;
    let ops = this.glyph.ops;
    if (wholeLine) ops = deleteLine(ops, i);
    else for (const j of samePlace(ops, i).reverse()) ops = deletePoint(ops, j);
    this.change(wholeLine ? 'delete a line' : 'delete a point', ops);
    this.onSelect(null);
  }

  moveSelected(dx, dy) {
    const i = this.selected;
    if (i === null) return;
    const o = this.glyph.ops[i];
    const x = clampToGrid(o.x + dx);
    const y = clampToGrid(o.y + dy);
    if (x === o.x && y === o.y) return;
    const ops = copyOps(this.glyph.ops);
    for (const j of samePlace(ops, i)) {
      ops[j].x = x;
      ops[j].y = y;
    }
    this.change('move a point', ops);
    this.select(i);
  }

  // The glyph mirrored about the middle of its ink, left to right (h) or top to bottom (v),
  // on the grid.
  mirror(axis) {
    const b = this.glyph && bounds(this.glyph.ops);
    if (!b) return;
    const ops = this.glyph.ops.map((o) => {
      if (!isPoint(o)) return { ...o };
      return axis === 'h' ? { op: o.op, x: b.x0 + b.x1 - o.x, y: o.y } : { op: o.op, x: o.x, y: b.y0 + b.y1 - o.y };
    });
    this.change(axis === 'h' ? 'mirror left to right' : 'mirror top to bottom', ops);
  }

  // ---- adding a line -------------------------------------------------------------------------

  startLine() {
    if (!this.glyph || this.adding !== null) return;
    const last = [...this.glyph.ops].reverse().find(isPoint);
    if (this.selected !== null) this.cursor = { x: this.glyph.ops[this.selected].x, y: this.glyph.ops[this.selected].y };
    else if (last) this.cursor = { x: last.x, y: last.y };
    this.adding = { before: copyOps(this.glyph.ops), at: appendIndex(this.glyph.ops), count: 0 };
    this.svg.classList.add('adding');
    this.onSelect(null, 'adding');
    this.drawAdding();
  }

  addPoint() {
    const a = this.adding;
    const ops = this.glyph.ops;
    const prev = a.count > 0 ? ops[a.at - 1] : null;
    if (prev && prev.x === this.cursor.x && prev.y === this.cursor.y && a.count > 1) return;
    ops.splice(a.at, 0, { op: a.count === 0 ? 'M' : 'L', x: this.cursor.x, y: this.cursor.y });
    a.at++;
    a.count++;
    this.redraw();
    this.onLive(this.glyph);
  }

  // Ends the line being added: a line of one point draws nothing and is dropped.
  endLine() {
    const a = this.adding;
    if (a === null) return;
    this.adding = null;
    this.svg.classList.remove('adding');
    if (a.count === 1) this.glyph.ops.splice(a.at - 1, 1);
    this.redraw();
    this.onLive(this.glyph);
    if (a.count > 1) this.commit('add a line', { ops: a.before }, { ops: copyOps(this.glyph.ops) });
    this.onSelect(null);
  }

  isAdding() {
    return this.adding !== null;
  }

  // ---- keys ----------------------------------------------------------------------------------

  key(e) {
    if (!this.glyph || e.ctrlKey || e.metaKey) return;
    const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
    let handled = true;
    if (e.key in arrows) {
      const [dx, dy] = arrows[e.key];
      if (e.shiftKey) this.pan(dx * 4, dy * 4);
      else if (this.adding !== null) {
        this.cursor = { x: clampToGrid(this.cursor.x + dx), y: clampToGrid(this.cursor.y + dy) };
        this.onCursor(this.cursor);
        this.drawAdding();
      } else if (e.altKey) this.moveSelected(dx, dy);
      else this.change('move the glyph', moveAll(this.glyph.ops, dx, dy));
    } else if (this.adding !== null && (e.key === 'Enter' || e.key === 'Escape')) {
      this.endLine();
    } else if (this.adding !== null && e.key === ' ') {
      this.addPoint();
    } else if (e.key === 'l' || e.key === 'L') {
      this.startLine();
    } else if (e.key === '[' || e.key === ']') {
      this.selectStep(e.key === ']' ? 1 : -1);
    } else if (e.key === 'Delete' || e.key === 'Backspace') {
      this.deleteSelected(e.shiftKey);
    } else if (e.key === '<' || e.key === '>') {
      this.changeWidth(e.key === '>' ? 1 : -1);
    } else if (e.key === '+' || e.key === '=') {
      this.zoom(1.25);
    } else if (e.key === '-') {
      this.zoom(0.8);
    } else if (e.key === '0') {
      this.fit();
    } else {
      handled = false;
    }
    if (handled) {
      e.preventDefault();
      e.stopPropagation();
    }
  }
}

