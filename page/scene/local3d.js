'use strict';
/**
 * TSCab3D — the technical room in 3D. The room model itself (devices, terminals, proposed connections,
 * cable routes, workshop checks, score, cable list, flows of the typical day, battery supports) is the
 * core's (`TSCab3D.*` through `appel`); this module draws it in a G3 viewer and animates the current:
 *
 * - `dessinerLocal(vw, P, R, o)`: the room (concrete floor with 1 m joints, back and side walls, cable
 *   trunking, wall sign), every device as a detailed box with its labels, its terminals as pickable pins,
 *   the battery support and the cables as tubes in their colours; options `sim` (flows of the hour: the
 *   inverter's screen shows them), `sel` (selected terminal), `deplacer` (devices draggable),
 *   `degagements` (inverter clearances), `faits` (workshop connections: drawn instead of the proposed
 *   ones). Returns {Mo, chemins, faits}.
 * - `particules(vw, room, F, t)`: particles moving along the cables with the flows of the hour at time t.
 * - pure helpers used by the tab: `ajouterDeplacement` (a drag added to a displacement, clamped, to the
 *   centimetre), `groupe` (what moves together), `abscisses` (particle places along a route), `courants`
 *   (which cables carry particles, in which colour, sense and power), `pointA` (point at a distance along
 *   a polyline), `longueur`.
 */
globalThis.TSCab3D = (() => {
  const nf = (v, d = 0) => (globalThis.TSFormat ? TSFormat.nf(v, d) : String(v));

  // ---- the core's entries -------------------------------------------------------------------------------

  const appel = (nom, args) => {
    try {
      const r = globalThis.TSCore ? TSCore.appel(nom, args) : null;
      return r && typeof r === 'object' && !Array.isArray(r) && 'erreur' in r ? null : r ?? null;
    } catch {
      return null;
    }
  };
  const modele = (P, R) => appel('TSCab3D.modele', [P, R]);
  const controler = (Mo, a, b, faits) => appel('TSCab3D.controler', [Mo, a, b, faits || []]);
  const bilan = (Mo, faits) => appel('TSCab3D.bilan', [Mo, faits || []]);
  const listeCables = (Mo, faits) => appel('TSCab3D.listeCables', [Mo, faits || []]) || [];
  const chemins = (Mo, faits) => appel('TSCab3D.chemins', [Mo, faits || []]) || [];
  const flux = (P, R, heure) => appel('TSCab3D.flux', [P, R, heure]);
  const supports = (P, R) => appel('TSCab3D.supports', [P, R]);
  const typeSupport = (P, bat, n) => appel('TSCab3D.typeSupport', [P, bat, n]);

  // ---- colours and sizes --------------------------------------------------------------------------------

  const COUL = { '+': '#d0202e', '-': '#1b1b1b', L: '#7a4a1e', N: '#1f5fd0', PE: '#3ca33c' };
  const RAYURE_PE = '#f5d300';
  const PARTICULE = { pv: '#ffd400', charge: '#3ddc84', decharge: '#ff8a3d', ac: '#5ab0ff' };
  const SOL = { x0: -2.3, x1: 2.4, z0: 0, z1: 2.6 };
  const HAUTEUR_MUR = 2.9;
  const GOULOTTE = { x0: -1.9, x1: 2.05, y: 0.92, terre: 0.63, z: 0.045, descente: 1.5, montee: -1.45, entree: 2.72, barrette: 0.55 };
  const BETON = '#b9b6ae', JOINT = '#8e8b84', MUR = '#ece8df', MUR_COTE = '#e2ddd2';

  const num = (v, d = 0) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
  const vec = (p) => (Array.isArray(p) ? [num(p[0]), num(p[1]), num(p[2])] : [0, 0, 0]);

  // ---- pure helpers -------------------------------------------------------------------------------------

  /** Limits of a device's displacement from its default place [m]. */
  const LIMITES = [[-4, 6], [-0.9, 2.5], [-0.5, 4]];
  const auCentimetre = (v) => Math.round(v * 100) / 100;

  /** A drag `delta` added to the displacement `ancien`, each axis clamped to its limits, to the centimetre. */
  function ajouterDeplacement(ancien, delta) {
    const a = vec(ancien), d = vec(delta);
    return LIMITES.map(([lo, hi], k) => auCentimetre(Math.min(hi, Math.max(lo, a[k] + d[k]))));
  }

  /** What moves together: the whole battery bank ("bats"), else the device itself. */
  const groupe = (app) => (app && app.type === 'batterie' ? 'bats' : app ? app.id : null);

  /** Length of a polyline. */
  function longueur(pts) {
    let L = 0;
    for (let i = 1; i < pts.length; i++) L += Math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1], pts[i][2] - pts[i - 1][2]);
    return L;
  }

  /** The point at distance s along a polyline (clamped to its ends), written into `sortie`. */
  function pointA(pts, s, sortie = [0, 0, 0]) {
    let reste = Math.max(0, s);
    for (let i = 1; i < pts.length; i++) {
      const a = pts[i - 1], b = pts[i];
      const l = Math.hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
      if (reste <= l || i === pts.length - 1) {
        const f = l > 0 ? Math.min(1, reste / l) : 0;
        for (let k = 0; k < 3; k++) sortie[k] = a[k] + (b[k] - a[k]) * f;
        return sortie;
      }
      reste -= l;
    }
    const p = pts[0] || [0, 0, 0];
    for (let k = 0; k < 3; k++) sortie[k] = p[k];
    return sortie;
  }

  const ECART_PARTICULES = 0.18;
  const SEUIL_W = 20;

  /** Speed of the particles for a power P [W]: 0.08 m/s plus up to 0.3 m/s at 3 kW and above. */
  const vitesse = (P) => 0.08 + Math.min(0.5, Math.abs(P) / 6000) * 0.6;

  /**
   * Distances along a route of length L where its particles stand at time t [s]: one every 18 cm, all
   * moving at the speed of the power, from the start (sens 1) or from the end (sens −1).
   */
  function abscisses(L, P, t, sens = 1) {
    if (!(L > 0)) return [];
    const decalage = (((vitesse(P) * t) % ECART_PARTICULES) + ECART_PARTICULES) % ECART_PARTICULES;
    const r = [];
    for (let s = decalage; s < L; s += ECART_PARTICULES) r.push(sens < 0 ? L - s : s);
    return r;
  }

  /**
   * The cables that carry particles at an hour of flows F ({pv, conso, net, reseau} in W, net > 0 when the
   * battery charges): PV cables in yellow with the PV power, from the roof towards the inverter; battery
   * cables green when charging (towards the batteries) or orange when discharging, with |net|; AC cables in
   * blue with the load, from the inverter towards the house, and from the grid entry only when the grid or
   * the generator supplies more than 20 W. Never on earth cables, never below 20 W.
   * Each route is {dom, amont (true when its first point is on the source side of its domain)}.
   * @returns {({couleur: string, P: number, sens: number}|null)[]} one entry per route
   */
  function courants(routes, F) {
    const pv = num(F && F.pv), conso = num(F && F.conso), net = num(F && F.net), reseau = num(F && F.reseau);
    return routes.map((r) => {
      let c = null;
      if (r.dom === 'pv') c = { couleur: PARTICULE.pv, P: pv, sens: 1 };
      else if (r.dom === 'bat') c = { couleur: net >= 0 ? PARTICULE.charge : PARTICULE.decharge, P: Math.abs(net), sens: net >= 0 ? -1 : 1 };
      else if (r.dom === 'ac') c = r.entree ? { couleur: PARTICULE.ac, P: reseau, sens: 1 } : { couleur: PARTICULE.ac, P: conso, sens: 1 };
      if (!c || !(c.P > SEUIL_W)) return null;
      if (r.amont === false) c.sens = -c.sens;
      return c;
    });
  }

  // ---- label textures -----------------------------------------------------------------------------------

  const textures = new Map();
  function etiquette(lignes, o = {}) {
    const cle = JSON.stringify([lignes, o]);
    if (!textures.has(cle)) {
      if (textures.size > 96) textures.clear();
      textures.set(cle, G3.labelCanvas(lignes, { w: 256, h: 128, fond: '#f4f6f9', texte: '#111', ...o }));
    }
    return textures.get(cle);
  }

  /** A label quad facing +Z in front of a box face, x0..x1 × y0..y1 at depth z. */
  function quadFace(x0, y0, x1, y1, z) {
    const mb = new G3.MB();
    mb.materiau('plastique').quad([x0, y0, z], [x1, y0, z], [x1, y1, z], [x0, y1, z], '#ffffff', true);
    return mb;
  }

  /** A label strip with the terminals' short names at their x places, under a device's front. */
  function bandeauBornes(app, bornes) {
    const c = document.createElement('canvas');
    c.width = 512;
    c.height = 48;
    const g = c.getContext('2d');
    g.fillStyle = '#1f2937';
    g.fillRect(0, 0, c.width, c.height);
    g.fillStyle = '#ffffff';
    g.textAlign = 'center';
    g.font = 'bold 15px Arial, sans-serif';
    const x0 = app.pos[0] - app.w / 2;
    for (const b of bornes) {
      const x = ((b.pos[0] - x0) / app.w) * c.width;
      const court = String(b.nom).replace(/^(RÉSEAU|AC OUT|AC IN) /, '').replace('Terre châssis', '⏚');
      g.save();
      g.translate(x, 26);
      g.rotate(-Math.PI / 2.6);
      g.fillText(court.slice(0, 6), 0, 5);
      g.restore();
    }
    return c;
  }

  // ---- the room -----------------------------------------------------------------------------------------

  function dessinerPiece(vw, P) {
    const { MB } = G3;
    const sol = new MB().materiau('beton').box(SOL.x0, -0.05, SOL.z0, SOL.x1, 0, SOL.z1, BETON, { edges: false });
    vw.add(sol, { kind: 'local', pickable: false, noCast: true });
    const joints = new MB().materiau('beton');
    for (let x = Math.ceil(SOL.x0); x < SOL.x1; x++) joints.box(x - 0.006, 0, SOL.z0, x + 0.006, 0.002, SOL.z1, JOINT, { edges: false });
    for (let z = SOL.z0 + 1; z < SOL.z1; z++) joints.box(SOL.x0, 0, z - 0.006, SOL.x1, 0.002, z + 0.006, JOINT, { edges: false });
    vw.add(joints, { kind: 'local', pickable: false, noCast: true, noFit: true });
    const murs = new MB().materiau('mat')
      .box(SOL.x0, 0, -0.12, SOL.x1, HAUTEUR_MUR, 0, MUR, { edges: false })
      .box(SOL.x0 - 0.12, 0, -0.12, SOL.x0, HAUTEUR_MUR, SOL.z1, MUR_COTE, { edges: false });
    vw.add(murs, { kind: 'local', pickable: false, noCast: true });
    // wall sign: "LOCAL TECHNIQUE", the project name, the room temperature
    const t = num(Number(P.tLocal), 30);
    const lignes = ['LOCAL TECHNIQUE', String(P.nom || '').slice(0, 34), `${nf(t, 0)} °C`].filter(Boolean);
    vw.add(quadFace(-0.42, 2.2, 0.42, 2.62, 0.004), {
      kind: 'panneau-local', pickable: false, noFit: true, texture: etiquette(lignes, { bande: '#0b3d91', fond: '#fffdf5' }),
    });
  }

  /** The cable trunking: the main run, the earth run, the drop to the earth bar and the riser to the roof entry. */
  function dessinerGoulotte(vw) {
    const G = GOULOTTE, e = 0.04, p = 0.1;
    const mb = new G3.MB().materiau('plastique')
      .box(G.x0, G.y - e, 0, G.x1, G.y + e, p, '#f1f3f5')
      .box(G.x0, G.terre - 0.03, 0, G.x1, G.terre + 0.03, p, '#f1f3f5')
      .box(G.descente - e, G.barrette + 0.06, 0, G.descente + e, G.terre - 0.03, p, '#f1f3f5')
      .box(G.montee - e, G.y + e, 0, G.montee + e, G.entree - 0.06, p, '#f1f3f5');
    vw.add(mb, { kind: 'goulotte', tip: 'Goulotte', alpha: 0.35, noCast: true });
  }

  // ---- devices ------------------------------------------------------------------------------------------

  /** Box of a device [x0, y0, z0, x1, y1, z1]: wall devices stand out of the wall, floor ones centred on pos. */
  function boite(app) {
    const [x, y, z] = app.pos;
    const w2 = app.w / 2;
    if (app.sol) return [x - w2, y, z - app.d / 2, x + w2, y + app.h, z + app.d / 2];
    return [x - w2, y, z, x + w2, y + app.h, z + app.d];
  }

  const COULEURS = { onduleur: '#e3e7ec', regulateur: '#1f5fbf', coffret: '#d9dde3', batterie: '#c9ced6', ats: '#cfd4da', barrette: '#b87333', traversee: '#9aa1a9' };
  const TITRES_COFFRET = { dc: 'COFFRET DC – PV', ac: 'COFFRET AC', bat: 'COFFRET BATTERIE' };

  const rec = (app) => (app.x && typeof app.x === 'object' ? app.x : {});

  /** The texts of the inverter's screen: its identity, or in current mode the flows of the hour. */
  function ecranOnduleur(app, sim) {
    const x = rec(app);
    if (sim) {
      const net = num(sim.net);
      const fleche = Math.abs(net) > 30 ? (net > 0 ? ' ▲' : ' ▼') : '';
      return [`PV ${nf(num(sim.pv), 0)} W`, `Maison ${nf(num(sim.conso), 0)} W`, `Batt. ${nf(num(sim.soc), 0)} %${fleche}`];
    }
    const pac = num(x.pac);
    const ubat = num(x.ubat) || num(x.vbat);
    return [x.fab || 'Onduleur', x.mod || '', pac ? `${nf(pac, 0)} W` : '', ubat ? `${nf(ubat, 0)} V` : ''].filter(Boolean);
  }

  function couleurSoc(soc) {
    if (soc > 50) return '#3ca33c';
    if (soc > 25) return '#e0b000';
    return '#d0202e';
  }

  /** One device: body (draggable), its details, its labels. */
  function dessinerAppareil(vw, app, o, bornes) {
    const { MB } = G3;
    const [x0, y0, z0, x1, y1, z1] = boite(app);
    const info = {
      kind: 'equip', ref: app.id, groupe: groupe(app), tip: app.nom, draggable: Boolean(o.deplacer),
      ...(app.sol ? { dragY: y0 } : { dragPlane: 'z', dragZ: z1 }),
    };
    const corps = new MB().materiau(app.type === 'barrette' ? 'cuivre' : 'peinture');
    const couleur = COULEURS[app.type] || '#d9dde3';
    const objets = [];
    const ajouter = (mb, extra = {}) => {
      const obj = vw.add(mb, { ...info, ...extra });
      if (obj) objets.push(obj);
    };
    corps.box(x0, y0, z0, x1, y1, z1, couleur);
    const cx = (x0 + x1) / 2, w = x1 - x0, h = y1 - y0;
    const details = new MB();
    if (app.type === 'onduleur') {
      // cooling fins on both sides and three LEDs under the screen
      details.materiau('alu');
      for (let i = 0; i < 6; i++) {
        const y = y0 + h * (0.15 + i * 0.13);
        details.box(x0 - 0.012, y, z0 + 0.01, x0, y + 0.02, z1 - 0.01, '#b5bcc4', { edges: false });
        details.box(x1, y, z0 + 0.01, x1 + 0.012, y + 0.02, z1 - 0.01, '#b5bcc4', { edges: false });
      }
      details.materiau('verre');
      ['#2fbf4a', '#f2b705', '#d0202e'].forEach((c, i) => details.sphere([cx - 0.03 + i * 0.03, y0 + h * 0.38, z1 + 0.004], 0.006, c, 6));
      ajouter(quadFace(cx - w * 0.38, y0 + h * 0.48, cx + w * 0.38, y0 + h * 0.84, z1 + 0.002), {
        texture: etiquette(ecranOnduleur(app, o.sim), { fond: '#0f2a3f', texte: '#e6f3ff' }), pickable: false,
      });
    } else if (app.type === 'coffret') {
      // a row of modular devices behind a window
      details.materiau('plastique');
      const n = Math.max(2, Math.min(8, Math.floor((w - 0.06) / 0.036)));
      const pas = (w - 0.06) / n;
      for (let i = 0; i < n; i++) details.box(x0 + 0.03 + i * pas + 0.003, y0 + h * 0.35, z1, x0 + 0.03 + (i + 1) * pas - 0.003, y0 + h * 0.62, z1 + 0.012, i % 3 === 2 ? '#3a6fd8' : '#f5f5f2', { edges: false });
      ajouter(quadFace(x0 + 0.02, y0 + h * 0.7, x1 - 0.02, y1 - 0.02, z1 + 0.002), {
        texture: etiquette([TITRES_COFFRET[app.sous] || 'COFFRET'], { bande: '#0b3d91' }), pickable: false,
      });
    } else if (app.type === 'batterie') {
      const x = rec(app);
      const soc = num(o.soc, 100);
      const f = Math.max(0, Math.min(1, soc / 100));
      details.materiau('plastique').box(x0 + 0.02, y0 + h * 0.12, z1, x0 + 0.02 + (w - 0.04) * f, y0 + h * 0.2, z1 + 0.006, couleurSoc(soc), { edges: false });
      const chimie = String(x.chimie || 'LiFePO4').replace(/^LFP$/i, 'LiFePO4');
      ajouter(quadFace(x0 + 0.02, y0 + h * 0.3, x1 - 0.02, y0 + h * 0.8, z1 + 0.002), {
        texture: etiquette([`${chimie} ${nf(num(x.u), 0)} V`, `${nf(num(x.ah), 0)} Ah · ${nf(soc, 0)} %`]), pickable: false,
      });
    } else if (app.type === 'regulateur') {
      const x = rec(app);
      ajouter(quadFace(x0 + 0.015, y0 + h * 0.45, x1 - 0.015, y1 - 0.02, z1 + 0.002), {
        texture: etiquette(['RÉGULATEUR', x.mod || x.fab || ''].filter(Boolean), { fond: '#dfe8f7' }), pickable: false,
      });
    } else if (app.type === 'ats') {
      ajouter(quadFace(x0 + 0.02, y0 + h * 0.5, x1 - 0.02, y1 - 0.02, z1 + 0.002), {
        texture: etiquette(['INVERSEUR', 'SNEL / GROUPE'], { bande: '#b45309' }), pickable: false,
      });
    } else if (app.type === 'barrette') {
      // the earth conductor down to the rod
      details.materiau('gaine').cyl([cx, y0, z0 + 0.02], [cx, 0.01, z0 + 0.02], 0.005, COUL.PE, 8)
        .cyl([cx, 0.01, z0 + 0.02], [cx, 0.01, z0 + 0.3], 0.005, COUL.PE, 8);
    }
    ajouter(corps, { corps: true });
    if (details.n) ajouter(details, { pickable: false });
    if (bornes.length && (app.type === 'onduleur' || app.type === 'regulateur')) {
      ajouter(quadFace(x0, y0 + 0.005, x1, y0 + 0.045, z1 + 0.003), { texture: bandeauBornes(app, bornes), pickable: false });
    }
    return objets;
  }

  /** The battery support: rack uprights and levels, a concrete plinth or wall brackets. */
  function dessinerSupport(vw, Mo) {
    const bats = Mo.E.filter((a) => a.type === 'batterie');
    const type = Mo.support && Mo.support.type;
    if (!bats.length || !type) return;
    const { MB } = G3;
    const b = bats.map(boite);
    const min = [0, 1, 2].map((k) => Math.min(...b.map((q) => q[k])));
    const max = [3, 4, 5].map((k) => Math.max(...b.map((q) => q[k])));
    const mb = new MB();
    if (type === 'rack') {
      mb.materiau('acier');
      const [x0, z0, x1, z1] = [min[0] - 0.04, min[2] - 0.04, max[0] + 0.04, max[2] + 0.04];
      const haut = max[1] + 0.06;
      for (const [x, z] of [[x0, z0], [x1, z0], [x0, z1], [x1, z1]]) mb.box(x - 0.02, 0, z - 0.02, x + 0.02, haut, z + 0.02, '#5b6570');
      const niveaux = [...new Set(b.map((q) => Math.round(q[1] * 100) / 100))];
      for (const y of niveaux) mb.box(x0, y - 0.03, z0, x1, y, z1, '#6b7682');
    } else if (type === 'socle') {
      mb.materiau('beton').box(min[0] - 0.15, 0, min[2] - 0.1, max[0] + 0.15, Math.max(0.1, min[1]), max[2] + 0.1, '#a9a59c');
    } else {
      mb.materiau('acier');
      for (const q of b) {
        mb.box(q[0] + 0.03, q[1] - 0.03, q[2], q[0] + 0.06, q[1], q[5], '#5b6570');
        mb.box(q[3] - 0.06, q[1] - 0.03, q[2], q[3] - 0.03, q[1], q[5], '#5b6570');
      }
    }
    vw.add(mb, { kind: 'support', ref: 'bats', groupe: 'bats', pickable: false });
  }

  /** A transparent zone around each inverter: 20 cm at the sides, 30 cm above and below. */
  function dessinerDegagements(vw, Mo) {
    for (const app of Mo.E.filter((a) => a.type === 'onduleur')) {
      const [x0, y0, z0, x1, y1, z1] = boite(app);
      const mb = new G3.MB().box(x0 - 0.2, y0 - 0.3, z0, x1 + 0.2, y1 + 0.3, z1 + 0.02, '#34d399', { edges: false });
      vw.add(mb, { kind: 'degagement', ref: app.id, groupe: app.id, alpha: 0.16, pickable: false, noCast: true, noFit: true });
    }
  }

  // ---- terminals and cables ------------------------------------------------------------------------------

  const NOMS_POLARITE = { '+': 'plus (+)', '-': 'moins (−)', L: 'phase (L)', N: 'neutre (N)', PE: 'terre (PE)' };

  function dessinerBorne(vw, b, app, selection) {
    const dir = vec(b.dir && b.dir.length ? b.dir : [0, -1, 0]);
    const bout = [b.pos[0] + dir[0] * 0.018, b.pos[1] + dir[1] * 0.018, b.pos[2] + dir[2] * 0.018];
    const mb = new G3.MB().materiau('cuivre').cyl(b.pos, bout, 0.0035, '#b87333', 8)
      .materiau('plastique').sphere(bout, 0.0075, COUL[b.pol] || '#777777', 8);
    const choisie = b.id === selection;
    return vw.add(mb, {
      kind: 'borne', ref: b.id, app: b.app, groupe: groupe(app), tip: `${b.appNom || (app && app.nom) || ''} — ${b.nom} (${b.pol})`,
      ...(choisie ? { tint: '#ffd400', tintK: 0.85 } : {}),
    });
  }

  /** A cable as a tube in its colour; an earth cable green with a yellow stripe along it. */
  function dessinerCable(vw, c) {
    const { MB, V } = G3;
    const mb = new MB().materiau('gaine').tube(c.pts, c.r, c.coul, 8);
    if (c.pol === 'PE') {
      for (let i = 1; i < c.pts.length; i++) {
        const a = c.pts[i - 1], b = c.pts[i];
        const d = V.norm(V.sub(b, a));
        const n = V.norm(V.cross(d, Math.abs(d[1]) > 0.9 ? [1, 0, 0] : [0, 1, 0]));
        const dec = V.mul(n, c.r * 0.72);
        mb.cyl(V.add(a, dec), V.add(b, dec), c.r * 0.42, RAYURE_PE, 6, false);
      }
    }
    return vw.add(mb, { kind: 'cable', ref: c.k, pickable: false, noCast: true });
  }

  /**
   * A route of the core in the drawing's terms: its points, radius [m], colour, polarity, domain, and
   * whether it leaves from the source side of its domain.
   */
  function route(c, Mo) {
    const ports = portsParId(Mo);
    const pa = ports.get(c.a), pb = ports.get(c.b);
    const pol = c.pol || (pa && pb ? (pa.pol === 'PE' || pb.pol === 'PE' ? 'PE' : pa.pol) : '+');
    const dom = c.dom || (pa && pa.dom) || 'ac';
    const appA = pa && Mo.E.find((e) => e.id === pa.app);
    return {
      k: c.k, a: c.a, b: c.b, pts: (c.pts || c.chemin || []).map(vec), r: num(c.r, 0.0035) > 0.05 ? num(c.r) / 1000 : num(c.r, 0.0035),
      coul: c.coul || COUL[pol] || '#777777', pol, dom,
      entree: Boolean(appA && (appA.type === 'ats' || /^Arrivée|réseau|SNEL/i.test(String(appA.nom || '')))) && dom === 'ac',
      amont: sourceEnA(pa, pb, dom, Mo),
    };
  }

  const caches = new WeakMap();
  function portsParId(Mo) {
    if (!caches.has(Mo)) caches.set(Mo, new Map((Mo.ports || []).map((p) => [p.id, p])));
    return caches.get(Mo);
  }

  /** Rank of a device along the flow of its domain (PV: roof → inverter; battery: inverter → batteries; AC: inverter → house). */
  function rang(app, dom) {
    if (!app) return 0;
    const t = app.type === 'coffret' ? `coffret-${app.sous}` : app.type;
    const ordres = {
      pv: ['traversee', 'coffret-dc', 'regulateur', 'onduleur'],
      bat: ['onduleur', 'regulateur', 'coffret-bat', 'batterie'],
      ac: ['ats', 'traversee', 'onduleur', 'coffret-ac', 'maison'],
    };
    const i = (ordres[dom] || []).indexOf(t);
    return i < 0 ? (/maison|tableau/i.test(String(app.nom || '')) ? 9 : 5) : i;
  }

  function sourceEnA(pa, pb, dom, Mo) {
    if (!pa || !pb) return true;
    const A = Mo.E.find((e) => e.id === pa.app), B = Mo.E.find((e) => e.id === pb.app);
    if (dom === 'ac' && A && B && A.type === 'onduleur' && /AC IN/.test(pa.nom)) return false;
    if (dom === 'ac' && A && B && B.type === 'onduleur' && /AC IN/.test(pb.nom)) return true;
    return rang(A, dom) <= rang(B, dom);
  }

  // ---- the whole drawing ---------------------------------------------------------------------------------

  /**
   * Draws the room of project P in the viewer (cleared first).
   * @param {object} o {sim, sel, deplacer, degagements, faits, soc, Mo (a model already computed)}
   * @returns {{Mo: object|null, chemins: object[], faits: string[][]}}
   */
  function dessinerLocal(vw, P, R, o = {}) {
    vw.clear();
    const Mo = o.Mo || modele(P, R);
    const faits = Array.isArray(o.faits) ? o.faits : [];
    if (!Mo || !Array.isArray(Mo.E)) return { Mo: null, chemins: [], faits };
    dessinerPiece(vw, P);
    dessinerGoulotte(vw);
    const ports = Mo.ports || [];
    for (const app of Mo.E) {
      app.pos = vec(app.pos);
      const bornes = ports.filter((b) => b.app === app.id);
      dessinerAppareil(vw, app, { ...o, soc: o.sim ? num(o.sim.soc, o.soc) : o.soc }, bornes);
    }
    dessinerSupport(vw, Mo);
    if (o.degagements) dessinerDegagements(vw, Mo);
    const apps = new Map(Mo.E.map((a) => [a.id, a]));
    for (const b of ports) dessinerBorne(vw, { ...b, pos: vec(b.pos) }, apps.get(b.app), o.sel);
    const routes = (o.chemins || chemins(Mo, o.atelier ? faits : null)).map((c) => route(c, Mo)).filter((c) => c.pts.length > 1);
    for (const c of routes) dessinerCable(vw, c);
    return { Mo, chemins: routes, faits };
  }

  // ---- particles -----------------------------------------------------------------------------------------

  /**
   * Particles of the current along the cables at time t [s]: one small sphere object per particle, made
   * once per room and flows, then moved each frame by its offset (no buffer rebuilt while animating).
   * @param {{chemins: object[]}} room what `dessinerLocal` returned
   */
  function particules(vw, room, F, t) {
    const cle = room.particules && room.particules.F === F ? room.particules : null;
    const etat = cle || preparerParticules(vw, room, F);
    room.particules = etat;
    const p = [0, 0, 0];
    for (const g of etat.groupes) {
      const s = abscisses(g.L, g.c.P, t, g.c.sens);
      for (let i = 0; i < g.objets.length; i++) {
        const o = g.objets[i];
        if (i >= s.length) {
          o.visible = false;
          continue;
        }
        o.visible = true;
        pointA(g.pts, s[i], p);
        o.off[0] = p[0] - g.origine[0];
        o.off[1] = p[1] - g.origine[1];
        o.off[2] = p[2] - g.origine[2];
      }
    }
    vw.redraw();
  }

  function preparerParticules(vw, room, F) {
    for (const o of vw.objs.filter((x) => x.info.kind === 'particule')) vw.remove(o);
    const c = courants(room.chemins, F);
    const groupes = [];
    room.chemins.forEach((r, i) => {
      if (!c[i]) return;
      const L = longueur(r.pts);
      const n = Math.ceil(L / ECART_PARTICULES) + 1;
      const origine = r.pts[0];
      const objets = [];
      for (let j = 0; j < n; j++) {
        const mb = new G3.MB().sphere(origine, Math.max(0.007, r.r * 1.6), c[i].couleur, 6);
        const obj = vw.add(mb, { kind: 'particule', unlit: true, pickable: false, noCast: true, noFit: true, noExport: true });
        if (obj) objets.push(obj);
      }
      groupes.push({ pts: r.pts, L, c: c[i], origine, objets });
    });
    return { F, groupes };
  }

  return {
    modele, controler, bilan, listeCables, chemins, flux, supports, typeSupport, dessinerLocal, particules,
    ajouterDeplacement, groupe, abscisses, courants, pointA, longueur, vitesse, boite, COUL, NOMS_POLARITE, LIMITES,
  };
})();
