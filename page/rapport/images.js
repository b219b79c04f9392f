'use strict';
/**
 * TSImg — the report images: every picture of the project taken off screen before a document is made,
 * stored in the page state under `S.img` (with `S.img3d` the roof view and `S.imgCab` the room view),
 * where the dossier and the other documents read them.
 *
 * - `capturer(S, rappel)`: the layout plan, and with WebGL the roof view, the dimensioned top view, the
 *   earthing view, the technical room (realistic and dimensioned front) and the operation plate; the views
 *   that could not be made are named in `S.img.manque`. Synchronous; `rappel(S.img)` when given.
 * - `vueTerre(P, R)` → the earthing view (JPEG data URL) or null;
 * - `planCalepinage(P, R)` → the layout plan as SVG text ("" without panels);
 * - `moments(P, R)` → the three moments of the operation plate [{h, titre, txt, texte}];
 * - `estVide(canvas)` → whether the canvas is blank (luma standard deviation under 4 on an 80 × 50 thumbnail).
 *
 * The framing of each view, the moments and the plan are the engine's (`TSImg.*` entries); this module
 * only drives the WebGL viewer. Each picture gets its own hidden viewer, destroyed as soon as the picture is
 * taken, so a run over many sites never holds more than one 3D context. A blank picture is taken again in
 * the "simple" style; a picture is 1600 × 1000 JPEG at quality 0.9.
 */
globalThis.TSImg = (() => {
  const L = 1600;
  const H = 1000;
  const QUALITE = 0.9;
  const SEUIL_VIDE = 4;
  const JUILLET = 6;
  const MANQUE_TOIT = 'vue 3D de la toiture';
  const REMPLACEE = ' (remplacée par le plan de calepinage 2D)';
  const MANQUE_LOCAL = 'vue 3D du local technique';

  /** An engine entry of the report images; a refusal gives null. */
  function appel(nom, args) {
    const r = globalThis.TSCore ? TSCore.appel(`TSImg.${nom}`, args) : null;
    return r && typeof r === 'object' && !Array.isArray(r) && r.erreur ? null : r;
  }

  /** @returns {string} the layout plan, "" without panels */
  function planCalepinage(P, R) {
    const svg = appel('planCalepinage', [P || {}, R || {}]);
    return typeof svg === 'string' ? svg : '';
  }

  /** @returns {{h: number, titre: string, txt: string, texte: string}[]} */
  function moments(P, R) {
    const m = appel('moments', [P || {}, R || {}]);
    return Array.isArray(m) ? m : [];
  }

  /** Whether the canvas is blank; a canvas that cannot be read (tainted) counts as not blank. */
  function estVide(canvas) {
    try {
      const t = document.createElement('canvas');
      t.width = 80;
      t.height = 50;
      const g = t.getContext('2d', { willReadFrequently: true });
      g.drawImage(canvas, 0, 0, 80, 50);
      const d = g.getImageData(0, 0, 80, 50).data;
      let somme = 0, carres = 0;
      for (let i = 0; i < d.length; i += 4) {
        const y = 0.3 * d[i] + 0.59 * d[i + 1] + 0.11 * d[i + 2];
        somme += y;
        carres += y * y;
      }
      const n = d.length / 4;
      const moyenne = somme / n;
      return Math.sqrt(Math.max(0, carres / n - moyenne * moyenne)) < SEUIL_VIDE;
    } catch {
      return false;
    }
  }

  /** Whether this browser gives a WebGL context (released at once). */
  function webgl() {
    try {
      const c = document.createElement('canvas');
      const gl = c.getContext('webgl') || c.getContext('experimental-webgl');
      if (!gl) return false;
      gl.getExtension('WEBGL_lose_context')?.loseContext();
      return true;
    } catch {
      return false;
    }
  }

  function fond(g, type) {
    if (type === 'ciel') {
      const d = g.createLinearGradient(0, 0, 0, H);
      d.addColorStop(0, '#d6e3ee');
      d.addColorStop(1, '#f7f8f9');
      g.fillStyle = d;
    } else {
      g.fillStyle = '#ffffff';
    }
    g.fillRect(0, 0, L, H);
  }

  /** The picture of a built viewer: twice rendered, on its background, with the CAD dimension overlay. */
  function prendre(vw, o, style) {
    vw.render();
    vw.render();
    const c = document.createElement('canvas');
    c.width = L;
    c.height = H;
    const g = c.getContext('2d');
    fond(g, o.fond);
    g.drawImage(vw.canvas, 0, 0, L, H);
    if (style === 'cao' && vw.calqueCotes) g.drawImage(vw.calqueCotes, 0, 0, L, H);
    if (estVide(vw.canvas)) return null;
    if (o.calque) o.calque(g);
    return c.toDataURL('image/jpeg', QUALITE);
  }

  /**
   * The viewer draws at its own pixel ratio over the canvas's CSS size: the CSS size is reduced by that
   * ratio so that the drawing buffer is the picture's 1600 × 1000 (no larger buffer to render and scale).
   */
  function ajuster(vw) {
    const ratio = vw.canvas.width / L;
    if (ratio > 1) {
      vw.canvas.style.width = `${L / ratio}px`;
      vw.canvas.style.height = `${H / ratio}px`;
    }
    vw.resize();
  }

  /** One attempt in one style: a hidden host and viewer, removed whatever happens. */
  function tenter(o, style) {
    const hote = document.createElement('div');
    hote.style.cssText = `position:fixed;left:-2000px;top:0;width:${L}px;height:${H}px;pointer-events:none;overflow:hidden`;
    const canvas = document.createElement('canvas');
    canvas.width = L;
    canvas.height = H;
    canvas.style.cssText = `display:block;width:${L}px;height:${H}px`;
    hote.appendChild(canvas);
    document.body.appendChild(hote);
    let vw = null;
    try {
      vw = new G3.Viewer(canvas, { ...o.vue, style });
      ajuster(vw);
      o.construire(vw);
      return prendre(vw, o, style);
    } catch (e) {
      console.warn(`Image 3D du rapport : ${e && e.message ? e.message : e}`);
      return null;
    } finally {
      try {
        vw?.destroy();
      } catch {
        // the host goes anyway
      }
      hote.remove();
    }
  }

  /**
   * One picture: the requested style (default "reel"), then "simple" when it came out blank or failed;
   * a CAD picture has one attempt. @returns {string|null} a JPEG data URL
   */
  function essayer(o) {
    const styles = o.style === 'cao' ? ['cao'] : [o.style || 'reel', 'simple'];
    for (const style of styles) {
      const url = tenter(o, style);
      if (url) return url;
    }
    return null;
  }

  /** The camera of a framing {cible, dist, yaw?, pitch?} set on the viewer. */
  function placer(vw, c) {
    vw.cam.target = c.cible.slice(0, 3);
    vw.cam.dist = c.dist;
    if (Number.isFinite(c.yaw)) vw.cam.yaw = c.yaw;
    if (Number.isFinite(c.pitch)) vw.cam.pitch = c.pitch;
    vw.redraw();
  }

  /** The sun of the site on the typical day of the simulated month (July when unset) at 10 h solar time. */
  function soleilDuJour(P, R) {
    if (!globalThis.TSCalc || typeof TSCalc.soleil !== 'function') return null;
    const mois = Number.isInteger(R && R.simMois) && R.simMois >= 0 && R.simMois < 12 ? R.simMois : JUILLET;
    const s = TSCalc.soleil(Number(P.site && P.site.lat) || 0, TSCalc.JTYPE[mois], 10);
    return s && Array.isArray(s.v) && s.alt > 1 ? s : null;
  }

  function vueToit(P, R, soleil) {
    const c = appel('cadrageToit', [P, R]);
    if (!c) return null;
    return essayer({
      vue: { target: c.cible, dist: c.dist, yaw: c.yaw, pitch: c.pitch, edges: true, maxDist: 900 },
      fond: 'ciel',
      construire: (vw) => {
        TSScene.construire(vw, P, R, soleil ? { soleil } : {});
        placer(vw, c);
      },
    });
  }

  /** The north arrow of the top view. */
  function nord(g) {
    g.save();
    g.translate(1530, 80);
    g.strokeStyle = g.fillStyle = '#1b1b1b';
    g.lineWidth = 2;
    g.beginPath();
    g.arc(0, 0, 28, 0, 2 * Math.PI);
    g.stroke();
    g.beginPath();
    g.moveTo(0, -24);
    g.lineTo(9, 10);
    g.lineTo(0, 3);
    g.lineTo(-9, 10);
    g.closePath();
    g.fill();
    g.font = 'bold 20px Arial';
    g.textAlign = 'center';
    g.fillText('N', 0, -34);
    g.restore();
  }

  function vueDessus(P, R) {
    const d = appel('vueDessus', [P, R]);
    if (!d) return null;
    return essayer({
      style: 'cao',
      vue: { dist: 30, pitch: 1.5699, yaw: 0, edges: true, maxDist: 900 },
      fond: 'blanc',
      calque: nord,
      construire: (vw) => {
        TSScene.construire(vw, P, R, {});
        vw.view('dessus');
        vw.coter(d.cotes);
        placer(vw, d);
      },
    });
  }

  /** The earthing view: the electrode from outside the building, the scene without its obstacles. */
  function vueTerre(P, R, soleil) {
    if (!P || !R || !R.terre || !globalThis.TSScene || typeof TSScene.geoTerre !== 'function') return null;
    let geo = null;
    try {
      geo = TSScene.geoTerre(P, R);
    } catch {
      return null;
    }
    const c = geo && appel('cadrageTerre', [{ o: geo.o, d0: geo.d0, s: geo.s }]);
    if (!c) return null;
    const sansObstacles = { ...P, obstacles: [] };
    const sun = soleil === undefined ? soleilDuJour(P, R) : soleil;
    return essayer({
      vue: { target: c.cible, dist: c.dist, yaw: c.yaw, pitch: c.pitch, edges: true, maxDist: 400 },
      fond: 'ciel',
      construire: (vw) => {
        TSScene.construire(vw, sansObstacles, R, sun ? { soleil: sun } : {});
        placer(vw, c);
      },
    });
  }

  // ---- technical room ----------------------------------------------------------------------------------

  const avecLocal = (P, R) => Boolean(R && R.ond) && P.systeme !== 'lampadaire';
  const moduleLocal = () => globalThis.TSCab3D && typeof TSCab3D.dessinerLocal === 'function';
  const VUE_LOCAL = { dist: 3.6, target: [0, 1.2, 0.25], minDist: 0.3, maxDist: 20 };

  /** The room's devices {pos, w, h} from its model (displacements applied by the model). */
  function appareils(P, R) {
    const m = typeof TSCab3D.modele === 'function' ? TSCab3D.modele(P, R) : null;
    return (m && Array.isArray(m.E) ? m.E : []).filter((e) => e && Array.isArray(e.pos))
      .map((e) => ({ pos: e.pos, w: e.w, h: e.h }));
  }

  /** The realistic room view, optionally in a flow state with its particles and an overlay. */
  function vueLocal(P, R, etat = null, calque = null) {
    const c = appel('cadrageLocal', [appareils(P, R)]);
    return essayer({
      vue: { ...VUE_LOCAL, pitch: 0.18, yaw: 0.3 },
      fond: 'blanc',
      calque,
      construire: (vw) => {
        const salle = TSCab3D.dessinerLocal(vw, P, R, etat ? { sim: etat } : {});
        if (c) placer(vw, c);
        if (etat && typeof TSCab3D.particules === 'function') TSCab3D.particules(vw, salle, etat, 0.37);
      },
    });
  }

  /** The boxes of the drawn devices: the visible, lit body of each device of the room, once per device. */
  function boitesAppareils(vw) {
    const vus = new Set();
    const corps = vw.objs.filter((o) => o.visible && !o.unlit && o.info.kind === 'equip' && o.info.corps && o.info.ref &&
      !vus.has(o.info.ref) && vus.add(o.info.ref));
    return corps.map((o) => ({ min: o.min.map((v, i) => v + o.off[i]), max: o.max.map((v, i) => v + o.off[i]) }));
  }

  function vueLocalCotee(P, R) {
    return essayer({
      style: 'cao',
      vue: { ...VUE_LOCAL, pitch: 0, yaw: 0 },
      fond: 'blanc',
      construire: (vw) => {
        TSCab3D.dessinerLocal(vw, P, R, {});
        vw.view('face');
        const f = appel('vueFaceLocal', [boitesAppareils(vw)]);
        if (f) {
          vw.coter(f.cotes);
          placer(vw, f);
        }
      },
    });
  }

  /** The band of an operation picture: "HH h – label" and the caption. */
  function bandeau(m) {
    return (g) => {
      g.save();
      g.globalAlpha = 0.94;
      g.fillStyle = '#ffffff';
      g.fillRect(0, 0, L, 92);
      g.globalAlpha = 1;
      g.fillStyle = '#0b2545';
      g.font = 'bold 34px Arial';
      g.fillText(`${String(m.h).padStart(2, '0')} h – ${m.titre}`, 30, 50);
      g.fillStyle = '#333333';
      g.font = '22px Arial';
      g.fillText(m.txt, 30, 80);
      g.restore();
    };
  }

  /** The operation plate: the room at the three moments of the typical day. */
  function planche(P, R) {
    if (typeof TSCab3D.flux !== 'function') return [];
    const liste = [];
    for (const m of moments(P, R)) {
      const etat = TSCab3D.flux(P, R, m.h);
      if (!etat) continue;
      liste.push({ h: m.h, titre: m.titre, img: vueLocal(P, R, etat, bandeau(m)), txt: m.texte });
    }
    return liste;
  }

  // ---- capture -----------------------------------------------------------------------------------------

  /** Every picture of the project; an error stops the remaining views, the callback still runs. */
  function capturer(S, rappel) {
    const P = S.p || {};
    const R = S.R || {};
    const img = { manque: [] };
    S.img = img;
    const gl = webgl();
    try {
      img.plan = planCalepinage(P, R);
      if (gl) {
        const soleil = soleilDuJour(P, R);
        img.toit = vueToit(P, R, soleil);
        img.dessus = vueDessus(P, R);
        if (R.terre) img.terre = vueTerre(P, R, soleil);
        if (avecLocal(P, R) && moduleLocal()) {
          img.local = vueLocal(P, R);
          img.localCao = vueLocalCotee(P, R);
          img.fonct = planche(P, R);
        }
      }
    } catch (e) {
      console.error(`Images du rapport : ${e && e.message ? e.message : e}`);
    }
    if (!img.toit) img.manque.push(MANQUE_TOIT + (img.plan ? REMPLACEE : ''));
    if (avecLocal(P, R) && !img.local) img.manque.push(MANQUE_LOCAL);
    S.img3d = img.toit || null;
    S.imgCab = img.local || null;
    if (typeof rappel === 'function') rappel(img);
    return img;
  }

  return { capturer, vueTerre: (P, R) => vueTerre(P, R), planCalepinage, moments, estVide };
})();
