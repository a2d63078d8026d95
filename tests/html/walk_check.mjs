// Walks through the pages of the small drawings made for the walk-through in
// headless Chromium and checks what a person would find, against figures
// worked out by hand from each drawing (see each case):
//   wall     a wall stops the walker, who slides along it; a label behind
//            it is hidden and shows from the other side; a touch drag
//            turns, a two-finger move walks; a click on the plan view
//            walks there; the picture button saves a PNG of the canvas's size;
//   stairs   the flight carries the walker up 2.0 m, and off the landing's
//            edge it falls back to the ground;
//   storeys  the storey picker draws no triangle of the storey above, and
//            its choice survives a reload; the layer list tells layers of
//            one name apart; the counts say what is shown;
//            a 4 m wall measures 4.00 m;
//   labels   of 40 labels in a row, only the nearest 31 show, fading past 15 m.
// Exits 77 (skipped) when no Chromium is on the PATH.
//
//   node tests/html/walk_check.mjs PAGES_DIR    (holds wall/, stairs/, storeys/, labels/)
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { findChromium, startChromium } from '../chromium.mjs';

const pages = process.argv[2];
if (!pages) {
  console.error('usage: walk_check.mjs PAGES_DIR');
  process.exit(2);
}
const chromium = findChromium();
if (chromium === null) {
  console.log('walk check skipped: no chromium on the PATH (Debian package chromium)');
  process.exit(77);
}

const near = (value, expected, within) => Math.abs(value - expected) <= within;
const fixed = (values) => `(${values.map((v) => v.toFixed(3)).join(', ')})`;

async function open(browser, name, problems, hash = '') {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 960, height: 640, hasTouch: true });
  tab.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
  tab.on('pageerror', (error) => problems.push(`page error: ${error}`));
  await tab.goto(pathToFileURL(path.join(pages, name, 'zaf_vrml.html')).href + hash, { waitUntil: 'load' });
  await tab.waitForFunction(() => document.body.dataset.ready !== undefined, { timeout: 60000 });
  if ((await tab.evaluate(() => document.body.dataset.ready)) !== 'true') throw new Error('the scene was not shown');
  return tab;
}

// The wall runs along x at z = 0 (the drawing's y = 0), 10 m long and 2.4 m
// high; the model's box is that wall alone, so the walker starts 2 m in
// front of it at (0, 0, 2), facing it (heading 0, towards -z).
async function wall(browser, problems) {
  const tab = await open(browser, 'wall', problems);
  await tab.evaluate(() => window.zafViewer.setMode('walk'));
  const start = await tab.evaluate(() => window.zafViewer.feet());
  if (!near(start[0], 0, 1e-6) || !near(start[1], 0, 1e-6) || !near(start[2], 2, 1e-6))
    problems.push(`the walker starts at ${fixed(start)}, not 2 m in front of the wall (0, 0, 2)`);

  // The label "behind" stands 1 m behind the wall: from the start the wall hides it.
  if ((await tab.evaluate(() => window.zafViewer.shownLabels())).includes('behind'))
    problems.push('the label behind the wall shows through it');

  // 5 m straight on: the body (0.25 m) stops at the wall, z = 0.25.
  const [, eyeY, eyeZ] = await tab.evaluate(() => window.zafViewer.walk(1, 0, 5));
  if (eyeZ < 0.2 || eyeZ > 0.3) problems.push(`walking 5 m at the wall left the eye at z = ${eyeZ.toFixed(3)}, not 0.25`);
  if (!near(eyeY, 1.6, 1e-6)) problems.push(`the eye is at ${eyeY} on flat ground, not 1.6`);

  // At 45° to the left, 4 m: 2.47 m take it to the wall (z from 2 to 0.25,
  // x to -1.75), the remaining 1.53 m slide along it by 1.53 cos 45° = 1.08 m:
  // x = -2.83.
  await tab.evaluate(() => window.zafViewer.place(0, 2, Math.PI / 4));
  const slid = await tab.evaluate(() => window.zafViewer.walk(1, 0, 4));
  if (!near(slid[0], -2.83, 0.1) || slid[2] < 0.2 || slid[2] > 0.3)
    problems.push(`walking at 45° along the wall ended at ${fixed(slid)}, not (-2.83, 1.6, 0.25)`);

  // From the other side, 2 m before the label and facing it, it shows.
  await tab.evaluate(() => window.zafViewer.place(0, -3, Math.PI));
  if (!(await tab.evaluate(() => window.zafViewer.shownLabels())).includes('behind'))
    problems.push('the label in view from behind the wall does not show');

  // Touch: one finger dragged 100 px to the left turns the view to the left
  // by 0.4 rad; two fingers moved 50 px up walk 1 m ahead.
  await tab.evaluate(() => window.zafViewer.place(0, 2, 0));
  const client = await tab.createCDPSession();
  const touch = (type, points) => client.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id })),
  });
  await touch('touchStart', [[500, 300]]);
  for (let x = 480; x >= 400; x -= 20) await touch('touchMove', [[x, 300]]);
  await touch('touchEnd', []);
  const heading = await tab.evaluate(() => window.zafViewer.heading());
  if (!near(heading, 0.4, 0.02)) problems.push(`a one-finger drag of 100 px turned the walker to ${heading.toFixed(3)}, not 0.4`);
  await tab.evaluate(() => window.zafViewer.place(0, 6, 0));
  await touch('touchStart', [[450, 400], [550, 400]]);
  for (let y = 390; y >= 350; y -= 10) await touch('touchMove', [[450, y], [550, y]]);
  await touch('touchEnd', []);
  const walked = await tab.evaluate(() => window.zafViewer.feet());
  if (!near(walked[2], 5, 0.05) || !near(walked[0], 0, 0.05))
    problems.push(`a two-finger move of 50 px up took the walker to ${fixed(walked)}, not (0, 0, 5)`);

  // A click on the plan view at (3, 4) walks there, onto the ground. The
  // plan is 10 m wide on some 148 pixels: a pixel is 0.07 m.
  await tab.evaluate(() => window.zafViewer.setMode('orbit'));
  const [mx, my] = await tab.evaluate(() => window.zafViewer.mapOf(3, 4));
  await tab.mouse.click(mx, my);
  const picked = await tab.evaluate(() => [window.zafViewer.mode(), ...window.zafViewer.feet()]);
  if (picked[0] !== 'walk' || !near(picked[1], 3, 0.07) || picked[2] !== 0 || !near(picked[3], 4, 0.07))
    problems.push(`a click on the plan at (3, 4) left the walker ${picked[0]} at ${fixed(picked.slice(1))}`);

  // The picture button saves the canvas as a PNG of its size.
  await tab.evaluate(() => {
    window.savedPicture = new Promise((resolve) => {
      HTMLAnchorElement.prototype.click = function keep() { resolve({ href: this.href, name: this.download }); };
    });
  });
  await tab.click('#picture');
  const picture = await tab.evaluate(async () => {
    const { href, name } = await window.savedPicture;
    const blob = await (await fetch(href)).blob();
    const image = await createImageBitmap(blob);
    const canvas = document.querySelector('#view canvas');
    return { type: blob.type, name, width: image.width, height: image.height, canvas: [canvas.width, canvas.height] };
  });
  if (picture.type !== 'image/png' || picture.width !== picture.canvas[0] || picture.height !== picture.canvas[1])
    problems.push(`the picture is ${picture.type} ${picture.width} x ${picture.height}, the canvas ${picture.canvas.join(' x ')}`);
  if (picture.name !== 'zaf_vrml.png') problems.push(`the picture is named ${picture.name}`);
  await tab.close();
}

// Treads 1 m wide and 0.3 m deep from the drawing's y = 0 north, at 0.2,
// 0.4 ... 1.8 m, then a landing at 2.0 m up to y = 4.7 m; centred, the
// flight starts at z = 2.35 and the landing spans z from -0.35 to -2.35.
// The walker starts at z = 4.35.
async function stairs(browser, problems) {
  const tab = await open(browser, 'stairs', problems);
  const up = await tab.evaluate(() => window.zafViewer.walk(1, 0, 6));
  if (!near(up[2], -1.65, 0.05) || !near(up[1], 3.6, 0.05))
    problems.push(`6 m up the stairs the eye is at ${fixed(up)}, not (0, 3.6, -1.65)`);
  await tab.evaluate(() => window.zafViewer.walk(1, 0, 2));
  const down = await tab.evaluate(() => window.zafViewer.walk(0, 0, 2));
  if (!near(down[2], -3.65, 0.05) || !near(down[1], 1.6, 1e-6))
    problems.push(`off the landing's edge the eye is at ${fixed(down)}, not (0, 1.6, -3.65)`);
  await tab.close();
}

// Storey 1 (group "ground", level 0) has two walls of 4 m: 4 triangles;
// storey 2 (group "#lv3", level 3) has three: 6 triangles.
async function storeys(browser, problems) {
  let tab = await open(browser, 'storeys', problems);
  const triangles = () => tab.evaluate(() => window.zafViewer.render().triangles);
  const choose = (value) => tab.select('#storey', value);
  const cases = [['all', 10], ['up1', 4], ['only2', 6], ['up2', 10], ['up1', 4]];
  for (const [value, expected] of cases) {
    await choose(value);
    const drawn = await triangles();
    if (drawn !== expected) problems.push(`storeys ${value}: ${drawn} triangles drawn, not ${expected}`);
  }
  await tab.reload({ waitUntil: 'load' });
  await tab.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 60000 });
  const kept = await tab.evaluate(() => [document.getElementById('storey').value, window.zafViewer.render().triangles]);
  if (kept[0] !== 'up1' || kept[1] !== 4) problems.push(`after a reload the storeys are ${kept[0]} with ${kept[1]} triangles, not up1 with 4`);

  // A layer's tick survives a reload too.
  await choose('all');
  await tab.click('#layer-list li.group:nth-child(2) li input');
  await tab.reload({ waitUntil: 'load' });
  await tab.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 60000 });
  const hidden = await tab.evaluate(() => [location.hash, window.zafViewer.render().triangles]);
  if (hidden[0] !== '#hide=1.0' || hidden[1] !== 4) problems.push(`after hiding group 2's layer and a reload: ${hidden.join(', ')}, not #hide=1.0, 4`);
  await tab.close();

  tab = await open(browser, 'storeys', problems);
  const panel = await tab.evaluate(() => ({
    rows: [...document.querySelectorAll('#layer-list li:not(.group) label')].map((e) => e.textContent),
    swatches: [...document.querySelectorAll('#layer-list .swatch')].map((e) => e.style.background),
    counts: ['faces', 'solids', 'lines', 'labels', 'lights'].map((k) => document.getElementById(`count-${k}`).textContent),
  }));
  const rows = ['brick (ground, layer 0)', '#vrf00', 'brick (ground, layer 2)', 'brick (#lv3)'];
  if (JSON.stringify(panel.rows) !== JSON.stringify(rows)) problems.push(`the layer rows are ${JSON.stringify(panel.rows)}`);
  if (JSON.stringify(panel.swatches) !== JSON.stringify(['rgb(255, 0, 0)'])) problems.push(`the swatches are ${JSON.stringify(panel.swatches)}`);
  const counts = ['5 walls and faces', 'no solids', 'no lines', '3 labels', 'no lights'];
  if (JSON.stringify(panel.counts) !== JSON.stringify(counts)) problems.push(`the counts are ${JSON.stringify(panel.counts)}`);

  // The south wall of the ground storey runs from (-2, 0, 2) to (2, 0, 2):
  // seen from 7 m in front at its foot, a click 4 px inside each lower corner takes the corner.
  await tab.evaluate(() => window.zafViewer.lookFrom([0, 0.3, 9], [0, 0.3, 2]));
  await tab.click('#measure');
  const [a, b] = await tab.evaluate(() => [window.zafViewer.screenOf([-2, 0, 2]), window.zafViewer.screenOf([2, 0, 2])]);
  await tab.mouse.click(a[0] + 4, a[1] - 4);
  await tab.mouse.click(b[0] - 4, b[1] - 4);
  const readout = await tab.evaluate(() => document.getElementById('readout').textContent);
  if (readout !== 'Distance: 4.00 m') problems.push(`measuring the 4 m wall reads "${readout}"`);
  await tab.keyboard.press('Escape');
  if (!(await tab.evaluate(() => document.getElementById('readout').hidden))) problems.push('Escape did not end measuring');
  await tab.close();
}

// The labels t0 to t39 stand at z = 3 + 0.5 k, 1.2 m up; the walker at
// (0, 0.5) faces them (+z) with the eye at 1.6 m, so label k is
// sqrt((2.5 + 0.5 k)^2 + 0.4^2) m away. A window of 960 x 640 shows
// 960 * 640 / 20000 = 31 of them: t0 to t30. The fade runs from 15 m
// (the model is small) to 30 m: t30, 17.505 m away, shows at 0.83.
async function labels(browser, problems) {
  const tab = await open(browser, 'labels', problems);
  await tab.evaluate(() => window.zafViewer.place(0, 0.5, Math.PI));
  const shown = await tab.evaluate(() => window.zafViewer.shownLabels());
  const nearest = Array.from({ length: 31 }, (_, k) => `t${k}`);
  if (JSON.stringify([...shown].sort()) !== JSON.stringify([...nearest].sort()))
    problems.push(`the labels shown are ${shown.join(' ')}, not t0 to t30`);
  const fade = await tab.evaluate(() => Object.fromEntries([...document.querySelectorAll('#labels .label')]
    .filter((e) => ['t0', 't30'].includes(e.textContent)).map((e) => [e.textContent, e.style.opacity])));
  if (fade.t0 !== '1' || fade.t30 !== '0.83') problems.push(`the labels fade as ${JSON.stringify(fade)}, not t0 1, t30 0.83`);
  // The switch hides them all.
  await tab.click('#labels-on');
  const none = await tab.evaluate(() => window.zafViewer.shownLabels());
  if (none.length !== 0) problems.push(`with the labels switched off ${none.length} show`);
  await tab.close();
}

const chrome = await startChromium(chromium, [960, 640], ['--enable-unsafe-swiftshader']);
let failed = 0;
const cases = { wall, stairs, storeys, labels };
try {
  for (const [name, check] of Object.entries(cases)) {
    const problems = [];
    try {
      await check(chrome.browser, problems);
    } catch (error) {
      problems.push(`the check stopped: ${error}`);
    }
    console.log(`${problems.length === 0 ? 'ok' : 'FAIL'} ${name}`);
    for (const problem of problems) console.log(`  ${problem}`);
    if (problems.length > 0) failed += 1;
  }
} finally {
  await chrome.close();
}
console.log(`walk check: ${Object.keys(cases).length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
