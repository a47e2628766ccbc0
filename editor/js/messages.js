// Compile and check messages, each placed beside the glyph it concerns. A message names its
// glyph as "code 0x41" (the check's findings and the writer's errors) or by its place in the
// form, "glyphs[3]..." (the compile's errors); the rest concern the font as a whole.
import { codeHex, codeLabel } from './font.js';

export function messageCode(text, form) {
  const byCode = /\bcode 0x([0-9a-f]{2})\b/i.exec(text);
  if (byCode) return parseInt(byCode[1], 16);
  const byIndex = /\bglyphs\[(\d+)\]/.exec(text);
  if (byIndex && form?.glyphs?.[Number(byIndex[1])]) {
    const code = form.glyphs[Number(byIndex[1])].code;
    return typeof code === 'number' ? code : /^0x/i.test(code) ? parseInt(code, 16) : code.codePointAt(0);
  }
  return null;
}

export class Messages {
  constructor(all, beside, onOpen) {
    this.all = all;
    this.beside = beside;
    this.onOpen = onOpen;
    this.list = [];  // {severity, text, code}
    all.addEventListener('click', (e) => {
      const item = e.target.closest('[data-code]');
      if (item) this.onOpen(parseInt(item.dataset.code, 16));
    });
  }

  // The findings of a check: {diagnostics: [{severity, text, position, code}]}, each with the
  // code of the glyph it concerns (null for the font as a whole).
  fromCheck(check) {
    this.list = (check?.diagnostics ?? []).map((d) => ({
      severity: d.severity,
      text: d.text,
      code: d.code ?? null,
    }));
  }

  // A compile's error: {where, message}.
  fromCompile(error, form) {
    const text = error.where ? `${error.where}: ${error.message}` : error.message;
    this.list = [{ severity: 'error', text, code: messageCode(text, form) }];
  }

  forCode(code) {
    return this.list.filter((m) => m.code === code);
  }

  render(currentCode, sheet) {
    sheet.clearMarks();
    for (const m of this.list) if (m.code !== null && m.severity === 'error') sheet.mark(m.code, 'error');
    for (const m of this.list) {
      if (m.code !== null && m.severity !== 'error' && !this.list.some((o) => o.code === m.code && o.severity === 'error')) sheet.mark(m.code, 'warning');
    }
    this.all.replaceChildren(...this.list.map((m) => item(m, true)));
    if (this.list.length === 0) {
      const li = document.createElement('li');
      li.className = 'none';
      li.textContent = 'No messages.';
      this.all.append(li);
    }
    this.beside.replaceChildren(...this.forCode(currentCode).map((m) => item(m, false)));
  }
}

function item(m, linked) {
  const li = document.createElement('li');
  li.className = m.severity;
  if (linked && m.code !== null) {
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset.code = codeHex(m.code);
    b.textContent = codeLabel(m.code);
    b.title = 'open this glyph';
    li.append(b, ' ');
  }
  li.append(`${m.severity}: ${m.text}`);
  return li;
}
