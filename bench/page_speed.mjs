// The walk-through page's speed, on demand (never a test): each page opened
// from file:// in headless Chromium with software WebGL, three times; for each
// the time from the start of its navigation to the scene read (the glTF
// loader done) and to the first picture, the median
// time of 100 frames drawn one after another (the picture and the labels,
// waited for by reading a pixel back), and, where the page has a walker,
// the time to make the solid world and the mean and longest collision
// time of 100 frames of walking. Prints the median of the openings.
//
//   node bench/page_speed.mjs [--size WxH] [--runs N] PAGE.html...
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { findChromium, startChromium } from '../tests/chromium.mjs';

const args = process.argv.slice(2);
let size = [960, 640];
let openings = 3;
const pages = [];
for (let i = 0; i < args.length; i += 1) {
  if (args[i] === '--size') size = args[++i].split('x').map(Number);
  else if (args[i] === '--runs') openings = Number(args[++i]);
  else pages.push(path.resolve(args[i]));
}
const chromium = findChromium();
if (!chromium || pages.length === 0) {
  console.error('usage: page_speed.mjs [--size WxH] [--runs N] PAGE.html...   (needs chromium on the PATH)');
  process.exit(2);
}
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? NaN : sorted[Math.floor(sorted.length / 2)];
};

async function measure(browser, file) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: size[0], height: size[1] });
  await tab.goto(pathToFileURL(file).href, { waitUntil: 'load' });
  await tab.waitForFunction(() => document.body.dataset.ready !== undefined, { timeout: 120000 });
  // A hundred frames, ten to a call, so that no call outlasts the browser's patience.
  const frames = [];
  for (let k = 0; k < 10; k += 1) {
    frames.push(...await tab.evaluate(() => {
      const canvas = document.querySelector('#view canvas');
      const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
      const pixel = new Uint8Array(4);
      const times = [];
      for (let i = 0; i < 10; i += 1) {
        const started = performance.now();
        window.zafViewer.render();
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        times.push(performance.now() - started);
      }
      return times;
    }));
  }
  const result = await tab.evaluate(() => {
    const out = { shown: window.zafTimes.shown, parsed: window.zafTimes.parsed };
    if (typeof window.zafViewer.walk === 'function') {
      out.world = window.zafViewer.world().made;
      // From the middle of the drawing (the scene's origin), Shift held: 6 m a
      // second, turning a little each frame, against the walls of the rooms there.
      window.zafViewer.place(0, 0, 0);
      const steps = [];
      const began = performance.now();
      for (let i = 0; i < 100; i += 1) {
        window.zafViewer.turn(0.01);
        const started = performance.now();
        window.zafViewer.walk(6, 0, 1 / 60);
        steps.push(performance.now() - started);
      }
      out.mean = (performance.now() - began) / 100;
      out.steps = steps;
    }
    return out;
  });
  result.frames = frames;
  await tab.close();
  return result;
}

const chrome = await startChromium(chromium, size, ['--enable-unsafe-swiftshader']);
try {
  console.log(`window ${size.join(' x ')}; medians of ${openings} openings`);
  for (const file of pages) {
    const runs = [];
    for (let i = 0; i < openings; i += 1) runs.push(await measure(chrome.browser, file));
    const shown = median(runs.map((r) => r.shown));
    const parsed = median(runs.map((r) => r.parsed));
    const frame = median(runs.map((r) => median(r.frames)));
    let line = `${file}: scene read ${parsed.toFixed(0)} ms, first picture ${shown.toFixed(0)} ms, frame ${frame.toFixed(1)} ms`;
    if (runs[0].steps) {
      const world = median(runs.map((r) => r.world));
      const step = median(runs.map((r) => r.mean));
      const longest = median(runs.map((r) => Math.max(...r.steps)));
      line += `, solid world made in ${world.toFixed(0)} ms, collision ${step.toFixed(2)} ms a frame on average (longest ${longest.toFixed(2)})`;
    }
    console.log(line);
  }
} finally {
  await chrome.close();
}
