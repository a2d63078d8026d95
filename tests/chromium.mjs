// Headless Chromium for the browser checks: found on the PATH, started with a
// fresh profile and without the background traffic that a closed network refuses.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// The browser's path, or null when there is none on the PATH.
export function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

// Starts the browser with a window of size [width, height]; close() ends it
// and removes its profile.
export async function startChromium(executablePath, size, extraFlags = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zaf-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ...extraFlags, `--user-data-dir=${profile}`, `--window-size=${size[0]},${size[1]}`];
  // Chromium refuses to start as root with its sandbox; users are not root.
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, args: flags, headless: true,
                                           userDataDir: profile });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
