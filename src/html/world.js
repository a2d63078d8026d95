// The solid world of the walk-through: every triangle of the scene in one
// bounding volume hierarchy (three-mesh-bvh), with the mesh each came from,
// so that the walker, the labels, the measure tool and the plan view ask
// where surfaces are, skipping those of hidden layers and storeys.
import { BufferAttribute, BufferGeometry, Box3, DoubleSide, Ray, Vector3 } from 'three';
import { MeshBVH } from 'three-mesh-bvh';

export function shownInScene(object) {
  for (let o = object; o; o = o.parent) if (!o.visible) return false;
  return true;
}

// The triangles of the scene's meshes as they stand now, in world space.
export function makeWorld(root) {
  root.updateMatrixWorld(true);
  const meshes = [];
  let vertices = 0, triangles = 0;
  root.traverse((object) => {
    if (!object.isMesh || !object.geometry?.attributes?.position) return;
    const geometry = object.geometry;
    const count = geometry.index ? geometry.index.count : geometry.attributes.position.count;
    if (count < 3) return;
    meshes.push(object);
    vertices += geometry.attributes.position.count;
    triangles += Math.floor(count / 3);
  });
  const position = new Float32Array(vertices * 3);
  const owner = new Uint32Array(vertices);
  const index = new Uint32Array(triangles * 3);
  const point = new Vector3();
  let v = 0, t = 0;
  meshes.forEach((mesh, m) => {
    const geometry = mesh.geometry;
    const source = geometry.attributes.position;
    for (let i = 0; i < source.count; i += 1) {
      point.fromBufferAttribute(source, i).applyMatrix4(mesh.matrixWorld);
      position.set([point.x, point.y, point.z], (v + i) * 3);
      owner[v + i] = m;
    }
    const count = geometry.index ? geometry.index.count : source.count;
    const whole = count - (count % 3);
    for (let i = 0; i < whole; i += 1) index[t + i] = v + (geometry.index ? geometry.index.getX(i) : i);
    v += source.count;
    t += whole;
  });
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(position, 3));
  geometry.setIndex(new BufferAttribute(index, 1));
  const bvh = triangles > 0 ? new MeshBVH(geometry, { targetLeafSize: 8 }) : null;
  // The hierarchy orders the triangles anew: read the index as it is now.
  const order = geometry.index.array;
  const shown = new Uint8Array(meshes.length);
  let allShown = true;
  const refresh = () => {
    meshes.forEach((mesh, m) => { shown[m] = shownInScene(mesh) ? 1 : 0; });
    allShown = shown.every((s) => s === 1);
  };
  refresh();
  const shownTriangle = (i) => shown[owner[order[3 * i]]] === 1;

  const ray = new Ray();
  // The nearest shown surface along a ray, as { point, distance, faceIndex, object }, or null.
  function firstHit(origin, direction, far = Infinity) {
    if (!bvh) return null;
    ray.origin.copy(origin);
    ray.direction.copy(direction).normalize();
    // With every mesh shown the first hit is the answer, found without the others.
    let best = null;
    if (allShown) {
      best = bvh.raycastFirst(ray, DoubleSide, 0, far);
    } else {
      for (const hit of bvh.raycast(ray, DoubleSide, 0, far))
        if (shownTriangle(hit.faceIndex) && (best === null || hit.distance < best.distance)) best = hit;
    }
    if (best) best.object = meshes[owner[order[3 * best.faceIndex]]];
    return best;
  }

  const down = new Vector3(0, -1, 0);
  // The height of the highest shown surface below the point, or null.
  function floorBelow(x, y, z) {
    const hit = firstHit(point.set(x, y, z), down);
    return hit ? hit.point.y : null;
  }

  // The three corners of a triangle of the hierarchy.
  function corners(faceIndex) {
    return [0, 1, 2].map((k) => new Vector3().fromArray(position, order[3 * faceIndex + k] * 3));
  }

  // Moves the segment (a body of the given radius round it) out of every
  // shown triangle it reaches, sideways only: the floor carries, walls push.
  const reach = new Box3(), onTriangle = new Vector3(), onSegment = new Vector3(), push = new Vector3();
  function pushOut(segment, radius) {
    if (!bvh) return false;
    reach.makeEmpty();
    reach.expandByPoint(segment.start).expandByPoint(segment.end);
    reach.min.addScalar(-radius);
    reach.max.addScalar(radius);
    let moved = false;
    bvh.shapecast({
      intersectsBounds: (box) => box.intersectsBox(reach),
      intersectsTriangle: (triangle, i) => {
        if (!shownTriangle(i)) return false;
        const distance = triangle.closestPointToSegment(segment, onTriangle, onSegment);
        if (distance >= radius || distance < 1e-9) return false;
        push.subVectors(onSegment, onTriangle).divideScalar(distance);
        const sideways = Math.hypot(push.x, push.z);
        // A surface met from above or below (a floor, a ceiling) does not push.
        if (sideways < 0.3) return false;
        push.y = 0;
        push.multiplyScalar((radius - distance) / (sideways * sideways));
        segment.start.add(push);
        segment.end.add(push);
        moved = true;
        return false;
      },
    });
    return moved;
  }

  return {
    ready: bvh !== null, triangles, meshes, refresh, firstHit, floorBelow, pushOut, corners,
    positions: position, order, shownTriangle,
  };
}
