'use strict';
/**
 * G3 — the page's own 3D engine on WebGL 1. This file holds its pure arithmetic, with no DOM and no GL:
 *
 * - `V`: 3-vectors as plain arrays (`add`, `sub`, `mul` by a scalar, `dot`, `cross`, `len`, `norm`; a zero
 *   vector stays zero);
 * - 4 × 4 matrices as 16-element arrays in column-major order (the WebGL layout): `perspective`, `ortho`,
 *   `lookAt`, `mmul(a, b)` (a applied after b), `transform(m, p)` → [x, y, z, w] after the perspective
 *   division, `invert(m)` (cofactor inverse, null when the determinant is 0);
 * - `hex(colour)`: a CSS colour "#rgb" or "#rrggbb" as three components in 0–1 (an array passes through);
 * - ray tests used by picking and the plane hits: `rayonBoite` (slab test), `rayonTriangle`
 *   (Möller–Trumbore), `rayonPlan` (ray against an axis-aligned plane).
 * Later files of the engine (mesh builder, camera, viewer) add their members to the same object.
 */
globalThis.G3 = (() => {
  const V = {
    add: (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]],
    sub: (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]],
    mul: (a, k) => [a[0] * k, a[1] * k, a[2] * k],
    dot: (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2],
    cross: (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]],
    len: (a) => Math.hypot(a[0], a[1], a[2]),
    norm(a) {
      const l = Math.hypot(a[0], a[1], a[2]);
      return l > 0 ? [a[0] / l, a[1] / l, a[2] / l] : [0, 0, 0];
    },
  };

  /** @param {string|number[]} [c] @returns {number[]} red, green, blue in 0–1 */
  function hex(c = '#999') {
    if (Array.isArray(c)) return c;
    let s = String(c).trim().replace(/^#/, '');
    if (s.length === 3) s = s[0] + s[0] + s[1] + s[1] + s[2] + s[2];
    if (!/^[0-9a-f]{6}$/i.test(s)) s = '999999';
    const n = parseInt(s, 16);
    return [((n >> 16) & 255) / 255, ((n >> 8) & 255) / 255, (n & 255) / 255];
  }

  /** Perspective projection, vertical field of view `fovy` in radians. */
  function perspective(fovy, aspect, near, far) {
    const f = 1 / Math.tan(fovy / 2);
    const nf = 1 / (near - far);
    return [f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) * nf, -1, 0, 0, 2 * far * near * nf, 0];
  }

  /** Orthographic projection of the box [l, r] × [b, t] × [−n, −f] in eye space. */
  function ortho(l, r, b, t, n, f) {
    return [2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0,
      -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1];
  }

  /** View matrix of an eye looking at `centre` with the given up vector. */
  function lookAt(eye, centre, up) {
    const z = V.norm(V.sub(eye, centre));
    let x = V.norm(V.cross(up, z));
    if (V.len(x) === 0) x = [1, 0, 0];
    const y = V.cross(z, x);
    return [x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
      -V.dot(x, eye), -V.dot(y, eye), -V.dot(z, eye), 1];
  }

  /** Product a × b: the transform b, then a. */
  function mmul(a, b) {
    const r = new Array(16);
    for (let c = 0; c < 4; c++) {
      for (let l = 0; l < 4; l++) {
        r[c * 4 + l] = a[l] * b[c * 4] + a[4 + l] * b[c * 4 + 1] + a[8 + l] * b[c * 4 + 2] + a[12 + l] * b[c * 4 + 3];
      }
    }
    return r;
  }

  /** @returns {number[]} [x, y, z, w]: the point transformed, divided by w (w kept as the fourth value) */
  function transform(m, p) {
    const x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
    const w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    const d = w !== 0 ? w : 1;
    return [x / d, y / d, z / d, w];
  }

  /** Inverse by cofactors; null when the matrix is singular. */
  function invert(m) {
    const [a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33] = m;
    const b00 = a00 * a11 - a01 * a10, b01 = a00 * a12 - a02 * a10, b02 = a00 * a13 - a03 * a10;
    const b03 = a01 * a12 - a02 * a11, b04 = a01 * a13 - a03 * a11, b05 = a02 * a13 - a03 * a12;
    const b06 = a20 * a31 - a21 * a30, b07 = a20 * a32 - a22 * a30, b08 = a20 * a33 - a23 * a30;
    const b09 = a21 * a32 - a22 * a31, b10 = a21 * a33 - a23 * a31, b11 = a22 * a33 - a23 * a32;
    const det = b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
    if (!det || !Number.isFinite(det)) return null;
    const k = 1 / det;
    return [
      (a11 * b11 - a12 * b10 + a13 * b09) * k, (a02 * b10 - a01 * b11 - a03 * b09) * k,
      (a31 * b05 - a32 * b04 + a33 * b03) * k, (a22 * b04 - a21 * b05 - a23 * b03) * k,
      (a12 * b08 - a10 * b11 - a13 * b07) * k, (a00 * b11 - a02 * b08 + a03 * b07) * k,
      (a32 * b02 - a30 * b05 - a33 * b01) * k, (a20 * b05 - a22 * b02 + a23 * b01) * k,
      (a10 * b10 - a11 * b08 + a13 * b06) * k, (a01 * b08 - a00 * b10 - a03 * b06) * k,
      (a30 * b04 - a31 * b02 + a33 * b00) * k, (a21 * b02 - a20 * b04 - a23 * b00) * k,
      (a11 * b07 - a10 * b09 - a12 * b06) * k, (a00 * b09 - a01 * b07 + a02 * b06) * k,
      (a31 * b01 - a30 * b03 - a32 * b00) * k, (a20 * b03 - a21 * b01 + a22 * b00) * k,
    ];
  }

  /**
   * Slab test of a ray against an axis-aligned box; a direction component under 1e-9 tests the origin
   * against that slab. @returns {boolean} whether the ray (t ≥ 0) meets the box
   */
  function rayonBoite(o, d, min, max) {
    let t0 = 0;
    let t1 = Infinity;
    for (let i = 0; i < 3; i++) {
      if (Math.abs(d[i]) < 1e-9) {
        if (o[i] < min[i] || o[i] > max[i]) return false;
        continue;
      }
      let a = (min[i] - o[i]) / d[i];
      let b = (max[i] - o[i]) / d[i];
      if (a > b) [a, b] = [b, a];
      t0 = Math.max(t0, a);
      t1 = Math.min(t1, b);
      if (t0 > t1) return false;
    }
    return true;
  }

  /**
   * Möller–Trumbore ray–triangle intersection (determinant threshold 1e-12, hits for t > 1e-5).
   * Reads the triangle from the flat position array `p` at vertex index `i` (three vertices).
   * @returns {number} the ray parameter t of the hit, or -1
   */
  function rayonTriangle(o, d, p, i) {
    const j = i * 3;
    const ax = p[j], ay = p[j + 1], az = p[j + 2];
    const e1x = p[j + 3] - ax, e1y = p[j + 4] - ay, e1z = p[j + 5] - az;
    const e2x = p[j + 6] - ax, e2y = p[j + 7] - ay, e2z = p[j + 8] - az;
    const px = d[1] * e2z - d[2] * e2y, py = d[2] * e2x - d[0] * e2z, pz = d[0] * e2y - d[1] * e2x;
    const det = e1x * px + e1y * py + e1z * pz;
    if (Math.abs(det) < 1e-12) return -1;
    const inv = 1 / det;
    const tx = o[0] - ax, ty = o[1] - ay, tz = o[2] - az;
    const u = (tx * px + ty * py + tz * pz) * inv;
    if (u < 0 || u > 1) return -1;
    const qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
    const v = (d[0] * qx + d[1] * qy + d[2] * qz) * inv;
    if (v < 0 || u + v > 1) return -1;
    const t = (e2x * qx + e2y * qy + e2z * qz) * inv;
    return t > 1e-5 ? t : -1;
  }

  /**
   * Where a ray meets the plane of coordinate `axe` (0 x, 1 y, 2 z) equal to `valeur`; null when the ray
   * runs parallel to it (|direction component| < 1e-6) or the plane lies behind.
   */
  function rayonPlan(rayon, axe, valeur) {
    if (!rayon) return null;
    const { o, d } = rayon;
    if (Math.abs(d[axe]) < 1e-6) return null;
    const t = (valeur - o[axe]) / d[axe];
    if (t < 0) return null;
    return V.add(o, V.mul(d, t));
  }

  return { V, hex, perspective, ortho, lookAt, mmul, transform, invert, rayonBoite, rayonTriangle, rayonPlan };
})();
