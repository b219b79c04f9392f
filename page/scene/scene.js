'use strict';
/**
 * TSScene — the project turned into geometry and into the 3D scene. The geometry (panel layout, roof
 * faces, shading volumes, equipment places) is the engine's: thin wrappers of its `TSScene.*` entries.
 * `construire(viewer, P, R, options)` fills a G3 viewer with the ground, the building and its roof, the
 * panels with their frames and structure, the string colours, the shading overlay, the obstacles, the
 * ground shadows (when the viewer has no GPU shadows), the sun, and the equipment with its cables and the
 * earth electrode (`priseDeTerre`; `geoTerre` gives the electrode's layout to the report's earthing view).
 * A street-lighting project is a street instead (`rue`): the road and its poles with their luminaires,
 * battery boxes and panels, with the obstacles and the sun.
 *
 * options: `soleil` {alt, az, v (unit vector towards the sun)}, `ombres` (panel id → shaded or lost
 * fraction 0–1), `mode` ("normal", "chaines", "pertes"), `panneauChoisi` (id of a panel to highlight).
 */
globalThis.TSScene = (() => {
  const { V, MB } = G3;
  const B3 = TSBatiment3D, O3 = TSObstacles3D, P3 = TSPanneaux3D, Q3 = TSEquipements3D, L3 = TSLampadaires3D;

  const POSES_AU_SOL = new Set(['sol', 'carport', 'poteau', 'suiveur']);
  const SOLEIL = '#f1e3b5';

  /** A number in the French format, with one decimal only when it has a fraction. */
  const nf = (v) => TSFormat.nf(v, Number.isInteger(Math.round(v * 10) / 10) ? 0 : 1);

  const appel = (nom, args) => TSCore.appel(`TSScene.${nom}`, args);

  /** Panel layout of `wanted` panels. */
  const calepinage = (P, wanted) => appel('calepinage', [P, wanted]);
  /** Roof faces able to take panels. */
  const faces = (P) => appel('faces', [P]);
  /** Shading volumes of the obstacles (and of the building when asked). */
  const obstacles = (P, withBuilding) => appel('obstacles', [P, Boolean(withBuilding)]);
  /** Equipment base point, front direction, rotation and position kind. */
  const emplacements = (P) => appel('emplacements', [P]);

  /** Whether the array stands on the ground (so the building shades it). */
  const auSol = (P) => POSES_AU_SOL.has(P.champ && P.champ.pose) || (P.batiment && P.batiment.toit) === 'sol';

  /** Whether the project is a street of street lights (no building, no panel field). */
  const estRue = (P) => Boolean(P) && P.systeme === 'lampadaire';

  /** The street of a street-lighting project: its poles, their panels tilted at the recommended tilt. */
  function rue(P, R) {
    const o = globalThis.TSCalc && TSCalc.optimum(Number(P.site && P.site.lat) || 0);
    return L3.disposition(P, R, o && o.incl);
  }

  /** The layout of the results, else the engine's for the panel count of the strings (or of the proposal, or the manual one). */
  function layoutDe(P, R) {
    if (estRue(P)) return null;
    const c = R && R.calepinage;
    if (c && Array.isArray(c.panneaux)) return c;
    const voulu = (R && R.chaines && R.chaines.nPan) || (R && R.prop && R.prop.nPan) || Number(P.champ && P.champ.n) || 0;
    if (!voulu) return null;
    const r = calepinage(P, voulu);
    return r && Array.isArray(r.panneaux) ? r : null;
  }

  /** Support level under the panels: the ground, the flat slab, or none on a pitched roof. */
  function niveauSupport(P) {
    const b = B3.dimensions(P.batiment);
    if (auSol(P)) return 0;
    if (b.toit === 'plat' || (P.champ && P.champ.pose) === 'triangle') return b.h + 0.05;
    return null;
  }

  /** Half-size of the ground: 60 m at least, 25 m beyond every panel corner and the building. */
  function etendue(panneaux, b) {
    let ext = Math.max(60, b.L / 2 + 25, b.l / 2 + 25);
    for (const p of panneaux) for (const q of p.pts) ext = Math.max(ext, Math.abs(q[0]) + 25, Math.abs(q[2]) + 25);
    return ext;
  }

  function ajouterSol(vw, P, ext) {
    const site = (globalThis.TSData && TSData.SITES && TSData.SITES[P.site && P.site.modele]) || {};
    vw.add(B3.sol(ext, site.sol || '#9a9a8a'), { kind: 'sol', noShadow: true, noCast: true, pickable: false, noFit: true, noEdges: true });
  }

  function ajouterSite(vw, P, panneaux) {
    const b = B3.dimensions(P.batiment);
    ajouterSol(vw, P, etendue(panneaux, b));
    if (b.toit === 'sol') {
      const t = B3.terrain(b.L, b.l);
      vw.add(t.gravier, { kind: 'terrain', noCast: true, pickable: false, noEdges: true });
      vw.add(t.cloture, { kind: 'cloture', pickable: false });
      return;
    }
    const m = B3.batiment(P.batiment);
    vw.add(m.murs, { kind: 'batiment', tip: 'Bâtiment' });
    vw.add(m.toit, { kind: 'toit', tip: 'Toiture' });
    if (m.pignons.n) vw.add(m.pignons, { kind: 'batiment', noEdges: true });
  }

  function ajouterPanneaux(vw, P, R, layout, o) {
    const panneaux = layout.panneaux;
    const pan = (panneaux[0] && panneaux[0].pan) || {};
    const base = niveauSupport(P);
    const m = P3.champ(panneaux, pan, { base, surToit: base === null });
    const tip = `${pan.fab || ''} ${pan.mod || ''}`.trim() || 'Panneau';
    vw.add(m.verre, { kind: 'panneaux', tip, texture: P3.texPanneau(pan), panneaux, noEdges: true });
    vw.add(m.dos, { kind: 'panneaux-dos', alpha: m.dosStyle.alpha, pickable: false, noEdges: true });
    vw.add(m.cadre, { kind: 'cadres', pickable: false });
    vw.add(m.structure, { kind: 'structure', pickable: false, noEdges: true });
    const ch = R && R.chaines;
    if (o.mode === 'chaines' && ch && ch.ns > 0 && ch.nStr > 0) {
      const s = P3.chaines(panneaux, ch.ns, ch.nStr);
      vw.add(s.voile, { kind: 'chaines', alpha: 0.45, pickable: false, noEdges: true, noCast: true });
      vw.add(s.cables, { kind: 'cables', pickable: false, noEdges: true });
    }
    if (o.ombres) {
      const voile = P3.voileOmbres(panneaux, o.ombres, o.mode);
      // Not `noShadow`: an unlit object with that flag counts as sky and is left out of the "cao" style.
      if (voile.n) vw.add(voile, { kind: 'ombrage', unlit: true, alpha: 0.55, pickable: false, noEdges: true, noCast: true });
    }
    const choisi = panneaux.find((p) => p.id === o.panneauChoisi);
    if (choisi) {
      const [a, b, c, d] = choisi.pts.map((q) => V.add(q, V.mul(choisi.n, 0.015)));
      vw.add(new MB().quad(a, b, c, d, '#ffb800').edge(a, b).edge(b, c).edge(c, d).edge(d, a),
        { kind: 'panneau-choisi', unlit: true, alpha: 0.6, pickable: false, noCast: true });
    }
  }

  function ajouterObstacles(vw, P) {
    (P.obstacles || []).forEach((ob, i) => {
      const m = O3.maillage(ob, globalThis.TSData && TSData.OBSTACLES);
      if (!m) return;
      vw.add(m.mb, { kind: 'obstacle', ref: i, draggable: true, dragY: 0, alpha: m.alpha,
        tip: `${m.rec.nom || ob.type} – glissez pour déplacer` });
    });
  }

  /** The road and its poles, each pole's parts pickable with their tooltips. */
  function ajouterRue(vw, P, d) {
    ajouterSol(vw, P, Math.max(60, d.demiLongueur + 25));
    const m = L3.maillages(d);
    vw.add(m.route, { kind: 'route', noCast: true, pickable: false, noEdges: true });
    const tex = P3.texPanneau({ id: 'lampadaire', L: 1000, l: 1000, cel: 36 });
    const batterie = `Batterie ${nf(d.u)} V${d.ah > 0 ? ` ${nf(d.ah)} Ah` : ''}`;
    const panneau = `Panneau ${nf(d.wc)} Wc, incliné à ${nf(d.incl)}°`;
    m.poteaux.forEach((p, i) => {
      vw.add(p.structure, { kind: 'lampadaire', ref: i, tip: `Lampadaire ${i + 1} : mât ${nf(d.H)} m, lampe ${nf(d.w)} W` });
      vw.add(p.batterie, { kind: 'lampadaire-batterie', ref: i, tip: batterie });
      vw.add(p.panneau, { kind: 'lampadaire-panneau', ref: i, tip: panneau, texture: tex });
    });
    vw.add(m.lumieres, { kind: 'lampadaire-lumiere', unlit: true, pickable: false, noCast: true, noEdges: true });
  }

  /** Shadows projected on the ground, drawn only when the viewer makes no GPU shadows. */
  function ajouterOmbresAuSol(vw, P, soleil) {
    const volumes = obstacles(P, !estRue(P));
    if (!Array.isArray(volumes)) return;
    const mb = new MB();
    for (const poly of O3.ombresAuSol(volumes, soleil.v)) mb.poly(poly, 0.02, '#000000');
    if (mb.n) vw.add(mb, { kind: 'ombres-sol', unlit: true, alpha: 0.32, pickable: false, noShadow: true, noCast: true, noFit: true, noEdges: true });
  }

  /**
   * Draws the earth electrode of the earthing study from the equipment base seen from outside (base on
   * the wall's outer face, outward direction `dir`, wall axis `along`); nothing without an electrode.
   */
  const priseDeTerre = (vw, P, R, base, along, dir) => Q3.dessinerTerre(vw, P, R, base, along, dir);

  /** The earth electrode's layout {o (line centre), d0 (outward), s (span), piquets…}, or null. */
  function geoTerre(P, R) {
    const E = emplacements(P);
    if (!E || !Array.isArray(E.base)) return null;
    const x = Q3.exterieur(E);
    return Q3.terre(P, R, x.base, E.along, x.dir);
  }

  /** The equipment at its place with its cables, then the earth electrode, whose failure leaves the rest drawn. */
  function ajouterEquipements(vw, P, R, panneaux) {
    const E = emplacements(P);
    if (!E || !Array.isArray(E.base)) return;
    Q3.dessiner(vw, P, R, E, panneaux);
    try {
      const x = Q3.exterieur(E);
      priseDeTerre(vw, P, R, x.base, E.along, x.dir);
    } catch {
      // an incomplete earthing study draws no electrode
    }
  }

  /** Whether the viewer draws sun shadows itself. */
  const ombresGpu = (vw) => Boolean(vw.progProfondeur) && !globalThis.TS3D_SANS_OMBRES && vw.style !== 'cao';

  /**
   * Fills the viewer with the scene of the project. @returns {object} the viewer
   */
  function construire(vw, P, R, o = {}) {
    vw.clear();
    const layout = layoutDe(P, R);
    const panneaux = layout ? layout.panneaux : [];
    const soleil = o.soleil && Array.isArray(o.soleil.v) ? o.soleil : null;
    vw.sun = soleil && soleil.alt > 1 ? V.norm(soleil.v) : null;
    if (estRue(P)) ajouterRue(vw, P, rue(P, R));
    else ajouterSite(vw, P, panneaux);
    if (panneaux.length) ajouterPanneaux(vw, P, R, layout, o);
    ajouterObstacles(vw, P);
    if (soleil && soleil.alt > 2 && !ombresGpu(vw)) ajouterOmbresAuSol(vw, P, soleil);
    if (soleil) {
      const s = new MB().sphere(V.mul(V.norm(soleil.v), 55), 1.2, SOLEIL, 12);
      vw.add(s, { kind: 'soleil', unlit: true, noShadow: true, noCast: true, noExport: true, pickable: false, noFit: true, noEdges: true });
    }
    if (!estRue(P)) ajouterEquipements(vw, P, R, panneaux);
    vw.layout = layout;
    return vw;
  }

  /** The panel under a pick on the glass mesh (two triangles per panel, in layout order). */
  function panneauTouche(hit) {
    const liste = hit && hit.obj && hit.obj.info.kind === 'panneaux' ? hit.obj.info.panneaux : null;
    return liste ? liste[Math.floor(hit.tri / 2)] || null : null;
  }

  return {
    calepinage, faces, obstacles, emplacements, construire, texPanneau: P3.texPanneau, layoutDe, panneauTouche, auSol,
    priseDeTerre, geoTerre, estRue, rue,
  };
})();
