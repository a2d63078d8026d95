// The measure tool: two clicks on surfaces give the distance between them in
// metres, to the centimetre. A click near a corner of the face it hits takes
// the corner itself, so that a wall's ends are found exactly. Escape ends it.
import { BufferGeometry, Float32BufferAttribute, Line, LineBasicMaterial, Points, PointsMaterial, Vector3 } from 'three';

const SnapPixels = 12;  // how near on the screen a corner must be to be taken

export function makeMeasure({ scene, camera, canvas, world, show, changed }) {
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(new Float32Array(6), 3));
  const drawn = new LineBasicMaterial({ color: 0xd02020, depthTest: false });
  const line = new Line(geometry, drawn);
  const ends = new Points(geometry, new PointsMaterial({ color: 0xd02020, size: 6, sizeAttenuation: false, depthTest: false }));
  line.renderOrder = ends.renderOrder = 10;
  line.visible = ends.visible = false;
  line.frustumCulled = ends.frustumCulled = false;
  scene.add(line, ends);
  let active = false;
  let points = [];

  const screenOf = (p) => {
    const q = p.clone().project(camera);
    return [(q.x + 1) / 2 * canvas.clientWidth, (1 - q.y) / 2 * canvas.clientHeight];
  };

  function pointAt(x, y) {
    const solid = world.current();
    if (!solid) return null;
    const rect = canvas.getBoundingClientRect();
    const ndc = new Vector3((x - rect.left) / rect.width * 2 - 1, -(y - rect.top) / rect.height * 2 + 1, 0.5);
    const direction = ndc.unproject(camera).sub(camera.position);
    const hit = solid.firstHit(camera.position, direction);
    if (!hit) return null;
    let best = hit.point.clone(), bestPixels = SnapPixels;
    for (const corner of solid.corners(hit.faceIndex)) {
      const [cx, cy] = screenOf(corner);
      const pixels = Math.hypot(cx - (x - rect.left), cy - (y - rect.top));
      if (pixels <= bestPixels) [best, bestPixels] = [corner, pixels];
    }
    return best;
  }

  function draw() {
    const position = geometry.attributes.position;
    const [a, b] = [points[0], points[1] ?? points[0]];
    position.setXYZ(0, a.x, a.y, a.z);
    position.setXYZ(1, b.x, b.y, b.z);
    position.needsUpdate = true;
    geometry.computeBoundingSphere();
    line.visible = points.length === 2;
    ends.visible = true;
    changed();
  }

  function end() {
    active = false;
    points = [];
    line.visible = ends.visible = false;
    show(null);
    changed();
  }

  return {
    active: () => active,
    start() {
      active = true;
      points = [];
      show('Measure: click two points on surfaces (Escape ends)');
    },
    end,
    // A click while measuring; true when the tool took it.
    click(x, y) {
      if (!active) return false;
      const p = pointAt(x, y);
      if (!p) return true;
      if (points.length === 2) points = [];
      points.push(p);
      draw();
      if (points.length === 2) {
        const metres = points[0].distanceTo(points[1]);
        show(`Distance: ${metres.toFixed(2)} m`);
      } else {
        show('Measure: click the second point (Escape ends)');
      }
      return true;
    },
    distance: () => (points.length === 2 ? points[0].distanceTo(points[1]) : null),
    screenOf,
  };
}
