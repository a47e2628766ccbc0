// The font as the page edits it: the JSON form the server gave, with each glyph's strokes
// read into operations. Saving writes the form back with the edited glyphs' strokes and
// widths; everything else (the layout among it) goes back as it came, so that compile moves
// only what was edited.
import { bounds, clampWidth, formatStrokes, limits, parseStrokes } from './strokes.js';

export function codeOf(field) {
  if (typeof field === 'number') return field;
  if (/^0x[0-9a-f]{1,2}$/i.test(field)) return parseInt(field, 16);
  return field.codePointAt(0);
}

export function codeHex(code) {
  return '0x' + code.toString(16).padStart(2, '0');
}

// The character a code stands for in the font's code page (the command's), or null.
export function codeChar(code) {
  const cp = limits.characters[code];
  return cp === null || cp === undefined ? null : String.fromCodePoint(cp);
}

// The code of a character in the font's code page, or null when the page has none.
export function charCode(ch) {
  const cp = ch.codePointAt(0);
  const code = limits.characters.indexOf(cp);
  return code >= 0 ? code : null;
}

// "41 A" as the sheet labels a cell: the code in hexadecimal, and its character when it has
// one to show.
export function codeLabel(code) {
  const hex = code.toString(16).toUpperCase().padStart(2, '0');
  const ch = codeChar(code);
  const printable = ch !== null && /\P{C}/u.test(ch) && !/\s/u.test(ch);
  return printable ? `${hex} ${ch}` : hex;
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

  // The codes the font's tables hold: the header's range, as far as the glyphs reach.
  range() {
    const h = this.form.header;
    let first = typeof h.first === 'number' ? h.first : (this.glyphs[0]?.code ?? 0x20);
    let last = typeof h.nchrs === 'number' ? first + h.nchrs - 1 : first - 1;
    for (const g of this.glyphs) {
      first = Math.min(first, g.code);
      last = Math.max(last, g.code);
    }
    return { first, last };
  }

  // Whether a glyph of `code` fits the format's tables: the first code is a signed byte.
  canAdd(code) {
    const r = this.range();
    return code >= limits.codes[0] && code <= limits.codes[1] && Math.min(r.first, code) <= limits.firstMax;
  }

  // A new glyph, drawn nothing yet, its width the average of the font's (or half its height).
  addGlyph(code, from = null) {
    const widths = this.glyphs.filter((g) => g.code !== 0x20).map((g) => g.width);
    const width = from ? from.width : widths.length ? clampWidth(widths.reduce((a, b) => a + b, 0) / widths.length) : this.missingAdvance();
    const g = { code, entry: { code: codeHex(code) }, width, ops: from ? from.ops.map((o) => ({ ...o })) : [] };
    this.insert(g);
    return g;
  }

  // Puts a glyph (new, or removed before) in its place, widening the range to it.
  insert(g) {
    const r = this.range();
    const first = Math.min(r.first, g.code);
    const last = Math.max(r.last, g.code);
    this.form.header.first = first;
    this.form.header.nchrs = last - first + 1;
    const at = this.glyphs.findIndex((o) => o.code > g.code);
    this.glyphs.splice(at < 0 ? this.glyphs.length : at, 0, g);
    this.byCode.set(g.code, g);
  }

  // The range set to first..last, which must hold every glyph and lie within the format's
  // limits; an Error saying why not, and nothing changed, otherwise.
  setRange(first, last) {
    if (first < limits.codes[0] || first > limits.firstMax) throw new Error(`the first code must lie in ${codeHex(limits.codes[0])}..${codeHex(limits.firstMax)}`);
    if (last > limits.codes[1] || last < first) throw new Error(`the last code must lie in ${codeHex(first)}..${codeHex(limits.codes[1])}`);
    const out = this.glyphs.find((g) => g.code < first || g.code > last);
    if (out) throw new Error(`${codeHex(out.code)} has a glyph; a range leaves out none`);
    this.form.header.first = first;
    this.form.header.nchrs = last - first + 1;
  }

  // Takes a glyph out (its code stays in the range, undefined); returns it, for undo.
  removeGlyph(code) {
    const g = this.byCode.get(code);
    if (!g) return null;
    const r = this.range();
    this.glyphs.splice(this.glyphs.indexOf(g), 1);
    this.byCode.delete(code);
    this.form.header.first = r.first;
    this.form.header.nchrs = r.last - r.first + 1;
    return g;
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
    // The range as the sheet shows it, kept beyond the glyphs by the layout.
    const r = this.range();
    form.header.first = r.first;
    form.header.nchrs = r.last - r.first + 1;
    form.layout ??= {};
    return form;
  }

  // After a save: the server's new form brings the new layout and the fields the layout sets;
  // the glyphs and the fields typed in are the page's own (one typed while the save was under
  // way among them).
  adoptSaved(form) {
    const mine = new Map(this.glyphs.map((g) => [g.code, g]));
    this.form.layout = form.layout;
    for (const [section, names] of [['header', ['first', 'nchrs', 'cdefs']], ['prefix', ['font_size', 'header_size']]]) {
      for (const name of names) {
        if (form[section]?.[name] !== undefined) this.form[section][name] = form[section][name];
      }
    }
    for (const entry of form.glyphs ?? []) {
      const g = mine.get(codeOf(entry.code));
      if (g) g.entry = entry;
    }
  }
}
