'use strict';
/**
 * TSErgo — undo and redo over the whole project, keyboard moves and bounds for the shading obstacles,
 * the 3D view aids, and the page's own keyboard and context-menu rules.
 *
 * Undo history (page memory): `pile` of earlier snapshots, `refait` of undone ones, the last recorded
 * snapshot and the project object the history belongs to. A snapshot is the JSON text of the project.
 * Recording runs every 700 ms and 120 ms after a mouse button is released, never during a restoration,
 * while a button is held (a drag is one step) or while a multi-site creation runs. Another project object
 * starts a new history. At most 50 snapshots and 40,000,000 characters are kept, the oldest dropped first.
 * Restoring changes the current project object in place, then recalculates with the study and renders.
 *
 * Members: `pile()` and `refait()` (counts), `enregistrer()` (record now), `annuler()`, `retablir()`,
 * `limiteSite(P)`. Actions `annuler332`, `retablir332`, `recentrer332`, `placer332` (its header button `calc332` opens the calculation note, TSNote).
 */
globalThis.TSErgo = (() => {
  const { S, ACT, toast } = TSApp;
  const MAX_PAS = 50;
  const MAX_CARACTERES = 40000000;
  const ENREGISTREMENT_MS = 700;
  const APRES_SOURIS_MS = 120;
  const BORNES_MS = 1500;
  const FLECHES_MS = 250;

  const histoire = { pile: [], refait: [], dernier: null, projet: null, caracteres: 0 };
  let restauration = false;
  let sourisEnfoncee = false;

  /** A multi-site creation is running (its progress element is on the page). */
  const creationMultiSite = () => Boolean(document.querySelector('[data-ms-progression]'));

  function trimmer() {
    while (histoire.pile.length > MAX_PAS || histoire.caracteres > MAX_CARACTERES) {
      histoire.caracteres -= histoire.pile.shift().length;
    }
  }

  function majBoutons() {
    for (const [act, liste] of [['annuler332', histoire.pile], ['retablir332', histoire.refait]]) {
      const bouton = document.querySelector(`.entete [data-act="${act}"]`);
      if (bouton) bouton.disabled = liste.length === 0;
    }
  }

  /** Starts the history of the current project object from its current text. */
  function recommencer(instantane) {
    Object.assign(histoire, { pile: [], refait: [], dernier: instantane, projet: S.p, caracteres: 0 });
  }

  function enregistrer() {
    if (restauration || sourisEnfoncee || creationMultiSite()) return;
    const instantane = JSON.stringify(S.p);
    if (histoire.projet !== S.p) recommencer(instantane);
    else if (instantane !== histoire.dernier) {
      histoire.pile.push(histoire.dernier);
      histoire.caracteres += histoire.dernier.length;
      trimmer();
      histoire.dernier = instantane;
      histoire.refait = [];
    }
    majBoutons();
  }

  function restaurer(instantane) {
    restauration = true;
    TSApp.remplacerEnPlace(S.p, JSON.parse(instantane));
    TSApp.oublierEtude();
    TSApp.recalc(true);
    TSApp.render();
    // The recalculation may settle fields of the restored project: that state is the recorded one.
    histoire.dernier = JSON.stringify(S.p);
    majBoutons();
    setTimeout(() => { restauration = false; }, 50);
  }

  function annuler() {
    enregistrer();
    if (!histoire.pile.length) {
      toast('Rien à annuler.');
      return;
    }
    const precedent = histoire.pile.pop();
    histoire.caracteres -= precedent.length;
    histoire.refait.push(histoire.dernier);
    restaurer(precedent);
    toast('Modification annulée (Ctrl+Y pour la rétablir).');
  }

  function retablir() {
    enregistrer();
    if (!histoire.refait.length) {
      toast('Rien à rétablir.');
      return;
    }
    histoire.pile.push(histoire.dernier);
    histoire.caracteres += histoire.dernier.length;
    trimmer();
    restaurer(histoire.refait.pop());
    toast('Modification rétablie.');
  }

  // ---- obstacles --------------------------------------------------------------------------------------

  /** Distance from the centre beyond which an obstacle is brought back [m]. */
  function limiteSite(P) {
    const b = (P && P.batiment) || {};
    const L = Number(b.L) || 20;
    const l = Number(b.l) || 10;
    return Math.max(60, L + l + 60);
  }

  const arrondi1 = (v) => Math.round(v * 10) / 10;
  const borner = (v, limite) => arrondi1(Math.min(limite, Math.max(-limite, v)));

  function ramenerObstacles() {
    if (sourisEnfoncee || !Array.isArray(S.p.obstacles)) return;
    const limite = limiteSite(S.p);
    let ramene = false;
    for (const o of S.p.obstacles) {
      for (const axe of ['x', 'z']) {
        const v = Number(o[axe]);
        if (Number.isFinite(v) && Math.abs(v) > limite) {
          o[axe] = borner(v, limite);
          ramene = true;
        }
      }
    }
    if (!ramene) return;
    TSApp.oublierEtude();
    TSApp.recalc(true);
    TSApp.render();
    toast('Obstacle ramené près du terrain.');
  }

  let minuterieFleches = null;

  const DEPLACEMENTS = { ArrowLeft: ['x', -1], ArrowRight: ['x', 1], ArrowUp: ['z', -1], ArrowDown: ['z', 1] };

  /** Arrow keys move the selected obstacle on the roof tab: 0.1 m, 1 m with Shift (north is −z). */
  function deplacerObstacle(e) {
    const d = DEPLACEMENTS[e.key];
    const o = S.sel3d !== null && S.p.obstacles ? S.p.obstacles[S.sel3d] : null;
    if (!d || !o || S.tab !== 'champ') return false;
    const [axe, sens] = d;
    o[axe] = borner((Number(o[axe]) || 0) + sens * (e.shiftKey ? 1 : 0.1), limiteSite(S.p));
    clearTimeout(minuterieFleches);
    minuterieFleches = setTimeout(() => {
      TSApp.oublierEtude();
      TSApp.recalc(true);
      TSApp.render();
    }, FLECHES_MS);
    return true;
  }

  // ---- keyboard and pointer ---------------------------------------------------------------------------

  /** The focus is in a field that takes typing. */
  function dansUnChamp(cible) {
    if (!(cible instanceof HTMLElement)) return false;
    if (cible.isContentEditable || cible instanceof HTMLTextAreaElement || cible instanceof HTMLSelectElement) return true;
    return cible instanceof HTMLInputElement && !['checkbox', 'radio', 'button', 'submit', 'range'].includes(cible.type);
  }

  const OUTILS_DEVELOPPEMENT = (e) => e.key === 'F12' || ((e.ctrlKey || e.metaKey) && e.shiftKey && ['i', 'j', 'c'].includes(e.key.toLowerCase()))
    || ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'u');

  function clavier(e) {
    if (OUTILS_DEVELOPPEMENT(e)) {
      e.preventDefault();
      return;
    }
    if (dansUnChamp(e.target) || TBoite.ouverte()) return;
    const ctrl = e.ctrlKey || e.metaKey;
    const touche = e.key.toLowerCase();
    if (ctrl && touche === 'z' && !e.shiftKey) {
      e.preventDefault();
      annuler();
    } else if (ctrl && (touche === 'y' || (touche === 'z' && e.shiftKey))) {
      e.preventDefault();
      retablir();
    } else if (!ctrl && !e.altKey && deplacerObstacle(e)) {
      e.preventDefault();
    }
  }

  /** "📍 Placer ici" waits for a press in the 3D view. */
  let placement = false;

  function presser(e) {
    if (e.button === 0) sourisEnfoncee = true;
    if (!placement || !(e.target instanceof HTMLCanvasElement)) return;
    placement = false;
    e.target.style.cursor = '';
    const o = S.p.obstacles && S.p.obstacles[S.sel3d];
    const point = o && S.vw && typeof S.vw.planeHit === 'function' ? S.vw.planeHit(e.clientX, e.clientY, 0) : null;
    if (!point) return;
    const limite = limiteSite(S.p);
    o.x = borner(point.x, limite);
    o.z = borner(point.z, limite);
    TSApp.oublierEtude();
    TSApp.recalc(true);
    TSApp.render();
    toast('Obstacle placé.');
  }

  function relacher() {
    sourisEnfoncee = false;
    setTimeout(enregistrer, APRES_SOURIS_MS);
  }

  document.addEventListener('keydown', clavier);
  document.addEventListener('mousedown', presser, true);
  document.addEventListener('mouseup', relacher, true);
  document.addEventListener('contextmenu', (e) => {
    if (!dansUnChamp(e.target)) e.preventDefault();
  });

  // ---- actions and header buttons ---------------------------------------------------------------------

  Object.assign(ACT, {
    annuler332: annuler,
    retablir332: retablir,
    recentrer332() {
      S.vw?.detruire?.();
      S.vw = null;
      delete S.cams[S.tab];
      S.camReset = true;
      TSApp.render();
      toast('Vue recentrée.');
    },
    placer332() {
      if (S.sel3d === null || !(S.p.obstacles || [])[S.sel3d]) {
        toast("Cliquez d'abord sur un obstacle (dans la 3D ou dans la liste).");
        return;
      }
      placement = true;
      for (const c of document.querySelectorAll('#app canvas')) c.style.cursor = 'crosshair';
      toast("Cliquez dans la 3D à l'endroit où placer l'obstacle.");
    },
  });

  const ANCRES = ['compte', 'p133', 'enregistrer'];
  TSApp.ajouterBouton({ act: 'annuler332', texte: '↶', titre: 'Annuler (Ctrl+Z)', desactive: () => !histoire.pile.length }, ANCRES);
  TSApp.ajouterBouton({ act: 'retablir332', texte: '↷', titre: 'Rétablir (Ctrl+Y)', desactive: () => !histoire.refait.length }, ANCRES);
  TSApp.ajouterBouton({ act: 'calc332', texte: '📐 Calculs', titre: 'Comment le logiciel a calculé et pourquoi ce matériel' }, ANCRES);

  TSApp.pret.then(() => {
    enregistrer();
    setInterval(enregistrer, ENREGISTREMENT_MS);
    setInterval(ramenerObstacles, BORNES_MS);
  }, () => {});

  return {
    pile: () => histoire.pile.length,
    refait: () => histoire.refait.length,
    enregistrer,
    annuler,
    retablir,
    limiteSite,
  };
})();
