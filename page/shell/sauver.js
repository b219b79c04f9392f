'use strict';
/**
 * TSSauver — saving the project: to its file, through the save window "💾 Enregistrer le projet", through
 * the system's save dialog, automatically every 180 s, and the resume record of the session.
 *
 * - `nomFichier(nom)`: characters file names cannot hold become "-", white space collapsed, trimmed, cut
 *   to 120 characters; "Projet" when nothing is left.
 * - `ecrire(chemin)`: writes the project's file text (JSON indented one space) through the host. A refused
 *   write goes to the host's default projects folder instead, under a name no other file there uses; when
 *   that fails too the file is downloaded. Each time the user is told where the project went.
 * - `fenetre()`: the save window (file name, folder, the projects already there, other folder, default
 *   folder, system dialog, write test). Without the host the project is downloaded.
 * - `session()`: the resume record "tsolar_session" {nom, chemin, tab, date}, written every 5 s and when
 *   the page goes away, with the project in "tsolar_projet" when its text changed.
 * - `noterEcrit()`: the current text counts as written (after opening a file, and after any project
 *   replaced the current one); automatic saving rewrites the file only once the text differs from it,
 *   compared by a hash of the whole text. `modifie()` tells whether the project has changes not written
 *   to its file (the example never has).
 * - A refused automatic write is shown at once, with the way out « Enregistrer sous… » (the save window);
 *   the question comes back only after a write succeeded again.
 * Actions: `enregistrer` (Ctrl+S), `enregistrerSous` (Ctrl+Shift+S), `projetJson`, `s134ok`, `s134dos`,
 * `s134def`, `s134win`, `s134pris`, `s135test`.
 */
globalThis.TSSauver = (() => {
  const { S, ACT, h, store, toast } = TSApp;
  const NAT = TSApp.NAT;
  const { empreinte } = TSFormat;
  const INTERDITS = /[<>:"/\\|?*\u0000-\u001f\u007f]+/g;
  const AUTOMATIQUE_MS = 180000;
  const SESSION_MS = 5000;

  /** @param {unknown} nom */
  function nomFichier(nom) {
    const texte = String(nom ?? '');
    // A name made only of characters a file name cannot hold names nothing.
    if (!texte.replace(INTERDITS, '').trim()) return 'Projet';
    return texte.replace(INTERDITS, '-').replace(/\s+/g, ' ').trim().slice(0, 120) || 'Projet';
  }

  /** The document a save writes: the multi-site document while one of its sites is open. */
  const documentASauver = () => S.multiP || S.p;
  const nomParDefaut = (doc) => (TSNom.estMultiSite(doc) ? TSNom.base(doc) : nomFichier(doc.nom));
  const separateur = (dossier) => (/\\/.test(dossier) && !/\//.test(dossier) ? '\\' : '/');
  const joindre = (dossier, nom) => `${String(dossier).replace(/[\\/]+$/, '')}${separateur(dossier)}${nom}`;
  const dossierDe = (chemin) => String(chemin).replace(/[\\/][^\\/]*$/, '');

  // ---- written state ----------------------------------------------------------------------------------

  /** Hash of the text last written to (or read from) the project's file, and of the stored copy. */
  let empreinteFichier = '';
  let empreinteStockee = '';

  function noterEcrit() {
    empreinteFichier = empreinte(TSProjet.texte(S.p));
  }

  /** The file now holds the project: remember it as the project's file. */
  function reussite(chemin, texte) {
    S.chemin = chemin;
    empreinteFichier = empreinte(texte);
    refusSignale = false;
    TSProjets.recentAjout();
    session();
  }

  /** The project's file text; a saved example stops being the example. */
  function texteDe(doc) {
    if (doc === S.p && S.p.exemple) {
      delete S.p.exemple;
      TSApp.render();
    }
    return TSProjet.texte(doc);
  }

  const ecritureReussie = (r) => Boolean(r) && !r.erreur;

  /** The host's listing of a folder ("" = its default projects folder), or null. */
  function lister(dossier) {
    const r = NAT ? NAT.projets(dossier || '') : null;
    return r && !r.erreur ? r : null;
  }

  /**
   * Writes into the default projects folder without replacing any file there: the host takes the first
   * free name ("Nom.tsolar", "Nom (2).tsolar"…). @returns {string|null} the path written
   */
  function ecrireDansDefaut(nom, texte) {
    const liste = lister('');
    if (!liste || !liste.defaut) return null;
    const r = NAT.ecrire(joindre(liste.defaut, nom), texte, true);
    return ecritureReussie(r) && r.chemin ? r.chemin : null;
  }

  /**
   * Writes the project to a file, with the fallbacks of a refused write.
   * @param {string} chemin @param {{doc?: object}} [o] @returns {boolean} true when written where asked
   */
  function ecrire(chemin, { doc = documentASauver() } = {}) {
    const texte = texteDe(doc);
    const nom = TSProjets.nomDuChemin(chemin);
    if (ecritureReussie(NAT.ecrire(chemin, texte))) {
      reussite(chemin, texte);
      toast(`Projet enregistré : ${nom}`);
      return true;
    }
    const ailleurs = ecrireDansDefaut(nom, texte);
    if (ailleurs) {
      store.set('tsolar_dossier_enreg', '');
      reussite(ailleurs, texte);
      TBoite.alerte(`Windows a refusé l'enregistrement dans le dossier choisi.\nLe projet est enregistré ici : ${ailleurs}`);
      return false;
    }
    TSApp.telecharger(nom, texte, 'application/json');
    TSProjets.recentAjout();
    TBoite.alerte(`Windows a refusé l'enregistrement du projet.\nIl a été téléchargé dans le dossier Téléchargements : ${nom}`);
    return false;
  }

  // ---- the save window --------------------------------------------------------------------------------

  /** @type {{fenetre: {element: HTMLElement, fermer: () => void}, doc: object, dossier: string, liste: object}|null} */
  let ouverte = null;

  /** The projects directly inside the listed folder. */
  function projetsDuDossier(liste) {
    const dossier = String(liste.dossier).replace(/[\\/]+$/, '');
    return (liste.projets || []).filter((p) => dossierDe(p.Chemin) === dossier);
  }

  function contenuFenetre(nom, liste) {
    const projets = projetsDuDossier(liste);
    const deja = projets.length
      ? `<h3>Déjà dans ce dossier</h3><ul class="liste-projets" data-defile="s134">${projets.map((p) =>
        `<li><a href="#" data-act="s134pris" data-nom="${h(TSProjets.sansExtension(p.Nom))}"><b>${h(TSProjets.sansExtension(p.Nom))}</b><small>${h(p.Date || '')}</small></a></li>`).join('')}</ul>`
      : '';
    const defaut = liste.dossier !== liste.defaut ? '<button type="button" class="btn" data-act="s134def">Dossier par défaut</button>' : '';
    return `<label class="champ"><span>Nom du fichier</span><input type="text" class="s134-nom" value="${h(nom)}"></label>
<p class="dossier">Dossier : <b>${h(liste.dossier)}</b></p>
<div class="boutons-ligne"><button type="button" class="btn principal" data-act="s134ok">💾 Enregistrer</button>
<button type="button" class="btn" data-act="s134dos">📁 Autre dossier…</button>${defaut}
<button type="button" class="btn" data-act="s134win">Fenêtre Windows…</button>
<button type="button" class="btn" data-act="s135test">🔧 Tester l'enregistrement</button></div>
<div class="s135"></div>${deja}`;
  }

  /** The folder to show: the remembered one when it can be written, else the host's default. */
  function dossierDeDepart() {
    const memorise = store.get('tsolar_dossier_enreg', '');
    if (memorise) {
      const r = lister(memorise);
      if (r && r.ecriture !== false) return r;
      store.set('tsolar_dossier_enreg', '');
      toast('Le dossier choisi est protégé par Windows : dossier sûr utilisé.');
    }
    return lister('');
  }

  function afficherFenetre(nom) {
    ouverte.fenetre?.fermer();
    ouverte.fenetre = TBoite.fenetre({ titre: '💾 Enregistrer le projet', html: contenuFenetre(nom, ouverte.liste),
      classe: 'enregistrer', entree: () => ACT.s134ok() });
    const champ = ouverte.fenetre.element.querySelector('.s134-nom');
    champ.focus();
    champ.select();
  }

  const nomSaisi = () => ouverte.fenetre.element.querySelector('.s134-nom').value;

  async function fenetre() {
    const doc = documentASauver();
    if (TSNom.estMultiSite(doc) && !TSNom.offre(doc)) {
      let suivre = false;
      await TSNom.exiger(doc, () => { suivre = true; });
      if (!suivre) return;
    }
    if (!NAT) {
      // A plain browser saves by downloading: the user holds the project's text, so it counts as written.
      TSApp.telecharger(`${nomParDefaut(doc)}.tsolar`, texteDe(doc), 'application/json');
      noterEcrit();
      return;
    }
    const liste = dossierDeDepart();
    if (!liste) {
      TBoite.alerte('Dossier des projets introuvable.');
      return;
    }
    const nom = S.chemin && doc === S.p ? TSProjets.sansExtension(TSProjets.nomDuChemin(S.chemin)) : nomParDefaut(doc);
    ouverte = { fenetre: null, doc, dossier: liste.dossier, liste };
    afficherFenetre(nom);
  }

  function fermerFenetre() {
    ouverte?.fenetre?.fermer();
    ouverte = null;
  }

  /** Shows another folder in the open save window, keeping the typed name. */
  function changerDossier(dossier) {
    const liste = lister(dossier);
    if (!liste) {
      TBoite.alerte('Dossier des projets introuvable.');
      return;
    }
    const nom = nomSaisi();
    ouverte.liste = liste;
    ouverte.dossier = liste.dossier;
    afficherFenetre(nom);
  }

  async function enregistrerDansLeDossier() {
    if (!ouverte) return;
    const { doc, liste } = ouverte;
    const nom = nomFichier(nomSaisi());
    const fichier = `${nom}.tsolar`;
    const existant = projetsDuDossier(liste).find((p) => TSProjets.sansExtension(p.Nom).toLowerCase() === nom.toLowerCase());
    if (existant && existant.Chemin !== S.chemin) {
      const oui = await TBoite.demander(`« ${fichier} » existe déjà dans ce dossier. Le remplacer par le projet ouvert ?`, 'Remplacer');
      if (!oui) return;
    }
    fermerFenetre();
    const chemin = existant ? existant.Chemin : joindre(liste.dossier, fichier);
    if (ecrire(chemin, { doc })) store.set('tsolar_dossier_enreg', liste.dossier === liste.defaut ? '' : liste.dossier);
  }

  /** The system's save dialog, from the save window. */
  function parLaFenetreSysteme() {
    const { doc } = ouverte;
    const nom = nomSaisi();
    fermerFenetre();
    const texte = texteDe(doc);
    const r = NAT.enregistrerSous(`${nomFichier(nom)}.tsolar`, texte, 'projet');
    if (r && r.chemin) {
      reussite(r.chemin, texte);
      toast(`Projet enregistré : ${TSProjets.nomDuChemin(r.chemin)}`);
    } else if (r && r.erreur) {
      TBoite.alerte("La fenêtre Windows n'a pas pu enregistrer : utilisez « 💾 Enregistrer » de la fenêtre du logiciel.").then(fenetre);
    }
  }

  function testerEcriture() {
    const r = NAT.projets(ouverte.dossier);
    const zone = ouverte.fenetre.element.querySelector('.s135');
    if (!r || r.erreur) {
      zone.innerHTML = `<p class="vide">Test impossible${r && r.erreur ? ` : ${h(r.erreur)}` : ''}</p>`;
      return;
    }
    const essais = (r.essais || []).map((e) => `<li>${e.ok ? `✔ ${h(e.nom)} : enregistrement possible` : `✖ ${h(e.nom)} : refusé par Windows (dossier protégé)`}</li>`);
    zone.innerHTML = `<ul class="essais">${essais.join('')}</ul><p>Dossier par défaut : <b>${h(r.defaut || '')}</b></p>`;
  }

  // ---- saving, automatic saving and the resume record -------------------------------------------------

  function enregistrer() {
    if (S.chemin && NAT && documentASauver() === S.p) {
      ecrire(S.chemin);
      return;
    }
    fenetre();
  }

  /** The project has changes that its file (or, never saved, its first state) does not hold. */
  function modifie() {
    return !S.p.exemple && empreinte(TSProjet.texte(S.p)) !== empreinteFichier;
  }

  let refusSignale = false;

  /** Tells at once that the project's file refused the automatic write, and offers another place. */
  async function signalerRefus(chemin, r) {
    if (refusSignale) return;
    refusSignale = true;
    const raison = (r && r.erreur) || 'pas de réponse du logiciel';
    const ailleurs = await TBoite.demander(`L'enregistrement automatique de « ${TSProjets.nomDuChemin(chemin)} » a échoué (${raison}).\n`
      + 'Vos dernières modifications ne sont pas dans le fichier. Enregistrez le projet à un autre endroit.', 'Enregistrer sous…');
    if (ailleurs) fenetre();
  }

  /** Every 180 s: a project with a file, not the example, whose text changed since it was written. */
  function sauverAutomatiquement() {
    if (!S.chemin || !NAT || S.p.exemple) return;
    const texte = TSProjet.texte(S.p);
    const e = empreinte(texte);
    if (e === empreinteFichier) return;
    const r = NAT.ecrire(S.chemin, texte);
    if (ecritureReussie(r)) {
      empreinteFichier = e;
      refusSignale = false;
      toast('Projet enregistré automatiquement.');
    } else {
      signalerRefus(S.chemin, r);
    }
  }

  function session() {
    store.set('tsolar_session', { nom: S.p.nom, chemin: S.chemin || '', tab: S.tab, date: Date.now() });
    const texte = JSON.stringify(S.p);
    const e = empreinte(texte);
    if (e !== empreinteStockee && TStockage.setTexte('tsolar_projet', texte)) empreinteStockee = e;
    if (S.multiP) store.set('tsolar_multiP', S.multiP);
    else TStockage.suppr('tsolar_multiP');
  }

  /** At start: the record of the last session gives back the file and the tab of the same project. */
  function reprendre() {
    const r = store.get('tsolar_session', null);
    if (r && typeof r === 'object' && r.nom === S.p.nom && !S.p.exemple) {
      S.chemin = r.chemin || null;
      if (S.tab === 'projet' && typeof r.tab === 'string' && r.tab) S.tab = r.tab;
    }
    const multiP = store.get('tsolar_multiP', null);
    if (multiP && S.p.msProjet && multiP.nom === S.p.msProjet) S.multiP = multiP;
  }

  Object.assign(ACT, {
    enregistrer,
    projetJson: enregistrer,
    enregistrerSous: fenetre,
    s134ok: enregistrerDansLeDossier,
    s134dos() {
      const r = NAT.choisirDossier('Dossier où enregistrer le projet', ouverte.dossier);
      if (r && r.chemin) changerDossier(r.chemin);
    },
    s134def() {
      changerDossier('');
    },
    s134win: parLaFenetreSysteme,
    s134pris(el) {
      ouverte.fenetre.element.querySelector('.s134-nom').value = el.getAttribute('data-nom');
    },
    s135test: testerEcriture,
  });

  document.addEventListener('keydown', (e) => {
    if (!(e.ctrlKey || e.metaKey) || e.key.toLowerCase() !== 's') return;
    // Never the browser's own "save page" dialog, even while one of ours is open.
    e.preventDefault();
    if (TBoite.ouverte()) return;
    if (e.shiftKey) fenetre();
    else enregistrer();
  });

  // A project that replaces the current one starts without changes.
  const remplacerProjet = TSApp.remplacerProjet;
  TSApp.remplacerProjet = (p, o) => {
    remplacerProjet(p, o);
    noterEcrit();
  };

  // A project resumed from the last session may hold work its file does not: it counts as changed
  // until it is written.
  reprendre();
  setInterval(sauverAutomatiquement, AUTOMATIQUE_MS);
  setInterval(session, SESSION_MS);
  window.addEventListener('pagehide', session);

  return { nomFichier, ecrire, ecrireDansDefaut, fenetre, session, noterEcrit, modifie, enregistrer, sauverAutomatiquement };
})();
