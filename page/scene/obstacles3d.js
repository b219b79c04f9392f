'use strict';
/**
 * TSObstacles3D — the meshes of the obstacles around the array, drawn from their library form (box,
 * cylinder, tree, lattice pylon, cone), and the ground shadows that stand in for GPU shadows: each
 * shading volume projected on the ground along the sun, its convex hull (monotone chain) drawn as a dark
 * translucent polygon. Pure builders on G3.MB.
 */
globalThis.TSObstacles3D = (() => {
  const { MB, V } = G3;

  const TOIT_MAISON = '#8c99a6';
  const TRONC = '#5a4835';
  const FEUILLAGES = ['#4d5b3b', '#56653f', '#4a5837', '#5d6a44', '#47553a'];
  const BALISE = '#d0021b';
  const MAISONS = new Set(['maison1', 'maison2', 'immeuble', 'shelter']);

  const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);

  /** Linear congruential generator of the tree shapes, seeded from the position (1 when 0). */
  function generateur(x, z) {
    let graine = x * 13.7 + z * 7.3 || 1;
    return () => {
      graine = (((graine * 9301 + 49297) % 233280) + 233280) % 233280;
      return graine / 233280;
    };
  }

  /** The obstacle's sizes: the library's, overridden by its own h and r; rotation 90 swaps l and p. */
  function mesures(o, rec) {
    const h = num(o.h, num(rec.h, 3));
    const quart = Math.round(num(o.rot, 0) / 90) % 2 !== 0;
    const l = num(rec.l, 1), p = num(rec.p, l);
    return { x: num(o.x, 0), z: num(o.z, 0), h, r: num(o.r, num(rec.r, 1)), l: quart ? p : l, p: quart ? l : p,
      z0: num(rec.z0, 0), hBib: num(rec.h, h), tronc: num(rec.tronc, h * 0.3), couleur: rec.coul || '#999' };
  }

  function boite(mb, m, rec) {
    mb.box(m.x - m.l / 2, 0, m.z - m.p / 2, m.x + m.l / 2, m.h, m.z + m.p / 2, m.couleur);
    if (MAISONS.has(rec.id)) {
      mb.materiau('tole').box(m.x - m.l / 2 - 0.3, m.h, m.z - m.p / 2 - 0.3, m.x + m.l / 2 + 0.3, m.h + 0.2, m.z + m.p / 2 + 0.3, TOIT_MAISON);
    }
  }

  function cylindre(mb, m) {
    mb.materiau('metal').cyl([m.x, m.z0, m.z], [m.x, m.z0 + m.h, m.z], m.r, m.couleur, 16, true);
    if (m.z0 > 0) mb.cyl([m.x, 0, m.z], [m.x, m.z0, m.z], m.r / 4, m.couleur, 10, false);
  }

  function arbre(mb, m) {
    const hautTronc = (m.tronc * m.h) / m.hBib;
    const rnd = generateur(m.x, m.z);
    mb.materiau('vegetal').cyl([m.x, 0, m.z], [m.x, hautTronc, m.z], 0.22, TRONC, 10, false);
    const centre = [m.x, hautTronc + 0.8 * m.r, m.z];
    for (let i = 0; i < 3; i++) {
      const a = (i / 3) * Math.PI * 2 + rnd();
      const bout = V.add(centre, [Math.cos(a) * m.r * 0.5, (rnd() - 0.3) * m.r * 0.4, Math.sin(a) * m.r * 0.5]);
      mb.cyl([m.x, hautTronc * 0.85, m.z], bout, 0.1, TRONC, 6, false);
    }
    for (let i = 0; i < 22; i++) {
      const a = rnd() * Math.PI * 2, el = (rnd() - 0.4) * Math.PI * 0.8, d = rnd() * m.r * 0.6;
      const c = V.add(centre, [Math.cos(a) * Math.cos(el) * d, Math.sin(el) * d, Math.sin(a) * Math.cos(el) * d]);
      mb.sphere(c, m.r * (0.35 + rnd() * 0.2), FEUILLAGES[i % FEUILLAGES.length], 7);
    }
  }

  function pylone(mb, m) {
    const b = m.l / 2, t = 0.3, coul = m.couleur;
    mb.materiau('galva');
    const pied = (sx, sz, y) => {
      const k = b + (t - b) * (y / m.h);
      return [m.x + sx * k, y, m.z + sz * k];
    };
    const coins = [[-1, -1], [1, -1], [1, 1], [-1, 1]];
    for (const [sx, sz] of coins) mb.cyl(pied(sx, sz, 0), pied(sx, sz, m.h), 0.06, coul, 6, false);
    for (let y = 3; y < m.h; y += 3) {
      for (let k = 0; k < 4; k++) {
        const [a, c] = [coins[k], coins[(k + 1) % 4]];
        mb.cyl(pied(a[0], a[1], y - 3), pied(c[0], c[1], y), 0.025, coul, 4, false);
      }
    }
    for (let i = 0; i < 3; i++) {
      const a = (i / 3) * Math.PI * 2;
      const c = [m.x + Math.cos(a) * 0.45, m.h - 1.5, m.z + Math.sin(a) * 0.45];
      mb.materiau('plastique').box(c[0] - 0.15, c[1] - 0.7, c[2] - 0.08, c[0] + 0.15, c[1] + 0.7, c[2] + 0.08, '#e8e8e8', { edges: false });
    }
    mb.sphere([m.x, m.h + 0.25, m.z], 0.2, BALISE, 8);
  }

  function cone(mb, m) {
    mb.materiau('vegetal');
    const sommet = [m.x, m.h, m.z];
    for (let i = 0; i < 20; i++) {
      const a0 = (i / 20) * Math.PI * 2, a1 = ((i + 1) / 20) * Math.PI * 2;
      mb.tri([m.x + Math.cos(a0) * m.r, 0, m.z + Math.sin(a0) * m.r], sommet, [m.x + Math.cos(a1) * m.r, 0, m.z + Math.sin(a1) * m.r], m.couleur);
    }
  }

  const FORMES = { boite, cylindre, arbre, pylone, cone };

  /**
   * The mesh of one obstacle, or null when its type is not in the library.
   * @returns {{mb: object, rec: object, alpha: number}|null}
   */
  function maillage(o, bibliotheque) {
    const rec = (bibliotheque || []).find((r) => r.id === o.type);
    const forme = rec && FORMES[rec.forme];
    if (!forme) return null;
    const mb = new MB().materiau('mat');
    forme(mb, mesures(o, rec), rec);
    const alpha = rec.forme === 'boite' && num(rec.opacite, 1) < 1 ? 0.85 : 1;
    return { mb, rec, alpha };
  }

  /** Convex hull of 2D points by the monotone chain, counter-clockwise. */
  function enveloppe(points) {
    const p = points.map((q) => [q[0], q[1]]).sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    if (p.length < 3) return p;
    const tourne = (o, a, b) => (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    const bas = [], haut = [];
    for (const q of p) {
      while (bas.length >= 2 && tourne(bas[bas.length - 2], bas[bas.length - 1], q) <= 0) bas.pop();
      bas.push(q);
    }
    for (let i = p.length - 1; i >= 0; i--) {
      const q = p[i];
      while (haut.length >= 2 && tourne(haut[haut.length - 2], haut[haut.length - 1], q) <= 0) haut.pop();
      haut.push(q);
    }
    return bas.slice(0, -1).concat(haut.slice(0, -1));
  }

  const anneau = (cx, cy, cz, r) => Array.from({ length: 12 }, (_, i) => {
    const a = (i / 12) * Math.PI * 2;
    return [cx + Math.cos(a) * r, cy, cz + Math.sin(a) * r];
  });

  /** The 3D points whose shadows outline a shading volume. */
  function pointsVolume(v) {
    if (v.forme === 'boite') {
      const [a, b] = [v.min, v.max];
      const pts = [];
      for (const x of [a[0], b[0]]) for (const y of [a[1], b[1]]) for (const z of [a[2], b[2]]) pts.push([x, y, z]);
      return pts;
    }
    if (v.forme === 'cyl') return [...anneau(v.c[0], v.y0, v.c[1], v.r), ...anneau(v.c[0], v.y1, v.c[1], v.r)];
    if (v.forme === 'sphere') {
      return [-0.7, 0, 0.7].flatMap((k) => anneau(v.c[0], v.c[1] + k * v.r, v.c[2], v.r * Math.sqrt(1 - k * k)));
    }
    if (v.forme === 'cone') return [...anneau(v.c[0], 0, v.c[1], v.r), [v.c[0], v.h, v.c[1]]];
    return [];
  }

  /**
   * Ground shadow outlines: each volume's points pushed along the sun to the ground
   * (t = y ÷ max(0.03, sun.y)), then their convex hull. @returns {number[][][]} (x, z) polygons
   */
  function ombresAuSol(volumes, soleil) {
    const sy = Math.max(0.03, soleil[1]);
    return volumes.map((v) => enveloppe(pointsVolume(v).map(([x, y, z]) => [x - (soleil[0] * y) / sy, z - (soleil[2] * y) / sy])))
      .filter((poly) => poly.length >= 3);
  }

  return { maillage, mesures, enveloppe, ombresAuSol, generateur };
})();
