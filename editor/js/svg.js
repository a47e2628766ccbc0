// Making SVG elements.
export const SVG_NS = 'http://www.w3.org/2000/svg';

export function svgElement(name, attributes = {}, parent = null) {
  const e = document.createElementNS(SVG_NS, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (parent) parent.appendChild(e);
  return e;
}
