'use strict';
/**
 * TSU12 — the frame around the tabs: the settings record (local storage "tsolar_reglages", mirrored to the
 * host's store under "reglages"), the settings and welcome dialogs, the logo menu and keyboard shortcuts,
 * the French/English switch (dictionary and walk of TSAnglais), the generic dialog `dlg`, web links with
 * their copy dialog, the tutorial video players, "À propos" and "Quitter", and the company identity on the
 * dossier's cover. Countries, currencies and the currency change of the project's prices come from the core
 * (`TSU12.*` entries). It initialises itself on the shell once loaded and runs after every render.
 */
globalThis.TSU12 = (() => {
  const { h } = TSFormat;
  const CLE = 'tsolar_reglages';
  const CLE_HOTE = 'reglages';
  const TITRE = 'Tessaro 3D Solar';
  const DEFAUTS = { langue: 'fr', pays: 'CD', devise: 'USD', taux: 2850, ent: {}, pied: true, sansOmbres: false, majAuto: true };
  const DELAI_BIENVENUE_MS = 700;
  const SITE_VIDEOS = 'https://www.veldora.example/tessaro/videos/';
  const CHAMPS_ENT = [['nom', "Nom du bureau d'études"], ['adr', 'Adresse'], ['tel', 'Téléphone'], ['mail', 'E-mail'],
    ['web', 'Site web'], ['rccm', 'RCCM'], ['idnat', 'Id. Nat.'], ['impot', 'N° Impôt']];

  /** Tutorial videos: (file stem, title). */
  const VIDEOS = {
    pem: {
      titre: 'Prise en main – 20 vidéos courtes', dossier: 'tutos/',
      liste: [['01-ouvrir', 'Ouvrir le logiciel et l’exemple'], ['02-projet', 'Créer un projet'], ['03-site', 'Placer le site'],
        ['04-meteo', 'Télécharger la météo'], ['05-besoins', 'Saisir les besoins'], ['06-toiture', 'Dessiner la toiture'],
        ['07-obstacles', 'Placer les obstacles'], ['08-ombrage', 'Calculer l’ombrage'], ['09-materiel', 'Choisir le matériel'],
        ['10-chaines', 'Contrôler les chaînes'], ['11-cables', 'Câbles et protections'], ['12-schema', 'Le schéma unifilaire'],
        ['13-cab3d', 'Le câblage 3D'], ['14-simulation', 'La simulation'], ['15-nomenclature', 'La nomenclature'],
        ['16-economie', 'L’économie'], ['17-verifications', 'Les vérifications'], ['18-dossier', 'Le dossier final'],
        ['19-reglages', 'Les réglages'], ['20-sites', 'Les sites météo sans Internet']],
    },
    form: {
      titre: 'Formation – 12 vidéos de cours', dossier: 'formation/',
      liste: [['01-soleil', 'Le gisement solaire'], ['02-module', 'Le module photovoltaïque'], ['03-onduleur', 'Les onduleurs'],
        ['04-batteries', 'Les batteries'], ['05-dimensionnement', 'Dimensionner un système'], ['06-chaines', 'Les chaînes et le MPPT'],
        ['07-cables', 'Sections de câbles'], ['08-protections', 'Protections et parafoudres'], ['09-terre', 'La mise à la terre'],
        ['10-hybride', 'Systèmes hybrides'], ['11-economie', 'L’étude économique'], ['12-chantier', 'Le chantier et la réception']],
    },
  };

  /** @type {any} the shell */
  let app = null;
  const NAT = () => globalThis.TElecNative || null;
  const toast = (t) => app && app.toast(anglais() ? TSAnglais.texte(t) : t);

  // ---- settings record --------------------------------------------------------------------------------

  /** The stored record as it is (empty when none or unreadable). */
  function REG() {
    const r = TStockage.get(CLE, null);
    return r && typeof r === 'object' && !Array.isArray(r) ? r : {};
  }

  /** The record with its defaults. */
  const reg = () => ({ ...DEFAUTS, ...REG() });
  const anglais = () => reg().langue === 'en';

  /** Saves the whole record locally and on the host; false when local storage refused it. */
  function sauverReglages(r) {
    const ok = TStockage.set(CLE, r);
    try {
      NAT()?.set?.(CLE_HOTE, r);
    } catch {
      // the local copy remains
    }
    return ok;
  }

  /** Takes the host's record when local storage has none. */
  function adopterHote() {
    if (Object.keys(REG()).length) return;
    let hote = null;
    try {
      hote = NAT()?.get?.(CLE_HOTE);
    } catch {
      hote = null;
    }
    if (hote && typeof hote === 'object' && !Array.isArray(hote)) TStockage.set(CLE, hote);
  }

  let pays = null;
  let devises = null;
  /** The countries sorted by French name, and the currencies offered (from the core, once). */
  const PAYS = () => (pays ||= [...TSCore.appel('TSU12.PAYS', [])].sort((a, b) => a.nom.localeCompare(b.nom, 'fr')));
  const DEVISES = () => (devises ||= TSCore.appel('TSU12.DEVISES', []));

  /** The company of the documents: the bidder profile when a module supplies one, else the settings'. */
  function entreprise() {
    const profil = globalThis.TSAO?.profil?.();
    if (profil && profil.nom) return profil;
    const e = reg().ent;
    return e && typeof e === 'object' ? e : {};
  }

  // ---- generic dialog ---------------------------------------------------------------------------------

  let dialogue = null;

  function fermerDlg() {
    if (!dialogue) return;
    for (const v of dialogue.querySelectorAll('video')) v.pause();
    dialogue.remove();
    dialogue = null;
  }

  /** Opens the module's dialog (closing any open one); a press on the backdrop closes it. */
  const dlg = (titre, corps, large = false) => ouvrirDlg({ titre, corps, large });

  /** @param {{titre: string, corps: string, large?: boolean, fermable?: boolean}} d */
  function ouvrirDlg({ titre, corps, large = false, fermable = true }) {
    fermerDlg();
    fermerMenu();
    const fond = document.createElement('div');
    fond.className = 'boite-fond u12-fond';
    fond.innerHTML = `<div class="boite u12-dlg${large ? ' u12-large' : ''}" role="dialog" aria-modal="true" data-fenetre>
<div class="boite-titre" data-fen-titre><span>${h(titre)}</span>${fermable ? '<button type="button" class="u12-x" data-act="u12fermer" title="Fermer">✕</button>' : ''}</div>
<div class="boite-corps">${corps}</div></div>`;
    if (fermable) {
      fond.addEventListener('mousedown', (e) => {
        if (e.target === fond) fermerDlg();
      });
    }
    document.body.appendChild(fond);
    dialogue = fond;
    if (anglais()) TSAnglais.traduire(fond);
    return fond.firstElementChild;
  }

  // ---- links ------------------------------------------------------------------------------------------

  /** Opens a web address in the browser: the host first, else a browser window; else the copy dialog. */
  function lien(url, titre) {
    let ouvert = false;
    try {
      ouvert = NAT()?.lien?.(url) === true;
    } catch {
      ouvert = false;
    }
    if (!ouvert) {
      try {
        ouvert = Boolean(window.open(url, '_blank', 'noopener'));
      } catch {
        ouvert = false;
      }
    }
    if (ouvert) {
      toast('Ouverture dans votre navigateur…');
      return true;
    }
    dlg(titre || 'Ouvrir le lien', `<p>Le navigateur ne s'est pas ouvert. Copiez l'adresse et collez-la dans votre navigateur :</p>
<input type="text" class="u12-adresse" readonly value="${h(url)}" style="width:100%" onclick="this.select()">
<div class="boite-boutons"><button type="button" class="btn" data-act="u12copie">📋 Copier le lien</button>
<button type="button" class="btn" data-act="u12ici" data-url="${h(url)}">Ouvrir dans une fenêtre du logiciel</button></div>`);
    return false;
  }

  function copierLien() {
    const champ = dialogue && dialogue.querySelector('.u12-adresse');
    if (!champ) return;
    const fini = () => toast('Lien copié : collez-le dans votre navigateur.');
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(champ.value).then(fini, () => copierParChamp(champ.value, fini));
    } else copierParChamp(champ.value, fini);
  }

  /**
   * `u12nat`: opens the element's address (`data-url`; one of the page's own, such as a video's "/video/…",
   * is made absolute) in the system's browser through `lien`.
   */
  function ouvrirDansLeNavigateur(el) {
    const adresse = el.getAttribute('data-url');
    if (adresse) lien(new URL(adresse, location.href).href);
  }

  function copierParChamp(texte, fini) {
    const t = document.createElement('textarea');
    t.value = texte;
    document.body.appendChild(t);
    t.select();
    try {
      document.execCommand('copy');
    } catch {
      // nothing more to try
    }
    t.remove();
    fini();
  }

  // ---- settings dialog --------------------------------------------------------------------------------

  const option = (v, texte, choisi) => `<option value="${h(v)}"${String(v) === String(choisi) ? ' selected' : ''}>${h(texte)}</option>`;

  function champsDeBase(r) {
    const langues = option('fr', 'Français', r.langue) + option('en', 'English', r.langue);
    const listePays = PAYS().map((p) => option(p.code, p.nom, r.pays)).join('');
    const listeDevises = DEVISES().map((d) => option(d.code, d.libelle, r.devise)).join('');
    return `<div class="grille">
<label class="champ"><span>Langue</span><select name="langue">${langues}</select></label>
<label class="champ"><span>Pays</span><select name="pays" data-act-ch="u12pays">${listePays}</select></label>
<label class="champ"><span>Devise des prix</span><select name="devise">${listeDevises}</select></label>
<label class="champ"><span>Taux : 1 USD = …</span><input type="number" name="taux" step="any" min="0" value="${h(r.taux)}"></label></div>`;
  }

  function champsComplets(r) {
    const ent = r.ent || {};
    const champs = CHAMPS_ENT.map(([cle, label]) =>
      `<label class="champ"><span>${h(label)}</span><input type="text" name="ent.${cle}" value="${h(ent[cle] || '')}"></label>`).join('');
    const logo = ent.logo ? `<p><img src="${h(ent.logo)}" alt="Logo" style="max-height:50px"> <button type="button" class="btn" data-act="u12logoSuppr">Retirer le logo</button></p>` : '';
    const coche = (nom, texte, v) => `<label class="u12-coche"><input type="checkbox" name="${nom}"${v ? ' checked' : ''}> ${h(texte)}</label>`;
    const nSites = globalThis.TSSitesMeteo ? TSSitesMeteo.sites().length : 0;
    return `<h3>Mon entreprise (page de garde du dossier final)</h3><div class="grille">${champs}
<label class="champ"><span>Logo</span><input type="file" name="logo" accept="image/png,image/jpeg,image/gif,image/webp"></label></div>${logo}
${coche('pied', 'Afficher ces informations en pied de page de tous les documents', r.pied)}
<h3>Affichage 3D</h3>${coche('ombres', 'Vraies ombres du soleil (décochez sur un ordinateur lent)', !r.sansOmbres)}
<h3>Mises à jour</h3>${coche('majAuto', 'Me prévenir au démarrage quand une nouvelle version est disponible', r.majAuto)}
<p><button type="button" class="btn" data-act="asReafficher">🧭 Réafficher l'assistant pas à pas</button></p>
<h3>Connexion et données</h3><p><button type="button" class="btn" data-act="u12test">🔌 Tester la connexion</button>
<button type="button" class="btn" data-act="u12siteExp">Exporter mes sites météo</button> <span>${h(`${nSites} site(s) enregistré(s)`)}</span></p>`;
  }

  let bienvenueOuverte = false;

  /** The settings dialog; `bienvenue`: the first start's (introduction, four fields, no cancel). */
  function ouvrirReglages(bienvenue = false) {
    const r = reg();
    bienvenueOuverte = bienvenue;
    const intro = bienvenue
      ? `<p>Bienvenue ! Choisissez la langue, le pays et la devise de vos études. Vous pourrez les changer à tout moment dans ⚙ Réglages.</p>`
      : '';
    const annuler = bienvenue ? '' : '<button type="button" class="btn" data-act="u12fermer">Annuler</button>';
    const corps = `${intro}<form class="u12-reglages" onsubmit="return false">${champsDeBase(r)}${bienvenue ? '' : champsComplets(r)}</form>
<div class="boite-boutons">${annuler}<button type="button" class="btn principal" data-act="u12regOK">Valider</button></div>`;
    ouvrirDlg({ titre: bienvenue ? `Bienvenue dans ${TITRE}` : 'Réglages', corps, large: !bienvenue, fermable: !bienvenue });
  }

  /** Reads a chosen image file as a data URL (null when none). */
  function lireLogo(input) {
    const f = input && input.files && input.files[0];
    if (!f) return Promise.resolve(null);
    return new Promise((resoudre) => {
      const lecteur = new FileReader();
      lecteur.onload = () => resoudre(String(lecteur.result));
      lecteur.onerror = () => resoudre(null);
      lecteur.readAsDataURL(f);
    });
  }

  /** The record the dialog's fields give. */
  async function lireFormulaire(form, ancien) {
    const val = (nom) => form.elements.namedItem(nom);
    const r = { ...ancien };
    r.langue = val('langue').value || 'fr';
    r.pays = val('pays').value || 'CD';
    r.devise = val('devise').value || 'USD';
    const taux = Number(val('taux').value);
    r.taux = Number.isFinite(taux) && taux > 0 ? taux : (ancien.taux || 2850);
    const p = PAYS().find((x) => x.code === r.pays);
    if (p) Object.assign(r, { tension: p.tension, frequence: p.frequence });
    if (val('pied')) {
      const ent = { ...(ancien.ent || {}) };
      for (const [cle] of CHAMPS_ENT) ent[cle] = val(`ent.${cle}`).value.trim();
      const logo = await lireLogo(val('logo'));
      if (logo) ent.logo = logo;
      r.ent = ent;
      r.pied = val('pied').checked;
      r.sansOmbres = !val('ombres').checked;
      r.majAuto = val('majAuto').checked;
    }
    return r;
  }

  /** The project's prices follow the settings' currency (never the example's). */
  function devisePourLeProjet(r) {
    const P = app.S.p;
    if (P.exemple) return;
    const c = TSCore.appel('TSU12.changerDevise', [P.eco || {}, r.devise, r.taux]);
    if (!c || c.erreur) return;
    P.eco = c.eco;
    if (c.message) toast(c.message);
  }

  async function validerReglages() {
    const form = dialogue && dialogue.querySelector('form.u12-reglages');
    if (!form) return;
    const r = await lireFormulaire(form, REG());
    const ok = sauverReglages(r);
    globalThis.TS3D_SANS_OMBRES = Boolean(r.sansOmbres);
    devisePourLeProjet(r);
    fermerDlg();
    bienvenueOuverte = false;
    app.recalc(true);
    app.render();
    toast(ok ? 'Réglages enregistrés.' : "Réglages non enregistrés : le stockage du navigateur les refuse.");
  }

  /** Changing the country selects its currency when it is offered. */
  function paysChange(el) {
    const form = el.closest('form');
    const devise = form && form.elements.namedItem('devise');
    if (!devise) return;
    devise.value = TSCore.appel('TSU12.deviseDuPays', [el.value, devise.value]);
  }

  // ---- menu -------------------------------------------------------------------------------------------

  let menu = null;

  function fermerMenu() {
    menu?.remove();
    menu = null;
  }

  const entree = (act, texte, extra = '', raccourci = '') =>
    `<button type="button" class="u12-entree" data-act="${h(act)}"${extra}><span>${h(texte)}</span>${raccourci ? `<small>${h(raccourci)}</small>` : ''}</button>`;
  const onglet = (id, texte) => entree('u12tab', texte, ` data-t="${h(id)}"`);

  function listeRecents() {
    const recents = globalThis.TSProjets ? TSProjets.recents() : TStockage.get('tsolar_recents', []) || [];
    if (!Array.isArray(recents) || !recents.length) return `<p class="vide">aucun pour l'instant</p>`;
    return recents.slice(0, 8).map((r, i) => {
      const n = Array.isArray(r.sites) ? r.sites.length : Number(r.sites) || 0;
      const sites = n ? ` · ${n} site(s)` : '';
      return entree('u12recent', `${r.nom || 'Projet'} — ${r.date || ''}${sites}`, ` data-i="${i}"`);
    }).join('');
  }

  function contenuMenu() {
    const quitter = NAT() && typeof NAT().quitter === 'function' ? entree('u12quitter', 'Quitter') : '';
    return `<div class="u12-col"><h4>Fichier</h4>${entree('nouveau', 'Nouveau projet', '', 'Ctrl+N')}${entree('ouvrir', 'Ouvrir…', '', 'Ctrl+O')}
${entree('p133', '📂 Mes projets…', '', 'Ctrl+Maj+O')}${entree('enregistrer', 'Enregistrer', '', 'Ctrl+S')}
${entree('enregistrerSous', 'Enregistrer sous…', '', 'Ctrl+Maj+S')}${onglet('echanges', 'Importer… / Exporter…')}${onglet('dossier', 'Dossier final')}</div>
<div class="u12-col"><h4>Projets récents</h4>${listeRecents()}</div>
<div class="u12-col"><h4>Outils</h4>${onglet('verif', 'Vérifications')}${onglet('site', 'Mes sites météo')}${onglet('bibliotheque', 'Bibliothèque du matériel')}
${entree('u12reg', 'Réglages')}${entree('u12test', 'Tester la connexion')}</div>
<div class="u12-col"><h4>Aide</h4>${entree('u12pem', '🎬 Prise en main (vidéos)')}${entree('u12form', '🎓 Vidéos de formation')}
${entree('u12veldora', 'VELDORA GROUP')}${entree('maj', 'Rechercher une mise à jour')}${entree('u12apropos', 'À propos')}${quitter}</div>`;
  }

  function basculerMenu() {
    if (menu) {
      fermerMenu();
      return;
    }
    menu = document.createElement('div');
    menu.className = 'u12-menu';
    menu.innerHTML = contenuMenu();
    document.body.appendChild(menu);
    if (anglais()) TSAnglais.traduire(menu);
  }

  /** Opens a tab from the menu; checks, dossier and bill of materials recalculate with the study first. */
  function ouvrirOnglet(id) {
    fermerMenu();
    if (['verif', 'dossier', 'nomenclature'].includes(id)) app.recalc(true);
    app.ouvrirOnglet(id);
  }

  // ---- header -----------------------------------------------------------------------------------------

  function zoneEntete() {
    const l = reg().langue;
    const langue = (code, texte) => `<button type="button" class="u12-l${l === code ? ' actif' : ''}" data-act="u12lang" data-l="${code}">${texte}</button>`;
    return `<div class="u12-zone"><button type="button" class="btn" data-act="u12veldora" title="Informations sur VELDORA GROUP">VELDORA</button>
<button type="button" class="btn" data-act="u12pem">🎬 Prise en main</button><button type="button" class="btn" data-act="u12form">🎓 Formation</button>
<span class="u12-langues">${langue('fr', 'FR')}|${langue('en', 'EN')}</span>
<button type="button" class="btn" data-act="u12reg" title="Réglages">⚙</button></div>`;
  }

  /** The logo block becomes the menu button and the help, language and settings zone is added, once per header. */
  function habillerEntete() {
    const entete = document.querySelector('#app .entete');
    if (!entete || entete.hasAttribute('data-u12')) return;
    entete.setAttribute('data-u12', '');
    const marque = entete.querySelector('.marque');
    if (marque) {
      marque.setAttribute('data-act', 'u12menu');
      marque.setAttribute('title', 'Menu (Fichier, projets récents, outils, aide)');
      marque.classList.add('u12-logo');
      marque.querySelector('b')?.insertAdjacentHTML('beforeend', ' <span class="u12-fleche">▾</span>');
    }
    entete.querySelector('.boutons')?.insertAdjacentHTML('beforebegin', zoneEntete());
  }

  /** Web and mail links of the page open through `lien`; no address shows at the bottom of the window. */
  function liensEnBoutons() {
    for (const a of document.querySelectorAll('#app a[href^="http"], #app a[href^="mailto:"]')) {
      a.setAttribute('data-act', 'u12nat');
      a.setAttribute('data-url', a.getAttribute('href'));
      a.setAttribute('href', '#');
      a.setAttribute('role', 'button');
    }
  }

  /** After each render of the shell. */
  function apres() {
    document.title = TITRE;
    habillerEntete();
    liensEnBoutons();
    if (anglais()) TSAnglais.traduire(document.getElementById('app'));
  }

  // ---- help: videos, about, quit ---------------------------------------------------------------------

  function adresseVideo(serie, stem) {
    const fichier = `${serie.dossier}${stem}.mp4`;
    return NAT() ? `/video/${fichier}` : `${SITE_VIDEOS}${fichier}`;
  }

  function jouer(cle, i) {
    const serie = VIDEOS[cle];
    const [stem, titre] = serie.liste[i] || serie.liste[0];
    const video = dialogue && dialogue.querySelector('video');
    const message = dialogue && dialogue.querySelector('.u12-video-message');
    if (!video || !message) return;
    for (const b of dialogue.querySelectorAll('[data-act="u12vid"]')) b.classList.toggle('actif', Number(b.getAttribute('data-i')) === i);
    message.textContent = 'Chargement de la vidéo… (la première fois, Internet est nécessaire)';
    video.oncanplay = () => { message.textContent = titre; };
    video.onerror = () => {
      message.textContent = "Cette vidéo n'est pas encore disponible, ou Internet n'est pas joignable : la première lecture d'une vidéo demande Internet.";
    };
    video.src = adresseVideo(serie, stem);
    dialogue.querySelector('.u12-video-nav')?.setAttribute('data-url', adresseVideo(serie, stem));
  }

  function lecteur(cle) {
    const serie = VIDEOS[cle];
    const liste = serie.liste.map(([, titre], i) =>
      `<li><button type="button" class="u12-entree" data-act="u12vid" data-serie="${cle}" data-i="${i}">${h(`${i + 1}. ${titre}`)}</button></li>`).join('');
    dlg(serie.titre, `<div class="u12-lecteur"><ol class="u12-videos">${liste}</ol><div><video controls autoplay preload="metadata" style="width:100%;max-height:60vh"></video>
<p class="u12-video-message" role="status"></p>
<p><button type="button" class="btn u12-video-nav" data-act="u12nat">Ouvrir dans le navigateur</button>
<button type="button" class="btn" data-act="u12nat" data-url="${h(SITE_VIDEOS)}">Toutes les vidéos</button></p></div></div>`, true);
    jouer(cle, 0);
  }

  function aPropos() {
    dlg('À propos', `<p><b>${TITRE}</b> — version ${h(app.VERSION)}</p><p>Logiciel d'étude photovoltaïque en 3D</p>
<p>Données météo : NASA POWER et PVGIS (Centre commun de recherche de la Commission européenne).</p>
<p>Fonds de carte : © les contributeurs d'OpenStreetMap.</p><p>© VELDORA GROUP</p>`);
  }

  function editeur() {
    dlg('VELDORA GROUP', `<p>${TITRE} est édité par VELDORA GROUP : logiciels et formations pour les installateurs photovoltaïques.</p>
<p><button type="button" class="btn" data-act="u12nat" data-url="https://www.veldora.example/">www.veldora.example</button>
<button type="button" class="btn" data-act="u12nat" data-url="mailto:support@veldora.example">support@veldora.example</button></p>`);
  }

  async function quitter() {
    fermerMenu();
    const oui = await TBoite.demander(`Quitter ${TITRE} ? Pensez à enregistrer le projet.`, 'Quitter', 'Annuler');
    if (oui) NAT()?.quitter?.();
  }

  // ---- dossier cover ----------------------------------------------------------------------------------

  /** The company block of the cover: name, then address, telephone, e-mail, RCCM and Id. Nat. */
  function blocEntreprise(e) {
    const details = [e.adr, e.tel, e.mail, e.rccm && `RCCM ${e.rccm}`, e.idnat && `Id. Nat. ${e.idnat}`].filter(Boolean).join(' · ');
    return `<div class="entreprise"><b>${h(e.nom)}</b>${details ? `<br><small>${h(details)}</small>` : ''}</div>`;
  }

  /** Wraps the dossier generator: the settings' logo is lent when the dossier has none, the company shown on the cover. */
  function habillerDossier() {
    const R = globalThis.TSRapport;
    if (!R || R.u12) return;
    const generer = R.generer;
    R.generer = (o = {}, choix = {}) => {
      const P = o.S && o.S.p;
      const logo = reg().ent && reg().ent.logo;
      const prete = P && logo && !(P.rapport && P.rapport.logo);
      if (prete) P.rapport = { ...(P.rapport || {}), logo };
      let html;
      try {
        html = generer(o, choix);
      } finally {
        if (prete) delete P.rapport.logo;
      }
      const e = entreprise();
      return e.nom ? html.replace('<div class="titre">', `${blocEntreprise(e)}<div class="titre">`) : html;
    };
    R.u12 = true;
  }

  // ---- actions, keys, start ---------------------------------------------------------------------------

  function changerLangue(l) {
    const r = REG();
    r.langue = l === 'en' ? 'en' : 'fr';
    sauverReglages(r);
    app.render();
  }

  function actions() {
    Object.assign(app.ACT, {
      u12menu: basculerMenu,
      u12fermer: () => {
        if (!bienvenueOuverte) fermerDlg();
      },
      u12reg: () => {
        fermerMenu();
        ouvrirReglages(false);
      },
      u12regOK: validerReglages,
      u12pays: paysChange,
      u12lang: (el) => changerLangue(el.getAttribute('data-l')),
      u12tab: (el) => ouvrirOnglet(el.getAttribute('data-t')),
      u12pem: () => {
        fermerMenu();
        lecteur('pem');
      },
      u12form: () => {
        fermerMenu();
        lecteur('form');
      },
      u12vid: (el) => jouer(el.getAttribute('data-serie'), Number(el.getAttribute('data-i'))),
      u12nat: ouvrirDansLeNavigateur,
      u12copie: copierLien,
      u12ici: (el) => {
        window.open(el.getAttribute('data-url') || '', '_blank', 'width=1100,height=800');
      },
      u12logoSuppr: () => {
        const r = REG();
        if (r.ent) delete r.ent.logo;
        sauverReglages(r);
        ouvrirReglages(false);
      },
      u12apropos: () => {
        fermerMenu();
        aPropos();
      },
      u12quitter: quitter,
      u12veldora: () => {
        fermerMenu();
        editeur();
      },
    });
    // The menu's file entries close it before the shell's own action runs.
    for (const nom of ['nouveau', 'ouvrir', 'p133', 'enregistrer', 'enregistrerSous', 'maj', 'u12recent', 'u12test']) {
      const action = app.ACT[nom];
      if (typeof action !== 'function' || action.u12) continue;
      app.ACT[nom] = Object.assign((el, e) => {
        fermerMenu();
        return action(el, e);
      }, { u12: true });
    }
  }

  function clavier(e) {
    if (e.key === 'Escape') {
      if (menu) fermerMenu();
      else if (dialogue && !bienvenueOuverte) fermerDlg();
      return;
    }
    const ctrl = e.ctrlKey || e.metaKey;
    if (!ctrl || e.shiftKey || e.altKey || TBoite.ouverte()) return;
    const touche = e.key.toLowerCase();
    const act = touche === 'o' ? 'ouvrir' : touche === 'n' ? 'nouveau' : null;
    if (!act || !app.ACT[act]) return;
    e.preventDefault();
    app.ACT[act](document.body, e);
  }

  function pressionHors(e) {
    if (!menu || !(e.target instanceof Element)) return;
    if (!e.target.closest('.u12-menu, [data-act="u12menu"]')) fermerMenu();
  }

  /** Starts the module on the shell. */
  function init(a) {
    if (app) return;
    app = a;
    adopterHote();
    globalThis.TS3D_SANS_OMBRES = Boolean(reg().sansOmbres);
    actions();
    habillerDossier();
    document.addEventListener('keydown', clavier);
    document.addEventListener('mousedown', pressionHors, true);
    app.pret.then(() => {
      apres();
      if (!REG().pays) setTimeout(() => ouvrirReglages(true), DELAI_BIENVENUE_MS);
    }, () => {});
  }

  const api = {
    init, apres, lien, dlg, fermerDlg, reg, REG, sauverReglages, entreprise, traduire: (el) => TSAnglais.traduire(el),
    ouvrirReglages, anglais, PAYS, DEVISES, EN: TSAnglais.EN, VIDEOS,
    sitesAjouter: (P, meteo) => globalThis.TSSitesMeteo?.sitesAjouter(P, meteo),
    erreurMeteo: (erreur, source) => globalThis.TSSitesMeteo?.erreurMeteo(erreur, source),
  };
  // Other modules add their members (checks, boards) to the same object.
  const autre = globalThis.TSU12;
  if (autre && typeof autre === 'object') for (const [k, v] of Object.entries(autre)) if (!(k in api)) api[k] = v;
  if (globalThis.TSApp && typeof document !== 'undefined') queueMicrotask(() => init(globalThis.TSApp));
  return api;
})();
