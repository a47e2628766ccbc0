// A glyph's strokes as the JSON form writes them ("M0,0 L5,14 S0,0 E1,2") and as the editor
// holds them: a list of operations {op, x, y}. "M" moves the pen, "L" draws a line from the
// pen, "S" (do scan) neither draws nor moves, "E" (the end word) is written only when it has
// coordinates. The pen starts at the origin, so a first "L" draws from 0,0.

// The format's limits, as the command gives them (GET /api/format) before anything is drawn.
export const limits = { grid: [0, 0], width: [0, 0], height: [0, 0], codes: [0, 0], firstMax: 0, characters: [] };

export function setLimits(format) {
  limits.grid = format.grid;
  limits.width = format.width;
  limits.height = format.height;
  limits.codes = format.codes;
  limits.firstMax = format.first_max;
  limits.characters = format.characters;
  limits.encoding = format.encoding;
}

export function onGrid(v) {
  return v >= limits.grid[0] && v <= limits.grid[1];
}

export function clampToGrid(v) {
  return Math.max(limits.grid[0], Math.min(limits.grid[1], Math.round(v)));
}

export function clampWidth(v) {
  return Math.max(limits.width[0], Math.min(limits.width[1], Math.round(v)));
}

export function parseStrokes(text) {
  const ops = [];
  for (const word of text.trim().split(/\s+/)) {
    if (word === '') continue;
    const m = /^([MLSE])(-?\d+),(-?\d+)$/.exec(word);
    if (!m) throw new Error(`cannot read the stroke "${word}"`);
    ops.push({ op: m[1], x: Number(m[2]), y: Number(m[3]) });
  }
  return ops;
}

export function formatStrokes(ops) {
  return ops.map((o) => `${o.op}${o.x},${o.y}`).join(' ');
}

export function copyOps(ops) {
  return ops.map((o) => ({ op: o.op, x: o.x, y: o.y }));
}

// An operation that is a point the editor shows and moves.
export function isPoint(o) {
  return o.op === 'M' || o.op === 'L';
}

// SVG path data in font units (Y up), drawn as the font file means it.
export function pathData(ops) {
  let d = '';
  let drawing = false;
  let penX = 0;
  let penY = 0;
  for (const o of ops) {
    if (o.op === 'E') break;
    if (o.op === 'S') continue;
    if (o.op === 'M') {
      drawing = false;
    } else {
      if (!drawing) d += `M${penX} ${penY}`;
      d += `L${o.x} ${o.y}`;
      drawing = true;
    }
    penX = o.x;
    penY = o.y;
  }
  return d;
}

// The smallest box around the drawn points, or null for a glyph that draws nothing.
export function bounds(ops) {
  let box = null;
  const add = (x, y) => {
    if (!box) box = { x0: x, y0: y, x1: x, y1: y };
    box.x0 = Math.min(box.x0, x);
    box.y0 = Math.min(box.y0, y);
    box.x1 = Math.max(box.x1, x);
    box.y1 = Math.max(box.y1, y);
  };
  let drawing = false;
  let penX = 0;
  let penY = 0;
  for (const o of ops) {
    if (o.op === 'E') break;
    if (o.op === 'S') continue;
    if (o.op === 'L') {
      if (!drawing) add(penX, penY);
      add(o.x, o.y);
    }
    drawing = o.op === 'L';
    penX = o.x;
    penY = o.y;
  }
  return box;
}

// The operations that make up the line through point i: from its "M" (or the start) up to
// the next "M". Returns [start, end), end exclusive.
export function lineRange(ops, i) {
  let start = i;
  while (start > 0 && ops[start].op !== 'M') start--;
  let end = i + 1;
  while (end < ops.length && ops[end].op !== 'M' && ops[end].op !== 'E') end++;
  return [start, end];
}

// Removes point i; a line that began there now begins at its next point.
export function deletePoint(ops, i) {
  const out = copyOps(ops);
  const removed = out.splice(i, 1)[0];
  if (removed.op === 'M' && i < out.length && out[i].op === 'L') out[i].op = 'M';
  return out;
}

export function deleteLine(ops, i) {
  const [start, end] = lineRange(ops, i);
  const out = copyOps(ops);
  out.splice(start, end - start);
  return out;
}

// Where new points go: before a trailing end word, which stays last.
export function appendIndex(ops) {
  return ops.length > 0 && ops[ops.length - 1].op === 'E' ? ops.length - 1 : ops.length;
}

// Every point moved by dx, dy; false (and nothing moved) if one would leave the grid.
export function moveAll(ops, dx, dy) {
  for (const o of ops) {
    if (!isPoint(o)) continue;
    const x = o.x + dx;
    const y = o.y + dy;
    if (!onGrid(x) || !onGrid(y)) return null;
  }
  return ops.map((o) => (isPoint(o) ? { op: o.op, x: o.x + dx, y: o.y + dy } : { ...o }));
}

// The points at the same place as point i (i among them), ascending: ends of lines that meet
// there, which move and go as one.
export function samePlace(ops, i) {
  const { x, y } = ops[i];
  const out = [];
  ops.forEach((o, j) => {
    if (isPoint(o) && o.x === x && o.y === y) out.push(j);
  });
  return out;
}

// The lines of a glyph, each [start, end) from its "M" (or the start) to the next.
export function lineRuns(ops) {
  const runs = [];
  let start = -1;
  ops.forEach((o, i) => {
    if (o.op === 'M') {
      if (start >= 0) runs.push([start, i]);
      start = i;
    } else if (o.op === 'L' && start < 0) {
      start = i;
    } else if (o.op === 'E' && start >= 0) {
      runs.push([start, i]);
      start = -2;
    }
  });
  if (start >= 0) runs.push([start, ops.length]);
  return runs;
}

// The glyph set between the side bearings: moved so that its ink starts `left` from the
// origin, and its width the ink's extent plus both bearings. Null when it draws nothing or
// would leave the grid.
export function fitted(ops, left, right) {
  const b = bounds(ops);
  if (!b) return null;
  const moved = moveAll(ops, left - b.x0, 0);
  if (!moved) return null;
  return { ops: moved, width: b.x1 - b.x0 + left + right };
}

// The points of line k (its place among lineRuns), ascending.
export function linePoints(ops, k) {
  const run = lineRuns(ops)[k];
  const out = [];
  if (!run) return out;
  for (let i = run[0]; i < run[1]; i++) if (isPoint(ops[i])) out.push(i);
  return out;
}

// Every point at the place of one of `indices`: ends that meet go with the point picked.
export function withSamePlace(ops, indices) {
  const places = new Set(indices.map((i) => `${ops[i].x},${ops[i].y}`));
  const out = [];
  ops.forEach((o, j) => {
    if (isPoint(o) && places.has(`${o.x},${o.y}`)) out.push(j);
  });
  return out;
}

// The smallest box around the given points.
export function pointBounds(ops, indices) {
  let box = null;
  for (const i of indices) {
    const { x, y } = ops[i];
    if (!box) box = { x0: x, y0: y, x1: x, y1: y };
    box.x0 = Math.min(box.x0, x);
    box.y0 = Math.min(box.y0, y);
    box.x1 = Math.max(box.x1, x);
    box.y1 = Math.max(box.y1, y);
  }
  return box;
}

// The points moved by `map` (x, y -> [x, y]) and rounded to the grid: {ops}, or {outside} naming
// the first point that would leave it (and nothing moved).
export function mapPoints(ops, indices, map) {
  const out = copyOps(ops);
  for (const i of indices) {
    const [fx, fy] = map(ops[i].x, ops[i].y);
    const x = Math.round(fx);
    const y = Math.round(fy);
    if (!onGrid(x) || !onGrid(y)) return { outside: { x, y } };
    out[i].x = x;
    out[i].y = y;
  }
  return { ops: out };
}

// The drawn part of a glyph as lines of their own: with `selected`, the segments whose two ends
// are both selected; without, every line. A line that starts with "L" starts at the origin, where
// the pen stands, so it is given its "M0,0". Scan and end words draw nothing and are left out.
export function drawnLines(ops, selected = null) {
  const out = [];
  let last = -1;  // the index, in ops, of the point `out` ends with
  let pen = -1;   // the index of the point the pen stands at, -1 at the origin
  ops.forEach((o, i) => {
    if (!isPoint(o)) return;
    const from = pen;
    pen = i;
    if (o.op === 'M') return;
    if (selected && (from < 0 || !selected.has(from) || !selected.has(i))) return;
    if (last !== from || out.length === 0) out.push(from < 0 ? { op: 'M', x: 0, y: 0 } : { op: 'M', x: ops[from].x, y: ops[from].y });
    out.push({ op: 'L', x: o.x, y: o.y });
    last = i;
  });
  return out;
}

// What copy puts on the clipboard: JSON holding the lines in the JSON form's strokes syntax, the
// same as a glyph of an export ("M0,0 L5,14 L10,0").
export function clipboardText(lines) {
  return JSON.stringify({ skrib_strokes: 1, strokes: formatStrokes(lines) });
}

// The lines a pasted text holds: JSON with a "strokes" string (what copy writes, or a glyph of an
// export), or stroke words alone. Throws an Error saying why it holds none; every point must lie
// on the grid.
export function pastedLines(text) {
  let strokes = text.trim();
  if (strokes.startsWith('{')) {
    let json;
    try {
      json = JSON.parse(strokes);
    } catch (err) {
      throw new Error(`not JSON strokes (${err.message})`);
    }
    if (typeof json?.strokes !== 'string') throw new Error('JSON without a "strokes" text');
    strokes = json.strokes;
  }
  if (strokes === '') throw new Error('no strokes');
  const ops = parseStrokes(strokes).filter(isPoint);
  const off = ops.find((o) => !onGrid(o.x) || !onGrid(o.y));
  if (off) throw new Error(`the point ${off.x},${off.y} lies outside the grid ${limits.grid[0]}..${limits.grid[1]}`);
  const lines = drawnLines(ops);
  if (lines.length === 0) throw new Error('strokes that draw nothing');
  return lines;
}

// A line's points in the other order, so that its first end becomes its last: [start, end) the
// run's operations, all points.
export function reverseRun(ops, start, end) {
  const out = copyOps(ops);
  const pts = out.slice(start, end).reverse();
  pts.forEach((o, k) => { o.op = k === 0 ? 'M' : 'L'; });
  out.splice(start, end - start, ...pts);
  return out;
}
