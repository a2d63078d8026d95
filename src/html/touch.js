// Pointers in Walk and Fly: one finger (or the mouse) drags to look round,
// two fingers moved together walk (up the screen is ahead). A press that
// does not move is a click. In Orbit the orbit controls take the pointers,
// whose own touch gestures are one finger to turn and two to pinch and pan.
const LookSpeed = 0.004;   // radians a pixel
const MoveSpeed = 0.02;    // metres a pixel of a two-finger move
const ClickSlop = 4;       // pixels a click may move and still be a click

export function attachPointers(canvas, { walking, look, move, click, hover }) {
  const down = new Map();  // pointer id -> { x, y, startX, startY, button }
  let moved = false;
  const middle = () => {
    let x = 0, y = 0;
    for (const p of down.values()) { x += p.x; y += p.y; }
    return [x / down.size, y / down.size];
  };

  canvas.addEventListener('pointerdown', (event) => {
    if (down.size === 0) moved = false;
    down.set(event.pointerId, { x: event.clientX, y: event.clientY, startX: event.clientX, startY: event.clientY,
                                button: event.button });
    if (walking()) canvas.setPointerCapture?.(event.pointerId);
  });
  canvas.addEventListener('pointermove', (event) => {
    const p = down.get(event.pointerId);
    if (!p) {
      hover(event);
      return;
    }
    if (Math.hypot(event.clientX - p.startX, event.clientY - p.startY) > ClickSlop) moved = true;
    if (!walking()) {
      p.x = event.clientX;
      p.y = event.clientY;
      return;
    }
    if (down.size === 1 && p.button === 0) {
      look(-(event.clientX - p.x) * LookSpeed, -(event.clientY - p.y) * LookSpeed);
      p.x = event.clientX;
      p.y = event.clientY;
    } else if (down.size === 2) {
      const [bx, by] = middle();
      p.x = event.clientX;
      p.y = event.clientY;
      const [ax, ay] = middle();
      move(-(ay - by) * MoveSpeed, (ax - bx) * MoveSpeed);
    }
  });
  const up = (event) => {
    const p = down.get(event.pointerId);
    down.delete(event.pointerId);
    if (p && !moved && down.size === 0 && p.button === 0 && event.type === 'pointerup') click(event);
  };
  canvas.addEventListener('pointerup', up);
  canvas.addEventListener('pointercancel', up);
}
