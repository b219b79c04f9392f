'use strict';
/**
 * TSEquipements3D — the equipment of the installation drawn at its place, the cables from the field to it,
 * and the earth electrode.
 *
 * The place comes from the engine (`TSScene.emplacements`): a base point on the ground, the devices' front
 * direction `dir`, the wall axis `along` (both already turned with the building) and the devices' base
 * height. Every device is placed in that frame by (u, v, y): u metres out from the base along `dir`, v
 * metres along `along`, y metres up; so an east wall (mirrored base and front) and a turned building move
 * the devices with them. `implantation` lays the devices out as plain records, `maillages` turns them and
 * the cables into G3 builders, `terre` lays the earth electrode out and `maillagesTerre` builds it; the
 * drawing functions add those to a viewer with label textures on the devices' fronts.
 */
globalThis.TSEquipements3D = (() => {
  const { MB, V } = G3;

  const ETIQUETTE = { w: 256, h: 160, fond: '#f3f5f8', bande: '#0b3d91', texte: '#111' };
  const ONDULEUR = '#e3e7ec';
  const COFFRET = '#d9dde3';
  const REGULATEUR = '#1f5fbf';
  const BATTERIE_LFP = '#c9ced6';
  const BATTERIE_SOMBRE = '#333c48';
  const DALLE = '#bdbdb7';
  const CHASSIS = '#a7adb3';
  const ROUGE = '#c8102e';
  const NOIR = '#222222';
  const BLEU = '#1450b4';
  const CUIVRE = '#b87333';
  const VERT_JAUNE = '#3ca33c';
  const REGARD = '#9ea3a8';
  const COUVERCLE = '#6f757c';

  const BATTERIES_DESSINEES = 16;
  const APPAREILS_EN_LIGNE = 4;   // inverters or regulators drawn side by side at most
  const ECART_ONDULEURS = 0.2;    // gap between inverters on the wall [m]
  const RETRAIT_LOCAL = 0.6;      // the technical room's devices stand this far inside the wall [m]
  const LIGNE_TERRE = 1.5;        // rod line out from the equipment base [m]

  const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
  const positif = (v, d) => (num(v, 0) > 0 ? v : d);
  const nf = (v, d = 0) => (globalThis.TSFormat ? TSFormat.nf(v, d) : String(v));
  const nom = (rec) => [rec && rec.fab, rec && rec.mod].filter(Boolean).join(' ');

  // ---- frame of the equipment place ---------------------------------------------------------------------

  /** The place's frame: `point(u, v, y)` and the angle about Y that turns a box's +Z face to the front. */
  function repere(E) {
    const base = [num(E.base[0], 0), 0, num(E.base[2], 0)];
    const dir = V.norm([num(E.dir[0], -1), 0, num(E.dir[2], 0)]);
    const along = V.norm([num(E.along[0], 0), 0, num(E.along[2], 1)]);
    const point = (u, v, y) => [base[0] + dir[0] * u + along[0] * v, y, base[2] + dir[2] * u + along[2] * v];
    return { base, dir, along, point, angle: Math.atan2(dir[0], dir[2]) };
  }

  /** The place seen from outside the building: the base on the outer face of the wall and the outward direction. */
  function exterieur(E) {
    const r = repere(E);
    if (E.position !== 'local') return { base: r.base, dir: r.dir };
    return { base: V.add(r.base, V.mul(r.dir, -RETRAIT_LOCAL)), dir: V.mul(r.dir, -1) };
  }

  // ---- sizes ------------------------------------------------------------------------------------------

  /**
   * Width, height and depth [m] of a wall-mounted device. Datasheets list the three sizes in varying
   * orders, so the thinnest is taken as the depth and the tallest as the height.
   */
  function mesuresMurales(rec, defaut) {
    const t = [positif(rec && rec.L, 0), positif(rec && rec.l, 0), positif(rec && rec.e, 0)];
    if (t.some((v) => v <= 0)) return { w: defaut[0] / 1000, h: defaut[1] / 1000, d: defaut[2] / 1000 };
    const [d, w, h] = t.sort((a, b) => a - b).map((v) => v / 1000);
    return { w, h, d };
  }

  /** Width, height and depth [m] of a floor battery: length `L`, depth `l`, height `e` of the catalogue. */
  function mesuresAuSol(rec, defaut) {
    return { w: positif(rec && rec.L, defaut[0]) / 1000, h: positif(rec && rec.e, defaut[2]) / 1000, d: positif(rec && rec.l, defaut[1]) / 1000 };
  }

  // ---- layout of the devices ----------------------------------------------------------------------------

  /** A device record: its size, its back face u0 out from the base, its centre v along, its bottom y. */
  function appareil(sorte, tip, taille, u0, v, y, couleur, etiquette, murale = true) {
    return { sorte, tip, ...taille, u0, v, y, couleur, etiquette, murale };
  }

  const compte = (v, d) => Math.max(0, Math.round(num(Number(v), d)));

  /** The inverters side by side from the base onwards (one record per unit, at most four). */
  function onduleurs(P, R, E) {
    const rec = R.ond.unite || R.ond;
    const t = mesuresMurales(rec, [300, 450, 150]);
    const n = Math.min(APPAREILS_EN_LIGNE, Math.max(1, compte(P.materiel && P.materiel.nOnd, 1)));
    const lignes = [rec.fab || 'Onduleur', rec.mod || '', num(rec.pac, 0) > 0 ? `${nf(rec.pac)} W` : ''].filter(Boolean);
    return Array.from({ length: n }, (_, i) => appareil('onduleur', `Onduleur ${nom(rec)}`.trim(), t, 0,
      i * (t.w + ECART_ONDULEURS), E.hauteur, ONDULEUR, lignes));
  }

  /** The charge controllers from 1.4 m before the base backwards. */
  function regulateurs(P, R, E) {
    const rec = R.reg;
    const t = { w: 0.19, h: 0.25, d: 0.1 };
    const n = Math.min(APPAREILS_EN_LIGNE, Math.max(1, compte(P.materiel && P.materiel.nReg, 1)));
    const lignes = [rec.fab || 'Régulateur', rec.mod || '', num(rec.ich, 0) > 0 ? `${nf(rec.ich)} A` : ''].filter(Boolean);
    return Array.from({ length: n }, (_, i) => appareil('regulateur', `Régulateur ${nom(rec)}`.trim(), t, 0,
      -1.4 - i * (t.w + 0.08), E.hauteur, REGULATEUR, lignes));
  }

  /**
   * The batteries from 1.6 m along (shifted past extra inverters), at most 16 drawn: wall-mounted ones in rows
   * of four (a second row 0.8 m lower, or stacked upwards on a pad), floor ones in rows of six with a second
   * layer 0.6 m up (more when they are taller), 0.15 m out from the wall; each further block farther along.
   */
  function batteries(P, R, E, decalage) {
    const rec = R.bat;
    const m = P.materiel || {};
    const total = Math.max(1, compte(m.nbS, 1)) * Math.max(1, compte(m.nbP, 1));
    const murale = rec.montage === 'mur';
    const t = murale ? mesuresMurales(rec, [450, 600, 180]) : mesuresAuSol(rec, [330, 173, 220]);
    const sol = E.sol ? 0.15 : 0;
    const lfp = /LFP|LiFePO|lithium/i.test(String(rec.chimie || ''));
    const lignes = [rec.fab || 'Batterie', `${nf(num(rec.u, 0), 1).replace(/,0$/, '')} V ${nf(num(rec.ah, 0))} Ah`, rec.chimie || ''].filter(Boolean);
    const tip = `Batterie ${nom(rec)}${total > 1 ? ` – ${total} batteries` : ''}`;
    const parRangee = murale ? 4 : 6;
    const pas = t.w + (murale ? 0.08 : 0.05);
    const couche = Math.max(0.6, t.h + 0.05);
    const r = [];
    for (let i = 0; i < Math.min(total, BATTERIES_DESSINEES); i++) {
      const bloc = Math.floor(i / (2 * parRangee)), rangee = Math.floor(i / parRangee) % 2, k = i % parRangee;
      const v = 1.6 + decalage + bloc * (parRangee * pas + 0.3) + k * pas;
      let y;
      if (!murale) y = sol + rangee * couche;
      else y = E.sol ? E.hauteur + rangee * (t.h + 0.1) : E.hauteur - 0.8 * rangee;
      r.push(appareil('batterie', tip, t, 0.15, v, y, lfp ? BATTERIE_LFP : BATTERIE_SOMBRE, lignes, murale));
    }
    return r;
  }

  /**
   * The devices of the results at the place E: inverters, "Coffret DC" 0.75 m before the base and 0.1 m
   * higher, "Coffret AC / tableau" 0.8 m after the (last) inverter, charge controllers, batteries.
   * @returns {object[]} {sorte, tip, w, h, d, u0, v, y, couleur, etiquette}
   */
  function implantation(P, R, E) {
    if (!R || !E) return [];
    const r = [];
    const ond = R.ond && typeof R.ond === 'object' ? onduleurs(P, R, E) : [];
    const decalage = ond.length ? ond[ond.length - 1].v : 0;
    r.push(...ond);
    if (ond.length || R.reg) {
      r.push(appareil('coffret-dc', 'Coffret DC', { w: 0.3, h: 0.25, d: 0.14 }, 0, -0.75, E.hauteur + 0.1, COFFRET,
        ['Coffret DC', 'sectionneur', 'parafoudre']));
    }
    if (ond.length) {
      r.push(appareil('coffret-ac', 'Coffret AC / tableau', { w: 0.3, h: 0.35, d: 0.12 }, 0, decalage + 0.8, E.hauteur, COFFRET,
        ['Coffret AC', 'disjoncteur', '30 mA']));
    }
    if (R.reg && typeof R.reg === 'object') r.push(...regulateurs(P, R, E));
    if (R.bat && typeof R.bat === 'object') r.push(...batteries(P, R, E, decalage));
    return r;
  }

  // ---- meshes -----------------------------------------------------------------------------------------

  /** Centre of a device's top (k = 1) or bottom (k = 0) face. */
  const face = (rep, a, k) => rep.point(a.u0 + a.d / 2, a.v, a.y + k * a.h);

  /** A device's box, turned so that its +Z face looks along the front direction. */
  function boite(mb, rep, a) {
    const c = rep.point(a.u0 + a.d / 2, a.v, a.y + a.h / 2);
    return mb.obox(c[0], c[1], c[2], a.w / 2, a.h / 2, a.d / 2, rep.angle, a.couleur);
  }

  /** The label quad on a device's front, 2 mm proud, in its upper part, keeping the 256 × 160 proportions. */
  function etiquette(mb, rep, a) {
    const lw = Math.min(0.9 * a.w, ((0.9 * a.h) * ETIQUETTE.w) / ETIQUETTE.h);
    const lh = (lw * ETIQUETTE.h) / ETIQUETTE.w;
    const droite = [rep.dir[2], 0, -rep.dir[0]]; // the box's +X, the right-hand side seen from the front
    const c = rep.point(a.u0 + a.d + 0.002, a.v, a.y + a.h - 0.05 * a.h - lh / 2);
    const coin = (sx, sy) => [c[0] + droite[0] * sx * lw / 2, c[1] + sy * lh / 2, c[2] + droite[2] * sx * lw / 2];
    return mb.quad(coin(-1, -1), coin(1, -1), coin(1, 1), coin(-1, 1), '#ffffff', true);
  }

  /** Vertical, horizontal, vertical: from a to the height y, across to above (or below) b, to b. */
  const route = (a, b, y) => [a, [a[0], y, a[2]], [b[0], y, b[2]], b];

  /**
   * The cable runs between the field and the devices and between the devices: from the lowest panel's
   * centre out beyond the roof's edge, down and across to above the DC box and into it (red and black 4 cm
   * apart); DC box to inverter (red); inverter to the first battery (red and black); inverter top to the
   * AC box (blue). @returns {{chemin: number[][], rayon: number, couleur: string}[]}
   */
  function chemins(rep, appareils, panneaux) {
    const r = [];
    const premier = (sorte) => appareils.find((a) => a.sorte === sorte);
    const dc = premier('coffret-dc'), ond = premier('onduleur'), ac = premier('coffret-ac'), bat = premier('batterie');
    const paire = (chemin, ecart, rayon, couleurs) => couleurs.forEach((couleur, i) => {
      r.push({ chemin: chemin.map((p) => V.add(p, V.mul(rep.along, i * ecart))), rayon, couleur });
    });
    if (dc && panneaux && panneaux.length) {
      const a = panneaux.reduce((m, p) => (p.centre[1] < m.centre[1] ? p : m)).centre;
      const sortie = rep.point(dc.u0 + dc.d + 0.45, V.dot(V.sub(a, rep.base), rep.along), a[1]);
      const haut = face(rep, dc, 1);
      paire([a, ...route(sortie, haut, haut[1] + 0.25)], 0.04, 0.012, [ROUGE, NOIR]);
    }
    if (dc && ond) {
      const a = face(rep, dc, 0), b = face(rep, ond, 0);
      r.push({ chemin: route(a, b, Math.min(a[1], b[1]) - 0.15), rayon: 0.012, couleur: ROUGE });
    }
    if (ond && bat) {
      const a = face(rep, ond, 0);
      const dessus = bat.y + bat.h < a[1] - 0.2;
      const b = face(rep, bat, dessus ? 1 : 0);
      const y = dessus ? Math.min(a[1] - 0.1, b[1] + 0.25) : Math.min(a[1], b[1]) - 0.15;
      paire(route(a, b, y), 0.05, 0.02, [ROUGE, NOIR]);
    }
    if (ond && ac) {
      const a = face(rep, ond, 1), b = face(rep, ac, 1);
      r.push({ chemin: route(a, b, Math.max(a[1], b[1]) + 0.15), rayon: 0.014, couleur: BLEU });
    }
    return r;
  }

  /** The cables' tubes. */
  function cables(liste) {
    const mb = new MB().materiau('gaine');
    for (const c of liste) mb.tube(c.chemin, c.rayon, c.couleur);
    return mb;
  }

  /** The concrete pad (3.2 m across, 3.6 m along, 0.15 m high) and the galvanised frame the devices hang on. */
  function socle(rep, appareils) {
    const mb = new MB().materiau('beton');
    const c = rep.point(0.6, 0.2, 0.075);
    mb.obox(c[0], c[1], c[2], 1.8, 0.075, 1.6, rep.angle, DALLE);
    const muraux = appareils.filter((a) => a.murale);
    if (!muraux.length) return mb;
    const v0 = Math.min(...muraux.map((a) => a.v - a.w / 2)) - 0.1, v1 = Math.max(...muraux.map((a) => a.v + a.w / 2)) + 0.1;
    const y1 = Math.max(...muraux.map((a) => a.y + a.h)) + 0.05;
    const f = rep.point(-0.01, (v0 + v1) / 2, (0.15 + y1) / 2);
    return mb.materiau('galva').obox(f[0], f[1], f[2], (v1 - v0) / 2, (y1 - 0.15) / 2, 0.02, rep.angle, CHASSIS);
  }

  /**
   * The builders of the equipment: one body per device kind (pickable, its tooltip), one label quad per
   * kind with its label lines, the cables, and the pad on the ground.
   * @returns {{objets: {mb: object, info: object, lignes?: string[]}[], chemins: object[], cables: object, socle: object|null}}
   */
  function maillages(E, appareils, panneaux) {
    const rep = repere(E);
    const parSorte = new Map();
    for (const a of appareils) {
      const cle = `${a.sorte}|${a.tip}`;
      if (!parSorte.has(cle)) parSorte.set(cle, { corps: new MB().materiau(a.sorte === 'batterie' ? 'plastique' : 'peinture'), face: new MB(), a });
      const s = parSorte.get(cle);
      boite(s.corps, rep, a);
      etiquette(s.face, rep, a);
    }
    const objets = [];
    for (const { corps, face: f, a } of parSorte.values()) {
      objets.push({ mb: corps, info: { kind: 'equipement', sorte: a.sorte, tip: a.tip } });
      objets.push({ mb: f, info: { kind: 'equipement', sorte: a.sorte, tip: a.tip, etiquette: true, noEdges: true, noCast: true }, lignes: a.etiquette });
    }
    const c = chemins(rep, appareils, panneaux);
    return { objets, chemins: c, cables: cables(c), socle: E.sol && appareils.length ? socle(rep, appareils) : null };
  }

  /** Label canvases, kept by their text (the scene is rebuilt at every hour step of the animation). */
  const textures = new Map();
  function texture(lignes) {
    const cle = lignes.join('\n');
    if (!textures.has(cle)) {
      if (textures.size > 64) textures.clear();
      textures.set(cle, G3.labelCanvas(lignes, ETIQUETTE));
    }
    return textures.get(cle);
  }

  /** Draws the devices of the results at the place E, with their cables from the lowest panel. */
  function dessiner(vw, P, R, E, panneaux) {
    const appareils = implantation(P, R, E);
    if (!appareils.length) return [];
    const m = maillages(E, appareils, panneaux);
    if (m.socle) vw.add(m.socle, { kind: 'socle', pickable: false });
    for (const o of m.objets) vw.add(o.mb, o.lignes ? { ...o.info, texture: texture(o.lignes) } : o.info);
    vw.add(m.cables, { kind: 'cables-equipement', pickable: false, noEdges: true });
    return appareils;
  }

  // ---- earth electrode --------------------------------------------------------------------------------

  /** The chosen electrode of the earthing study, or null when it gives none. */
  function electrode(R) {
    const sol = R && R.terre && R.terre.sol;
    return sol && typeof sol === 'object' ? sol : null;
  }

  /** Corners of the foundation loop, 0.4 m out around the building, turned with it. */
  function boucle(P) {
    const b = TSBatiment3D.dimensions(P.batiment);
    const r = (b.rot * Math.PI) / 180, c = Math.cos(r), s = Math.sin(r);
    const x = b.L / 2 + 0.4, z = b.l / 2 + 0.4;
    return [[-x, -z], [x, -z], [x, z], [-x, z]].map(([px, pz]) => [px * c - pz * s, 0.012, px * s + pz * c]);
  }

  /**
   * The earth electrode laid out from the place seen from outside (base on the wall's outer face, outward
   * direction `dir`, wall axis `along`): n rods (at least 1) spaced max(2 × rod length, 3) m on a line
   * 1.5 m out, centred on the base; the wall foot and the main earthing bar above it; the loop's corners
   * when the electrode has one. @returns {object|null} {o, d0, le, s, n, L, ecart, piquets, pied, barre,
   * boucle, tip}, null without an electrode
   */
  function terre(P, R, base, along, dir) {
    const sol = electrode(R);
    if (!sol) return null;
    const d0 = V.norm([dir[0], 0, dir[2]]), le = V.norm([along[0], 0, along[2]]);
    const L = positif(sol.L, positif(R.terre.T && R.terre.T.Lpiquet, 2));
    const n = Math.max(1, compte(sol.n, 1));
    const ecart = Math.max(2 * L, 3);
    const pied = [base[0], 0, base[2]];
    const o = V.add(pied, V.mul(d0, LIGNE_TERRE));
    const piquets = Array.from({ length: n }, (_, i) => V.add(o, V.mul(le, (i - (n - 1) / 2) * ecart)));
    const resistance = num(Number(sol.R), NaN);
    const tip = `Prise de terre : ${sol.txt || sol.type || 'piquet'} (R ≈ ${Number.isFinite(resistance) ? nf(resistance, 1) : '–'} Ω) ; regards de visite`;
    return {
      o, d0, le, s: Math.max(3, (n - 1) * ecart), n, L, ecart, piquets, pied,
      barre: V.add(pied, V.mul(d0, 0.03)), boucle: /boucle/.test(String(sol.type || '')) ? boucle(P) : null, tip,
    };
  }

  /** The pits with their lids (pickable), and the copper, the conductor and the bar. */
  function maillagesTerre(g) {
    const regards = new MB().materiau('beton');
    const cuivre = new MB().materiau('cuivre');
    const angle = Math.atan2(g.d0[0], g.d0[2]);
    for (const p of g.piquets) {
      for (const [du, dv, hu, hv] of [[0.15, 0, 0.02, 0.17], [-0.15, 0, 0.02, 0.17], [0, 0.15, 0.13, 0.02], [0, -0.15, 0.13, 0.02]]) {
        const c = V.add(p, V.add(V.mul(g.d0, du), V.mul(g.le, dv)));
        regards.obox(c[0], 0.03, c[2], hv, 0.03, hu, angle, REGARD);
      }
      const lid = V.add(p, V.mul(g.d0, 0.36)); // the lid lifted off and laid beside the pit
      regards.obox(lid[0], 0.01, lid[2], 0.16, 0.01, 0.16, angle, COUVERCLE);
      cuivre.cyl([p[0], -0.3, p[2]], [p[0], 0.11, p[2]], 0.009, CUIVRE, 8, true);
    }
    const sol = (p) => [p[0], 0.012, p[2]];
    const extremes = [g.piquets[0], g.piquets[g.piquets.length - 1]].map(sol);
    if (g.piquets.length > 1) cuivre.cyl(extremes[0], extremes[1], 0.005, CUIVRE, 6, false);
    cuivre.cyl(sol(g.pied), sol(g.o), 0.005, CUIVRE, 6, false);
    if (g.boucle) g.boucle.forEach((q, i) => cuivre.cyl(q, g.boucle[(i + 1) % 4], 0.005, CUIVRE, 6, false));
    const conducteur = new MB().materiau('gaine').cyl([g.barre[0], 0, g.barre[2]], [g.barre[0], 0.5, g.barre[2]], 0.006, VERT_JAUNE, 6, false);
    const b = V.add(g.barre, V.mul(g.d0, 0.02));
    conducteur.materiau('cuivre').obox(b[0], 0.55, b[2], 0.1, 0.05, 0.02, angle, CUIVRE);
    return { regards, cuivre, conducteur };
  }

  /** Draws the earth electrode; nothing when the results give none. */
  function dessinerTerre(vw, P, R, base, along, dir) {
    const g = terre(P, R, base, along, dir);
    if (!g) return null;
    const m = maillagesTerre(g);
    vw.add(m.regards, { kind: 'terre', tip: g.tip });
    vw.add(m.cuivre, { kind: 'terre-cuivre', pickable: false, noEdges: true });
    vw.add(m.conducteur, { kind: 'terre-cuivre', pickable: false, noEdges: true });
    return g;
  }

  return {
    repere, exterieur, mesuresMurales, mesuresAuSol, implantation, maillages, dessiner, terre, maillagesTerre, dessinerTerre,
    ETIQUETTE,
  };
})();
