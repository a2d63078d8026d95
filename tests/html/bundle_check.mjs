// Checks the page's deflated viewer and its policy: the policy lets run only
// the loader and the viewer it inflates (their SHA-256 hashes, no other
// script), the page is under its size goal, and in headless Chromium a
// browser without DecompressionStream gets a plain message while a changed
// viewer is refused. Exits 77 (skipped) when no Chromium is on the PATH.
//
//   node tests/html/bundle_check.mjs PAGE.html MAX_BYTES
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import { findChromium, startChromium } from '../chromium.mjs';

const [file, maxBytes] = process.argv.slice(2);
if (!file || !maxBytes) {
  console.error('usage: bundle_check.mjs PAGE.html MAX_BYTES');
  process.exit(2);
}
const problems = [];
const html = fs.readFileSync(file, 'latin1');
const hash = (bytes) => `'sha256-${crypto.createHash('sha256').update(bytes).digest('base64')}'`;

const size = fs.statSync(file).size;
if (size >= Number(maxBytes)) problems.push(`the page is ${size} bytes, not under ${maxBytes}`);

const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html)?.[1] ?? '';
const hashes = policy.match(/'sha256-[A-Za-z0-9+/=]+'/g) ?? [];
// Everything but the two hashes stays as it was before the viewer was deflated.
const rest = "default-src 'none'; script-src H H 'wasm-unsafe-eval'; style-src 'unsafe-inline'; " +
             "img-src blob: data:; connect-src blob: data:";
if (policy.replace(/'sha256-[A-Za-z0-9+/=]+'/g, 'H') !== rest) problems.push(`the policy is ${policy}`);

// The scripts the parser runs: those without a type.
const inline = [...html.matchAll(/<script>([^]*?)<\/script>/g)].map((m) => m[1]);
if (inline.length !== 1) problems.push(`${inline.length} scripts to run, not the loader alone`);
const loader = hash(Buffer.from(inline[0] ?? '', 'latin1'));
const packed = /<script type="application\/octet-stream" id="viewer-code">([^<]*)<\/script>/.exec(html)?.[1] ?? '';
let viewer = Buffer.alloc(0);
try {
  viewer = zlib.inflateRawSync(Buffer.from(packed, 'base64'));
} catch (error) {
  problems.push(`the viewer does not inflate: ${error.message}`);
}
if (viewer.length < 100000) problems.push(`the inflated viewer is only ${viewer.length} bytes`);
if (hashes.length !== 2 || hashes[0] !== loader || hashes[1] !== hash(viewer))
  problems.push(`the policy's hashes ${hashes} are not the loader's ${loader} and the viewer's ${hash(viewer)}`);

// The page opened in a browser: how it ends (the body's data-ready), its message and errors.
async function open(browser, url, before) {
  const tab = await browser.newPage();
  const errors = [];
  tab.on('pageerror', (error) => errors.push(String(error)));
  if (before) await tab.evaluateOnNewDocument(before);
  await tab.evaluateOnNewDocument(() => {
    window.refused = [];
    document.addEventListener('securitypolicyviolation', (e) => window.refused.push(e.effectiveDirective));
  });
  await tab.goto(url, { waitUntil: 'load' });
  await tab.waitForFunction(() => document.body.dataset.ready !== undefined || window.refused.length > 0,
                            { timeout: 60000 });
  const seen = await tab.evaluate(() => ({
    ready: document.body.dataset.ready, status: document.getElementById('status').textContent,
    shown: !document.getElementById('status').hidden, refused: window.refused,
  }));
  await tab.close();
  return { ...seen, errors };
}

const chromium = findChromium();
if (chromium === null) {
  console.log('bundle check: the browser part skipped, no chromium on the PATH (Debian package chromium)');
  for (const problem of problems) console.log(`  ${problem}`);
  process.exit(problems.length === 0 ? 77 : 1);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zaf-bundle-'));
const chrome = await startChromium(chromium, [640, 480], ['--enable-unsafe-swiftshader']);
try {
  const plain = await open(chrome.browser, pathToFileURL(path.resolve(file)).href);
  if (plain.ready !== 'true' || plain.refused.length > 0 || plain.errors.length > 0)
    problems.push(`the page did not show its scene: ${JSON.stringify(plain)}`);

  const without = await open(chrome.browser, pathToFileURL(path.resolve(file)).href,
                             () => { delete window.DecompressionStream; });
  if (without.ready !== 'failed' || !without.shown || !without.status.includes('lacks DecompressionStream') ||
      without.errors.length > 0)
    problems.push(`without DecompressionStream: ${JSON.stringify(without)}`);

  // Another viewer in the page's place, with the policy unchanged: it must not run.
  const other = zlib.deflateRawSync(Buffer.from("document.body.dataset.ready = 'changed';")).toString('base64');
  const changed = path.join(work, 'changed.html');
  fs.writeFileSync(changed, html.replace(packed, () => other), 'latin1');
  const refused = await open(chrome.browser, pathToFileURL(changed).href);
  if (refused.ready !== undefined || !refused.refused.some((d) => d.startsWith('script-src')))
    problems.push(`a changed viewer was not refused: ${JSON.stringify(refused)}`);
} catch (error) {
  problems.push(`the check stopped: ${error}`);
} finally {
  await chrome.close();
  fs.rmSync(work, { recursive: true, force: true });
}
for (const problem of problems) console.log(`  ${problem}`);
console.log(`bundle check of ${file} (${size} bytes): ${problems.length === 0 ? 1 : 0} passed, ${problems.length === 0 ? 0 : 1} failed`);
process.exit(problems.length === 0 ? 0 : 1);
