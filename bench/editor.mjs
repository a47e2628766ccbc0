// The editor's speed goals, measured in headless chromium:
//   - the page ready (sheet, glyph, preview and messages shown) for a font of 256 glyphs;
//   - each frame of a drag of one point of a 300-point glyph;
//   - each frame of a drag of a selection of 100 points (a rubber band's) of another 300-point
//     glyph, the other 200 standing still.
//   node bench/editor.mjs STROKEFONT [RUNS]   (bench/editor.sh runs it with playwright-core)
//
// Ready is the 'editor-ready' mark, from the start of the navigation. A frame is the time of a
// pointer move's handlers plus that of the frame that draws it, from its start (the first
// requestAnimationFrame callback) to the first task after it: the redraw, style, layout and
// paint on the page's thread; not the wait for the frame to begin. The pointer moves one grid
// unit at a time, a frame apart.
//
// Both are wall-clock times, which other work on the machine stretches. So each is also given
// as the page thread's own processor time, from a trace of the browser: the tasks of the load up
// to the mark, and the tasks from one pointer move to the next.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, run, startEditor } from '../tests/browser/browser.mjs';

const [strokefont, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 5);
const work = mkdtempSync(join(tmpdir(), 'skrib-editor-bench-'));

// 100 points on the left of the grid (X -60..-2), 200 on the right (X 2..60), one line each.
function selectionGlyph() {
  const line = (n, x0) => Array.from({ length: n }, (_, i) => `${i === 0 ? 'M' : 'L'}${x0 + (i % 30) * 2},${Math.floor(i / 30) * 6 - 30 + (i % 2)}`);
  return [...line(100, -60), ...line(200, 2)].join(' ');
}

// 256 glyphs, each a different small figure; 'A' a zigzag of 300 points, 'B' the glyph whose
// 100 points are dragged together.
function bigFont() {
  const glyphs = [];
  for (let code = 0; code < 256; code++) {
    let strokes;
    if (code === 0x42) {
      strokes = selectionGlyph();
    } else if (code === 0x41) {
      const pts = [];
      for (let i = 0; i < 300; i++) {
        const row = Math.floor(i / 30);
        const col = i % 30;
        pts.push(`${i === 0 ? 'M' : 'L'}${(row % 2 ? 29 - col : col) * 2 - 30},${row * 6 - 30 + (col % 2)}`);
      }
      strokes = pts.join(' ');
    } else {
      const a = code % 16;
      const b = Math.floor(code / 16);
      strokes = `M0,0 L${a},14 L10,${b} M2,5 L8,${(a + b) % 14} L${b},${a} M1,1 L9,9 L1,9 L9,1`;
    }
    glyphs.push({ code, width: 12, strokes });
  }
  return { skrib_font: 1, header: { cap: 14, base: 0, dec: -4 }, glyphs };
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { n: s.length, median: q(0.5), p95: q(0.95), max: s[s.length - 1] };
};
const ms = (x) => `${x.toFixed(1)} ms`;

const TRACE_CATEGORIES = ['toplevel', 'devtools.timeline', 'blink.user_timing'];

// The page's main thread in a trace, and its top-level tasks as [start, thread time] in µs.
function mainThreadTasks(events) {
  const main = events.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const ids = new Set(main.map((e) => `${e.pid}:${e.tid}`));
  const onMain = (e) => ids.has(`${e.pid}:${e.tid}`);
  const tasks = events
    .filter((e) => onMain(e) && e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask')
    .map((e) => [e.ts, e.tdur ?? e.dur]);
  return { tasks, onMain };
}

async function traced(browser, page, path, action) {
  await browser.startTracing(page, { path, categories: TRACE_CATEGORIES });
  await action();
  await browser.stopTracing();
  const t = JSON.parse(readFileSync(path, 'utf8'));
  return t.traceEvents ?? t;
}

// Waits for the ready mark without polling the page (a poll would be work on its thread).
const untilReady = (page) => page.evaluate(() => new Promise((resolve) => {
  if (document.documentElement.dataset.ready) resolve();
  else document.addEventListener('editor-ready', resolve, { once: true });
}));

// The frames of a drag in glyph `code`, from the point `grab` finds (after whatever selecting it
// does), one grid unit a frame apart.
async function measureDrag(browser, page, code, grab) {
  await page.click(`#sheet [data-code="${code}"]`);
  const points = await page.$$eval('#canvas .points .pt', (p) => p.length);
  const box = await grab();
  await page.evaluate(() => {
    // A move's handlers (from the first listener to the last), then its frame: from the frame's
    // start (the first requestAnimationFrame callback) to the first task after it.
    window.frameTimes = [];
    let start = 0;
    let handled = 0;
    window.addEventListener('pointermove', () => {
      start = performance.now();
      requestAnimationFrame(() => {
        const frameStart = performance.now();
        const handlers = handled - start;
        setTimeout(() => window.frameTimes.push(handlers + performance.now() - frameStart), 0);
      });
    }, { capture: true });
    window.addEventListener('pointermove', () => { handled = performance.now(); });
  });
  const unit = await page.evaluate(() => window.editorState().view.ppu);
  const x0 = box.x + box.width / 2;
  const y0 = box.y + box.height / 2;
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  const events = await traced(browser, page, join(work, 'drag.json'), async () => {
    for (let i = 1; i <= 120; i++) {
      await page.mouse.move(x0 + (i % 40) * unit, y0 - Math.floor(i / 40) * unit);
      await frame();
    }
  });
  await page.mouse.up();
  await frame();
  const frames = await page.evaluate(() => window.frameTimes);
  // The page keeps its listeners: reloaded, so that the next measure counts only its own.
  await page.reload();
  await untilReady(page);
  if (process.env.FRAMES) console.log(frames.map((f) => f.toFixed(1)).join(' '));
  // The thread time of every task from one pointer move to the next.
  const { tasks, onMain } = mainThreadTasks(events);
  const moves = events
    .filter((e) => onMain(e) && e.name === 'EventDispatch' && e.args?.data?.type === 'pointermove')
    .map((e) => e.ts)
    .sort((a, b) => a - b);
  const frameCpu = moves.map((from, i) => {
    const to = moves[i + 1] ?? Infinity;
    return tasks.filter(([ts]) => ts >= from - 1000 && ts < to - 1000).reduce((a, [, d]) => a + d, 0) / 1000;
  });
  return { points, frames, frameCpu };
}

try {
  const json = join(work, 'big.json');
  const font = join(work, 'big.skf');
  writeFileSync(json, JSON.stringify(bigFont()));
  run(strokefont, ['compile', json, '-o', font]);
  const server = await startEditor(strokefont, font);
  const browser = await launchBrowser();
  const page = await browser.newPage({ viewport: { width: 1400, height: 860 } });

  const ready = [];
  const readyCpu = [];
  for (let k = 0; k < runs + 1; k++) {
    await page.goto('about:blank');
    const events = await traced(browser, page, join(work, 'load.json'), async () => {
      await page.goto(server.address, { waitUntil: 'commit' });
      await untilReady(page);
    });
    const t = await page.evaluate(() => performance.getEntriesByName('editor-ready')[0].startTime);
    const { tasks, onMain } = mainThreadTasks(events);
    const mark = events.find((e) => e.name === 'editor-ready' && onMain(e));
    const cpu = tasks.filter(([ts]) => !mark || ts <= mark.ts).reduce((a, [, d]) => a + d, 0) / 1000;
    if (k > 0) {  // the first load also fills the browser's caches
      ready.push(t);
      readyCpu.push(cpu);
    }
  }
  const cells = await page.$$eval('#sheet [data-code]', (c) => c.length);

  const one = await measureDrag(browser, page, '0x41', async () => page.locator('#canvas .pt[data-index="150"]').boundingBox());
  const many = await measureDrag(browser, page, '0x42', async () => {
    // A rubber band around the 100 points on the left, then the drag of one of them.
    const at = async (x, y) => {
      const box = await page.locator('#canvas').boundingBox();
      const v = await page.evaluate(() => window.editorState().view);
      return { x: box.x + box.width / 2 + (x - v.cx) * v.ppu, y: box.y + box.height / 2 - (y - v.cy) * v.ppu };
    };
    const [from, to] = [await at(-61, -31), await at(-1, 0)];
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 4 });
    await page.mouse.up();
    const selected = await page.$$eval('#canvas .pt.selected', (p) => p.length);
    if (selected !== 100) throw new Error(`the band selected ${selected} points, not 100`);
    return page.locator('#canvas .pt[data-index="50"]').boundingBox();
  });

  const r = stats(ready);
  const rc = stats(readyCpu);
  console.log(`font: ${cells} glyphs in the sheet; the dragged glyphs have ${one.points} and ${many.points} points`);
  console.log(`ready (goal: under 300 ms), over ${r.n} loads:`);
  console.log(`  wall clock          median ${ms(r.median)}, max ${ms(r.max)}`);
  console.log(`  page thread's time  median ${ms(rc.median)}, max ${ms(rc.max)}`);
  for (const [what, m] of [['one point', one], ['a selection of 100 points', many]]) {
    const f = stats(m.frames);
    const fc = stats(m.frameCpu);
    console.log(`frames of a drag of ${what} (goal: every one under 16 ms), over ${f.n} moves:`);
    console.log(`  wall clock          median ${ms(f.median)}, p95 ${ms(f.p95)}, max ${ms(f.max)}`);
    console.log(`  page thread's time  median ${ms(fc.median)}, p95 ${ms(fc.p95)}, max ${ms(fc.max)}`);
  }
  await browser.close();
  server.child.kill('SIGINT');
  await server.exited();
} finally {
  rmSync(work, { recursive: true, force: true });
}
