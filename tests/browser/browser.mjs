// What the browser tests and the benchmark share: starting strokefont edit on a font and
// Debian's chromium (or the one CHROMIUM names) under playwright-core.
import { spawn, execFileSync } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM to a Chromium binary)');
}

// Flags for a machine without a network: no first-run, sync, component or other background
// fetches. (Playwright turns the sandbox off itself.)
export async function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
    ],
  });
}

export function run(program, args) {
  return execFileSync(program, args, { encoding: 'utf8' });
}

// Starts `strokefont edit FONT` and resolves to {process, address} once it prints its address.
export function startEditor(strokefont, font, extraArgs = []) {
  const child = spawn(strokefont, ['edit', font, ...extraArgs], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, stderr })));
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const line = out.split('\n')[0];
      if (out.includes('\n')) resolve({ child, address: line, exited: () => exited });
    });
    exited.then((r) => reject(new Error(`strokefont edit ended before serving: ${r.code} ${r.stderr}`)));
  });
}
