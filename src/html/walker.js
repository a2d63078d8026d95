// The walker: a person with an eye 1.6 m above the feet and a body of 0.25 m
// radius, whom walls, solids and faces stop (sliding along them), whom
// floors, stairs and ramps carry, who climbs steps of up to 0.35 m, falls
// off a ledge, and outside the model stands on the drawing's ground plane.
import { Euler, Line3, MathUtils, Vector3 } from 'three';

export const EyeHeight = 1.6;
export const BodyRadius = 0.25;
export const StepHeight = 0.35;
const HeadHeight = 1.75;     // the top of the body above the feet
const Gravity = 9.81;        // metres a second squared
const LongestStride = 0.08;  // metres moved between two collision checks, well under the radius
const FixedStep = 1 / 60;    // seconds of one step of walk(), which tests and scripts call

export function makeWalker(world, ground) {
  const feet = new Vector3(0, ground, 0);
  const look = new Euler(0, 0, 0, 'YXZ');  // heading (y) and pitch (x)
  let falling = 0;  // metres a second downwards
  const body = new Line3();
  const move = new Vector3();

  // The surface that carries feet at this place: a shown surface at most a
  // step above the feet, else the ground plane.
  const floorAt = (x, y, z) => world.current()?.floorBelow(x, y + StepHeight, z) ?? ground;

  function settle(dt) {
    const floor = floorAt(feet.x, feet.y, feet.z);
    if (floor >= feet.y - 1e-6) {
      feet.y = floor;
      falling = 0;
      return;
    }
    falling += Gravity * dt;
    feet.y = Math.max(floor, feet.y - falling * dt);
    if (feet.y === floor) falling = 0;
  }

  // Moves the feet by (dx, dz) in strides short enough that no wall is passed through.
  function stride(dx, dz, dt) {
    const strides = Math.max(1, Math.ceil(Math.hypot(dx, dz) / LongestStride));
    for (let i = 0; i < strides; i += 1) {
      feet.x += dx / strides;
      feet.z += dz / strides;
      const solid = world.current();
      if (solid) {
        // The body from a step above the feet to the head, as a capsule.
        body.start.set(feet.x, feet.y + StepHeight + BodyRadius, feet.z);
        body.end.set(feet.x, feet.y + HeadHeight - BodyRadius, feet.z);
        for (let k = 0; k < 4 && solid.pushOut(body, BodyRadius); k += 1);
        feet.x = body.start.x;
        feet.z = body.start.z;
      }
      settle(dt / strides);
    }
  }

  return {
    feet,
    look,
    eye: (target) => target.set(feet.x, feet.y + EyeHeight, feet.z),
    // Stands at (x, z) on the surface beneath the height y (feet), facing heading.
    place(x, y, z, heading = look.y) {
      feet.set(x, y, z);
      feet.y = floorAt(x, y, z);
      falling = 0;
      look.set(0, heading, 0);
    },
    turn(dHeading, dPitch) {
      look.y += dHeading;
      look.x = MathUtils.clamp(look.x + dPitch, -1.4, 1.4);
    },
    // One frame: ahead and side in metres to go along the heading and to the right.
    step(ahead, side, dt) {
      const c = Math.cos(look.y), s = Math.sin(look.y);
      move.set(side * c - ahead * s, 0, -side * s - ahead * c);
      stride(move.x, move.z, dt);
    },
    // Walks ahead and side metres a second for the given seconds, in fixed steps.
    walk(ahead, side, seconds) {
      const steps = Math.max(1, Math.round(seconds / FixedStep));
      for (let i = 0; i < steps; i += 1) this.step(ahead * FixedStep, side * FixedStep, FixedStep);
    },
  };
}
