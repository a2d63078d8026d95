// Pictures of a walk-through page for the README, as headless Chromium shows
// it from file://: a walk at eye height (the walker standing at x, z of the
// page's scene, facing the point tx, tz), the storeys up to the first with
// those above lifted off, seen from the page's first view, and the plan view
// in the corner, enlarged, while walking.
//
//   node tools/page-pictures.mjs PAGE.html OUT_PREFIX x,z,tx,tz
// writes OUT_PREFIX-walk.png, OUT_PREFIX-storey.png and OUT_PREFIX-plan.png.
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { findChromium, startChromium } from '../tests/chromium.mjs';

const [page, prefix, where] = process.argv.slice(2);
if (!page || !prefix || !where) {
  console.error('usage: page-pictures.mjs PAGE.html OUT_PREFIX x,z,tx,tz');
  process.exit(2);
}
const [x, z, tx, tz] = where.split(',').map(Number);
const chromium = findChromium();
if (!chromium) {
  console.error('page-pictures.mjs: no chromium on the PATH');
  process.exit(1);
}
const size = [960, 600];
const chrome = await startChromium(chromium, size, ['--enable-unsafe-swiftshader']);
try {
  const tab = await chrome.browser.newPage();
  await tab.setViewport({ width: size[0], height: size[1] });
  const open = async (hash) => {
    await tab.goto(pathToFileURL(path.resolve(page)).href + hash, { waitUntil: 'load' });
    await tab.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 60000 });
  };
  const frame = () => tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));

  await open('');
  await tab.evaluate(([x, z, tx, tz]) => {
    window.zafViewer.place(x, z, Math.atan2(-(tx - x), -(tz - z)));
    window.zafViewer.render();
  }, [x, z, tx, tz]);
  await frame();
  await tab.screenshot({ path: `${prefix}-walk.png` });
  await tab.addStyleTag({ content: '#minimap { width: 320px !important; height: 320px !important; }' });
  await tab.evaluate(() => window.dispatchEvent(new Event('resize')));
  await frame();
  await (await tab.$('#minimap')).screenshot({ path: `${prefix}-plan.png` });

  await tab.goto('about:blank');
  await open('#storey=up1');
  await tab.evaluate(() => window.zafViewer.render());
  await frame();
  await tab.screenshot({ path: `${prefix}-storey.png` });
  console.log(`wrote ${prefix}-walk.png, ${prefix}-plan.png and ${prefix}-storey.png`);
} finally {
  await chrome.close();
}
