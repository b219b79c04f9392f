'use strict';
/**
 * TSApp — the application shell: the one page state `S`, the recalculation that rebuilds every result
 * from the project, the render that rebuilds the page from the state, the delegated events that turn
 * clicks and edits into changes of the project, and the registries through which the other modules add
 * their tabs (`TABS`, `VUES`), actions (`ACT`), after-render hooks (`APRES`) and header buttons.
 *
 * The interface is driven by attributes on the produced HTML: `data-tab` opens a tab, `data-act` runs an
 * action on click (and `data-act-ch` on change), `data-bind` writes an input's value at a dotted path of
 * the project; the loads, obstacles, monthly weather, manual wiring, prices, appliance test and dossier
 * sections have their own attributes (see `CHANGEMENTS`). Every text inserted goes through `h`.
 *
 * The page's first recalculation and render wait for the calculation engine and for every script of the
 * page, so the modules loaded after the shell have registered their views before anything is shown.
 */
globalThis.TSApp = (() => {
  const { h, nf } = TSFormat;
  const VERSION = TSCore.version;
  const NAT = globalThis.TElecNative || null;
  const store = { get: TStockage.get, set: TStockage.set };
  const TITRE = 'Tessaro 3D Solar';
  const EDITEUR = 'VELDORA GROUP';

  /** @type {Record<string, (el: HTMLElement, e: Event) => void>} */
  const ACT = {};
  /** @type {Record<string, (S: object) => string>} */
  const VUES = {};
  /** @type {Record<string, (S: object) => void>} */
  const APRES = {};
  /** @type {[string, string][]} (id, label) pairs, in the order of the tab bar */
  const TABS = [
    ['projet', 'Projet'], ['site', 'Site et météo'], ['besoins', 'Besoins'], ['champ', 'Toiture et champ 3D'],
    ['materiel', 'Matériel'], ['sources', 'Sources et TGBT'], ['cablage', 'Câblage et schémas'],
    ['terre', 'Terre et parafoudres'], ['schemas', 'Schémas illustrés'], ['cab3d', 'Câblage 3D'],
    ['simulation', 'Simulation'], ['nomenclature', 'Structure et nomenclature'], ['economie', 'Économie'],
    ['verif', 'Vérifications'], ['dossier', 'Dossier final'], ['ao', "Appel d'offres"],
    ['multi', 'Multi-sites (tableau avancé)'], ['bibliotheque', 'Bibliothèque'], ['echanges', 'Import / Export'],
  ];
  /** Tabs that show the yearly study: opening one with weather and no study computes it first. */
  const ONGLETS_ETUDE = new Set(['champ', 'simulation', 'dossier', 'nomenclature', 'economie']);

  /**
   * Header buttons, in order. `texte` and `classe` may be functions of the state; `desactive` tells when
   * the button is disabled. Modules add theirs with `ajouterBouton`.
   * @type {{act: string, texte: string|(() => string), titre?: string, classe?: () => string, desactive?: () => boolean}[]}
   */
  const BOUTONS = [
    { act: 'nouveau', texte: 'Nouveau' },
    { act: 'ouvrir', texte: 'Ouvrir' },
    { act: 'enregistrer', texte: 'Enregistrer', titre: 'Enregistrer (Ctrl+S)' },
    { act: 'exemple', texte: 'Exemple' },
    { act: 'brouillon', texte: () => (brouillonActif() ? '📝 Brouillon : ACTIF' : '📝 Brouillon'),
      classe: () => (brouillonActif() ? 'actif' : '') },
    { act: 'maj', texte: '⟳ Mise à jour' },
  ];

  const brouillonActif = () => Boolean(globalThis.TS_BROUILLON);

  /**
   * The project of the last session that this browser storage does not hold (another port, the fallback
   * window): the file named by the resume record the host kept, else the copy in the recent list.
   */
  function projetDeLaSession() {
    const session = store.get('tsolar_session', null);
    if (!session || typeof session !== 'object' || !session.nom) return null;
    if (session.chemin && NAT) {
      const lu = NAT.lire(session.chemin);
      const doc = lu && typeof lu.contenu === 'string' ? TSProjet.lire(lu.contenu) : null;
      if (doc) return doc;
    }
    const recents = store.get('tsolar_recents', []);
    const copie = Array.isArray(recents) ? recents.find((r) => r && r.nom === session.nom && !r.chemin && typeof r.data === 'string') : null;
    return copie ? TSProjet.lire(copie.data) : null;
  }

  /** The project restored from the last session, else the example with its demonstration weather. */
  function projetDeDepart() {
    const stocke = store.get('tsolar_projet', null);
    if (stocke && typeof stocke === 'object' && stocke.app === TSProjet.APP) return TSProjet.recouvrir(stocke);
    const session = projetDeLaSession();
    if (session) return TSProjet.recouvrir(session);
    return TSProjet.exempleOuvert();
  }

  const S = {
    p: projetDeDepart(),
    tab: 'projet',
    R: {},
    mois: 6,
    heure: 10,
    vue: 'normal',
    bib: { type: 'panneau', marque: '', q: '' },
    essai: {},
    sel3d: null,
    rapport: store.get('tsolar_rapport', {}) || {},
    etude: null,
    ombre8760: null,
    img3d: null,
    imgCab: null,
    img: null,
    vw: null,
    vwTab: null,
    cams: {},
    camReset: false,
    carte: null,
    simMois: null,
    cab: null,
    chemin: null,
    multi: null,
    multiP: null,
    monteCarlo: null,
  };

  // ---- project paths ----------------------------------------------------------------------------------

  /** The value at a dotted path of an object (undefined when a step is missing). */
  function lire(objet, chemin) {
    return chemin.split('.').reduce((o, cle) => (o && typeof o === 'object' ? o[cle] : undefined), objet);
  }

  /** Writes a value at a dotted path, creating the missing intermediate objects. */
  function ecrire(objet, chemin, valeur) {
    const cles = chemin.split('.');
    const derniere = cles.pop();
    let o = objet;
    for (const cle of cles) {
      if (!o[cle] || typeof o[cle] !== 'object') o[cle] = {};
      o = o[cle];
    }
    o[derniere] = valeur;
  }

  /** Makes `cible` hold exactly the top-level keys of `source`, keeping the object itself. */
  function remplacerEnPlace(cible, source) {
    for (const cle of Object.keys(cible)) if (!(cle in source)) delete cible[cle];
    Object.assign(cible, source);
  }

  // ---- recalculation ----------------------------------------------------------------------------------

  /** Writes the current project to local storage ("tsolar_projet"). @returns {string} the JSON written */
  function sauverProjet() {
    const texte = JSON.stringify(S.p);
    TStockage.setTexte('tsolar_projet', texte);
    return texte;
  }

  /**
   * Rebuilds the results object from the project through the engine. The engine also settles the
   * project sections its stages own and sends back those sections only, which take their place in the
   * project. Its messages are shown once the page is drawn. The engine dates its results with the
   * calculation time given here.
   * @param {boolean} [avecEtude] compute the yearly shading study when it is not cached
   */
  function recalc(avecEtude) {
    S.img3d = S.imgCab = S.img = null;
    S.monteCarlo = null;
    // The engine's hourly series stay in the core (no screen reads them): a tenth of the text to carry.
    const options = { avecEtude: Boolean(avecEtude), mois: S.simMois ?? -1, date: new Date().toISOString(), series: false };
    const r = TSCore.appel('TSApp.recalculer', [S.p, options]);
    if (!r || r.erreur) {
      S.R = { notes: [`Calcul impossible : ${r ? r.erreur : 'réponse vide du moteur'}`] };
    } else {
      Object.assign(S.p, r.P);
      globalThis.TSU12?.apresCalcul?.(S.p, r.R);
      S.R = r.R;
      if (r.toasts.length) setTimeout(() => r.toasts.forEach(toast), 60);
    }
    sauverProjet();
    return S.R;
  }

  /**
   * Replaces the current project by another document (opened, created or switched to): the cached study,
   * the multi-site state, the selection and the saved cameras belong to the old one.
   * @param {object} p @param {{chemin?: string|null, tab?: string}} [o]
   */
  function remplacerProjet(p, { chemin = null, tab } = {}) {
    S.p = p;
    S.chemin = chemin;
    S.etude = S.ombre8760 = null;
    S.multi = S.multiP = null;
    S.sel3d = null;
    S.cams = {};
    if (tab) S.tab = tab;
    recalc(true);
    render();
  }

  // ---- render -----------------------------------------------------------------------------------------

  function texteDe(v) {
    return typeof v === 'function' ? v() : v;
  }

  function bouton(b) {
    const classe = b.classe ? texteDe(b.classe) : '';
    const titre = b.titre ? ` title="${h(b.titre)}"` : '';
    const inactif = b.desactive && b.desactive() ? ' disabled' : '';
    return `<button type="button" class="btn ${h(classe)}" data-act="${h(b.act)}"${titre}${inactif}>${h(texteDe(b.texte))}</button>`;
  }

  /**
   * Inserts a header button before the first of the given buttons that exists (at the end otherwise).
   * @param {typeof BOUTONS[number]} b @param {string[]} [avant] action names, in order of preference
   */
  function ajouterBouton(b, avant = []) {
    const i = BOUTONS.findIndex((x) => x.act === b.act);
    if (i >= 0) BOUTONS.splice(i, 1);
    for (const act of avant) {
      const j = BOUTONS.findIndex((x) => x.act === act);
      if (j >= 0) {
        BOUTONS.splice(j, 0, b);
        return;
      }
    }
    BOUTONS.push(b);
  }

  /** The tab bar's entries for this project: "Pompage" for pumping, no needs tab for street lights. */
  function ongletsVisibles() {
    const systeme = S.p.systeme;
    return TABS.filter(([id]) => !(id === 'besoins' && systeme === 'lampadaire'))
      .map(([id, label]) => [id, id === 'besoins' && systeme === 'pompage' ? 'Pompage' : label]);
  }

  function entete() {
    const badge = S.p.exemple ? ' <span class="badge">exemple</span>' : '';
    const onglets = ongletsVisibles().map(([id, label]) =>
      `<button type="button" class="onglet${id === S.tab ? ' ouvert' : ''}" data-tab="${h(id)}">${h(label)}</button>`).join('');
    const bandeau = brouillonActif()
      ? '<div class="bandeau-brouillon">Mode BROUILLON actif : les documents exportés portent un filigrane et la liste des points à compléter.</div>'
      : '';
    return `<header class="entete">
  <img class="logo" src="${h(globalThis.TS_ICONE || '')}" width="40" height="40" alt="">
  <div class="marque"><b>${h(TITRE)}</b><small>v${h(VERSION)} · ${h(EDITEUR)}</small></div>
  <div class="nom-projet" title="${h(S.p.nom)}">${h(S.p.nom)}${badge}</div>
  <span class="espace"></span>
  <div class="boutons">${BOUTONS.map(bouton).join('')}</div>
</header>${bandeau}
<nav class="onglets">${onglets}</nav>`;
  }

  const NOTES_MATERIEL = /Champ limité|Couplage AC retenu|Onduleurs portés|écarté :|remplacé par|Rapport DC\/AC de|Chaînes de \d+ modules/;

  function bandeau(classe, texte) {
    return `<div class="bandeau ${classe}">${h(texte)}</div>`;
  }

  /** Banners above the tab: demonstration weather, then the notes on the tabs that explain them. */
  function bandeaux() {
    let html = '';
    if (S.p.meteo && S.p.meteo.source === 'demo' && S.tab !== 'bibliotheque') {
      html += `<div class="bandeau orange">Données météo de démonstration (valeurs indicatives). Pour une vraie étude,
 téléchargez la météo du site dans l'onglet <a href="#" data-tab="site">« Site et météo »</a>.</div>`;
    }
    if (!['materiel', 'champ', 'cablage'].includes(S.tab)) return html;
    const notes = [...(S.R.notes || []), ...((S.R.chaines && S.R.chaines.erreurs) || [])];
    html += notes.map((n) => bandeau('rouge', n)).join('');
    if (S.tab === 'materiel') {
      const propositions = ((S.R.prop && S.R.prop.notes) || []).filter((n) => !notes.includes(n) && NOTES_MATERIEL.test(n));
      html += propositions.map((n) => bandeau('orange', `ℹ ${n}`)).join('');
    }
    return html;
  }

  let dernierOnglet = null;

  /** Rebuilds the whole page from the state. */
  function render() {
    const app = document.getElementById('app');
    if (S.vw) {
      if (S.vw.camera) S.cams[S.vwTab] = structuredClone(S.vw.camera);
      S.vw.detruire?.();
      S.vw = null;
    }
    const vue = VUES[S.tab] || VUES.projet || (() => '');
    const html = `${entete()}<main class="principal" data-onglet="${h(S.tab)}">${bandeaux()}${vue(S)}</main>`;

    const panneaux = [...app.querySelectorAll('[data-defile]')].map((el) => [el.getAttribute('data-defile'), el.scrollTop]);
    const fenetre = [window.scrollX, window.scrollY];
    app.className = '';
    app.innerHTML = html;
    for (const [nom, haut] of panneaux) {
      const el = app.querySelector(`[data-defile="${CSS.escape(nom)}"]`);
      if (el) el.scrollTop = haut;
    }
    if (dernierOnglet === S.tab) window.scrollTo(fenetre[0], fenetre[1]);
    else window.scrollTo(0, 0);
    dernierOnglet = S.tab;

    APRES[S.tab]?.(S);
    globalThis.TSU12?.apres?.(S.tab);
    globalThis.TSNote?.apres?.(S);
  }

  // ---- messages and downloads -------------------------------------------------------------------------

  /** One dark line at the bottom of the window for 3.8 s; several stack. */
  function toast(texte) {
    let pile = document.getElementById('toasts');
    if (!pile) {
      pile = document.createElement('div');
      pile.id = 'toasts';
      pile.setAttribute('role', 'status');
      document.body.appendChild(pile);
    }
    const t = document.createElement('div');
    t.className = 'toast';
    t.textContent = String(texte);
    pile.appendChild(t);
    setTimeout(() => t.remove(), 3800);
  }

  function offrir(nom, contenu, delai) {
    const url = URL.createObjectURL(contenu);
    const a = document.createElement('a');
    a.href = url;
    a.download = nom;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), delai);
  }

  /** Offers a text as a download. */
  function telecharger(nom, texte, type = 'text/plain;charset=utf-8') {
    offrir(nom, new Blob([texte], { type }), 500);
  }

  /** Offers a blob as a download and says so. */
  function blob(nom, contenu) {
    offrir(nom, contenu, 800);
    toast(`${nom} enregistré.`);
  }

  /** File base name from the project name: prefix + "_" + name in ASCII. */
  const nomF = (prefixe) => TSFormat.nomFichier(prefixe, S.p.nom);

  /**
   * Makes the report images when they are missing (a recalculation clears them), then hands them to
   * `rappel`. A failing capture leaves the pictures made so far; documents are made all the same.
   */
  function capture3d(rappel) {
    if ((!S.img || !S.img3d) && globalThis.TSImg) {
      try {
        TSImg.capturer(S);
      } catch {
        // documents go without their pictures
      }
    }
    if (typeof rappel === 'function') rappel(S.img);
  }

  /**
   * A labelled field bound to a path of the project: a select when options (value, label pairs) are
   * given, else a number input (when `nombre` or the value is a number) or a text input.
   * @param {string} label @param {string} chemin @param {unknown} valeur
   * @param {{options?: [unknown, string][], nombre?: boolean, pas?: number|string, aide?: string}} [o]
   */
  function champ(label, chemin, valeur, o = {}) {
    const aide = o.aide ? `<small>${h(o.aide)}</small>` : '';
    const v = valeur ?? '';
    let saisie;
    if (o.options) {
      const options = o.options.map(([val, texte]) =>
        `<option value="${h(val)}"${String(val) === String(v) ? ' selected' : ''}>${h(texte)}</option>`).join('');
      saisie = `<select data-bind="${h(chemin)}">${options}</select>`;
    } else if (o.nombre || typeof valeur === 'number') {
      saisie = `<input type="number" step="${h(o.pas ?? 'any')}" value="${h(v)}" data-bind="${h(chemin)}">`;
    } else {
      saisie = `<input type="text" value="${h(v)}" data-bind="${h(chemin)}">`;
    }
    return `<label class="champ"><span>${h(label)}</span>${aide}${saisie}</label>`;
  }

  // ---- events -----------------------------------------------------------------------------------------

  /** Opens a tab; the tabs that show the yearly study get it first when weather exists. */
  function ouvrirOnglet(id) {
    S.tab = id;
    if (ONGLETS_ETUDE.has(id) && S.p.meteo && !S.R.etude) recalc(true);
    render();
  }

  function clic(e) {
    const cible = e.target instanceof Element ? e.target : null;
    if (!cible || !document.getElementById('app')) return;
    const onglet = cible.closest('[data-tab]');
    if (onglet) {
      e.preventDefault();
      ouvrirOnglet(onglet.getAttribute('data-tab'));
      return;
    }
    const el = cible.closest('[data-act]');
    if (!el) return;
    e.preventDefault();
    const nom = el.getAttribute('data-act');
    if (ACT[nom]) ACT[nom](/** @type {HTMLElement} */ (el), e);
    else indisponible(nom);
  }

  /** A control whose action is not in this version says so instead of doing nothing. */
  function indisponible(nom) {
    toast(`Cette commande (${nom}) n'est pas encore disponible dans cette version de Tessaro 3D Solar.`);
  }

  const BOOLEENS = new Set(['materiel.auto', 'avecPV', 'archi.ats', 'archi.delestage', 'archi.ups', 'cablage.auto', 'champ.portrait',
    'terre.paratonnerre', 'terre.fondFouille']);

  /** The value an input gives for a bound path. */
  function valeurLiee(el, chemin) {
    const brut = el.type === 'checkbox' ? (el.checked ? '1' : '') : el.value;
    if (el.type === 'number') return brut === '' ? '' : Number(brut);
    if (chemin === 'batiment.tailleAuto') return brut ? 'auto' : '';
    if (chemin === 'cablage.longueurAuto') return brut !== '0';
    const actuelle = lire(S.p, chemin);
    if (BOOLEENS.has(chemin) || typeof actuelle === 'boolean') return brut !== '';
    // A list of numbers (phases, battery voltage) keeps the value a number.
    if (el.tagName === 'SELECT' && typeof actuelle === 'number' && brut !== '' && Number.isFinite(Number(brut))) return Number(brut);
    return brut;
  }

  /** Choice mode of one equipment type: its own setting, else "auto" or "manuel" after `materiel.auto`. */
  function modeChoix(materiel, k) {
    const choix = materiel.choix && materiel.choix[k];
    return choix || (materiel.auto ? 'auto' : 'manuel');
  }

  const CHOIX_MODELE = { 'materiel.panneau': 'pan', 'materiel.onduleur': 'ond', 'materiel.regulateur': 'ond', 'materiel.batterie': 'bat' };
  const CHOIX_QUANTITE = { 'champ.n': 'pan', 'materiel.nOnd': 'ond', 'materiel.nReg': 'ond', 'materiel.nbS': 'bat', 'materiel.nbP': 'bat' };

  /** The equipment choice modes after an edit of an equipment path. */
  function accorderChoix(chemin) {
    if (!chemin.startsWith('materiel.') && chemin !== 'champ.n') return;
    const m = S.p.materiel || (S.p.materiel = {});
    const choix = { pan: modeChoix(m, 'pan'), ond: modeChoix(m, 'ond'), bat: modeChoix(m, 'bat') };
    if (chemin === 'materiel.auto') choix.pan = choix.ond = choix.bat = m.auto ? 'auto' : 'manuel';
    const modele = CHOIX_MODELE[chemin];
    if (modele && choix[modele] === 'auto') choix[modele] = 'modele';
    const quantite = CHOIX_QUANTITE[chemin];
    if (quantite) choix[quantite] = 'manuel';
    if (chemin === 'materiel.choix.pan' && choix.pan === 'manuel') {
      const n = (S.R.chaines && S.R.chaines.nPan) || (S.R.prop && S.R.prop.nPan);
      if (n) ecrire(S.p, 'champ.n', n);
    }
    m.choix = choix;
    m.auto = choix.pan === 'auto' && choix.ond === 'auto' && choix.bat === 'auto';
  }

  const CHEMINS_ETUDE = /batiment|champ|obstacles|site|materiel\.panneau|meteo/;

  function oublierEtude() {
    S.etude = S.ombre8760 = null;
  }

  /** A `data-bind` edit: write, settle the choice modes, recalculate, render. */
  function changerLiaison(el) {
    const chemin = el.getAttribute('data-bind');
    ecrire(S.p, chemin, valeurLiee(el, chemin));
    if (chemin === 'site.lat' || chemin === 'site.lon') ecrire(S.p, 'site.ville', '');
    accorderChoix(chemin);
    if (CHEMINS_ETUDE.test(chemin)) oublierEtude();
    recalc(Boolean(S.R.etude) || S.tab === 'champ');
    render();
  }

  /** A number typed with a decimal comma or point; NaN when it is not one. */
  const nombreSaisi = (texte) => Number(String(texte).trim().replace(',', '.'));

  /** Recalculates (keeping the study when one is shown) and renders. */
  function recalculerEtAfficher() {
    recalc(Boolean(S.R.etude) || S.tab === 'champ');
    render();
  }

  /** Edits carried by the attributes other than data-bind. */
  const CHANGEMENTS = {
    bes(el, i, cle) {
      const charge = S.p.besoins[i];
      if (!charge) return;
      if (cle === 'nom') charge.nom = el.value;
      else if (cle === 'prio' || cle === 'dc') charge[cle] = el.checked;
      else charge[cle] = el.value === '' ? '' : nombreSaisi(el.value);
      recalculerEtAfficher();
    },
    obs(el, i, cle) {
      const obstacle = S.p.obstacles[i];
      if (!obstacle) return;
      obstacle[cle] = el.value === '' ? '' : nombreSaisi(el.value);
      oublierEtude();
      recalculerEtAfficher();
    },
    met(el, i, cle) {
      const meteo = S.p.meteo;
      const v = nombreSaisi(el.value);
      if (!meteo || !Array.isArray(meteo[cle]) || !Number.isFinite(v)) return;
      meteo[cle][i] = v;
      if (cle === 't') {
        if (Array.isArray(meteo.tmax)) meteo.tmax[i] = v + 5;
        if (Array.isArray(meteo.tmin)) meteo.tmin[i] = v - 5;
      }
      if (meteo.source !== 'manuel' && !String(meteo.nom || '').endsWith(' (modifié)')) meteo.nom = `${meteo.nom || ''} (modifié)`;
      oublierEtude();
      recalculerEtAfficher();
    },
    man(el, i, colonne) {
      const ligne = S.p.cablage && S.p.cablage.manuel && S.p.cablage.manuel[i];
      if (!ligne) return;
      ligne[Number(colonne)] = el.value;
      sauverProjet();
    },
    prix(el, _i, designation) {
      ecrire(S.p, 'eco.prix', S.p.eco && S.p.eco.prix ? S.p.eco.prix : {});
      const v = nombreSaisi(el.value);
      if (el.value.trim() === '' || !Number.isFinite(v)) delete S.p.eco.prix[designation];
      else S.p.eco.prix[designation] = v;
      recalculerEtAfficher();
    },
    essai(el, _i, charge) {
      S.essai[charge] = el.checked;
      render();
    },
    rap(el, _i, section) {
      if (el.checked) delete S.rapport[section];
      else S.rapport[section] = false;
      store.set('tsolar_rapport', S.rapport);
    },
  };

  function changement(e) {
    const el = e.target instanceof HTMLElement ? e.target : null;
    if (!el || !el.closest('#app, .boite')) return;
    if (el.hasAttribute('data-bind')) {
      changerLiaison(el);
      return;
    }
    const actCh = el.getAttribute('data-act-ch');
    if (actCh) {
      if (ACT[actCh]) ACT[actCh](el, e);
      else indisponible(actCh);
      return;
    }
    for (const [attribut, appliquer] of Object.entries(CHANGEMENTS)) {
      const valeur = el.getAttribute(`data-${attribut}`);
      if (valeur !== null) {
        appliquer(el, Number(el.getAttribute('data-i')), valeur);
        return;
      }
    }
  }

  function installerEvenements() {
    document.addEventListener('click', clic);
    document.addEventListener('change', changement);
  }

  // ---- start ------------------------------------------------------------------------------------------

  function afficherPanne(e) {
    console.error(e);
    const app = document.getElementById('app');
    app.className = 'chargement';
    app.innerHTML = `<div class="panne"><b>Le moteur de calcul n'a pas pu démarrer.</b><p>${h(e.message)}</p></div>`;
  }

  /** Resolves once every script of the page has run. */
  const pageChargee = () => new Promise((resoudre) => {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => resoudre(), { once: true });
    else resoudre();
  });

  const api = {
    S, recalc, render, sauverProjet, remplacerProjet, ACT, VUES, APRES, TABS, VERSION, NAT, store, toast,
    telecharger, blob, nomF, h, nf, capture3d, champ, ajouterBouton, lire, ecrire, remplacerEnPlace, ouvrirOnglet,
    oublierEtude, accorderChoix, comparerVersions: TSFormat.comparerVersions,
  };

  installerEvenements();
  globalThis.TSU12?.init?.(api);
  /** Resolves once the first page is drawn (rejected when the engine cannot start). */
  api.pret = Promise.all([TSCore.pret, pageChargee()]).then(() => {
    recalc(true);
    render();
  });
  api.pret.catch(afficherPanne);

  return api;
})();
