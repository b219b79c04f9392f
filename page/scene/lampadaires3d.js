'use strict';
/**
 * TSLampadaires3D — the street of a street-lighting project: a road along X and its poles, each with its
 * concrete base, its arm and luminaire over the road, its battery box on the pole and its panel on top,
 * tilted towards the equator. `disposition(P, R, inclinaison)` places the poles (at most 30, `ecart`
 * apart, centred on the origin) from the project's street-light inputs and the sizing `R.lamp`;
 * `maillages(d)` builds the road, one structure, battery box and panel per pole, and the lamps' light
 * faces (one mesh, drawn unlit). Pure mesh builders on G3.MB.
 */
globalThis.TSLampadaires3D = (() => {
  const { MB, V } = G3;

  const POTEAUX_MAX = 30;
  const DEMI_ROUTE = 3;            // half-width of the road [m]
  const TROTTOIR = 2.5;            // pavement width on the poles' side [m]
  const RETRAIT = 0.8;             // pole from the road's edge [m]
  const BRAS = 1.8;                // arm's reach over the road [m]
  const RAYON_MAT = 0.08;
  const BAS_BATTERIE = 3;          // battery box from this height [m]
  const WC_REFERENCE = 200;        // a panel of 200 Wc is drawn 0.9 m square; its area follows the power
  const COTE_REFERENCE = 0.9;

  const ROUTE = '#4b4f55';
  const MARQUAGE = '#f2f2f2';
  const TROTTOIR_COULEUR = '#c9c9c4';
  const BETON = '#bdbdb7';
  const MAT = '#9aa3ab';
  const LUMINAIRE = '#3a3f47';
  const LUMIERE = '#fff4c8';
  const BATTERIE = '#d9dde3';
  const DOS_PANNEAU = '#e9e9e9';
  const PANNEAU = '#1d2c4f';

  const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
  const positif = (v, d) => (num(v, 0) > 0 ? v : d);

  /**
   * The street: pole count, spacing, height, panel side and tilt, the side of the equator (`s` = +1 when
   * it lies towards +Z, the south), the poles' X and Z, and the half-length of the road.
   */
  function disposition(P, R, inclinaison) {
    const l = (P && P.lampadaire) || {};
    const lamp = (R && R.lamp) || {};
    const n = Math.min(POTEAUX_MAX, Math.max(1, Math.round(num(l.nb, 10))));
    const ecart = positif(l.ecart, 25);
    const wc = positif(lamp.wc, WC_REFERENCE);
    const s = num(P && P.site && P.site.lat, 0) < 0 ? -1 : 1;
    const z = s * (DEMI_ROUTE + RETRAIT);
    return {
      n, ecart, s, wc, H: positif(l.hauteur, 7), w: positif(lamp.w, positif(l.w, 40)), ah: num(lamp.ah, 0), u: positif(lamp.u, 12.8),
      incl: num(inclinaison, 10), cote: Math.sqrt(wc / WC_REFERENCE) * COTE_REFERENCE,
      poteaux: Array.from({ length: n }, (_, i) => [(i - (n - 1) / 2) * ecart, 0, z]),
      demiLongueur: ((n - 1) / 2) * ecart + Math.max(10, ecart / 2),
    };
  }

  /** The road with its centre dashes and the pavement on the poles' side. */
  function route(d) {
    const L = d.demiLongueur;
    const mb = new MB().materiau('beton').box(-L, 0, -DEMI_ROUTE, L, 0.03, DEMI_ROUTE, ROUTE, { edges: false });
    for (let x = -L + 1; x + 3 <= L; x += 6) mb.box(x, 0.03, -0.06, x + 3, 0.035, 0.06, MARQUAGE, { edges: false });
    const [z0, z1] = [d.s * DEMI_ROUTE, d.s * (DEMI_ROUTE + TROTTOIR)].sort((a, b) => a - b);
    return mb.box(-L, 0, z0, L, 0.12, z1, TROTTOIR_COULEUR, { edges: false });
  }

  /** Base, pole, arm, luminaire body and the panel's support of the pole at `p`. */
  function structure(d, p) {
    const [x, , z] = p;
    const bout = z - d.s * BRAS;
    const mb = new MB().materiau('beton').box(x - 0.25, 0, z - 0.25, x + 0.25, 0.2, z + 0.25, BETON);
    mb.materiau('galva').cyl([x, 0.2, z], [x, d.H, z], RAYON_MAT, MAT, 12);
    mb.cyl([x, d.H - 0.35, z], [x, d.H - 0.1, bout], 0.035, MAT, 8);
    mb.cyl([x, d.H, z], [x, d.H + 0.25, z], 0.04, MAT, 8);
    mb.materiau('peinture').box(x - 0.14, d.H - 0.2, Math.min(bout, bout - d.s * 0.5), x + 0.14, d.H - 0.06,
      Math.max(bout, bout - d.s * 0.5), LUMINAIRE);
    return mb;
  }

  /** The lamp's light face under the luminaire. */
  function lumiere(mb, d, p) {
    const [x, , z] = p;
    const bout = z - d.s * BRAS;
    const [z0, z1] = [bout - d.s * 0.04, bout - d.s * 0.46].sort((a, b) => a - b);
    return mb.box(x - 0.11, d.H - 0.215, z0, x + 0.11, d.H - 0.2, z1, LUMIERE, { edges: false });
  }

  /** The battery box, on the pole's side away from the road. */
  function batterie(d, p) {
    const [x, , z] = p;
    const [z0, z1] = [z + d.s * RAYON_MAT, z + d.s * (RAYON_MAT + 0.26)].sort((a, b) => a - b);
    return new MB().materiau('plastique').box(x - 0.22, BAS_BATTERIE, z0, x + 0.22, BAS_BATTERIE + 0.42, z1, BATTERIE);
  }

  /**
   * The panel above the pole, `cote` square, tilted by `incl` with its face towards the equator: glass
   * with texture coordinates and a back sheet 3 cm behind.
   */
  function panneau(d, p) {
    const t = (d.incl * Math.PI) / 180;
    const u = [d.s, 0, 0];                                     // across the panel
    const v = [0, Math.sin(t), -d.s * Math.cos(t)];            // up the slope, away from the equator
    const n = [0, Math.cos(t), d.s * Math.sin(t)];             // the face's normal
    const k = d.cote / 2;
    const c = [p[0], d.H + 0.3 + k * Math.sin(t), p[2]];
    const coin = (a, b) => V.add(c, V.add(V.mul(u, a * k), V.mul(v, b * k)));
    const [a, b, cc, dd] = [coin(-1, -1), coin(1, -1), coin(1, 1), coin(-1, 1)];
    const mb = new MB().materiau('verre').quad(a, b, cc, dd, PANNEAU, true).edge(a, b).edge(b, cc).edge(cc, dd).edge(dd, a);
    const derriere = (q) => V.add(q, V.mul(n, -0.03));
    mb.materiau('alu').quad(derriere(b), derriere(a), derriere(dd), derriere(cc), DOS_PANNEAU);
    return { mb, n };
  }

  /** Every mesh of the street: `route`, `poteaux` [{structure, batterie, panneau}] and `lumieres`. */
  function maillages(d) {
    const lumieres = new MB();
    const poteaux = d.poteaux.map((p) => {
      lumiere(lumieres, d, p);
      return { structure: structure(d, p), batterie: batterie(d, p), panneau: panneau(d, p).mb };
    });
    return { route: route(d), poteaux, lumieres };
  }

  return { disposition, maillages, panneau, POTEAUX_MAX };
})();
