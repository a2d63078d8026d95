// The walk-through viewer: reads the scene embedded in the page, shows it with
// its camera, background and lights, and lets the user orbit, walk, hide
// layers and follow links. Every name and text from the drawing is shown as
// text (textContent), never as markup.
import {
  AmbientLight, AnimationMixer, Box3, Color, DirectionalLight, Euler, MathUtils,
  PerspectiveCamera, Raycaster, Scene, SRGBColorSpace, Timer, Vector2, Vector3, WebGLRenderer,
} from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { followedLink } from './links.js';

const EyeHeight = 1.6;     // metres above the ground (the drawing's plane)
const WalkSpeed = 1.5;     // metres a second; Shift walks four times as fast
const LookSpeed = 0.004;   // radians a pixel of mouse movement
const ClickSlop = 4;       // pixels a click may move and still be a click

const byId = (id) => document.getElementById(id);

function readFacts() {
  try {
    return JSON.parse(byId('scene-facts').textContent);
  } catch {
    return {};
  }
}

function sceneBytes() {
  const text = byId('scene-glb').textContent.replace(/\s+/g, '');
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}

function showFacts(facts) {
  const counts = facts.counts ?? {};
  byId('facts-title').textContent = facts.title ?? '';
  for (const key of ['lines', 'faces', 'texts', 'lights'])
    byId(`count-${key}`).textContent = String(counts[key] ?? '');
  byId('version').textContent = facts.version ? `zaf_vrml ver ${facts.version}` : '';
}

function showStatus(text) {
  const status = byId('status');
  status.textContent = text;
  status.hidden = text === '';
}

// The scene's colours are given as shown (sRGB).
function shownColour(rgb, fallback) {
  if (!Array.isArray(rgb) || rgb.length !== 3) return new Color(fallback);
  return new Color().setRGB(rgb[0], rgb[1], rgb[2], SRGBColorSpace);
}

// The glTF nodes as the page's objects, by node index.
function objectsByNode(gltf) {
  const objects = [];
  gltf.scene.traverse((object) => {
    const mapping = gltf.parser.associations.get(object);
    if (mapping && mapping.nodes !== undefined) objects[mapping.nodes] = object;
  });
  return objects;
}

// Groups at the top of the scene, each with its layers: the nodes that are neither a light nor the camera.
function findLayers(json, objects) {
  const isShape = (index) => {
    const node = json.nodes[index];
    return node.camera === undefined && !(node.extensions && node.extensions.KHR_lights_punctual);
  };
  const groups = [];
  for (const g of json.scenes[json.scene ?? 0].nodes) {
    if (!isShape(g)) continue;
    const layers = (json.nodes[g].children ?? []).filter(isShape).map((l) => ({
      name: layerName(json.nodes[l]), object: objects[l], link: json.nodes[l].extras?.link,
    }));
    groups.push({ name: json.nodes[g].name ?? '', object: objects[g], layers });
  }
  return groups;
}

// A linked layer's node name ends in " (link: URL)"; the list shows the link as a mark of its own.
function layerName(node) {
  const name = node.name ?? '';
  const link = node.extras?.link;
  const suffix = link !== undefined ? ` (link: ${link})` : '';
  return suffix && name.endsWith(suffix) ? name.slice(0, -suffix.length) : name;
}

function checkBox(text, object, onChange) {
  const label = document.createElement('label');
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.checked = true;
  box.addEventListener('change', () => {
    object.visible = box.checked;
    onChange();
  });
  const name = document.createElement('span');
  name.lang = 'ja';
  name.textContent = text;
  label.append(box, name);
  return label;
}

function showLayerList(groups, onChange) {
  const list = byId('layer-list');
  for (const group of groups) {
    const item = document.createElement('li');
    item.className = 'group';
    item.append(checkBox(group.name, group.object, onChange));
    const inner = document.createElement('ul');
    for (const layer of group.layers) {
      const entry = document.createElement('li');
      const label = checkBox(layer.name, layer.object, onChange);
      if (layer.link !== undefined) {
        label.title = `link: ${layer.link}`;
        label.append(document.createTextNode(' (link)'));
      }
      entry.append(label);
      inner.append(entry);
    }
    item.append(inner);
    list.append(item);
  }
}

// A label for every text node, placed over the text's point on the screen.
function makeLabels(scene) {
  const labels = [];
  const layer = byId('labels');
  scene.traverse((object) => {
    if (typeof object.userData.text !== 'string') return;
    const element = document.createElement('div');
    element.className = 'label';
    element.lang = 'ja';
    element.textContent = object.userData.text;
    layer.append(element);
    labels.push({ object, element });
  });
  return labels;
}

function shownInScene(object) {
  for (let o = object; o; o = o.parent) if (!o.visible) return false;
  return true;
}

const point = new Vector3();
function placeLabels(labels, camera, width, height) {
  for (const { object, element } of labels) {
    object.getWorldPosition(point);
    point.project(camera);
    const onScreen = point.z > -1 && point.z < 1 && Math.abs(point.x) <= 1.2 && Math.abs(point.y) <= 1.2;
    if (!onScreen || !shownInScene(object)) {
      element.style.display = 'none';
      continue;
    }
    element.style.display = '';
    const x = (point.x + 1) / 2 * width, y = (1 - point.y) / 2 * height;
    element.style.transform = `translate(${x.toFixed(1)}px, ${y.toFixed(1)}px) translate(0, -100%)`;
  }
}

// The box of what is shown, or of everything when nothing is.
function shownBox(scene) {
  const box = new Box3();
  scene.traverse((object) => {
    if ((object.isMesh || object.isLine) && shownInScene(object)) box.expandByObject(object);
  });
  if (box.isEmpty()) box.setFromObject(scene);
  if (box.isEmpty()) box.set(new Vector3(-1, -1, -1), new Vector3(1, 1, 1));
  return box;
}

function linkOf(object) {
  for (let o = object; o; o = o.parent) if (typeof o.userData.link === 'string') return o.userData.link;
  return undefined;
}

// The point the orbit turns about: on the camera's line of sight, as far as the
// model's middle, or nearer where a surface stands ahead of that; half the
// model's size ahead when neither lies in front.
function orbitTarget(camera, model, centre, radius) {
  const from = camera.position.clone();
  const forward = camera.getWorldDirection(new Vector3());
  let reach = centre.clone().sub(from).dot(forward);
  const raycaster = new Raycaster(from, forward);
  const hit = raycaster.intersectObject(model, true).find((h) => h.object.isMesh && shownInScene(h.object));
  if (hit && (reach <= 0 || hit.distance < reach)) reach = hit.distance;
  if (!(reach > 1e-3)) reach = radius * 0.5;
  return from.addScaledVector(forward, reach);
}

function start(gltf) {
  window.zafTimes.parsed = performance.now();
  const facts = readFacts();
  showFacts(facts);
  const json = gltf.parser.json;
  const scene = new Scene();
  scene.add(gltf.scene);
  const extras = gltf.scene.userData ?? {};
  // The file gives the background colour; with a background image the page
  // has no picture to show, and takes the light grey of a drawing without one.
  scene.background = shownColour(extras.backgroundColor, 0xbfbfbf);
  scene.add(new AmbientLight(shownColour(extras.ambientColor, 0x333333), Math.PI));

  const view = byId('view');
  const renderer = new WebGLRenderer({ antialias: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  view.append(renderer.domElement);

  // The scene's camera: the camera keyword's, or the overview of the whole model.
  const camera = new PerspectiveCamera(45, 1, 0.01, 1000);
  const fileCamera = gltf.cameras[0];
  gltf.scene.updateMatrixWorld(true);
  const model = shownBox(gltf.scene);
  const centre = model.getCenter(new Vector3());
  const radius = Math.max(model.getSize(new Vector3()).length() / 2, 0.5);
  if (fileCamera) {
    fileCamera.getWorldPosition(camera.position);
    fileCamera.getWorldQuaternion(camera.quaternion);
    camera.fov = fileCamera.fov;
    camera.near = fileCamera.near;
    camera.far = fileCamera.far;
  } else {
    camera.position.copy(centre).add(new Vector3(-0.6, 0.5, 0.9).multiplyScalar(radius * 2.5));
    camera.lookAt(centre);
  }
  camera.far = Math.max(camera.far, camera.position.distanceTo(centre) + 4 * radius);
  // A headlight, as viewers of the scene have always given one.
  const headlight = new DirectionalLight(0xffffff, Math.PI * 0.6);
  headlight.position.set(0, 0, 1);
  camera.add(headlight, headlight.target);
  scene.add(camera);

  // The controls look at their target as they are made: the camera's own
  // place and turn are kept aside and given back once the target is set.
  const start = { position: camera.position.clone(), quaternion: camera.quaternion.clone() };
  const orbit = new OrbitControls(camera, renderer.domElement);
  orbit.enableDamping = false;
  orbit.screenSpacePanning = true;
  camera.position.copy(start.position);
  camera.quaternion.copy(start.quaternion);
  orbit.target.copy(orbitTarget(camera, gltf.scene, centre, radius));
  orbit.update();
  // The orbit keeps what it computed from then on; the first picture is the file's camera itself.
  camera.position.copy(start.position);
  camera.quaternion.copy(start.quaternion);

  const mixer = new AnimationMixer(gltf.scene);
  for (const clip of gltf.animations) mixer.clipAction(clip).play();

  const groups = findLayers(json, objectsByNode(gltf));
  const labels = makeLabels(gltf.scene);
  let dirty = true;
  showLayerList(groups, () => { dirty = true; });

  // Walking: the keys held, and the heading and pitch of the eye.
  const held = new Set();
  const look = new Euler(0, 0, 0, 'YXZ');
  let mode = 'orbit';
  const setMode = (next) => {
    if (next === mode) return;
    mode = next;
    byId('orbit').setAttribute('aria-pressed', String(mode === 'orbit'));
    byId('walk').setAttribute('aria-pressed', String(mode === 'walk'));
    byId('hint').textContent = mode === 'walk'
      ? 'Arrow keys or WASD: walk (Shift: faster) · drag: look'
      : 'Drag: turn · wheel: zoom · right-drag: pan';
    orbit.enabled = mode === 'orbit';
    if (mode === 'walk') {
      // Stand on the ground, no farther from the model than its size, facing where the camera faced.
      const flat = new Vector3(camera.position.x - centre.x, 0, camera.position.z - centre.z);
      const limit = radius * 1.2;
      if (flat.length() > limit) flat.setLength(limit);
      camera.position.set(centre.x + flat.x, EyeHeight, centre.z + flat.z);
      look.setFromQuaternion(camera.quaternion);
      look.set(0, look.y, 0);
      camera.quaternion.setFromEuler(look);
    } else {
      const ahead = camera.getWorldDirection(new Vector3());
      orbit.target.copy(camera.position).addScaledVector(ahead, Math.max(radius * 0.5, 1));
      orbit.update();
    }
    held.clear();
    dirty = true;
  };
  byId('orbit').addEventListener('click', () => setMode('orbit'));
  byId('walk').addEventListener('click', () => setMode('walk'));
  byId('frame').addEventListener('click', () => {
    if (mode === 'walk') setMode('orbit');
    const box = shownBox(gltf.scene);
    const middle = box.getCenter(new Vector3());
    const r = Math.max(box.getSize(new Vector3()).length() / 2, 0.5);
    const direction = camera.getWorldDirection(new Vector3());
    const distance = r / Math.sin(MathUtils.degToRad(camera.fov) / 2) * 1.05;
    camera.position.copy(middle).addScaledVector(direction, -distance);
    camera.far = Math.max(camera.far, distance + 4 * r);
    camera.updateProjectionMatrix();
    orbit.target.copy(middle);
    orbit.update();
    dirty = true;
  });
  setMode('orbit');
  byId('hint').textContent = 'Drag: turn · wheel: zoom · right-drag: pan';

  const walkKeys = {
    ArrowUp: [0, 1], KeyW: [0, 1], ArrowDown: [0, -1], KeyS: [0, -1],
    ArrowLeft: [-1, 0], KeyA: [-1, 0], ArrowRight: [1, 0], KeyD: [1, 0],
  };
  window.addEventListener('keydown', (event) => {
    if (mode !== 'walk' || !(event.code in walkKeys)) return;
    held.add(event.code);
    event.preventDefault();
  });
  window.addEventListener('keyup', (event) => held.delete(event.code));
  window.addEventListener('blur', () => held.clear());

  // Drag to look while walking; a click that does not move follows a link.
  const canvas = renderer.domElement;
  let down = null;
  canvas.addEventListener('pointerdown', (event) => {
    down = { x: event.clientX, y: event.clientY, lastX: event.clientX, lastY: event.clientY, button: event.button };
  });
  canvas.addEventListener('pointermove', (event) => {
    if (down && mode === 'walk' && down.button === 0) {
      look.setFromQuaternion(camera.quaternion);
      look.y -= (event.clientX - down.lastX) * LookSpeed;
      look.x = MathUtils.clamp(look.x - (event.clientY - down.lastY) * LookSpeed, -1.4, 1.4);
      camera.quaternion.setFromEuler(look);
      down.lastX = event.clientX;
      down.lastY = event.clientY;
      dirty = true;
    }
    if (!down && linked) hover(event);
  });
  canvas.addEventListener('pointerup', (event) => {
    const click = down && down.button === 0 &&
      Math.hypot(event.clientX - down.x, event.clientY - down.y) <= ClickSlop;
    down = null;
    if (click) follow(event);
  });

  // Only a scene with links is looked into under the pointer.
  const linked = groups.some((group) => group.layers.some((layer) => layer.link !== undefined));
  const raycaster = new Raycaster();
  const pointer = new Vector2();
  const linkAt = (event) => {
    const rect = canvas.getBoundingClientRect();
    pointer.set((event.clientX - rect.left) / rect.width * 2 - 1, -(event.clientY - rect.top) / rect.height * 2 + 1);
    raycaster.setFromCamera(pointer, camera);
    const hit = raycaster.intersectObject(gltf.scene, true).find((h) => h.object.isMesh && shownInScene(h.object));
    return hit ? linkOf(hit.object) : undefined;
  };
  function hover(event) {
    const link = linkAt(event);
    canvas.style.cursor = link !== undefined && followedLink(link, location.href) ? 'pointer' : '';
    showStatus(link !== undefined ? `link: ${link}` : '');
  }
  function follow(event) {
    const link = linkAt(event);
    if (link === undefined) return;
    const url = followedLink(link, location.href);
    if (url === null) {
      showStatus(`This link is not followed: ${link}`);
      return;
    }
    window.open(url, '_blank', 'noopener,noreferrer');
  }

  orbit.addEventListener('change', () => { dirty = true; });
  const resize = () => {
    const width = view.clientWidth || window.innerWidth, height = view.clientHeight || window.innerHeight;
    renderer.setSize(width, height, false);
    camera.aspect = width / Math.max(height, 1);
    camera.updateProjectionMatrix();
    dirty = true;
  };
  window.addEventListener('resize', resize);
  resize();

  const timer = new Timer();
  const moving = new Vector3();
  const render = () => {
    renderer.render(scene, camera);
    placeLabels(labels, camera, canvas.clientWidth, canvas.clientHeight);
    dirty = false;
  };
  renderer.setAnimationLoop((time) => {
    timer.update(time);
    const dt = Math.min(timer.getDelta(), 0.1);
    if (gltf.animations.length > 0) {
      mixer.update(dt);
      dirty = true;
    }
    if (mode === 'walk' && held.size > 0) {
      let ahead = 0, side = 0;
      for (const code of held) {
        ahead += walkKeys[code][1];
        side += walkKeys[code][0];
      }
      const heading = new Euler(0, new Euler().setFromQuaternion(camera.quaternion, 'YXZ').y, 0);
      moving.set(side, 0, -ahead).applyEuler(heading);
      if (moving.lengthSq() > 0) {
        const fast = held.has('ShiftLeft') || held.has('ShiftRight');
        moving.setLength(WalkSpeed * (fast ? 4 : 1) * dt);
        camera.position.add(moving);
        camera.position.y = EyeHeight;
        dirty = true;
      }
    }
    if (dirty) render();
  });
  window.addEventListener('keydown', (event) => { if (event.key === 'Shift') held.add(event.code); });

  // What a test or a script may read: the state of the view, and one frame drawn now.
  // The view in the glTF file's frame (metres, +Y up): the camera stands in
  // the page's scene, whose frame is the file's.
  window.zafView = () => ({
    position: camera.position.toArray(),
    quaternion: camera.quaternion.toArray(),
    mode,
  });
  window.zafViewer = {
    mode: () => mode,
    camera: () => camera.position.toArray(),
    render: () => {
      render();
      const { triangles, lines, calls } = renderer.info.render;
      return { triangles, lines, calls };
    },
  };
  render();
  window.zafTimes.shown = performance.now();
  document.body.dataset.ready = 'true';
}

function fail(error) {
  showStatus(`The scene could not be shown: ${error && error.message ? error.message : error}`);
  console.error(error);
  document.body.dataset.ready = 'failed';
}

window.zafTimes = { script: performance.now() };
try {
  new GLTFLoader().parse(sceneBytes(), '', start, fail);
} catch (error) {
  fail(error);
}
