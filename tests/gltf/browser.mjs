// Loads each .glb given into three.js (its GLTFLoader) in headless Chromium,
// renders it through the file's own camera and checks that the page logged no
// error and that the model covers part of the picture. With --pictures DIR the
// picture of FILE is kept as DIR/<name of FILE's folder>.png, or, for another
// file than zaf_vrml.glb, DIR/<folder>-<name of FILE>.png.
// Exits 77 (skipped) when no Chromium is on the PATH.
//
//   node tests/gltf/browser.mjs [--pictures DIR] [--size WxH] FILE.glb...
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { findChromium, startChromium } from '../chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const three = path.join(root, 'node_modules', 'three');

const args = process.argv.slice(2);
let pictures = null;
let size = [480, 360];
const files = [];
for (let i = 0; i < args.length; i += 1) {
  if (args[i] === '--pictures') pictures = args[++i];
  else if (args[i] === '--size') size = args[++i].split('x').map(Number);
  else files.push(args[i]);
}
if (files.length === 0) {
  console.error('usage: browser.mjs [--pictures DIR] [--size WxH] FILE.glb...');
  process.exit(2);
}

const chromium = findChromium();
if (chromium === null) {
  console.log('glTF browser check skipped: no chromium on the PATH (Debian package chromium)');
  process.exit(77);
}

// The page: three.js from node_modules, the model as the file of the query.
const page = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><link rel="icon" href="data:,"><style>body { margin: 0 }</style>
<script type="importmap">{ "imports": { "three": "/three/build/three.module.js",
  "three/addons/": "/three/examples/jsm/" } }</script></head>
<body><script type="module">
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
const [width, height] = [${size[0]}, ${size[1]}];
const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
renderer.setSize(width, height);
document.body.appendChild(renderer.domElement);
const file = new URLSearchParams(location.search).get('file');
new GLTFLoader().load('/model/' + file, (gltf) => {
  // The loader gives the file's scene as a group; the picture's own scene holds it.
  const scene = new THREE.Scene();
  scene.add(gltf.scene);
  const extras = gltf.scene.userData;
  // The scene's background and ambient colour, and a headlight as VRML viewers
  // have one: the file holds the scene, the viewer its own light.
  const background = new THREE.Color().setRGB(...(extras.backgroundColor ?? [0, 0, 0]), THREE.SRGBColorSpace);
  scene.background = background;
  scene.add(new THREE.AmbientLight(new THREE.Color().setRGB(...(extras.ambientColor ?? [0.2, 0.2, 0.2]),
                                                           THREE.SRGBColorSpace), Math.PI));
  const camera = gltf.cameras[0];
  camera.aspect = width / height;
  camera.updateProjectionMatrix();
  const headlight = new THREE.DirectionalLight(0xffffff, Math.PI * 0.8);
  headlight.position.set(0, 0, 1);
  camera.add(headlight);
  camera.add(headlight.target);
  if (!camera.parent) scene.add(camera);
  scene.updateMatrixWorld(true);
  renderer.render(scene, camera);
  const pixels = new Uint8Array(width * height * 4);
  const gl = renderer.getContext();
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  const bg = background.clone().convertLinearToSRGB();
  const ref = [bg.r * 255, bg.g * 255, bg.b * 255];
  let drawn = 0;
  for (let i = 0; i < pixels.length; i += 4) {
    if (Math.abs(pixels[i] - ref[0]) + Math.abs(pixels[i + 1] - ref[1]) + Math.abs(pixels[i + 2] - ref[2]) > 12) drawn += 1;
  }
  window.result = { drawn: drawn / (width * height), triangles: renderer.info.render.triangles };
}, undefined, (error) => { console.error('load failed: ' + error); window.result = { failed: String(error) }; });
</script></body></html>`;

const served = new Map(files.map((file, i) => [`${i}.glb`, path.resolve(file)]));
const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://localhost');
  let file = null;
  let type = 'application/octet-stream';
  if (url.pathname === '/') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page);
    return;
  }
  if (url.pathname.startsWith('/three/')) {
    file = path.join(three, path.normalize(url.pathname.slice('/three/'.length)));
    if (!file.startsWith(three)) file = null;
    type = 'text/javascript';
  } else if (url.pathname.startsWith('/model/')) {
    file = served.get(url.pathname.slice('/model/'.length)) ?? null;
    type = 'model/gltf-binary';
  }
  if (file === null || !fs.existsSync(file)) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': type });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const port = server.address().port;

const chrome = await startChromium(chromium, size);
const browser = chrome.browser;
let failed = 0;
try {
  for (const [served_name, file] of served) {
    const tab = await browser.newPage();
    await tab.setViewport({ width: size[0], height: size[1] });
    const errors = [];
    tab.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
    tab.on('pageerror', (error) => errors.push(String(error)));
    tab.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
    await tab.goto(`http://127.0.0.1:${port}/?file=${served_name}`);
    await tab.waitForFunction('window.result !== undefined', { timeout: 60000 });
    const result = await tab.evaluate('window.result');
    const ok = errors.length === 0 && !result.failed && result.drawn > 0.001;
    console.log(`${ok ? 'ok' : 'FAIL'} ${file}: ${result.triangles ?? 0} triangles drawn, ` +
                `${((result.drawn ?? 0) * 100).toFixed(1)} % of the picture covered`);
    for (const error of errors) console.log(`  console: ${error}`);
    if (!ok) failed += 1;
    if (pictures !== null) {
      fs.mkdirSync(pictures, { recursive: true });
      const stem = path.basename(file, '.glb');
      const folder = path.basename(path.dirname(file));
      const name = stem === 'zaf_vrml' ? folder : `${folder}-${stem}`;
      await tab.screenshot({ path: path.join(pictures, `${name}.png`) });
    }
    await tab.close();
  }
} finally {
  await chrome.close();
  server.close();
}
console.log(`glTF browser check: ${served.size - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
