// The preview: a line of text set in the font as it is edited. A moved point redraws the paths
// of its glyph (update); a change of width or text sets the line again (set). A character the
// font lacks is a dashed box.
import { charCode, codeHex } from './font.js';
import { pathData } from './strokes.js';
import { svgElement } from './svg.js';

export class Preview {
  constructor(input, svg) {
    this.input = input;
    this.svg = svg;
    input.addEventListener('input', () => this.set());
  }

  show(font) {
    this.font = font;
    this.set();
  }

  set() {
    const font = this.font;
    if (!font) return;
    const m = font.metrics();
    const line = svgElement('g', { transform: 'scale(1,-1)' });
    let x = 0;
    this.paths = new Map();  // code -> the paths that draw it
    for (const ch of this.input.value) {
      const code = charCode(ch);
      const g = code === null ? undefined : font.glyph(code);
      if (g) {
        const p = svgElement('path', { class: 'glyph-path', transform: `translate(${x} 0)`, d: pathData(g.ops), 'data-code': codeHex(g.code) }, line);
        if (!this.paths.has(g.code)) this.paths.set(g.code, []);
        this.paths.get(g.code).push(p);
        x += g.width;
      } else {
        const w = font.missingAdvance();
        svgElement('rect', { class: 'missing', x: x + 0.5, y: m.dec, width: Math.max(w - 1, 0.5), height: m.cap - m.dec }, line);
        x += w;
      }
    }
    const f = font.frame();
    const pad = 2;
    const width = Math.max(x, 1) + 2 * pad;
    this.svg.setAttribute('viewBox', `${-pad} ${-f.y1 - pad} ${width} ${f.y1 - f.y0 + 2 * pad}`);
    this.svg.setAttribute('preserveAspectRatio', 'xMinYMid meet');
    this.svg.replaceChildren(line);
  }

  update(glyph) {
    const paths = this.paths?.get(glyph.code);
    if (!paths) return;
    const d = pathData(glyph.ops);
    for (const p of paths) p.setAttribute('d', d);
  }
}
