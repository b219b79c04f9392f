'use strict';
/**
 * G3.camera — the orbit camera as pure functions of a camera record
 * {target [x, y, z], yaw, pitch (radians), dist (m), fov (radians), ortho (boolean)}:
 * eye position, view and projection matrices, the ray through a pixel, and the navigation rules
 * (orbit, pan, wheel zoom centred on a point, fitting a box, the named views). The viewer holds the
 * record; these functions never touch the DOM.
 */
(() => {
  const { V, perspective, ortho, lookAt, mmul, invert, transform } = G3;

  const PITCH_MIN = -0.2;
  const PITCH_MAX = 1.5699;

  /** @returns {object} a new camera with the default values, overridden by `o` */
  function nouvelle(o = {}) {
    return {
      target: Array.isArray(o.target) ? o.target.slice(0, 3) : [0, 0, 0],
      yaw: Number.isFinite(o.yaw) ? o.yaw : -0.7,
      pitch: Number.isFinite(o.pitch) ? o.pitch : 0.6,
      dist: Number.isFinite(o.dist) ? o.dist : 12,
      fov: 0.85,
      ortho: false,
    };
  }

  /** Eye = target + dist × (cos pitch sin yaw, sin pitch, cos pitch cos yaw). */
  function oeil(cam) {
    const cp = Math.cos(cam.pitch);
    return V.add(cam.target, V.mul([cp * Math.sin(cam.yaw), Math.sin(cam.pitch), cp * Math.cos(cam.yaw)], cam.dist));
  }

  /** Up vector: +Y, except looking almost straight down or up, where it follows the yaw. */
  function haut(cam) {
    return Math.abs(cam.pitch) > 1.5 ? [-Math.sin(cam.yaw), 0, -Math.cos(cam.yaw)] : [0, 1, 0];
  }

  /** Camera right and up vectors in the world (for panning). */
  function axes(cam) {
    const sy = Math.sin(cam.yaw), cy = Math.cos(cam.yaw), sp = Math.sin(cam.pitch), cp = Math.cos(cam.pitch);
    return { droite: [cy, 0, -sy], dessus: [-sp * sy, cp, -sp * cy] };
  }

  function projection(cam, aspect) {
    if (cam.ortho) {
      const w = cam.dist * aspect * 0.45, h = cam.dist * 0.45;
      return ortho(-w, w, -h, h, -500, 500);
    }
    return perspective(cam.fov, aspect, Math.max(0.02, cam.dist / 500), cam.dist * 40 + 100);
  }

  /** Projection × view. */
  function matrice(cam, aspect) {
    return mmul(projection(cam, aspect), lookAt(oeil(cam), cam.target, haut(cam)));
  }

  /** Each target coordinate within ±1.5 × maxDist; a non-finite one becomes 0. */
  function bornerCible(cam, maxDist) {
    const b = 1.5 * maxDist;
    cam.target = cam.target.map((v) => (Number.isFinite(v) ? Math.max(-b, Math.min(b, v)) : 0));
    return cam;
  }

  /**
   * The ray through pixel (x, y) of a w × h canvas, from the inverse of projection × view at the near and
   * far clip planes. @returns {{o: number[], d: number[]}|null}
   */
  function rayon(m, x, y, w, h) {
    const inv = invert(m);
    if (!inv) return null;
    const nx = (x / w) * 2 - 1, ny = 1 - (y / h) * 2;
    const a = transform(inv, [nx, ny, -1]);
    const b = transform(inv, [nx, ny, 1]);
    const d = V.norm(V.sub(b.slice(0, 3), a.slice(0, 3)));
    return { o: a.slice(0, 3), d };
  }

  /** [x, y, depth] in pixels of a w × h canvas; null behind the camera. */
  function projeter(m, p, w, h) {
    const r = transform(m, p);
    if (r[3] <= 0) return null;
    return [(r[0] + 1) / 2 * w, (1 - r[1]) / 2 * h, r[2]];
  }

  /** Orbit from the camera at the press: 0.008 rad per pixel, pitch kept within [−0.2, 1.5699]. */
  function orbite(depart, dx, dy) {
    return {
      yaw: depart.yaw - dx * 0.008,
      pitch: Math.max(PITCH_MIN, Math.min(PITCH_MAX, depart.pitch + dy * 0.008)),
    };
  }

  /** Pan from the camera at the press: dist ÷ canvas height × 0.9 per pixel, against the mouse sideways. */
  function panoramique(depart, dx, dy, hauteur) {
    const k = (depart.dist / Math.max(1, hauteur)) * 0.9;
    const { droite, dessus } = axes(depart);
    return V.add(depart.target, V.add(V.mul(droite, -dx * k), V.mul(dessus, dy * k)));
  }

  /**
   * Wheel zoom: factor exp(deltaY × 0.0012) on the distance within its limits, centred on the point P
   * under the cursor. @returns {{dist: number, target: number[]}}
   */
  function zoomMolette(cam, deltaY, P, minDist, maxDist) {
    const dist = Math.max(minDist, Math.min(maxDist, cam.dist * Math.exp(deltaY * 0.0012)));
    const k = dist / cam.dist;
    const target = P ? V.add(P, V.mul(V.sub(cam.target, P), k)) : cam.target;
    return { dist, target };
  }

  /** Target at the box centre, distance max(largest extent, 1) × 1.35 + 0.5. */
  function cadrer(min, max) {
    const taille = Math.max(max[0] - min[0], max[1] - min[1], max[2] - min[2], 1);
    return { target: V.mul(V.add(min, max), 0.5), dist: taille * 1.35 + 0.5 };
  }

  /** Yaw and pitch of the named views; the "cao" style takes the true isometric and level views. */
  function vueNommee(nom, cao) {
    const plat = cao ? 0 : 0.05;
    const vues = {
      iso: cao ? [-Math.PI / 4, 0.6155] : [-0.7, 0.6],
      dessus: [0, PITCH_MAX],
      face: [0, plat],
      droite: [Math.PI / 2, plat],
      gauche: [-Math.PI / 2, 0.05],
      arriere: [Math.PI, 0.05],
    };
    const v = vues[nom];
    return v ? { yaw: v[0], pitch: v[1] } : null;
  }

  G3.camera = { nouvelle, oeil, haut, axes, projection, matrice, bornerCible, rayon, projeter, orbite, panoramique,
    zoomMolette, cadrer, vueNommee, PITCH_MIN, PITCH_MAX };
})();
