// The walk-through viewer: reads the scene embedded in the page, shows it with
// its camera, background and lights, and lets the user orbit, walk (a body
// that walls stop and floors carry), fly, pick storeys, hide layers, measure,
// move on the plan view, save a picture and follow links. Every name and text
// from the drawing is shown as text (textContent), never as markup.
import {
  AmbientLight, AnimationMixer, Box3, Color, DirectionalLight, Euler, MathUtils,
  PerspectiveCamera, Raycaster, Scene, SRGBColorSpace, Timer, Vector2, Vector3, WebGLRenderer,
} from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { MeshoptDecoder } from 'meshoptimizer/decoder';
import { followedLink, linkOnPage } from './links.js';
import { makeLabels, placeLabels } from './labels.js';
import { makeMeasure } from './measure.js';
import { makeMinimap } from './minimap.js';
import { readFragment, showCounts, showLayerList, writeFragment } from './panel.js';
import { choiceFromWord, choiceWord, findStoreys, makeStoreyPicker, storeyAt, storeyShown } from './storeys.js';
import { attachPointers } from './touch.js';
import { makeWalker } from './walker.js';
import { makeWorld, shownInScene } from './world.js';

const WalkSpeed = 1.5;     // metres a second; Shift walks four times as fast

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
  byId('facts-title').textContent = facts.title ?? '';
  showCounts(facts);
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
      number: json.nodes[l].extras?.layer,
    }));
    const level = Number(json.nodes[g].extras?.level ?? 0);
    groups.push({ name: givenName(json.nodes[g]), object: objects[g], level, layers });
  }
  return groups;
}

// The drawing's own name of a node: the file's names are unique, and a node
// that had to take a counter ("living 2") keeps the given one in its extras.
function givenName(node) {
  return typeof node.extras?.name === 'string' ? node.extras.name : node.name ?? '';
}

// A linked layer's node name ends in " (link: URL)"; the list shows the link as a mark of its own.
function layerName(node) {
  const name = givenName(node);
  const link = node.extras?.link;
  const suffix = link !== undefined ? ` (link: ${link})` : '';
  return suffix && name.endsWith(suffix) ? name.slice(0, -suffix.length) : name;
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
  const storeys = findStoreys(groups);
  const storeyOfGroup = new Map();
  for (const storey of storeys) for (const group of storey.groups) storeyOfGroup.set(group, storey);
  const groupOfObject = new Map(groups.map((group) => [group.object, group]));
  const levelOf = (object) => {
    for (let o = object; o; o = o.parent) if (groupOfObject.has(o)) return groupOfObject.get(o).level;
    return 0;
  };
  // The ground plane: the lowest storey's floor.
  const ground = storeys.length > 0 ? storeys[0].level : 0;
  const labels = makeLabels(gltf.scene, levelOf);
  // Labels fade out between these distances, in metres.
  const fadeStart = Math.max(15, radius), fadeEnd = 2 * fadeStart;
  let dirty = true;

  // The solid world is made after the first picture, or at once when the walker needs it.
  let world = null;
  const solid = { current: () => world };
  const ensureWorld = () => {
    if (world === null) {
      const started = performance.now();
      world = makeWorld(gltf.scene);
      window.zafTimes.world = performance.now() - started;
      planDirty = true;
      dirty = true;
    }
    return world;
  };

  // What is shown: the layer list's ticks and the storey choice, kept in the URL fragment.
  const choices = readFragment(location.hash);
  let storeyChoice = choiceFromWord(choices.storey, storeys);
  let planDirty = true;
  const applyVisibility = () => {
    groups.forEach((group, g) => {
      const storey = storeyOfGroup.get(group);
      group.object.visible = !choices.hidden.has(`${g}`) && (!storey || storeyShown(storeyChoice, storey));
      group.layers.forEach((layer, l) => { layer.object.visible = !choices.hidden.has(`${g}.${l}`); });
    });
    world?.refresh();
    planDirty = true;
    dirty = true;
  };
  const keepChoices = () => writeFragment({ hidden: choices.hidden, storey: choiceWord(storeyChoice), labels: choices.labels });
  showLayerList(groups, choices.hidden, (key, on) => {
    if (on) choices.hidden.delete(key);
    else choices.hidden.add(key);
    keepChoices();
    applyVisibility();
  });
  const picker = makeStoreyPicker(byId('storey'), storeys, (choice) => {
    storeyChoice = choice;
    keepChoices();
    applyVisibility();
  });
  picker.show(storeyChoice);
  byId('storeys').hidden = storeys.length < 2;
  const labelSwitch = byId('labels-on');
  labelSwitch.checked = choices.labels;
  labelSwitch.addEventListener('change', () => {
    choices.labels = labelSwitch.checked;
    keepChoices();
    dirty = true;
  });
  applyVisibility();

  // Walking, flying: the keys held, the walker, and the look of the flying eye.
  const held = new Set();
  const walker = makeWalker(solid, ground);
  let placed = false;
  let walkerStorey = storeys[0];
  const fly = new Euler(0, 0, 0, 'YXZ');
  let mode = 'orbit';
  const hints = {
    orbit: 'Drag: turn · wheel or pinch: zoom · right-drag: pan',
    walk: 'Arrow keys or WASD: walk (Shift: faster) · drag: look · two fingers: walk',
    fly: 'Arrow keys or WASD: fly where you look · Q/E: down/up · drag: look',
  };
  // The walker's first place: the camera keyword's, or on the ground in front
  // of the model (its south side, 2 m out); facing the model's middle.
  const placeWalker = () => {
    const fromKeyword = fileCamera && json.cameras?.[0]?.name === 'camera';
    const x = fromKeyword ? camera.position.x : centre.x;
    const z = fromKeyword ? camera.position.z : model.max.z + 2;
    const dx = centre.x - x, dz = centre.z - z;
    walker.place(x, ground, z, dx * dx + dz * dz > 1e-6 ? Math.atan2(-dx, -dz) : 0);
    placed = true;
  };
  const eye = new Vector3();
  const followWalker = () => {
    walker.eye(eye);
    if (!eye.equals(camera.position)) dirty = true;
    camera.position.copy(eye);
    camera.quaternion.setFromEuler(walker.look);
    const here = storeyAt(storeys, walker.feet.y);
    if (here && here !== walkerStorey) {
      walkerStorey = here;
      // A storey cut follows the walker up and down the stairs.
      if (storeyChoice.mode !== 'all' && storeyChoice.number !== here.number) {
        storeyChoice = { mode: storeyChoice.mode, number: here.number };
        picker.show(storeyChoice);
        keepChoices();
        applyVisibility();
      }
    }
    byId('where').textContent = here && storeys.length > 1 ? `On storey ${here.number}` : '';
  };
  const setMode = (next) => {
    if (next === mode) return;
    mode = next;
    for (const name of ['orbit', 'walk', 'fly']) byId(name).setAttribute('aria-pressed', String(mode === name));
    byId('hint').textContent = hints[mode];
    orbit.enabled = mode === 'orbit';
    if (mode !== 'orbit') {
      // From anywhere in or round the model, all of it and the labels in reach lie before the far plane.
      camera.far = Math.max(camera.far, 4 * radius + fadeEnd);
      camera.updateProjectionMatrix();
    }
    if (mode === 'walk') {
      ensureWorld();
      if (!placed) placeWalker();
      walker.step(0, 0, 0);
      followWalker();
    } else {
      byId('where').textContent = '';
    }
    if (mode === 'fly') fly.setFromQuaternion(camera.quaternion);
    if (mode === 'orbit') {
      const ahead = camera.getWorldDirection(new Vector3());
      orbit.target.copy(camera.position).addScaledVector(ahead, Math.max(radius * 0.5, 1));
      orbit.update();
    }
    held.clear();
    dirty = true;
  };
  for (const name of ['orbit', 'walk', 'fly']) byId(name).addEventListener('click', () => setMode(name));
  byId('frame').addEventListener('click', () => {
    if (mode !== 'orbit') setMode('orbit');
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
  byId('hint').textContent = hints.orbit;

  const walkKeys = {
    ArrowUp: [0, 1, 0], KeyW: [0, 1, 0], ArrowDown: [0, -1, 0], KeyS: [0, -1, 0],
    ArrowLeft: [-1, 0, 0], KeyA: [-1, 0, 0], ArrowRight: [1, 0, 0], KeyD: [1, 0, 0],
    KeyE: [0, 0, 1], PageUp: [0, 0, 1], KeyQ: [0, 0, -1], PageDown: [0, 0, -1],
  };
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && measure.active()) {
      measure.end();
      return;
    }
    if (event.key === 'Shift') held.add(event.code);
    if (mode === 'orbit' || !(event.code in walkKeys) || event.target instanceof HTMLSelectElement) return;
    held.add(event.code);
    event.preventDefault();
  });
  window.addEventListener('keyup', (event) => held.delete(event.code));
  window.addEventListener('blur', () => held.clear());

  const canvas = renderer.domElement;
  const flyStep = (ahead, side, up) => {
    const forward = camera.getWorldDirection(new Vector3());
    const right = new Vector3().crossVectors(forward, camera.up).normalize();
    camera.position.addScaledVector(forward, ahead).addScaledVector(right, side);
    camera.position.y += up;
    dirty = true;
  };
  attachPointers(canvas, {
    walking: () => mode !== 'orbit',
    look: (dHeading, dPitch) => {
      if (mode === 'walk') {
        walker.turn(dHeading, dPitch);
        followWalker();
      } else {
        fly.y += dHeading;
        fly.x = MathUtils.clamp(fly.x + dPitch, -1.5, 1.5);
        camera.quaternion.setFromEuler(fly);
      }
      dirty = true;
    },
    move: (ahead, side) => {
      if (mode === 'walk') {
        walker.step(ahead, side, 1 / 60);
        followWalker();
      } else {
        flyStep(ahead, side, 0);
      }
    },
    click: (event) => {
      if (!measure.click(event.clientX, event.clientY)) follow(event);
    },
    hover: (event) => { if (linked) hover(event); },
  });

  const readout = (text) => {
    const element = byId('readout');
    element.textContent = text ?? '';
    element.hidden = !text;
  };
  const measure = makeMeasure({ scene, camera, canvas, world: solid, show: readout, changed: () => { dirty = true; } });
  byId('measure').addEventListener('click', () => {
    ensureWorld();
    if (measure.active()) measure.end();
    else measure.start();
    byId('measure').setAttribute('aria-pressed', String(measure.active()));
  });
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') byId('measure').setAttribute('aria-pressed', 'false');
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
    // A link to a drawing converted with this one leads to its page.
    return hit ? linkOnPage(linkOf(hit.object), facts.links) : undefined;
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

  // The plan view; a click there walks to the place, on the floor of the walker's storey.
  const minimap = makeMinimap({
    element: byId('minimap'),
    box: model,
    onPick: (x, z) => {
      setMode('walk');
      walker.place(x, walkerStorey ? walkerStorey.level : ground, z);
      followWalker();
      dirty = true;
    },
  });

  // A picture of the view as it is, saved as a PNG file.
  byId('picture').addEventListener('click', () => {
    render();
    canvas.toBlob((blob) => {
      if (!blob) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `${(facts.title || 'view').replace(/[\\/:*?"<>|]/g, '_')}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
  });

  orbit.addEventListener('change', () => { dirty = true; });
  const resize = () => {
    const width = view.clientWidth || window.innerWidth, height = view.clientHeight || window.innerHeight;
    renderer.setSize(width, height, false);
    camera.aspect = width / Math.max(height, 1);
    camera.updateProjectionMatrix();
    planDirty = true;
    dirty = true;
  };
  window.addEventListener('resize', resize);
  resize();
  // On a narrow screen the panels start folded.
  if (window.matchMedia('(max-width: 600px)').matches)
    for (const panel of document.querySelectorAll('details.panel')) panel.open = false;

  const heading = new Euler();
  const render = () => {
    renderer.render(scene, camera);
    placeLabels(labels, {
      camera, width: canvas.clientWidth, height: canvas.clientHeight, world,
      enabled: choices.labels, fadeStart, fadeEnd,
    });
    if (planDirty && world) {
      minimap.drawPlan(world);
      planDirty = false;
    }
    heading.setFromQuaternion(camera.quaternion, 'YXZ');
    minimap.drawMarker(camera.position.x, camera.position.z, heading.y);
    dirty = false;
  };
  const timer = new Timer();
  const moving = new Vector3();
  let collisionTime = 0;
  renderer.setAnimationLoop((time) => {
    timer.update(time);
    const dt = Math.min(timer.getDelta(), 0.1);
    if (gltf.animations.length > 0) {
      mixer.update(dt);
      dirty = true;
    }
    if (mode !== 'orbit') {
      moving.set(0, 0, 0);
      for (const code of held) if (walkKeys[code]) moving.add(new Vector3(...walkKeys[code]));
      const fast = held.has('ShiftLeft') || held.has('ShiftRight') ? 4 : 1;
      if (mode === 'walk') {
        const started = performance.now();
        walker.step(moving.y * WalkSpeed * fast * dt, moving.x * WalkSpeed * fast * dt, dt);
        collisionTime = performance.now() - started;
        followWalker();
      } else if (moving.lengthSq() > 0) {
        const speed = Math.max(WalkSpeed, radius / 5) * fast * dt;
        flyStep(moving.y * speed, moving.x * speed, moving.z * speed);
      }
    }
    if (dirty) render();
  });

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
    setMode,
    camera: () => camera.position.toArray(),
    render: () => {
      render();
      const { triangles, lines, calls } = renderer.info.render;
      return { triangles, lines, calls };
    },
    // The walker: walk ahead and side metres a second for seconds, in fixed steps; turn; stand.
    walk: (ahead, side, seconds) => {
      setMode('walk');
      walker.walk(ahead, side, seconds);
      followWalker();
      return camera.position.toArray();
    },
    turn: (dHeading) => {
      setMode('walk');
      walker.turn(dHeading, 0);
      followWalker();
    },
    place: (x, z, heading) => {
      setMode('walk');
      walker.place(x, walkerStorey ? walkerStorey.level : ground, z, heading);
      followWalker();
    },
    feet: () => walker.feet.toArray(),
    heading: () => walker.look.y,
    storey: () => (walkerStorey ? walkerStorey.number : 0),
    lookFrom: (from, to) => {
      setMode('orbit');
      camera.position.fromArray(from);
      orbit.target.fromArray(to);
      orbit.update();
      dirty = true;
    },
    screenOf: (p) => measure.screenOf(new Vector3().fromArray(p)),
    // Where on the window the plan view shows the place (x, z).
    mapOf: (x, z) => {
      const rect = byId('minimap').getBoundingClientRect();
      const [mx, my] = minimap.toMap(x, z);
      return [rect.left + mx, rect.top + my];
    },
    shownLabels: () => { render(); return labels.filter((l) => l.shown).map((l) => l.element.textContent); },
    collisionTime: () => collisionTime,
    world: () => (ensureWorld(), { triangles: world.triangles, made: window.zafTimes.world }),
  };
  render();
  window.zafTimes.shown = performance.now();
  document.body.dataset.ready = 'true';
  // The solid world is made once the first picture is up.
  setTimeout(() => ensureWorld(), 0);
}

function fail(error) {
  showStatus(`The scene could not be shown: ${error && error.message ? error.message : error}`);
  console.error(error);
  document.body.dataset.ready = 'failed';
}

window.zafTimes = { script: performance.now() };
try {
  // The embedded model is compressed with the mesh codec, which the decoder undoes.
  new GLTFLoader().setMeshoptDecoder(MeshoptDecoder).parse(sceneBytes(), '', start, fail);
} catch (error) {
  fail(error);
}
