// Tracing: a picture from the user's disk (PNG, JPEG or SVG) behind the glyph, to draw over,
// placed, scaled and faded with the fields under the canvas. It stays in the page: read by the
// browser as a data: address (the page may show no other), never sent to the command, never
// saved into the font. A picture is one glyph's, or every glyph's and the sheet's.
import { svgElement } from './svg.js';

const TYPES = /^image\/(png|jpeg|svg\+xml)$/;
const NAMES = /\.(png|jpe?g|svg)$/i;

export class Trace {
  // layer: the <g> of the glyph's grid the picture is drawn in (Y up); form: its fields;
  // onSheet(picture or null): the sheet's picture changed; onRefuse(text): it did not load.
  constructor({ layer, form, name, onSheet, onRefuse }) {
    this.form = form;
    this.name = name;
    this.onSheet = onSheet;
    this.onRefuse = onRefuse;
    this.byCode = new Map();  // code -> the picture of that glyph
    this.all = null;          // the picture behind every glyph, or null
    this.code = null;         // the glyph open
    // Drawn with Y down inside the grid's Y-up layer, so that the picture stands upright.
    this.image = svgElement('image', { class: 'trace', transform: 'scale(1,-1)', preserveAspectRatio: 'none' }, layer);
    this.image.style.display = 'none';
    form.addEventListener('input', () => this.fromForm());
    form.addEventListener('submit', (e) => e.preventDefault());
  }

  // The picture the open glyph shows.
  current() {
    return this.byCode.get(this.code) ?? this.all;
  }

  // A picture chosen from the disk, put behind the open glyph. Resolves once it is shown, or
  // refused (a message, nothing changed).
  async load(file, code, metrics) {
    if (!TYPES.test(file.type) && !NAMES.test(file.name)) {
      this.onRefuse(`${file.name}: not a PNG, JPEG or SVG picture; nothing changed`);
      return false;
    }
    let href;
    let size;
    try {
      href = await readAsData(file);
      size = await pictureSize(href);
    } catch {
      this.onRefuse(`${file.name}: the browser cannot show it as a picture (a damaged or empty file?); nothing changed`);
      return false;
    }
    // At first it spans the descender to the cap line, its left edge at the origin.
    const height = Math.max(1, metrics.cap - metrics.dec);
    const picture = { href, file: file.name, aspect: size.width / size.height, x: 0, y: metrics.dec, height, opacity: 0.4, scope: 'glyph' };
    this.byCode.set(code, picture);
    this.show(code);
    return true;
  }

  // Opens a glyph: its own picture, or every glyph's.
  show(code) {
    this.code = code;
    const p = code === null ? null : this.current();
    this.form.hidden = !p;
    if (!p) {
      this.image.style.display = 'none';
      return;
    }
    this.image.style.display = '';
    this.image.setAttribute('href', p.href);
    placePicture(this.image, p);
    for (const input of this.form.elements) {
      if (!input.name) continue;
      const key = input.name.slice('background.'.length);
      input.value = key === 'scope' ? p.scope : round(p[key]);
    }
    this.name.textContent = p.file;
    this.name.title = p.file;
  }

  fromForm() {
    const p = this.current();
    if (!p) return;
    const f = this.form.elements;
    const number = (name, least) => {
      const v = Number(f[name].value);
      return f[name].value !== '' && Number.isFinite(v) && v >= least ? v : p[name.slice(11)];
    };
    p.x = number('background.x', -Infinity);
    p.y = number('background.y', -Infinity);
    p.height = number('background.height', 0.5);
    p.opacity = number('background.opacity', 0);
    const scope = f['background.scope'].value;
    if (scope !== p.scope) this.moveTo(p, scope);
    placePicture(this.image, p);
    if (p === this.all) this.onSheet(p);
  }

  // One glyph's picture made every glyph's, or back.
  moveTo(p, scope) {
    p.scope = scope;
    if (scope === 'all') {
      for (const [code, q] of this.byCode) if (q === p) this.byCode.delete(code);
      this.all = p;
      this.onSheet(p);
    } else {
      if (this.all === p) this.all = null;
      this.byCode.set(this.code, p);
      this.onSheet(null);
    }
  }

  remove() {
    const p = this.current();
    if (!p) return;
    if (p === this.all) {
      this.all = null;
      this.onSheet(null);
    } else {
      this.byCode.delete(this.code);
    }
    this.show(this.code);
  }

  // Whether the page shows a picture behind the open glyph (for tests).
  state() {
    const p = this.current();
    return p ? { file: p.file, x: p.x, y: p.y, height: p.height, width: p.height * p.aspect, opacity: p.opacity, scope: p.scope } : null;
  }
}

// An <image> set where the picture lies, in font units with Y down (the glyph's own Y up,
// turned round).
export function placePicture(image, p) {
  image.setAttribute('x', p.x);
  image.setAttribute('y', -(p.y + p.height));
  image.setAttribute('width', p.height * p.aspect);
  image.setAttribute('height', p.height);
  image.setAttribute('opacity', p.opacity);
}

const round = (v) => String(Math.round(v * 100) / 100);

function readAsData(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

// The picture's size as the browser decodes it; an SVG without one is taken as square.
function pictureSize(href) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => {
      const width = img.naturalWidth || 1;
      const height = img.naturalHeight || width;
      resolve({ width, height });
    };
    img.onerror = () => reject(new Error('not a picture'));
    img.src = href;
  });
}
