'use strict';
/**
 * The pure parts of the 3D engine, run in Node: matrices and vectors, the ray tests behind picking,
 * the triangulation, the mesh builder's primitives and the orbit camera.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

for (const nom of ['math.js', 'maillage.js', 'camera.js']) {
  vm.runInThisContext(fs.readFileSync(path.join(__dirname, nom), 'utf8'), { filename: nom });
}
const { V, hex, perspective, lookAt, mmul, transform, invert, rayonBoite, rayonTriangle, rayonPlan, MB, earcut, camera: C } = globalThis.G3;

const proche = (a, b, eps = 1e-9, msg) => {
  assert.equal(a.length, b.length, msg);
  a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) <= eps, `${msg || ''} [${i}] ${v} ≠ ${b[i]}`));
};

test('vectors: normalising keeps a zero vector at zero; hex reads 3 and 6 digits, passes arrays, defaults to #999', () => {
  proche(V.norm([3, 0, 4]), [0.6, 0, 0.8]);
  assert.deepEqual(V.norm([0, 0, 0]), [0, 0, 0]);
  proche(V.cross([1, 0, 0], [0, 1, 0]), [0, 0, 1]);
  const cas = [['#fff', [1, 1, 1]], ['#ff0000', [1, 0, 0]], [undefined, [0.6, 0.6, 0.6]], [[0.1, 0.2, 0.3], [0.1, 0.2, 0.3]]];
  for (const [entree, attendu] of cas) proche(hex(entree), attendu, 1e-9, String(entree));
});

test('projection × view sends the target to the centre of the screen and the inverse brings it back', () => {
  const m = mmul(perspective(0.85, 4 / 3, 0.1, 100), lookAt([3, 4, 12], [1, 0.5, -2], [0, 1, 0]));
  proche(transform(m, [1, 0.5, -2]).slice(0, 2), [0, 0], 1e-9);
  const inv = invert(m);
  const p = [2.5, -1, 0.3];
  const ecran = transform(m, p);
  proche(transform(inv, ecran.slice(0, 3)).slice(0, 3), p, 1e-6);
  proche(mmul(m, inv), [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], 1e-9, 'm × m⁻¹');
  assert.equal(invert([1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1]), null, 'singular');
});

test('mmul applies its right operand first', () => {
  const translation = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1];
  const echelle = [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1];
  proche(transform(mmul(translation, echelle), [1, 1, 1]).slice(0, 3), [7, 2, 2]);
  proche(transform(mmul(echelle, translation), [1, 1, 1]).slice(0, 3), [12, 2, 2]);
});

test('ray against triangle and box: hits, misses, hits behind the origin and grazing rays', () => {
  const tri = [0, 0, 0, 1, 0, 0, 0, 1, 0];
  const cas = [
    [[0.2, 0.2, 5], [0, 0, -1], 5],
    [[0.8, 0.8, 5], [0, 0, -1], -1], // outside the hypotenuse
    [[0.2, 0.2, -5], [0, 0, -1], -1], // triangle behind
    [[0.2, 0.2, 0], [1, 0, 0], -1], // in the plane
  ];
  for (const [o, d, t] of cas) assert.equal(rayonTriangle(o, d, tri, 0), t, JSON.stringify(o));
  const min = [0, 0, 0], max = [1, 1, 1];
  assert.equal(rayonBoite([-1, 0.5, 0.5], [1, 0, 0], min, max), true);
  assert.equal(rayonBoite([-1, 1.5, 0.5], [1, 0, 0], min, max), false, 'parallel, outside the y slab');
  assert.equal(rayonBoite([2, 0.5, 0.5], [1, 0, 0], min, max), false, 'box behind');
  proche(rayonPlan({ o: [0, 10, 0], d: V.norm([1, -1, 0]) }, 1, 0), [10, 0, 0], 1e-9);
  assert.equal(rayonPlan({ o: [0, 10, 0], d: [1, 0, 0] }, 1, 0), null, 'parallel');
  assert.equal(rayonPlan({ o: [0, 10, 0], d: [0, 1, 0] }, 1, 0), null, 'behind');
});

/** Area covered by the triangles of an index list. */
function aireTriangles(points, idx) {
  let s = 0;
  for (let i = 0; i < idx.length; i += 3) {
    const [a, b, c] = [points[idx[i]], points[idx[i + 1]], points[idx[i + 2]]];
    s += Math.abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
  }
  return s;
}

test('earcut covers a concave polygon exactly, clockwise or not, and gives up on a degenerate one', () => {
  const L = [[0, 0], [4, 0], [4, 1], [1, 1], [1, 3], [0, 3]]; // area 4 + 2 = 6
  for (const poly of [L, [...L].reverse()]) {
    const idx = earcut(poly);
    assert.equal(idx.length, (poly.length - 2) * 3);
    assert.ok(Math.abs(aireTriangles(poly, idx) - 6) < 1e-9);
  }
  const aligne = [[0, 0], [1, 0], [2, 0], [3, 0], [4, 0]];
  assert.ok(earcut(aligne).length <= 3, 'no ear on a flat polygon: it stops');
});

/** Triangles of a builder as {centre, n}. */
function triangles(mb) {
  const t = [];
  for (let i = 0; i < mb.n; i += 3) {
    const p = (k) => mb.pos.slice((i + k) * 3, (i + k) * 3 + 3);
    t.push({ centre: V.mul(V.add(V.add(p(0), p(1)), p(2)), 1 / 3), n: mb.nor.slice(i * 3, i * 3 + 3) });
  }
  return t;
}

test('box and turned box: every face normal points away from the centre; options drop faces and edges', () => {
  const cas = [
    [new MB().box(-1, 0, -2, 3, 1, 2, '#f00'), [1, 0.5, 0]],
    [new MB().obox(5, 1, -3, 2, 1, 0.5, 0.7, '#0f0'), [5, 1, -3]],
  ];
  for (const [mb, centre] of cas) {
    assert.equal(mb.n, 36);
    assert.equal(mb.aretes.length, 12 * 6);
    for (const t of triangles(mb)) assert.ok(V.dot(t.n, V.sub(t.centre, centre)) > 0);
  }
  const ouvert = new MB().box(0, 0, 0, 1, 1, 1, '#fff', { noTop: true, noBottom: true, edges: false });
  assert.equal(ouvert.n, 24);
  assert.equal(ouvert.aretes.length, 0);
  // obox at 90°: local +X maps to world −Z
  const tourne = new MB().obox(0, 0, 0, 2, 1, 0.5, Math.PI / 2, '#fff');
  const xs = tourne.pos.filter((_, i) => i % 3 === 0), zs = tourne.pos.filter((_, i) => i % 3 === 2);
  proche([Math.max(...xs), Math.max(...zs)], [0.5, 2], 1e-9);
});

test('cylinder, sphere, disc, polygon and merge: sizes, smooth normals, nothing for a zero-length axis', () => {
  const cyl = new MB().cyl([0, 0, 0], [0, 2, 0], 0.5, '#999', 12, true);
  assert.equal(cyl.n, 12 * 6 + 12 * 6);
  for (let i = 0; i < 12 * 6; i++) {
    // side vertices lie on the radius and their normals are horizontal and radial
    const p = cyl.pos.slice(i * 3, i * 3 + 3), n = cyl.nor.slice(i * 3, i * 3 + 3);
    if (Math.abs(n[1]) < 1e-9) assert.ok(Math.abs(Math.hypot(p[0], p[2]) - 0.5) < 1e-9);
  }
  assert.equal(new MB().cyl([1, 1, 1], [1, 1, 1 + 1e-7], 1, '#999').n, 0);
  const sph = new MB().sphere([1, 2, 3], 2, '#fff', 8);
  for (let i = 0; i < sph.n; i++) assert.ok(Math.abs(V.len(V.sub(sph.pos.slice(i * 3, i * 3 + 3), [1, 2, 3])) - 2) < 1e-9);
  assert.equal(new MB().disc([0, 0, 0], 1, [0, 1, 0], '#fff', 20).n, 60);
  const poly = new MB().poly([[0, 0], [0, 2], [2, 2], [2, 0]], 1, '#fff');
  for (const t of triangles(poly)) assert.ok(t.n[1] > 0.99, 'faces up whatever the winding');
  const a = new MB().materiau('alu').box(0, 0, 0, 1, 1, 1, '#fff');
  const b = new MB().quad([0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], '#fff', true);
  a.merge(b);
  assert.equal(a.n, 42);
  assert.deepEqual(a.mat.slice(-2), [0, 0.55], 'merged vertices keep their own material');
  assert.deepEqual(a.mat.slice(0, 2), [0.9, 0.32]);
  assert.deepEqual(b.uv, [0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0]);
});

test('camera: eye position, pitch clamp on orbit, target held near the scene, defined view from above', () => {
  const cam = C.nouvelle({ dist: 10, yaw: 0, pitch: 0 });
  proche(C.oeil(cam), [0, 0, 10]);
  const cas = [[0, 1000, 1.5699], [0, -1000, -0.2], [100, 10, 0.08]];
  for (const [dx, dy, pitch] of cas) assert.ok(Math.abs(C.orbite(cam, dx, dy).pitch - pitch) < 1e-9, `${dx},${dy}`);
  const loin = { ...C.nouvelle(), target: [NaN, 1e9, -Infinity] };
  assert.deepEqual(C.bornerCible(loin, 400).target, [0, 600, 0]);
  const dessus = C.nouvelle({ pitch: 1.5699, yaw: 0.3 });
  const m = C.matrice(dessus, 1);
  assert.ok(m.every(Number.isFinite));
  proche(C.haut(dessus), [-Math.sin(0.3), 0, -Math.cos(0.3)]);
});

test('camera: the ray through a projected point passes through it; wheel zoom keeps the point under the cursor', () => {
  const cam = C.nouvelle({ target: [1, 0, 2], dist: 20 });
  const m = C.matrice(cam, 800 / 600);
  const p = [3, 1, -2];
  const [x, y] = C.projeter(m, p, 800, 600);
  const r = C.rayon(m, x, y, 800, 600);
  const verse = V.sub(p, r.o);
  assert.ok(V.len(V.cross(verse, r.d)) < 1e-6 * V.len(verse), 'p lies on the ray');
  assert.equal(C.projeter(m, V.add(C.oeil(cam), V.sub(C.oeil(cam), cam.target)), 800, 600), null, 'behind the eye');
  const z = C.zoomMolette(cam, 200, p, 0.2, 400);
  const k = z.dist / cam.dist;
  proche(V.sub(z.target, p), V.mul(V.sub(cam.target, p), k), 1e-9);
  assert.equal(C.zoomMolette(cam, 1e5, p, 0.2, 400).dist, 400);
  const f = C.cadrer([0, 0, 0], [10, 2, 4]);
  proche(f.target, [5, 1, 2]);
  assert.equal(f.dist, 14);
});
