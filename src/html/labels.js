// The labels: the drawing's texts over their places, as text in the
// browser's own fonts. A label shows when no shown face lies between the eye
// and it, fades with distance, and only the nearest few show at once.
import { Vector3 } from 'three';
import { shownInScene } from './world.js';

export const LabelRise = 1.2;  // metres above its storey's floor that a label stands
const PixelsPerLabel = 20000;  // a label for so much of the window, at least MinLabels
const MinLabels = 8;

// A label for every text node, standing above the floor of its group.
export function makeLabels(root, levelOf) {
  const labels = [];
  const layer = document.getElementById('labels');
  root.updateMatrixWorld(true);
  root.traverse((object) => {
    if (typeof object.userData.text !== 'string') return;
    const element = document.createElement('div');
    element.className = 'label';
    element.lang = 'ja';
    element.textContent = object.userData.text;
    element.style.display = 'none';
    layer.append(element);
    const anchor = object.getWorldPosition(new Vector3());
    anchor.y += levelOf(object) + LabelRise;
    labels.push({ object, element, anchor, shown: false });
  });
  return labels;
}

const point = new Vector3(), toward = new Vector3();

// Places the labels for the camera: fadeStart and fadeEnd in metres; world
// answers whether a face is in the way (null while it is being made).
export function placeLabels(labels, { camera, width, height, world, enabled, fadeStart, fadeEnd }) {
  const most = Math.max(MinLabels, Math.round(width * height / PixelsPerLabel));
  const near = [];
  for (const label of labels) {
    label.next = false;
    if (!enabled || !shownInScene(label.object)) continue;
    const distance = camera.position.distanceTo(label.anchor);
    if (distance >= fadeEnd) continue;
    point.copy(label.anchor).project(camera);
    if (!(point.z > -1 && point.z < 1 && Math.abs(point.x) <= 1.1 && Math.abs(point.y) <= 1.1)) continue;
    near.push({ label, distance, x: (point.x + 1) / 2 * width, y: (1 - point.y) / 2 * height });
  }
  near.sort((a, b) => a.distance - b.distance);
  let shown = 0, looked = 0;
  for (const { label, distance, x, y } of near) {
    // Past a few times as many as may show, the rest are far and mostly hidden: not looked at.
    if (shown >= most || looked >= 4 * most) break;
    looked += 1;
    if (world) {
      toward.subVectors(label.anchor, camera.position);
      const hit = world.firstHit(camera.position, toward, distance - 0.01);
      if (hit) continue;
    }
    shown += 1;
    label.next = true;
    const fade = distance <= fadeStart ? 1 : 1 - (distance - fadeStart) / (fadeEnd - fadeStart);
    label.element.style.opacity = fade.toFixed(2);
    label.element.style.transform = `translate(${x.toFixed(1)}px, ${y.toFixed(1)}px) translate(-50%, -100%)`;
  }
  for (const label of labels) {
    if (label.next !== label.shown) label.element.style.display = label.next ? '' : 'none';
    label.shown = label.next;
  }
  return shown;
}
