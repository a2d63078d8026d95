// The plan view: a small map of the shown model from above, walls dark and
// floors light, with the walker's (or the camera's) place and direction; a
// click on it sends the walker there, onto the floor of its storey.
const Margin = 6;  // pixels round the model on the map

export function makeMinimap({ element, box, onPick }) {
  const plan = document.createElement('canvas');
  const marker = document.createElement('canvas');
  element.append(plan, marker);
  const ratio = window.devicePixelRatio || 1;
  let size = 0, scale = 1, left = 0, top = 0;

  // Map pixels (CSS) of a world place (x, z), north (-z) up.
  const toMap = (x, z) => [left + (x - box.min.x) * scale, top + (z - box.min.z) * scale];

  function layout() {
    size = element.clientWidth || 160;
    for (const canvas of [plan, marker]) {
      canvas.width = Math.round(size * ratio);
      canvas.height = Math.round(size * ratio);
    }
    const w = Math.max(box.max.x - box.min.x, 1), d = Math.max(box.max.z - box.min.z, 1);
    scale = (size - 2 * Margin) / Math.max(w, d);
    left = (size - (box.max.x - box.min.x) * scale) / 2;
    top = (size - (box.max.z - box.min.z) * scale) / 2;
  }

  // Floors (faces that look up or down) first, the higher darker and over
  // the lower, then the walls as strokes.
  const Shades = 8;
  function drawPlan(world) {
    layout();
    const c = plan.getContext('2d');
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    c.clearRect(0, 0, size, size);
    if (!world) return;
    const p = world.positions, order = world.order;
    const floors = Array.from({ length: Shades }, () => new Path2D()), walls = new Path2D();
    const low = box.min.y, span = Math.max(box.max.y - box.min.y, 1e-6);
    for (let t = 0; t < world.triangles; t += 1) {
      if (!world.shownTriangle(t)) continue;
      const a = order[3 * t] * 3, b = order[3 * t + 1] * 3, e = order[3 * t + 2] * 3;
      const ux = p[b] - p[a], uy = p[b + 1] - p[a + 1], uz = p[b + 2] - p[a + 2];
      const vx = p[e] - p[a], vy = p[e + 1] - p[a + 1], vz = p[e + 2] - p[a + 2];
      const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      const flat = Math.abs(ny) > 0.7 * Math.hypot(nx, ny, nz);
      const height = (p[a + 1] + p[b + 1] + p[e + 1]) / 3;
      const path = flat ? floors[Math.min(Shades - 1, Math.max(0, Math.floor((height - low) / span * Shades)))] : walls;
      path.moveTo(...toMap(p[a], p[a + 2]));
      path.lineTo(...toMap(p[b], p[b + 2]));
      path.lineTo(...toMap(p[e], p[e + 2]));
      if (flat) path.closePath();
    }
    floors.forEach((path, k) => {
      const shade = k / (Shades - 1);
      c.fillStyle = `rgb(${Math.round(226 - 90 * shade)}, ${Math.round(232 - 80 * shade)}, ${Math.round(240 - 60 * shade)})`;
      c.fill(path);
    });
    c.strokeStyle = '#333';
    c.lineWidth = 1;
    c.stroke(walls);
  }

  function drawMarker(x, z, heading) {
    const c = marker.getContext('2d');
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    c.clearRect(0, 0, size, size);
    const [mx, my] = toMap(x, z);
    // Heading 0 looks north (-z, up on the map); it turns to the left as it grows.
    const ax = -Math.sin(heading), ay = -Math.cos(heading);
    c.fillStyle = 'rgba(42, 93, 176, 0.35)';
    c.beginPath();
    c.moveTo(mx, my);
    c.arc(mx, my, 22, Math.atan2(ay, ax) - 0.5, Math.atan2(ay, ax) + 0.5);
    c.closePath();
    c.fill();
    c.fillStyle = '#d02020';
    c.beginPath();
    c.arc(mx, my, 4, 0, 2 * Math.PI);
    c.fill();
  }

  marker.addEventListener('click', (event) => {
    const rect = marker.getBoundingClientRect();
    const mx = event.clientX - rect.left, my = event.clientY - rect.top;
    onPick(box.min.x + (mx - left) / scale, box.min.z + (my - top) / scale);
  });

  layout();
  return { drawPlan, drawMarker, toMap };
}
