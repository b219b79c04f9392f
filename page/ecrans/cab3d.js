'use strict';
/**
 * TSOngletCab3D — the "Câblage 3D" tab: the technical room of the project in 3D (drawn by `TSCab3D`) in
 * three modes — the proposed wiring, the wiring workshop where the user connects terminals one by one
 * (each connection checked by the core's rules, stored in `P.cab3d.faits`, scored against the proposal)
 * and the animated current of the typical day — with the devices movable by dragging (displacements in
 * `P.cab3d.dep`), and the cable list with its Excel export. Systems without an inverter, pumping and
 * street lights get a card that says why there is no room to show.
 */
globalThis.TSOngletCab3D = (() => {
  const { S, ACT, VUES, APRES, h, nf } = TSApp;

  const TAB = 'cab3d';
  const MODES = [['propose', 'Câblage proposé'], ['atelier', 'Atelier : je câble'], ['courant', 'Courant animé']];
  const DEPLACE = 'Appareil déplacé : câbles et longueurs recalculés.';
  const PAS_DEFILEMENT_MS = 1400;
  const CAMERA = { target: [0, 1.15, 0.2], dist: 3.1, pitch: 0.2, yaw: 0.3, fov: 0.85, ortho: false };

  /** The tab's state, created on the first visit. */
  function etat() {
    if (!S.cab) S.cab = { mode: 'propose', heure: 12, sel: null, msg: '', msgOk: true, deg: true, deplacer: true, verif: null };
    return S.cab;
  }

  /** The project's workshop section, created when missing. */
  function section() {
    if (!S.p.cab3d || typeof S.p.cab3d !== 'object') S.p.cab3d = {};
    const c = S.p.cab3d;
    if (!Array.isArray(c.faits)) c.faits = [];
    if (!c.dep || typeof c.dep !== 'object') c.dep = {};
    return c;
  }

  // The model of the last render: the view computes it, the after-render hook draws it.
  let courant = { Mo: null, R: null };
  let defilement = null;
  let animation = 0;
  let piece = null;

  function modeleCourant() {
    if (courant.R !== S.R || !courant.Mo) courant = { Mo: TSCab3D.modele(S.p, S.R), R: S.R };
    return courant.Mo;
  }
  const oublierModele = () => {
    courant = { Mo: null, R: null };
  };

  // ---- view -------------------------------------------------------------------------------------------

  const bouton = (act, texte, extra = '') => `<button type="button" class="btn" data-act="${act}"${extra}>${h(texte)}</button>`;

  function carteSansLocal(P, Mo) {
    const pourquoi = P.systeme === 'pompage' ? 'Un pompage solaire alimente sa pompe par un variateur, sans onduleur ni local technique.'
      : P.systeme === 'lampadaire' ? 'Chaque lampadaire solaire porte son panneau, sa batterie et son régulateur en tête de mât : il n’y a pas de local technique.'
        : 'Ce projet n’a pas d’onduleur : il n’y a pas de local technique à câbler.';
    return `<div class="bloc" id="cab3d-sans-local"><h2>Câblage 3D du local technique</h2>
<p>${h(pourquoi)}</p>${((Mo && Mo.notes) || []).map((n) => `<p>${h(n)}</p>`).join('')}<p class="aide">Le local technique en 3D montre les systèmes avec onduleur : ses appareils, leurs bornes réelles et le câblage proposé, un atelier pour câbler soi-même et le courant de la journée type.</p></div>`;
  }

  function barre(c) {
    const modes = MODES.map(([id, t]) => `<button type="button" class="btn${c.mode === id ? ' actif' : ''}" data-act="cabMode" data-mode="${id}">${h(t)}</button>`).join('');
    const style = TSApp.store.get('tsolar_style3d', 'reel');
    const styles = [['reel', 'Réaliste'], ['cao', 'CAO (arêtes, vues cotées)'], ['simple', 'Simple (rapide)']]
      .map(([id, t]) => `<option value="${id}"${id === style ? ' selected' : ''}>${h(t)}</option>`).join('');
    return `<div class="barre3d">${modes}
<button type="button" class="btn${c.deplacer ? ' actif' : ''}" data-act="cabMain" title="Déplacer le matériel à la souris">✋</button>
<label><input type="checkbox" data-act-ch="cabDeg"${c.deg ? ' checked' : ''}> Dégagements de l’onduleur</label>
${bouton('cabReplacer', 'Replacer le matériel par défaut')}
<label>Rendu <select data-act-ch="cabStyle">${styles}</select></label></div>`;
  }

  function barreAtelier(Mo, c) {
    const faits = section().faits;
    const b = TSCab3D.bilan(Mo, faits);
    const note = b && b.total ? `Note : ${typeof b.note === 'number' ? nf(b.note, 1) : h(b.note)} / 20 (${nf(b.ok)} justes sur ${nf(b.total)} proposées)` : '';
    let verif = '';
    if (c.verif && b) {
      const manque = (b.manque || []).slice(0, 12).map((m) => `<li>${h(texteLien(Mo, m))}</li>`).join('');
      const trop = (b.trop || []).map((m) => `<li>${h(texteLien(Mo, m))}</li>`).join('');
      verif = `<div id="cab3d-verif"><p><b>Manquent (${nf((b.manque || []).length)})</b></p><ul>${manque}</ul>
<p><b>Non prévus (${nf((b.trop || []).length)})</b></p><ul>${trop}</ul></div>`;
    }
    return `<div class="barre3d">${bouton('cabVerifier', 'Vérifier mon câblage')}${bouton('cabAnnuler', 'Annuler le dernier')}
${bouton('cabEffacer', 'Tout effacer')}${bouton('cabAuto', 'Câblage automatique')}
<span id="cab3d-note">${note}</span></div>${verif}`;
  }

  function barreCourant(c) {
    return `<div class="barre3d"><label>Heure <input type="range" id="cab3d-heure" min="0" max="23" step="1" value="${h(c.heure)}" data-act-ch="cabHeure"></label>
<span id="cab3d-heure-texte">${h(texteHeure(c.heure))}</span>
<button type="button" class="btn" data-act="cabDefiler">${defilement ? '■ Arrêter' : '▶ Faire défiler la journée'}</button></div>`;
  }

  function texteHeure(heure) {
    const F = TSCab3D.flux(S.p, S.R, heure);
    if (!F) return `${nf(heure)} h`;
    const batterie = S.R.bat ? ` · batterie ${nf(F.soc * 100)} %` : '';
    return `${nf(heure)} h · PV ${nf(F.pv)} W · maison ${nf(F.maison)} W${batterie}`;
  }

  /** The short name of a terminal ("<device> <terminal>"). */
  function nomBorne(Mo, id) {
    const b = (Mo.ports || []).find((p) => p.id === id);
    return b ? b.lib : String(id);
  }
  const texteLien = (Mo, paire) => (Array.isArray(paire) ? `${nomBorne(Mo, paire[0])} → ${nomBorne(Mo, paire[1])}` : String(paire));

  function carteCables(Mo) {
    const lignes = TSCab3D.listeCables(Mo, section().faits);
    const total = lignes.reduce((s, l) => s + (Number(l.L) || 0), 0);
    const corps = lignes.map((l) => `<tr><td>${h(l.de)}</td><td>${h(l.vers)}</td><td>${h(l.cable)}</td><td>${h(l.coul)}</td><td class="nombre">${nf(Number(l.L) || 0, 1)}</td></tr>`).join('');
    return `<div class="bloc" id="cab3d-cables"><h2>${h(`Liste des câbles (${nf(lignes.length)} liaisons, ${nf(total, 1)} m)`)}</h2>
<table class="table"><thead><tr><th>De</th><th>Vers</th><th>Câble</th><th>Couleur</th><th>L (m)</th></tr></thead><tbody>${corps}</tbody></table>
<p>${bouton('cabXlsx', 'Liste des câbles (Excel)')}</p></div>`;
  }

  function vue() {
    const c = etat();
    const Mo = modeleCourant();
    if (!Mo || !Mo.local) return TSVues.cadre(TAB, carteSansLocal(S.p, Mo));
    const notes = (Mo.notes || []).map((n) => `<div class="bandeau">${h(n)}</div>`).join('');
    const msg = c.msg ? `<p class="etat3d ${c.msgOk ? 'ok' : 'erreur'}" id="cab3d-msg" style="color:${c.msgOk ? '#15803d' : '#b91c1c'}">${h(c.msg)}</p>` : '<p class="etat3d" id="cab3d-msg"></p>';
    const extra = c.mode === 'atelier' ? barreAtelier(Mo, c) : c.mode === 'courant' ? barreCourant(c) : '';
    return TSVues.cadre(TAB, `<div class="bloc"><h2>Câblage 3D du local technique</h2>${notes}${barre(c)}${extra}
<div class="vue3d${TSApp.store.get('tsolar_style3d', 'reel') === 'cao' ? ' cao' : ''}" id="vue-cab3d"><canvas class="g3"></canvas><div class="infobulle3d" id="infobulle-cab3d" hidden></div></div>
${msg}</div>${carteCables(Mo)}`);
  }

  VUES[TAB] = vue;

  // ---- drawing ----------------------------------------------------------------------------------------

  /** Draws the room in the live viewer with the tab's mode, selection and options. */
  function dessiner() {
    const vw = S.vw;
    if (!vw || S.vwTab !== TAB || vw.detruit) return;
    const c = etat();
    const Mo = modeleCourant();
    const F = TSCab3D.flux(S.p, S.R, c.heure);
    piece = TSCab3D.dessinerLocal(vw, S.p, S.R, {
      Mo, sel: c.sel, deplacer: c.deplacer, degagements: c.deg, faits: section().faits, atelier: c.mode === 'atelier',
      sim: c.mode === 'courant' ? F : null, soc: F ? F.soc * 100 : undefined,
    });
    piece.F = F;
    if (TSApp.store.get('tsolar_style3d', 'reel') === 'cao') vw.coter(cotesAppareils(vw));
  }

  /** In the CAD style: the width and height of each device, in whole millimetres. */
  function cotesAppareils(vw) {
    const r = [];
    const vus = new Set();
    for (const o of vw.objs) {
      if (o.info.kind !== 'equip' || !o.info.corps || vus.has(o.info.ref)) continue;
      const [w, hh] = [o.max[0] - o.min[0], o.max[1] - o.min[1]];
      if (o.min[1] < -0.05 || w < 0.08 || hh < 0.08) continue;
      vus.add(o.info.ref);
      const z = o.max[2];
      r.push({ a: [o.min[0], o.max[1], z], b: [o.max[0], o.max[1], z], d: [0, 0.06, 0], texte: `${nf(w * 1000)} mm` });
      r.push({ a: [o.max[0], o.min[1], z], b: [o.max[0], o.max[1], z], d: [0.06, 0, 0], texte: `${nf(hh * 1000)} mm` });
    }
    return r;
  }

  function animer() {
    cancelAnimationFrame(animation);
    const boucle = () => {
      const vw = S.vw;
      if (!vw || S.vwTab !== TAB || vw.detruit || etat().mode !== 'courant' || !piece) return;
      TSCab3D.particules(vw, piece, piece.F, performance.now() / 1000);
      animation = requestAnimationFrame(boucle);
    };
    animation = requestAnimationFrame(boucle);
  }

  // ---- interaction ------------------------------------------------------------------------------------

  function dire(texte, ok = true) {
    const c = etat();
    c.msg = texte;
    c.msgOk = ok;
    const el = document.getElementById('cab3d-msg');
    if (el) {
      el.textContent = texte;
      el.style.color = ok ? '#15803d' : '#b91c1c';
    }
  }

  /** A click on a terminal: in the workshop the start, then the end of a connection; else its description. */
  function choisir(obj) {
    const c = etat();
    if (!obj || obj.info.kind !== 'borne') return;
    const Mo = modeleCourant();
    const id = obj.info.ref;
    if (c.mode !== 'atelier') {
      c.sel = id;
      dire(obj.info.tip);
      dessiner();
      return;
    }
    if (!c.sel) {
      c.sel = id;
      dire(`Borne de départ : ${nomBorne(Mo, id)}. Cliquez sur la borne d'arrivée.`);
      dessiner();
      return;
    }
    const faits = section().faits;
    const r = TSCab3D.controler(Mo, c.sel, id, faits) || { ok: false, msg: 'Contrôle impossible.' };
    if (r.ok) {
      faits.push([c.sel, id]);
      TSApp.sauverProjet();
    }
    c.sel = null;
    c.msg = r.msg;
    c.msgOk = Boolean(r.ok);
    TSApp.render();
  }

  /** The objects that move with a dragged one: its device, or the whole battery bank with its support. */
  const ensemble = (vw, g) => vw.objs.filter((o) => o.info.groupe === g);

  function glisser(obj, delta) {
    for (const o of ensemble(S.vw, obj.info.groupe)) o.off = delta;
    S.vw.redraw();
  }

  function lacher(obj) {
    const g = obj.info.groupe;
    const dep = TSCab3D.deplacer(section().dep, g, obj.off);
    if (!dep) return;
    section().dep = dep;
    TSApp.sauverProjet();
    oublierModele();
    etat().msg = DEPLACE;
    etat().msgOk = true;
    TSApp.render();
  }

  function creerVue() {
    const conteneur = document.getElementById('vue-cab3d');
    const canvas = conteneur && conteneur.querySelector('canvas');
    if (!canvas) return;
    let vw;
    try {
      vw = new G3.Viewer(canvas, { minDist: 0.3, maxDist: 20 });
    } catch {
      conteneur.outerHTML = `<div class="bandeau rouge" id="vue-cab3d-indisponible">${h(TSVue3D.SANS_WEBGL)}</div>`;
      return;
    }
    S.vw = vw;
    S.vwTab = TAB;
    const sauvee = !S.camReset && S.cams[TAB];
    vw.cam = sauvee ? structuredClone(sauvee) : structuredClone(CAMERA);
    S.camReset = false;
    vw.onHover = (obj, xy) => TSVue3D.infobulle(obj, xy, 'infobulle-cab3d');
    vw.onPick = choisir;
    vw.onDrag = glisser;
    vw.onDragEnd = lacher;
    vw.navigation({ nom: TSApp.nomF('local_technique_3D') });
    const style = TSApp.store.get('tsolar_style3d', 'reel');
    vw.style = style;
    if (style !== 'reel') vw.edges = true;
    vw.edgeColor = [0.1, 0.12, 0.16, style === 'reel' ? 0.07 : 0.35];
    const curseur = document.getElementById('cab3d-heure');
    curseur?.addEventListener('input', () => changerHeure(Number(curseur.value)));
    dessiner();
    if (etat().mode === 'courant') animer();
  }

  // The 3D views share the roof tab's styles (canvas, navigation widget, tooltip).
  APRES[TAB] = () => {
    TSVue3D.installerStyle();
    creerVue();
  };

  function changerHeure(heure) {
    etat().heure = Math.max(0, Math.min(23, Math.round(heure)));
    const t = document.getElementById('cab3d-heure-texte');
    if (t) t.textContent = texteHeure(etat().heure);
    dessiner();
  }

  function arreterDefilement() {
    clearInterval(defilement);
    defilement = null;
  }

  // ---- actions ----------------------------------------------------------------------------------------

  function enBase64(octets) {
    let s = '';
    for (let i = 0; i < octets.length; i += 0x8000) s += String.fromCharCode(...octets.subarray(i, i + 0x8000));
    return btoa(s);
  }

  async function exporterCables() {
    const Mo = modeleCourant();
    if (!Mo) return;
    const blob = TSEchanges.xlsx(TSCab3D.feuilleCables(Mo, section().faits), 'Liste des câbles');
    const nom = `${TSApp.nomF('cables_local')}.xlsx`;
    if (!TSApp.NAT) return TSApp.blob(nom, blob);
    const r = TSApp.NAT.enregistrerSous(nom, enBase64(new Uint8Array(await blob.arrayBuffer())), 'xlsx', true);
    if (r && r.chemin) TSApp.toast(`${r.chemin.split(/[\\/]/).pop()} enregistré.`);
    else if (r && r.erreur) TSApp.toast(`Enregistrement impossible : ${r.erreur}`);
    return undefined;
  }

  Object.assign(ACT, {
    cabMode(el) {
      const c = etat();
      c.mode = MODES.some(([id]) => id === el.getAttribute('data-mode')) ? el.getAttribute('data-mode') : 'propose';
      c.sel = null;
      c.msg = '';
      c.verif = null;
      if (c.mode !== 'courant') arreterDefilement();
      TSApp.render();
    },
    cabMain() {
      etat().deplacer = !etat().deplacer;
      TSApp.render();
    },
    cabDeg(el) {
      etat().deg = Boolean(el && el.checked);
      dessiner();
    },
    cabHeure(el) {
      changerHeure(Number(el.value));
    },
    cabReplacer() {
      section().dep = {};
      TSApp.sauverProjet();
      oublierModele();
      TSApp.render();
    },
    cabVerifier() {
      etat().verif = true;
      TSApp.render();
    },
    cabAnnuler() {
      section().faits.pop();
      TSApp.sauverProjet();
      etat().sel = null;
      TSApp.render();
    },
    async cabEffacer() {
      const oui = globalThis.TBoite ? await TBoite.demander('Effacer tous vos raccordements ?', 'Tout effacer') : true;
      if (!oui) return;
      section().faits = [];
      TSApp.sauverProjet();
      etat().sel = null;
      etat().verif = null;
      TSApp.render();
    },
    cabAuto() {
      const Mo = modeleCourant();
      section().faits = ((Mo && Mo.liens) || []).map((l) => [l.a, l.b]);
      TSApp.sauverProjet();
      TSApp.render();
    },
    cabDefiler(el) {
      if (defilement) {
        arreterDefilement();
        if (el) el.textContent = '▶ Faire défiler la journée';
        return;
      }
      if (el) el.textContent = '■ Arrêter';
      changerHeure(5);
      defilement = setInterval(() => {
        if (!S.vw || S.vwTab !== TAB || S.vw.detruit) {
          arreterDefilement();
          return;
        }
        const suivante = etat().heure >= 22 ? 5 : etat().heure + 1;
        const curseur = document.getElementById('cab3d-heure');
        if (curseur) curseur.value = String(suivante);
        changerHeure(suivante);
      }, PAS_DEFILEMENT_MS);
    },
    cabXlsx: exporterCables,
  });

  // The render style is the one of the roof tab (stored by its action); here a change redraws the room in it.
  ACT.cabStyle = (el) => {
    ACT.style3d?.(el);
    TSApp.render();
  };

  return { vue, dessiner, lacher, CAMERA, DEPLACE };
})();
