'use strict';
/**
 * TSBatiment3D — the meshes of the site: the ground, the gravel slab and fence of a ground field, and the
 * building (walls, door, windows) with its roof (flat slab with parapets, one slope, two slopes with gables,
 * four slopes with hips, corrugation ribs on metal sheets). Pure mesh builders on G3.MB: the building is
 * built centred on the origin, then turned by its rotation about Y (x' = x cos r − z sin r,
 * z' = x sin r + z cos r).
 */
globalThis.TSBatiment3D = (() => {
  const { MB } = G3;

  const MUR = '#efe6d2';
  const PORTE = '#6b4a2b';
  const FENETRE = '#8fb3d1';
  const DALLE = '#bdbdb7';
  const ACROTERE = '#d2cfc6';
  const NERVURE = '#7c8894';
  const GRAVIER = '#c9c3b4';
  const CLOTURE = '#8c949c';
  const PAS_NERVURES = 0.19;

  const COUVERTURE = { tuile: '#a4482e', beton: '#c9c9c4' };
  const METALLIQUE = new Set(['tole', 'bac']);

  const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);

  /** The building's dimensions with their defaults (m, degrees). */
  function dimensions(b = {}) {
    return {
      toit: b.toit || '2pans', L: num(b.L, 12), l: num(b.l, 9), h: num(b.h, 3.2), pente: num(b.pente, 15),
      rot: num(b.rot, 0), couverture: b.couverture || 'tole', pan1: b.pan1 === 'sud' ? 'sud' : 'nord',
    };
  }

  /** Turns every point, normal and edge of a builder by `rotDeg` about Y, in place. */
  function tourner(mb, rotDeg) {
    if (!rotDeg) return mb;
    const r = (rotDeg * Math.PI) / 180, c = Math.cos(r), s = Math.sin(r);
    for (const t of [mb.pos, mb.nor, mb.aretes]) {
      for (let i = 0; i < t.length; i += 3) {
        const x = t[i], z = t[i + 2];
        t[i] = x * c - z * s;
        t[i + 2] = x * s + z * c;
      }
    }
    return mb;
  }

  /** Flat ground box 0.1 m thick over ±ext. */
  function sol(ext, couleur) {
    return new MB().materiau('sol').box(-ext, -0.1, -ext, ext, 0, ext, couleur, { edges: false });
  }

  /** The ground field's gravel slab (L × l, 2 cm) and its 1.2 m fence of posts and boards. */
  function terrain(L, l) {
    const gravier = new MB().materiau('sol').box(-L / 2, 0, -l / 2, L / 2, 0.02, l / 2, GRAVIER, { edges: false });
    const cloture = new MB().materiau('galva');
    const cotes = [[[-L / 2, -l / 2], [L / 2, -l / 2]], [[L / 2, -l / 2], [L / 2, l / 2]], [[L / 2, l / 2], [-L / 2, l / 2]], [[-L / 2, l / 2], [-L / 2, -l / 2]]];
    for (const [[x0, z0], [x1, z1]] of cotes) {
      const long = Math.hypot(x1 - x0, z1 - z0);
      const n = Math.max(1, Math.ceil(long / 2.5));
      for (let i = 0; i <= n; i++) {
        const x = x0 + ((x1 - x0) * i) / n, z = z0 + ((z1 - z0) * i) / n;
        cloture.box(x - 0.025, 0, z - 0.025, x + 0.025, 1.2, z + 0.025, CLOTURE, { edges: false });
      }
      for (const y of [0.35, 1.1]) {
        cloture.box(Math.min(x0, x1) - 0.02, y, Math.min(z0, z1) - 0.02, Math.max(x0, x1) + 0.02, y + 0.06, Math.max(z0, z1) + 0.02, CLOTURE, { edges: false });
      }
    }
    return { gravier, cloture };
  }

  /** Walls with a door on the south wall and windows at ±L/3 on both long walls. */
  function murs(d) {
    const { L, l, h } = d;
    const mb = new MB().materiau('mat').box(-L / 2, 0, -l / 2, L / 2, h, l / 2, MUR, { noTop: true, noBottom: true });
    mb.materiau('peinture').box(-0.5, 0, l / 2, 0.5, 2.1, l / 2 + 0.04, PORTE, { edges: false });
    mb.materiau('verre');
    for (const x of [-L / 3, L / 3]) {
      mb.box(x - 0.6, 1, l / 2, x + 0.6, 2, l / 2 + 0.03, FENETRE, { edges: false });
      mb.box(x - 0.6, 1, -l / 2 - 0.03, x + 0.6, 2, -l / 2, FENETRE, { edges: false });
    }
    return mb;
  }

  /** Ribs 5 cm wide, 12 mm above a sloped plane, every 0.19 m along X, between z of eave and top. */
  function nervures(mb, bas, haut, xMin, xMax, limiteX) {
    for (let x = xMin + PAS_NERVURES / 2; x < xMax; x += PAS_NERVURES) {
      const t = limiteX ? limiteX(x) : 1;
      if (t <= 0.02) continue;
      const sommet = [bas[0] + (haut[0] - bas[0]) * t, bas[1] + (haut[1] - bas[1]) * t];
      const a = [x - 0.025, bas[0] + 0.012, bas[1]], b = [x + 0.025, bas[0] + 0.012, bas[1]];
      const c = [x + 0.025, sommet[0] + 0.012, sommet[1]], e = [x - 0.025, sommet[0] + 0.012, sommet[1]];
      mb.quad(a, b, c, e, NERVURE);
    }
  }

  /** The roof of the building by its kind. */
  function toit(d) {
    const { toit: sorte, L, l, h, pente } = d;
    const couleur = COUVERTURE[d.couverture] || '#8c99a6';
    const metal = METALLIQUE.has(d.couverture);
    const mb = new MB().materiau(metal ? 'tole' : d.couverture === 'beton' ? 'beton' : 'mat');
    const pignons = new MB().materiau('mat');
    const tan = Math.tan((pente * Math.PI) / 180);
    if (sorte === 'plat') {
      mb.materiau('beton').box(-L / 2, h - 0.05, -l / 2, L / 2, h + 0.05, l / 2, DALLE);
      const a = 0.2, y0 = h + 0.05, y1 = h + 0.5;
      for (const [x0, z0, x1, z1] of [[-L / 2, -l / 2, L / 2, -l / 2 + a], [-L / 2, l / 2 - a, L / 2, l / 2],
        [-L / 2, -l / 2 + a, -L / 2 + a, l / 2 - a], [L / 2 - a, -l / 2 + a, L / 2, l / 2 - a]]) mb.box(x0, y0, z0, x1, y1, z1, ACROTERE);
      return { toit: mb, pignons };
    }
    if (sorte === '1pan') {
      const o = 0.3, monte = l * tan;
      const sens = d.pan1 === 'nord' ? 1 : -1; // the face's eave is on its own side, the high side opposite
      const bas = -sens * (l / 2 + o), hautZ = sens * (l / 2 + o);
      const yBas = h - o * tan, yHaut = h + monte + o * tan;
      const pts = [[-L / 2 - o, yBas, bas], [L / 2 + o, yBas, bas], [L / 2 + o, yHaut, hautZ], [-L / 2 - o, yHaut, hautZ]];
      mb.quad(...pts, couleur);
      for (let k = 0; k < 4; k++) mb.edge(pts[k], pts[(k + 1) % 4]);
      for (const x of [-L / 2, L / 2]) pignons.tri([x, h, -l / 2], [x, h, l / 2], [x, h + monte, sens * l / 2], MUR);
      if (metal) nervures(mb, [yBas, bas], [yHaut, hautZ], -L / 2 - o, L / 2 + o);
      return { toit: mb, pignons };
    }
    // two or four slopes from eaves 0.1 m below the walls' top, 0.4 m overhang, up to the ridge
    const o = 0.4, yE = h - 0.1, yR = h + (l / 2) * tan;
    const quatre = sorte === '4pans';
    const demiFaitage = quatre ? Math.max(0, L / 2 - l / 2) : L / 2 + o;
    for (const s of [1, -1]) {
      const zE = s * (l / 2 + o);
      const pts = [[-L / 2 - o, yE, zE], [L / 2 + o, yE, zE], [demiFaitage, yR, 0], [-demiFaitage, yR, 0]];
      mb.quad(...pts, couleur);
      for (let k = 0; k < 4; k++) mb.edge(pts[k], pts[(k + 1) % 4]);
      if (metal) {
        const limite = quatre ? (x) => Math.min(1, (L / 2 + o - Math.abs(x)) / (l / 2 + o)) : null;
        nervures(mb, [yE, zE], [yR, 0], -L / 2 - o, L / 2 + o, limite);
      }
    }
    if (quatre) {
      for (const s of [1, -1]) {
        const x = s * (L / 2 + o);
        const pts = [[x, yE, -l / 2 - o], [x, yE, l / 2 + o], [s * demiFaitage, yR, 0]];
        mb.tri(...pts, couleur);
        for (let k = 0; k < 3; k++) mb.edge(pts[k], pts[(k + 1) % 3]);
      }
    } else {
      for (const x of [-L / 2, L / 2]) pignons.tri([x, h, -l / 2], [x, h, l / 2], [x, yR, 0], MUR);
    }
    return { toit: mb, pignons };
  }

  /** The building's meshes, turned by its rotation: {murs, toit, pignons}. */
  function batiment(b) {
    const d = dimensions(b);
    const t = toit(d);
    const r = { murs: murs(d), toit: t.toit, pignons: t.pignons };
    for (const mb of Object.values(r)) tourner(mb, d.rot);
    return r;
  }

  /** Height of the building's top: the ridge, or the parapets of a flat roof. */
  function hauteurFaitage(b) {
    const d = dimensions(b);
    if (d.toit === 'plat') return d.h + 0.5;
    const tan = Math.tan((d.pente * Math.PI) / 180);
    return d.h + (d.toit === '1pan' ? d.l : d.l / 2) * tan;
  }

  return { dimensions, tourner, sol, terrain, murs, toit, batiment, hauteurFaitage };
})();
