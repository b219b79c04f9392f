'use strict';
/**
 * TSVue3D — the 3D sun view of the "Toiture et champ 3D" tab, set beside the tab's fields by wrapping its
 * view: a toolbar (month, hour, colouring mode, day animation, render style), the canvas with its
 * navigation widget and tooltip, and a status line. The viewer is created after each render (with the
 * tab's saved camera) and destroyed by the next one, which releases its WebGL context. Hovering shows the
 * tooltip; an obstacle is dragged on the ground and the project recalculated on release; clicking selects
 * an obstacle or a panel. The hour slider and the animation redraw the scene only. With the host, the
 * viewers' PNG and JPG snapshots are saved through its save dialog (`G3.sauverImage`).
 */
globalThis.TSVue3D = (() => {
  const { S, ACT, VUES, APRES, h, nf } = TSApp;

  const TAB = 'champ';
  const PAS_ANIMATION_MS = 350;
  const SANS_WEBGL = "La 3D n'est pas disponible sur cet ordinateur (WebGL).";
  const CHOIX_OBSTACLE = 'Obstacle sélectionné : modifiez ou supprimez-le dans la liste.';
  const CLE_STYLE = 'tsolar_style3d';
  const STYLES = [['reel', 'Réaliste'], ['cao', 'CAO (arêtes, vues cotées)'], ['simple', 'Simple (rapide)']];
  const MODES = [['normal', 'Ombres à l’heure'], ['chaines', 'Chaînes'], ['pertes', 'Pertes annuelles']];
  const PLACEHOLDER = /<div class="bloc"><h2>Vue 3D et soleil<\/h2>[\s\S]*?<\/div>/;

  const STYLE_CSS = `
.vue3d{position:relative;height:520px;border:1px solid #c8ced6;border-radius:6px;background:linear-gradient(#dfe9f3,#f6f8fa);overflow:hidden}
.vue3d.cao{background:#fff}
.vue3d>canvas.g3{width:100%;height:100%;display:block;cursor:grab}
.vue3d.g3-agrandi{position:fixed;inset:12px;height:auto;z-index:50}
.g3-cotes{position:absolute;inset:0;width:100%;height:100%;pointer-events:none}
.g3-nav{position:absolute;right:8px;top:8px;display:flex;flex-direction:column;align-items:flex-end;gap:4px}
.g3-pave{display:grid;grid-template-columns:repeat(3,26px);gap:2px}
.g3-vues{display:flex;gap:2px;flex-wrap:wrap;justify-content:flex-end;max-width:220px}
.g3-nav button{font-size:12px;padding:2px 5px;border:1px solid #b8c0ca;background:#fffc;border-radius:4px;cursor:pointer;color:#1f2937}
.g3-nav button>svg{display:block;margin:auto}
.infobulle3d{position:absolute;pointer-events:none;background:#1f2937e6;color:#fff;font-size:12px;padding:3px 7px;border-radius:4px;white-space:nowrap}
.barre3d{display:flex;flex-wrap:wrap;gap:8px;align-items:center;margin-bottom:8px}
.etat3d{min-height:1.3em;margin:6px 0 0;font-size:13px}`;

  function installerStyle() {
    if (document.getElementById('style-3d')) return;
    const s = document.createElement('style');
    s.id = 'style-3d';
    s.textContent = STYLE_CSS;
    document.head.appendChild(s);
  }

  let animation = null;
  let panneauChoisi = null;
  let message = '';

  // ---- render style -----------------------------------------------------------------------------------

  function styleCourant() {
    const s = TSApp.store.get(CLE_STYLE, 'reel');
    return STYLES.some(([id]) => id === s) ? s : 'reel';
  }

  /** Dimension lines of the drawn work: overall length, depth and height. */
  function cotesOuvrage(vw) {
    const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
    for (const o of vw.objs) {
      if (!o.visible || o.info.noFit || o.unlit || o.info.noShadow || o.diag > 120 || o.min[1] < -0.3) continue;
      for (let k = 0; k < 3; k++) {
        min[k] = Math.min(min[k], o.min[k]);
        max[k] = Math.max(max[k], o.max[k]);
      }
    }
    if (!(min[0] <= max[0])) return [];
    const e = Math.max(0.15, 0.04 * (max[0] - min[0] + max[2] - min[2])) * 1.6;
    const texte = (v) => `${nf(v, 2)} m`;
    return [
      { a: [min[0], 0, max[2]], b: [max[0], 0, max[2]], d: [0, 0, e], texte: texte(max[0] - min[0]) },
      { a: [max[0], 0, min[2]], b: [max[0], 0, max[2]], d: [e, 0, 0], texte: texte(max[2] - min[2]) },
      { a: [min[0], min[1], max[2]], b: [min[0], max[1], max[2]], d: [-e, 0, 0], texte: texte(max[1] - min[1]) },
    ];
  }

  /** Applies the style to the page flags and to the live viewer. */
  function appliquerStyle(style) {
    globalThis.TS3D_STYLE = style;
    globalThis.TS3D_SANS_OMBRES = style !== 'reel';
    const vw = S.vw;
    if (!vw || S.vwTab !== TAB) return;
    vw.style = style;
    if (style !== 'reel') vw.edges = true;
    vw.edgeColor = [0.1, 0.12, 0.16, style === 'reel' ? 0.07 : 0.35];
    if (style !== 'cao') vw.cam.ortho = false;
    vw.canvas.parentElement.classList.toggle('cao', style === 'cao');
    dessiner();
    vw.coter(style === 'cao' ? cotesOuvrage(vw) : []);
  }

  // ---- sun and shading --------------------------------------------------------------------------------

  function soleil() {
    const lat = Number(S.p.site && S.p.site.lat) || 0;
    const s = TSCalc.soleil(lat, TSCalc.JTYPE[S.mois] || 172, S.heure);
    return s && Array.isArray(s.v) ? s : null;
  }

  /**
   * Shaded fraction of each panel at the chosen hour: 0.6 for a panel facing away from the sun, else the
   * mean blocked fraction at four points (20 % and 80 % of its two sides, 3 cm in front).
   */
  function ombresALHeure(panneaux, s) {
    const volumes = TSScene.obstacles(S.p, TSScene.auSol(S.p));
    const r = {};
    if (!Array.isArray(volumes) || !s || s.alt <= 0) return r;
    const { V } = G3;
    for (const p of panneaux) {
      if (V.dot(p.n, s.v) <= 0) {
        r[p.id] = 0.6;
        continue;
      }
      if (!volumes.length) continue;
      const [a, b, , d] = p.pts;
      const u = V.sub(b, a), w = V.sub(d, a);
      let somme = 0;
      for (const [fu, fw] of [[0.2, 0.2], [0.8, 0.2], [0.2, 0.8], [0.8, 0.8]]) {
        const q = V.add(V.add(a, V.add(V.mul(u, fu), V.mul(w, fw))), V.mul(p.n, 0.03));
        somme += Number(TSCalc.masque(q, s.v, volumes)) || 0;
      }
      r[p.id] = somme / 4;
    }
    return r;
  }

  /** Yearly loss of each panel from the study: 1 − e ÷ e0. */
  function pertesAnnuelles() {
    const etude = S.R.etude || {};
    const pan = etude.panneaux || (etude.etude && etude.etude.panneaux);
    const r = {};
    if (!pan) return r;
    for (const [id, v] of Object.entries(pan)) r[id] = v && v.e0 > 0 ? 1 - v.e / v.e0 : 0;
    return r;
  }

  function libelleSoleil(s) {
    const heure = `${nf(S.heure, S.heure % 1 ? 1 : 0)} h`;
    if (!s) return heure;
    return `${heure} · soleil ${nf(s.alt, 0)}° de haut, azimut ${nf(s.az, 0)}°`;
  }

  /** Rebuilds the scene in the live viewer at the chosen month, hour and mode. */
  function dessiner() {
    const vw = S.vw;
    if (!vw || S.vwTab !== TAB || vw.detruit) return;
    const s = soleil();
    const layout = TSScene.layoutDe(S.p, S.R);
    const panneaux = layout ? layout.panneaux : [];
    const ombres = S.vue === 'pertes' ? pertesAnnuelles() : S.vue === 'normal' ? ombresALHeure(panneaux, s) : null;
    TSScene.construire(vw, S.p, S.R, { soleil: s, ombres, mode: S.vue, panneauChoisi });
    const sel = vw.objs.find((o) => o.info.kind === 'obstacle' && o.info.ref === S.sel3d);
    if (sel) vw.sel = sel;
    const label = document.getElementById('heure3d-texte');
    if (label) label.textContent = libelleSoleil(s);
  }

  function afficherEtat(texte) {
    message = texte;
    const el = document.getElementById('etat3d');
    if (el) el.textContent = texte;
  }

  // ---- view -------------------------------------------------------------------------------------------

  function barre() {
    const mois = TSCalc.MOIS.map((m, i) => `<option value="${i}"${i === S.mois ? ' selected' : ''}>${h(m)}</option>`).join('');
    const modes = MODES.map(([id, t]) =>
      `<button type="button" class="btn${S.vue === id ? ' actif' : ''}" data-act="vue" data-vue="${id}">${h(t)}</button>`).join('');
    const style = styleCourant();
    const styles = STYLES.map(([id, t]) => `<option value="${id}"${id === style ? ' selected' : ''}>${h(t)}</option>`).join('');
    return `<div class="barre3d">
<label>Mois <select data-act-ch="mois">${mois}</select></label>
<label>Heure <input type="range" id="heure3d" min="6" max="18" step="0.5" value="${h(S.heure)}" data-act-ch="heure"></label>
<span id="heure3d-texte">${h(libelleSoleil(null))}</span>
${modes}
<button type="button" class="btn" data-act="animer">${animation ? '■ Arrêter' : '▶ Animer la journée'}</button>
<label>Rendu <select data-act-ch="style3d">${styles}</select></label>
<button type="button" class="btn" data-act="recentrer332" title="Revenir à la vue de départ">🎯 Recentrer</button>
<button type="button" class="btn" data-act="placer332" title="Déplacer l'obstacle choisi à l'endroit cliqué">📍 Placer ici</button>
</div>`;
  }

  function blocVue() {
    return `<div class="bloc"><h2>Vue 3D et soleil</h2>${barre()}
<div class="vue3d${styleCourant() === 'cao' ? ' cao' : ''}" id="vue3d"><canvas class="g3"></canvas><div class="infobulle3d" id="infobulle3d" hidden></div></div>
<p class="etat3d" id="etat3d">${h(message)}</p></div>`;
  }

  const vuePrecedente = VUES[TAB];
  VUES[TAB] = (etat) => {
    const html = vuePrecedente ? vuePrecedente(etat) : '';
    return PLACEHOLDER.test(html) ? html.replace(PLACEHOLDER, () => blocVue()) : `${html}${blocVue()}`;
  };

  // ---- camera -----------------------------------------------------------------------------------------

  /** What the default camera frames: the building, or on a street the middle poles, one spacing wide. */
  function boiteCadree(P) {
    if (TSScene.estRue(P)) {
      const d = TSScene.rue(P, S.R);
      const x = Math.max(5, d.ecart / 2), z = d.poteaux[0][2];
      return { min: [-x, 0, Math.min(-3, z)], max: [x, d.H + 1, Math.max(3, z)] };
    }
    const b = TSBatiment3D.dimensions(P.batiment);
    return { min: [-b.L / 2, 0, -b.l / 2], max: [b.L / 2, TSBatiment3D.hauteurFaitage(P.batiment), b.l / 2] };
  }

  /** Default camera: the building (or the street) and all panels in view, looking at the equator-facing side. */
  function cameraDefaut(P, layout) {
    const { min, max } = boiteCadree(P);
    for (const p of (layout && layout.panneaux) || []) {
      for (const q of p.pts) for (let k = 0; k < 3; k++) {
        min[k] = Math.min(min[k], q[k]);
        max[k] = Math.max(max[k], q[k]);
      }
    }
    const s = Math.max(max[0] - min[0], max[2] - min[2], 10);
    const sud = (Number(P.site && P.site.lat) || 0) < 0;
    return {
      target: [(min[0] + max[0]) / 2, Math.min(3, max[1] / 2), (min[2] + max[2]) / 2],
      dist: Math.max(40, Math.min(560, 1.15 * s + 8)), pitch: 0.7, yaw: sud ? 3.35 : 0.2, fov: 0.85, ortho: false,
    };
  }

  // ---- interaction ------------------------------------------------------------------------------------

  /** Shows the hovered object's tooltip next to the pointer in the element `id` (hides it off any object). */
  function infobulle(obj, xy, id = 'infobulle3d') {
    const el = document.getElementById(id);
    if (!el) return;
    const texte = obj && obj.info.tip;
    if (!texte || !xy) {
      el.hidden = true;
      return;
    }
    el.textContent = String(texte);
    el.style.left = `${xy[0] + 14}px`;
    el.style.top = `${xy[1] + 10}px`;
    el.hidden = false;
  }

  function choisir(obj, hit) {
    if (obj && obj.info.kind === 'obstacle') {
      S.sel3d = obj.info.ref;
      panneauChoisi = null;
      afficherEtat(CHOIX_OBSTACLE);
      TSApp.render();
      return;
    }
    const p = TSScene.panneauTouche(hit);
    panneauChoisi = p ? p.id : null;
    const conteneur = document.getElementById('vue3d');
    if (conteneur) conteneur.setAttribute('data-panneau', panneauChoisi || '');
    if (p) {
      const pan = p.pan || {};
      afficherEtat(`Panneau ${p.id} sélectionné : ${pan.fab || ''} ${pan.mod || ''}, inclinaison ${nf(p.incl, 0)}°, azimut ${nf(p.az, 0)}°.`);
    } else afficherEtat('');
    dessiner();
  }

  /** The objects of one obstacle (all its parts move together). */
  const partiesObstacle = (vw, ref) => vw.objs.filter((o) => o.info.kind === 'obstacle' && o.info.ref === ref);
  const dixieme = (v) => Math.round(v * 10) / 10;

  function glisser(obj, delta) {
    const ob = S.p.obstacles[obj.info.ref];
    if (!ob) return;
    for (const o of partiesObstacle(S.vw, obj.info.ref)) o.off = delta;
    afficherEtat(`x ${nf(dixieme((Number(ob.x) || 0) + delta[0]), 1)} m ; z ${nf(dixieme((Number(ob.z) || 0) + delta[2]), 1)} m`);
    S.vw.redraw();
  }

  function lacher(obj) {
    const ob = S.p.obstacles[obj.info.ref];
    if (!ob) return;
    ob.x = dixieme((Number(ob.x) || 0) + obj.off[0]);
    ob.z = dixieme((Number(ob.z) || 0) + obj.off[2]);
    S.sel3d = obj.info.ref;
    TSApp.oublierEtude();
    TSApp.recalc(true);
    TSApp.render();
  }

  function creerVue() {
    const conteneur = document.getElementById('vue3d');
    const canvas = conteneur && conteneur.querySelector('canvas');
    if (!canvas) return;
    let vw;
    try {
      vw = new G3.Viewer(canvas, { style: styleCourant(), maxDist: 600 });
    } catch {
      conteneur.outerHTML = `<div class="bandeau rouge" id="vue3d-indisponible">${h(SANS_WEBGL)}</div>`;
      return;
    }
    S.vw = vw;
    S.vwTab = TAB;
    const layout = TSScene.layoutDe(S.p, S.R);
    const sauvee = !S.camReset && S.cams[TAB];
    vw.cam = sauvee ? structuredClone(sauvee) : cameraDefaut(S.p, layout);
    S.camReset = false;
    vw.onHover = (obj, xy) => infobulle(obj, xy);
    vw.onPick = choisir;
    vw.onDrag = glisser;
    vw.onDragEnd = lacher;
    vw.navigation({ nom: TSApp.nomF('vue_3D') });
    conteneur.setAttribute('data-panneau', panneauChoisi || '');
    const curseur = document.getElementById('heure3d');
    curseur?.addEventListener('input', () => {
      S.heure = Number(curseur.value);
      dessiner();
    });
    appliquerStyle(styleCourant());
  }

  const apresPrecedent = APRES[TAB];
  APRES[TAB] = (etat) => {
    apresPrecedent?.(etat);
    installerStyle();
    creerVue();
  };

  // ---- actions ----------------------------------------------------------------------------------------

  function arreterAnimation() {
    clearInterval(animation);
    animation = null;
  }

  Object.assign(ACT, {
    vue(el) {
      S.vue = el.getAttribute('data-vue') || 'normal';
      if (S.vue === 'pertes' && !S.R.etude) TSApp.recalc(true);
      TSApp.render();
    },
    animer(el) {
      if (animation) {
        arreterAnimation();
        if (el) el.textContent = '▶ Animer la journée';
        return;
      }
      S.heure = 6;
      if (el) el.textContent = '■ Arrêter';
      animation = setInterval(() => {
        if (!S.vw || S.vwTab !== TAB || S.vw.detruit) {
          arreterAnimation();
          return;
        }
        S.heure = S.heure >= 18 ? 6 : S.heure + 0.5;
        const curseur = document.getElementById('heure3d');
        if (curseur) curseur.value = String(S.heure);
        dessiner();
      }, PAS_ANIMATION_MS);
    },
    style3d(el) {
      const style = STYLES.some(([id]) => id === el.value) ? el.value : 'reel';
      TSApp.store.set(CLE_STYLE, style);
      appliquerStyle(style);
    },
  });

  // ---- snapshots --------------------------------------------------------------------------------------

  /** Saves a snapshot of a 3D view (data URL) through the host's save dialog and says where it went. */
  function sauverImage(nom, url) {
    const type = url.startsWith('data:image/jpeg') ? 'jpg' : 'png';
    const r = TSApp.NAT.enregistrerSous(nom, url.slice(url.indexOf(',') + 1), type, true);
    if (r && r.chemin) TSApp.toast(`${r.chemin.split(/[\\/]/).pop()} enregistré.`);
    else if (r && r.erreur) TSApp.toast(`Enregistrement impossible : ${r.erreur}`);
  }

  // Without the host the viewer offers its snapshots as downloads.
  if (TSApp.NAT) G3.sauverImage = sauverImage;

  globalThis.TS3D_STYLE = styleCourant();
  globalThis.TS3D_SANS_OMBRES = globalThis.TS3D_STYLE !== 'reel';

  return { dessiner, cameraDefaut, ombresALHeure, installerStyle, infobulle, SANS_WEBGL };
})();
