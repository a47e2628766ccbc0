// The font as the page edits it: the JSON form the server gave, with each glyph's strokes
// read into operations. Saving writes the form back with the edited glyphs' strokes and
// widths; everything else (the layout among it) goes back as it came, so that compile moves
// only what was edited.
import { bounds, formatStrokes, parseStrokes } from './strokes.js';

export function codeOf(field) {
  if (typeof field === 'number') return field;
  if (/^0x[0-9a-f]{1,2}$/i.test(field)) return parseInt(field, 16);
  return field.codePointAt(0);
}

export function codeHex(code) {
  return '0x' + code.toString(16).padStart(2, '0');
}

// "41 A" as the sheet labels a cell: the code in hexadecimal, and its character when it has
// one to show.
export function codeLabel(code) {
  const hex = code.toString(16).toUpperCase().padStart(2, '0');
  const printable = (code >= 0x21 && code <= 0x7e) || code >= 0xa1;
  return printable ? `${hex} ${String.fromCodePoint(code)}` : hex;
}

export class Font {
  constructor(form) {
    this.form = form;
    this.glyphs = (form.glyphs ?? []).map((entry) => ({
      code: codeOf(entry.code),
      entry,
      width: entry.width ?? 0,
      ops: parseStrokes(entry.strokes ?? ''),
    }));
    this.byCode = new Map(this.glyphs.map((g) => [g.code, g]));
    form.header ??= {};
    form.prefix ??= {};
  }

  glyph(code) {
    return this.byCode.get(code);
  }

  // The heights, as the sheet takes them: from the header, or from the glyphs when the header
  // gives no height.
  metrics() {
    const h = this.form.header;
    const m = { cap: h.cap ?? 0, base: h.base ?? 0, dec: h.dec ?? 0 };
    if (m.cap > m.dec) return m;
    let y0 = 0;
    let y1 = 1;
    for (const g of this.glyphs) {
      const b = bounds(g.ops);
      if (b) {
        y0 = Math.min(y0, b.y0);
        y1 = Math.max(y1, b.y1);
      }
    }
    return { cap: y1, base: 0, dec: y0 };
  }

  missingAdvance() {
    const m = this.metrics();
    return Math.max(1, Math.trunc((m.cap - m.dec) / 2));
  }

  // One frame for every sheet cell, so that glyphs stand on one base line across a row.
  frame() {
    const m = this.metrics();
    const f = { x0: 0, y0: m.dec, x1: 0, y1: m.cap };
    for (const g of this.glyphs) {
      const b = bounds(g.ops);
      if (b) {
        f.x0 = Math.min(f.x0, b.x0);
        f.x1 = Math.max(f.x1, b.x1);
        f.y0 = Math.min(f.y0, b.y0);
        f.y1 = Math.max(f.y1, b.y1);
      }
      f.x1 = Math.max(f.x1, g.width);
    }
    return f;
  }

  field(path) {
    const [section, name] = path.split('.');
    return name === undefined ? this.form[section] : this.form[section]?.[name];
  }

  setField(path, value) {
    const [section, name] = path.split('.');
    if (name === undefined) this.form[section] = value;
    else this.form[section][name] = value;
  }

  toForm() {
    const form = structuredClone(this.form);
    form.glyphs = this.glyphs.map((g) => ({
      ...g.entry,
      width: g.width,
      strokes: formatStrokes(g.ops),
    }));
    return form;
  }

  // After a save: the server's new form brings the new layout; the glyphs are already the
  // page's own.
  adoptSaved(form) {
    const mine = new Map(this.glyphs.map((g) => [g.code, g]));
    this.form = form;
    for (const entry of form.glyphs ?? []) {
      const g = mine.get(codeOf(entry.code));
      if (g) g.entry = entry;
    }
  }
}
