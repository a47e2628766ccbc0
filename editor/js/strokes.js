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
