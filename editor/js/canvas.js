// The glyph on its grid: points selected (a click, Shift+click, a rubber band) and dragged,
// moved, mirrored, scaled and rotated (always snapped to the grid, never off it), lines drawn
// and deleted, the glyph moved, the advance dragged; zoom and pan. Every change reaches the page
// twice: live (onLive, each frame of a drag) and as one undoable entry (onCommit) when it is
// done; what cannot be done is said (onRefuse) and changes nothing.
import {
  appendIndex, bounds, clampToGrid, clampWidth, copyOps, deletePoint, drawnLines, isPoint,
  limits, linePoints, lineRange, lineRuns, mapPoints, pathData, pointBounds, reverseRun,
  samePlace, withSamePlace,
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
  constructor(svg, { onLive, onCommit, onSelect, onCursor, onRefuse }) {
    this.svg = svg;
    this.onLive = onLive;
    this.onCommit = onCommit;
    this.onSelect = onSelect;
    this.onCursor = onCursor;
    this.onRefuse = onRefuse;
    this.glyph = null;
    this.font = null;
    this.selection = new Set();  // the selected points, by their operations' indices
    this.anchor = null;          // the point picked last, where [ and ] and a new line start
    this.adding = null;          // {before, at, count, continued} while a line is being drawn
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
    // A traced picture, behind the grid's lines (trace.js draws in it).
    this.traceLayer = svgElement('g', { class: 'trace-layer' }, under);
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
    this.moving = svgElement('path', { class: 'moving' }, flip);
    this.band = svgElement('rect', { class: 'band' }, flip);
    this.cursorMark = svgElement('path', { class: 'cursor' }, flip);
  }

  // The grid as the format bounds it, drawn once the command has said how far it reaches.
  drawGrid() {
    if (this.gridDrawn) return;
    this.gridDrawn = true;
    const [lo, hi] = limits.grid;
    this.under.insertBefore(svgElement('rect', { class: 'grid-area', x: lo, y: lo, width: hi - lo, height: hi - lo }), this.traceLayer);
    this.under.insertBefore(svgElement('path', { class: 'grid-minor', d: gridLines(1) }), this.guides);
    this.under.insertBefore(svgElement('path', { class: 'grid-major', d: gridLines(8) }), this.guides);
  }

  // No glyph open (one just removed).
  clear() {
    this.endLine();
    this.glyph = null;
    this.selection = new Set();
    this.anchor = null;
    this.path.setAttribute('d', '');
    this.points.replaceChildren();
  }

  show(font, glyph) {
    this.drawGrid();
    this.endLine();
    this.font = font;
    this.glyph = glyph;
    this.selection = new Set();
    this.anchor = null;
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
      const cls = `pt${o.op === 'M' ? ' start' : ''}${this.selection.has(i) ? ' selected' : ''}`;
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

  // While points are dragged the others stand still: both are drawn as one path each, the
  // moving one shifted by a transform, and the point elements made transparent (one style
  // change, no layout), so that a frame lays out and paints the glyph and two paths, not
  // hundreds of elements.
  showMoving(indices) {
    const r = POINT_RADIUS_PX / this.view.ppu;
    const moving = new Set(indices);
    const circle = (o) => `M${o.x - r} ${o.y}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;
    let still = '';
    let moved = '';
    this.glyph.ops.forEach((o, i) => {
      if (!isPoint(o)) return;
      if (moving.has(i)) moved += circle(o);
      else still += circle(o);
    });
    this.ghost.setAttribute('d', still);
    this.moving.setAttribute('d', moved);
    this.moving.setAttribute('transform', '');
    this.svg.classList.add('dragging');
  }

  hideMoving() {
    if (!this.svg.classList.contains('dragging')) return;
    this.svg.classList.remove('dragging');
    this.ghost.setAttribute('d', '');
    this.moving.setAttribute('d', '');
  }

  // One frame of a drag of the selection: the moved points' path shifted, the glyph redrawn.
  drawMoved(dx, dy) {
    this.moving.setAttribute('transform', `translate(${dx} ${dy})`);
    this.path.setAttribute('d', pathData(this.glyph.ops));
  }

  drawBand(b) {
    this.band.setAttribute('x', Math.min(b.from.x, b.to.x));
    this.band.setAttribute('y', Math.min(b.from.y, b.to.y));
    this.band.setAttribute('width', Math.abs(b.to.x - b.from.x));
    this.band.setAttribute('height', Math.abs(b.to.y - b.from.y));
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

  // A press on a point or a line picks it (Shift adds it to the selection or takes it out) and
  // drags the selection; on the background it draws a rubber band; Ctrl or the middle button
  // pans. While a line is drawn a press adds a point.
  pointerDown(e) {
    if (!this.glyph) return;
    this.svg.focus({ preventScroll: true });
    this.measure();
    const point = e.target.closest('.pt');
    const line = e.target.closest('[data-line]');
    const handle = e.target.closest('[data-handle="advance"]');
    if (e.button === 1 || (e.button === 0 && (e.ctrlKey || e.metaKey) && this.adding === null)) {
      this.startDrag(e, { kind: 'pan', from: { x: e.clientX, y: e.clientY }, view: { ...this.view } });
    } else if (e.button !== 0) {
      return;
    } else if (this.adding !== null) {
      this.cursor = this.gridPoint(e);
      // A first click on a line's end continues that line; Alt starts a line of its own there.
      const continued = this.adding.count === 0 && point && !e.altKey && this.continueLine(Number(point.dataset.index));
      if (!continued) this.addPoint();
    } else if (point) {
      const i = Number(point.dataset.index);
      // Ends that coincide are one point; Alt takes the one under the pointer alone.
      const group = e.altKey ? [i] : samePlace(this.glyph.ops, i);
      this.pick(group, i, e);
    } else if (line) {
      const pts = linePoints(this.glyph.ops, Number(line.dataset.line));
      this.pick(e.altKey ? pts : withSamePlace(this.glyph.ops, pts), pts[0], e);
    } else if (handle) {
      this.startDrag(e, { kind: 'advance', before: this.glyph.width });
    } else {
      const from = this.fontPoint(e);
      this.startDrag(e, { kind: 'band', from, to: from, add: e.shiftKey, moved: false });
    }
    e.preventDefault();
  }

  // Points pressed: with Shift they join the selection, or leave it when all are in it; without,
  // they become the selection (unless they are in it already) and the selection is dragged.
  pick(indices, anchor, e) {
    const all = indices.every((i) => this.selection.has(i));
    if (e.shiftKey) {
      const next = new Set(this.selection);
      for (const i of indices) all ? next.delete(i) : next.add(i);
      this.setSelection(next, all ? null : anchor);
      return;
    }
    if (!all || e.altKey) this.setSelection(indices, anchor);
    else this.anchor = anchor;
    this.startMove(e);
  }

  startDrag(e, drag) {
    this.drag = drag;
    this.svg.setPointerCapture(e.pointerId);
  }

  // A drag of the selection moves it by whole grid units, and no further than the grid's edge.
  startMove(e) {
    const indices = [...this.selection];
    const b = pointBounds(this.glyph.ops, indices);
    const [lo, hi] = limits.grid;
    this.startDrag(e, {
      kind: 'move', indices, before: copyOps(this.glyph.ops), from: this.fontPoint(e), dx: 0, dy: 0,
      range: { x: [lo - b.x0, hi - b.x1], y: [lo - b.y0, hi - b.y1] },
    });
    this.showMoving(indices);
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
    } else if (d.kind === 'move') {
      const p = this.fontPoint(e);
      const clamp = (v, [lo, hi]) => Math.max(lo, Math.min(hi, Math.round(v)));
      const dx = clamp(p.x - d.from.x, d.range.x);
      const dy = clamp(p.y - d.from.y, d.range.y);
      if (dx === d.dx && dy === d.dy) return;
      d.dx = dx;
      d.dy = dy;
      const ops = this.glyph.ops;
      for (const i of d.indices) {
        ops[i].x = d.before[i].x + dx;
        ops[i].y = d.before[i].y + dy;
      }
      this.requestFrame(() => this.drawMoved(dx, dy));
    } else if (d.kind === 'band') {
      d.to = this.fontPoint(e);
      d.moved = true;
      this.requestFrame(() => this.drawBand(d));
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
    this.hideMoving();
    if (this.svg.hasPointerCapture(e.pointerId)) this.svg.releasePointerCapture(e.pointerId);
    if (d.kind === 'move') {
      if (d.dx !== 0 || d.dy !== 0) {
        this.commit(d.indices.length === 1 ? 'move a point' : `move ${d.indices.length} points`, { ops: d.before }, { ops: copyOps(this.glyph.ops) });
      }
      this.redraw();
    } else if (d.kind === 'band') {
      this.band.setAttribute('width', 0);
      this.band.setAttribute('height', 0);
      this.endBand(d);
    } else if (d.kind === 'advance' && d.before !== this.glyph.width) {
      this.commit('change the width', { width: d.before }, { width: this.glyph.width });
    }
  }

  // The points inside the band become the selection (with Shift, join it); a click on the
  // background without a drag clears it.
  endBand(d) {
    const next = d.add ? new Set(this.selection) : new Set();
    if (d.moved) {
      const x0 = Math.min(d.from.x, d.to.x);
      const x1 = Math.max(d.from.x, d.to.x);
      const y0 = Math.min(d.from.y, d.to.y);
      const y1 = Math.max(d.from.y, d.to.y);
      this.glyph.ops.forEach((o, i) => {
        if (isPoint(o) && o.x >= x0 && o.x <= x1 && o.y >= y0 && o.y <= y1) next.add(i);
      });
    }
    this.setSelection(next, null);
  }

  wheel(e) {
    if (!this.glyph) return;
    e.preventDefault();
    const at = this.fontPoint(e);
    this.zoom(Math.exp(-e.deltaY / 400), at);
  }

  // ---- the selection -------------------------------------------------------------------------

  setSelection(indices, anchor = null) {
    this.selection = new Set(indices);
    this.anchor = anchor;
    for (const c of this.points.querySelectorAll('.selected')) c.classList.remove('selected');
    for (const i of this.selection) this.points.querySelector(`[data-index="${i}"]`)?.classList.add('selected');
    this.onSelect(this.selection.size);
  }

  selectAll() {
    if (!this.glyph || this.adding !== null) return;
    const all = [];
    this.glyph.ops.forEach((o, i) => isPoint(o) && all.push(i));
    this.setSelection(all, null);
  }

  // The selected points in order, or every point when none is selected.
  targets() {
    const ops = this.glyph.ops;
    if (this.selection.size > 0) return [...this.selection].sort((a, b) => a - b);
    const all = [];
    ops.forEach((o, i) => isPoint(o) && all.push(i));
    return all;
  }

  selectStep(step) {
    const indices = [];
    this.glyph.ops.forEach((o, i) => isPoint(o) && indices.push(i));
    if (indices.length === 0) return;
    const at = indices.indexOf(this.anchor);
    const next = at < 0 ? (step > 0 ? 0 : indices.length - 1) : (at + step + indices.length) % indices.length;
    this.setSelection(samePlace(this.glyph.ops, indices[next]), indices[next]);
  }

  // ---- edits ---------------------------------------------------------------------------------

  // Applies a change and records it: before and after are {ops} or {width}.
  commit(label, before, after) {
    const glyph = this.glyph;
    this.onCommit({ label, glyph, before, after });
  }

  // Sets a glyph's state, from an edit or from undo and redo. A selection that no longer
  // fits the glyph's points goes.
  apply(glyph, state) {
    if (state.ops) glyph.ops = copyOps(state.ops);
    if (state.width !== undefined) glyph.width = state.width;
    if (glyph === this.glyph) {
      if ([...this.selection].some((i) => !isPoint(glyph.ops[i] ?? {}))) this.setSelection([], null);
      this.redraw();
    }
  }

  // A new set of operations for the glyph, as one undoable change; the points of `select`
  // are the selection after it (none when it is not given).
  change(label, ops, select = []) {
    if (!ops) return;
    const before = { ops: copyOps(this.glyph.ops) };
    this.glyph.ops = ops;
    this.selection = new Set(select);
    if (this.selection.size === 0) this.anchor = null;
    this.commit(label, before, { ops: copyOps(ops) });
    this.redraw();
    this.onSelect(this.selection.size);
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

  // Delete takes the selected points out (a line that began at one begins at its next point);
  // Shift+Delete the lines they lie on.
  deleteSelected(wholeLines) {
    if (this.selection.size === 0 || !this.glyph) return;
    let ops = this.glyph.ops;
    const selected = [...this.selection].sort((a, b) => b - a);
    if (wholeLines) {
      const starts = [...new Set(selected.map((i) => lineRange(ops, i)[0]))].sort((a, b) => b - a);
      ops = copyOps(ops);
      for (const start of starts) {
        const [, end] = lineRange(ops, start);
        ops.splice(start, end - start);
      }
    } else {
      for (const i of selected) ops = deletePoint(ops, i);
    }
    const n = selected.length;
    this.change(wholeLines ? 'delete lines' : n === 1 ? 'delete a point' : `delete ${n} points`, ops);
  }

  // The selected points (every point, without a selection) moved, mapped or turned; refused
  // with a message, nothing changed, when a point would leave the grid.
  transform(label, indices, map) {
    if (!this.glyph || indices.length === 0) return false;
    const r = mapPoints(this.glyph.ops, indices, map);
    if (r.outside) {
      this.onRefuse(`${label}: a point would go to ${r.outside.x},${r.outside.y}, outside the grid ${limits.grid[0]}..${limits.grid[1]}; nothing changed`);
      return false;
    }
    const same = indices.every((i) => r.ops[i].x === this.glyph.ops[i].x && r.ops[i].y === this.glyph.ops[i].y);
    if (!same) this.change(label, r.ops, this.selection);
    return true;
  }

  move(dx, dy) {
    const what = this.selection.size > 0 ? 'move the selection' : 'move the glyph';
    this.transform(what, this.targets(), (x, y) => [x + dx, y + dy]);
  }

  // The centre a selection turns about: the middle of its points' box; the whole glyph's, the
  // middle of its ink.
  centre(indices) {
    const b = this.selection.size > 0 ? pointBounds(this.glyph.ops, indices) : bounds(this.glyph.ops) ?? pointBounds(this.glyph.ops, indices);
    return { x: (b.x0 + b.x1) / 2, y: (b.y0 + b.y1) / 2 };
  }

  // Left to right (h) or top to bottom (v), about the selection's middle (the glyph's).
  mirror(axis) {
    const indices = this.glyph ? this.targets() : [];
    if (indices.length === 0) return;
    const c = this.centre(indices);
    const label = axis === 'h' ? 'mirror left to right' : 'mirror top to bottom';
    this.transform(label, indices, axis === 'h' ? (x, y) => [2 * c.x - x, y] : (x, y) => [x, 2 * c.y - y]);
  }

  scale(factor) {
    const indices = this.glyph ? this.targets() : [];
    if (indices.length === 0) return;
    if (!Number.isFinite(factor) || factor === 0) {
      this.onRefuse(`scale: "${factor}" is no factor (a number other than 0, such as 0.5 or 2)`);
      return;
    }
    const c = this.centre(indices);
    this.transform(`scale by ${factor}`, indices, (x, y) => [c.x + (x - c.x) * factor, c.y + (y - c.y) * factor]);
  }

  // Counter-clockwise by `degrees`, as angles are counted on a grid whose Y goes up.
  rotate(degrees) {
    const indices = this.glyph ? this.targets() : [];
    if (indices.length === 0) return;
    if (!Number.isFinite(degrees)) {
      this.onRefuse(`rotate: "${degrees}" is no angle in degrees`);
      return;
    }
    const c = this.centre(indices);
    const a = (degrees * Math.PI) / 180;
    // Exact for quarter turns, which sin and cos give only nearly.
    const q = degrees % 90 === 0 ? Math.round(degrees / 90) % 4 : null;
    const cos = q === null ? Math.cos(a) : [1, 0, -1, 0][(q + 4) % 4];
    const sin = q === null ? Math.sin(a) : [0, 1, 0, -1][(q + 4) % 4];
    this.transform(`rotate by ${degrees}°`, indices, (x, y) => {
      const u = x - c.x;
      const v = y - c.y;
      return [c.x + u * cos - v * sin, c.y + u * sin + v * cos];
    });
  }

  // What copy takes: the selected segments, or every line of the glyph without a selection.
  copied() {
    if (!this.glyph) return [];
    return drawnLines(this.glyph.ops, this.selection.size > 0 ? this.selection : null);
  }

  // Cut: what copy takes, then the selected points deleted (every line, without a selection).
  cut() {
    if (this.selection.size > 0) this.deleteSelected(false);
    else if (this.glyph.ops.some(isPoint)) this.change('cut the glyph', this.glyph.ops.filter((o) => !isPoint(o)));
  }

  // Pasted lines go in where they were copied, after the glyph's own, and become the selection,
  // to be dragged into place.
  paste(lines) {
    if (!this.glyph || this.adding !== null) return;
    const at = appendIndex(this.glyph.ops);
    const ops = copyOps(this.glyph.ops);
    ops.splice(at, 0, ...copyOps(lines));
    this.change(`paste ${lines.length} points`, ops, lines.map((_, k) => at + k));
  }

  // ---- drawing a line ------------------------------------------------------------------------

  startLine() {
    if (!this.glyph || this.adding !== null) return;
    const last = [...this.glyph.ops].reverse().find(isPoint);
    if (this.anchor !== null) this.cursor = { x: this.glyph.ops[this.anchor].x, y: this.glyph.ops[this.anchor].y };
    else if (last) this.cursor = { x: last.x, y: last.y };
    this.adding = { before: copyOps(this.glyph.ops), at: appendIndex(this.glyph.ops), count: 0, continued: false };
    this.setSelection([], null);
    this.svg.classList.add('adding');
    this.onSelect(0, 'adding');
    this.drawAdding();
  }

  // The first click of a new line on the end of one: the new points continue that line, with
  // no pen lift (a line whose first end is clicked is turned round first). False when the
  // point is the end of no line (a corner inside one).
  continueLine(i) {
    const ops = this.glyph.ops;
    for (const j of samePlace(ops, i)) {
      const [start, end] = lineRange(ops, j);
      const run = ops.slice(start, end);
      if (run[0].op !== 'M' || run.length < 2 || !run.every(isPoint)) continue;
      if (j === end - 1) {
        this.adding.at = end;
      } else if (j === start) {
        this.glyph.ops = reverseRun(ops, start, end);
        this.adding.at = end;
      } else {
        continue;
      }
      this.adding.count = 1;
      this.adding.continued = true;
      this.cursor = { x: ops[j].x, y: ops[j].y };
      this.redraw();
      this.onLive(this.glyph);
      return true;
    }
    return false;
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

  // Ends the line being drawn: a new line of one point draws nothing and is dropped.
  endLine() {
    const a = this.adding;
    if (a === null) return;
    this.adding = null;
    this.svg.classList.remove('adding');
    // A new line of one point, or a line continued by none, changes nothing.
    const drawn = a.count > 1;
    if (!drawn) this.glyph.ops = copyOps(a.before);
    this.redraw();
    this.onLive(this.glyph);
    if (drawn) this.commit(a.continued ? 'continue a line' : 'add a line', { ops: a.before }, { ops: copyOps(this.glyph.ops) });
    this.onSelect(0);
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
      } else this.move(dx, dy);
    } else if (this.adding !== null && (e.key === 'Enter' || e.key === 'Escape')) {
      this.endLine();
    } else if (this.adding !== null && e.key === ' ') {
      const on = this.adding.count === 0 ? this.pointAt(this.cursor) : null;
      if (on === null || !this.continueLine(on)) this.addPoint();
    } else if (e.key === 'Escape' && this.selection.size > 0) {
      this.setSelection([], null);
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

  // The point at a grid place, or null.
  pointAt(p) {
    const i = this.glyph.ops.findIndex((o) => isPoint(o) && o.x === p.x && o.y === p.y);
    return i < 0 ? null : i;
  }
}
