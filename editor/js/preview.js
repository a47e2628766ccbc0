// The preview: a line of text set in the font as it is edited. Each character is a use of its
// glyph's one path, so a moved point shows here without setting the line again; a change of
// width or text sets it again. A character the font lacks is a dashed box.
import { glyphId } from './sheet.js';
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
    for (const ch of this.input.value) {
      const cp = ch.codePointAt(0);
      const g = cp < 256 ? font.glyph(cp) : undefined;
      if (g) {
        svgElement('use', { href: `#${glyphId(g.code)}`, x, 'data-code': g.code }, line);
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
}
