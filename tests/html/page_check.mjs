// Opens each walk-through page from file:// in headless Chromium and checks it
// as a user would see it: no console error and no request beyond the file
// itself; a picture that shows the model; each layer's check box hides its
// meshes and showing it again brings them back; a walk key moves the camera
// at eye height; every linked layer in sight opens its link in a new tab on a
// click, and only when it is http, https or relative; the first view is the
// file's camera (window.zafView() against the embedded glTF file); and, where
// the drawing's folder has an expect.json, that its hostile names and texts
// are shown as those characters, its links are in sight and its lines of
// lineColour show. With --pictures DIR
// the picture of each page is kept as DIR/<name of the page's folder>.png.
// Exits 77 (skipped) when no Chromium is on the PATH.
//
//   node tests/html/page_check.mjs [--pictures DIR] [--size WxH] PAGE.html...
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { findChromium, startChromium } from '../chromium.mjs';

const EyeHeight = 1.6;

const args = process.argv.slice(2);
let pictures = null;
let size = [960, 640];
const pages = [];
for (let i = 0; i < args.length; i += 1) {
  if (args[i] === '--pictures') pictures = args[++i];
  else if (args[i] === '--size') size = args[++i].split('x').map(Number);
  else pages.push(path.resolve(args[i]));
}
if (pages.length === 0) {
  console.error('usage: page_check.mjs [--pictures DIR] [--size WxH] PAGE.html...');
  process.exit(2);
}

const chromium = findChromium();
if (chromium === null) {
  console.log('page check skipped: no chromium on the PATH (Debian package chromium)');
  process.exit(77);
}

// The share of the picture that differs from its most common colour (the background).
async function modelShare(browser, png) {
  const tab = await browser.newPage();
  try {
    return await tab.evaluate(async (data) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      const counts = new Map();
      for (let i = 0; i < pixels.length; i += 4) {
        const key = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
        counts.set(key, (counts.get(key) ?? 0) + 1);
      }
      let background = 0, most = 0;
      for (const [key, count] of counts) if (count > most) [background, most] = [key, count];
      const bg = [background >> 16, (background >> 8) & 255, background & 255];
      let differing = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        const d = Math.abs(pixels[i] - bg[0]) + Math.abs(pixels[i + 1] - bg[1]) + Math.abs(pixels[i + 2] - bg[2]);
        if (d > 24) differing += 1;
      }
      return differing / (pixels.length / 4);
    }, png.toString('base64'));
  } finally {
    await tab.close();
  }
}

// Whether the page should follow the link: http, https, or relative (no
// scheme, not starting like a host name), seen independently of the viewer.
function followed(link, base) {
  if (/^https?:/i.test(link)) return new URL(link).href;
  if (/^[A-Za-z][A-Za-z0-9+.-]*:/.test(link) || /^[\\/]{2}/.test(link)) return null;
  return new URL(link, base).href;
}

// Every linked layer in sight: hovering shows its link and opens nothing; a
// click opens a followed link in a new tab and refuses any other.
async function checkLinks(tab, pageUrl, problems) {
  const spots = await tab.evaluate(() => {
    const canvas = document.querySelector('#view canvas');
    const status = document.getElementById('status');
    const found = {};
    for (let y = 4; y < innerHeight; y += 8) {
      for (let x = 4; x < innerWidth; x += 8) {
        if (document.elementFromPoint(x, y) !== canvas) continue;
        canvas.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: y, bubbles: true }));
        const text = status.hidden ? '' : status.textContent;
        if (text.startsWith('link: ') && !(text in found)) found[text] = [x, y];
      }
    }
    return found;
  });
  // What the page asks to open is recorded instead of opened, so that no link
  // leads the test anywhere.
  await tab.evaluate(() => {
    window.openedLinks = [];
    window.open = (url, target) => { window.openedLinks.push([String(url), target]); return null; };
  });
  const opened = () => tab.evaluate(() => window.openedLinks.splice(0));
  for (const [text, [x, y]] of Object.entries(spots)) {
    const link = text.slice('link: '.length);
    const url = followed(link, pageUrl);
    if ((await opened()).length !== 0) problems.push(`hovering over link ${link} opened it`);
    await tab.mouse.click(x, y);
    const asked = await opened();
    if (url !== null) {
      if (asked.length !== 1 || asked[0][0] !== url || asked[0][1] !== '_blank')
        problems.push(`a click on link ${link} did not open ${url} in a new tab: ${JSON.stringify(asked)}`);
    } else {
      const status = await tab.evaluate(() => document.getElementById('status').textContent);
      if (asked.length !== 0) problems.push(`a click on link ${link} opened it`);
      if (status !== `This link is not followed: ${link}`) problems.push(`a click on link ${link} did not refuse it`);
    }
  }
  return Object.keys(spots).map((text) => text.slice('link: '.length));
}

// The glTF document the page embeds, read here from the page's own bytes.
function embeddedGltf(file) {
  const html = fs.readFileSync(file, 'latin1');
  const start = html.indexOf('id="scene-glb">');
  const glb = Buffer.from(html.slice(start + 'id="scene-glb">'.length, html.indexOf('</script>', start)), 'base64');
  return JSON.parse(glb.subarray(20, 20 + glb.readUInt32LE(12)).toString('utf8'));
}

// The page's first view is the file's camera: the same place and turn (either
// sign of the quaternion); an overview looks through the middle of the
// model's box, which the accessors' bounds give.
function checkStartingView(json, view, problems) {
  const node = json.nodes.find((n) => n.camera !== undefined);
  if (!node) {
    problems.push('the file has no camera');
    return;
  }
  const place = node.translation ?? [0, 0, 0];
  let turn = node.rotation ?? [0, 0, 0, 1];
  if (turn.reduce((sum, q, i) => sum + q * view.quaternion[i], 0) < 0) turn = turn.map((q) => -q);
  const off = (a, b) => Math.max(...a.map((v, i) => Math.abs(v - b[i])));
  if (off(view.position, place) > 1e-6) problems.push(`the page's camera stands at ${view.position}, the file's at ${place}`);
  if (off(view.quaternion, turn) > 1e-6) problems.push(`the page's camera is turned ${view.quaternion}, the file's ${turn}`);
  if (view.mode !== 'orbit') problems.push(`the page starts in mode ${view.mode}`);
  if (json.cameras[node.camera].name !== 'overview') return;
  // A mesh's box, a corner at a time, where its node and the nodes above it put it.
  const low = [Infinity, Infinity, Infinity], high = [-Infinity, -Infinity, -Infinity];
  const parentOf = [];
  json.nodes.forEach((n, i) => (n.children ?? []).forEach((c) => (parentOf[c] = i)));
  const turned = ([x, y, z, w], v) => {
    const t = [2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])];
    return [v[0] + w * t[0] + (y * t[2] - z * t[1]), v[1] + w * t[1] + (z * t[0] - x * t[2]),
      v[2] + w * t[2] + (x * t[1] - y * t[0])];
  };
  const placed = (index, point) => {
    for (let i = index; i !== undefined; i = parentOf[i]) {
      const n = json.nodes[i];
      const s = n.scale ?? [1, 1, 1], t = n.translation ?? [0, 0, 0];
      point = turned(n.rotation ?? [0, 0, 0, 1], point.map((v, c) => v * s[c])).map((v, c) => v + t[c]);
    }
    return point;
  };
  json.nodes.forEach((n, index) => {
    if (n.mesh === undefined) return;
    for (const primitive of json.meshes[n.mesh].primitives) {
      const { min, max } = json.accessors[primitive.attributes.POSITION];
      for (let corner = 0; corner < 8; corner += 1) {
        const p = placed(index, [0, 1, 2].map((c) => (corner & (1 << c) ? max[c] : min[c])));
        for (let c = 0; c < 3; c += 1) {
          low[c] = Math.min(low[c], p[c]);
          high[c] = Math.max(high[c], p[c]);
        }
      }
    }
  });
  const middle = low.map((v, c) => (v + high[c]) / 2);
  const size = Math.hypot(...high.map((v, c) => v - low[c]));
  // The line of sight is the camera's -Z turned by its quaternion.
  const [x, y, z, w] = view.quaternion;
  const ahead = [-2 * (x * z + w * y), -2 * (y * z - w * x), -(1 - 2 * (x * x + y * y))];
  const to = middle.map((v, c) => v - view.position[c]);
  const along = to.reduce((sum, v, c) => sum + v * ahead[c], 0);
  const aside = Math.hypot(...to.map((v, c) => v - along * ahead[c]));
  // The page's model has its positions rounded to within a quarter millimetre,
  // the camera was aimed before: the middle may lie that much aside.
  if (!(along > 0) || aside > 1e-6 * Math.max(size, 1) + 0.0005)
    problems.push(`the overview misses the model's middle ${middle} by ${aside} m`);
}

// The share of the picture in the given colour, and whether the picture's most
// common colour (its background) is another.
async function colourShare(browser, png, rgb) {
  const tab = await browser.newPage();
  try {
    return await tab.evaluate(async (data, colour) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      const counts = new Map();
      let matching = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        const key = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
        counts.set(key, (counts.get(key) ?? 0) + 1);
        const d = Math.abs(pixels[i] - colour[0]) + Math.abs(pixels[i + 1] - colour[1]) + Math.abs(pixels[i + 2] - colour[2]);
        if (d <= 24) matching += 1;
      }
      let background = 0, most = 0;
      for (const [key, count] of counts) if (count > most) [background, most] = [key, count];
      const bg = [background >> 16, (background >> 8) & 255, background & 255];
      const apart = Math.abs(bg[0] - colour[0]) + Math.abs(bg[1] - colour[1]) + Math.abs(bg[2] - colour[2]) > 24;
      return { share: matching / (pixels.length / 4), apart };
    }, png.toString('base64'), rgb);
  } finally {
    await tab.close();
  }
}

const frame = (tab) => tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));

async function checkPage(browser, file, problems) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: size[0], height: size[1] });
  const pageUrl = pathToFileURL(file).href;
  tab.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
  tab.on('pageerror', (error) => problems.push(`page error: ${error}`));
  tab.on('dialog', async (dialog) => {
    problems.push(`a dialog opened: ${dialog.message()}`);
    await dialog.dismiss();
  });
  // Only the page itself, the scene's own images (blob:) and data: URLs may be asked for.
  tab.on('request', (request) => {
    const url = request.url();
    if (url !== pageUrl && !url.startsWith('blob:') && !url.startsWith('data:')) problems.push(`request: ${url}`);
  });
  await tab.goto(pageUrl, { waitUntil: 'load' });
  await tab.waitForFunction(() => document.body.dataset.ready !== undefined, { timeout: 60000 });
  // From the start of the page's navigation to its first picture: reported, never judged.
  const opened = Math.round(await tab.evaluate(() => window.zafTimes?.shown ?? -1));
  if ((await tab.evaluate(() => document.body.dataset.ready)) !== 'true') {
    problems.push('the scene was not shown');
    return { opened };
  }
  await frame(tab);
  checkStartingView(embeddedGltf(file), await tab.evaluate(() => window.zafView()), problems);
  const expectFile = path.join(path.dirname(file), 'expect.json');
  const expected = fs.existsSync(expectFile) ? JSON.parse(fs.readFileSync(expectFile, 'utf8')) : {};

  // The picture without the panels and labels.
  const panels = await tab.addStyleTag({ content: '.panel, #labels { display: none !important; }' });
  await frame(tab);
  const png = await tab.screenshot({ type: 'png' });
  const share = await modelShare(browser, png);
  if (share < 0.02) problems.push(`the picture is blank: ${(share * 100).toFixed(1)} % differs from the background`);
  // Lines shine in their own colour, which the background is not.
  if (expected.lineColour) {
    const lines = await colourShare(browser, png, expected.lineColour);
    if (!lines.apart || lines.share < 0.002)
      problems.push(`the lines of colour ${expected.lineColour} do not show: ${(lines.share * 100).toFixed(2)} % ` +
                    `of the picture, ${lines.apart ? 'on another' : 'on the same'} background`);
  }
  await panels.evaluate((element) => element.remove());
  await frame(tab);
  if (pictures !== null) {
    fs.mkdirSync(pictures, { recursive: true });
    await tab.screenshot({ path: path.join(pictures, `${path.basename(path.dirname(file))}.png`) });
  }

  // Each layer's check box: hiding removes triangles or lines, never adds any; showing restores them.
  const all = await tab.evaluate(() => window.zafViewer.render());
  const boxes = await tab.$$('#layer-list li:not(.group) input[type=checkbox]');
  if (boxes.length === 0) problems.push('the layer list is empty');
  let removing = 0;
  for (const box of boxes) {
    await box.click();
    const hidden = await tab.evaluate(() => window.zafViewer.render());
    await box.click();
    const shown = await tab.evaluate(() => window.zafViewer.render());
    const name = await box.evaluate((element) => element.parentElement.textContent);
    if (hidden.triangles > all.triangles || hidden.lines > all.lines)
      problems.push(`hiding layer ${name} added to the scene`);
    if (hidden.triangles < all.triangles || hidden.lines < all.lines) removing += 1;
    if (shown.triangles !== all.triangles || shown.lines !== all.lines)
      problems.push(`showing layer ${name} again did not bring back its meshes`);
  }
  if (boxes.length > 0 && removing === 0) problems.push('no layer\'s check box hid anything');

  const links = await checkLinks(tab, pageUrl, problems);

  // Walking: the switch, then a key held down moves the eye, 1.6 m above the walker's feet.
  await tab.click('#walk');
  const before = await tab.evaluate(() => window.zafViewer.camera());
  const feet = await tab.evaluate(() => window.zafViewer.feet());
  if ((await tab.evaluate(() => window.zafViewer.mode())) !== 'walk') problems.push('the walk switch did not switch');
  if (Math.abs(before[1] - feet[1] - EyeHeight) > 1e-6) problems.push(`walking starts with the eye at ${before[1]}, the feet at ${feet[1]}`);
  await tab.keyboard.down('KeyW');
  const moved = await tab.waitForFunction((x, z) => {
    const [nx, , nz] = window.zafViewer.camera();
    return Math.hypot(nx - x, nz - z) > 0.05;
  }, { timeout: 10000 }, before[0], before[2]).then(() => true, () => false);
  await tab.keyboard.up('KeyW');
  const after = await tab.evaluate(() => window.zafViewer.camera());
  if (!moved) problems.push('the W key did not move the camera');
  const feetAfter = await tab.evaluate(() => window.zafViewer.feet());
  if (Math.abs(after[1] - feetAfter[1] - EyeHeight) > 1e-6) problems.push(`walking left the eye height: ${after[1]}, the feet at ${feetAfter[1]}`);
  await tab.click('#orbit');
  await tab.click('#frame');

  // Names and texts of the drawing, shown as text.
  if (expected.layers || expected.texts || expected.links) {
    const shown = await tab.evaluate(() => ({
      layers: [...document.querySelectorAll('#layer-list label span')].map((e) => e.textContent),
      texts: [...document.querySelectorAll('#labels .label')].map((e) => e.textContent),
      elements: [...document.querySelectorAll('img, iframe, object, embed')].length,
    }));
    for (const name of expected.layers ?? [])
      if (!shown.layers.includes(name)) problems.push(`no layer named ${name} in the list`);
    for (const link of expected.links ?? [])
      if (!links.includes(link)) problems.push(`no layer in sight links to ${link}`);
    for (const text of expected.texts ?? [])
      if (!shown.texts.includes(text)) problems.push(`no label ${text}`);
    if (shown.elements !== 0) problems.push(`${shown.elements} elements were made from the drawing's text`);
  }
  await tab.close();
  return { opened, links };
}

// WebGL without a GPU: the software renderer, which newer versions ask to be named.
const chrome = await startChromium(chromium, size,
                                   ['--enable-unsafe-swiftshader', '--allow-file-access-from-files=false']);
const browser = chrome.browser;
let failed = 0;
try {
  for (const file of pages) {
    const problems = [];
    let opened = 0, links = [];
    try {
      ({ opened, links = [] } = await checkPage(browser, file, problems));
    } catch (error) {
      problems.push(`the check stopped: ${error}`);
    }
    console.log(`${problems.length === 0 ? 'ok' : 'FAIL'} ${file}: ${fs.statSync(file).size} bytes, first picture ${opened} ms after opening, ${links.length} links clicked`);
    for (const problem of problems) console.log(`  ${problem}`);
    if (problems.length > 0) failed += 1;
  }
} finally {
  await chrome.close();
}
console.log(`page check: ${pages.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
