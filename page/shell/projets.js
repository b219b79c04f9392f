'use strict';
/**
 * TSProjets — opening projects, the recent list and the project finder "📂 Mes projets".
 *
 * - `ouvrirTexte(texte, chemin, nom)` → true when the text became the current project: a text that is not
 *   JSON of this program is refused with "« <nom> » n'est pas un projet Tessaro 3D Solar." ("Ce fichier"
 *   without a name) and the open project is kept; otherwise the document is laid over a new one of its
 *   system, recalculated with the study, drawn, added to the recent list, and announced.
 * - `ouvrirChemin(chemin, nom)`: reads a file through the host, then opens it.
 * - `recents()` → the list kept in "tsolar_recents" (newest first, at most 10): nom, date, chemin, sites,
 *   and for a document never saved to a file its JSON in `data` when shorter than 400,000 characters.
 * - `recentAjout()`: puts the current document first (never the example); when local storage is full the
 *   oldest embedded copies are dropped until the list fits.
 * - `mesProjets(dossier)`: the finder window over the host's projects folder, with a search field.
 * - `remplacementAccepte()`: before opening another project over one with changes not written to a file,
 *   asks whether to drop them (every way of opening asks: dialog, finder, recent list, handed-over file).
 * Actions: `ouvrir`, `p133` (also Ctrl+Shift+O and a header button), `u12recent`, and the finder's own.
 */
globalThis.TSProjets = (() => {
  const { S, ACT, h, store, toast } = TSApp;
  const NAT = TSApp.NAT;
  const MAX_RECENTS = 10;
  const MAX_COPIE = 400000;
  const TITRE_DOSSIER = 'Dossier où se trouvent vos projets Tessaro 3D Solar';

  /** A file name without its project extension. */
  const sansExtension = (nom) => String(nom || '').replace(/\.(tsolar|json)$/i, '');
  /** The last part of a path (either separator). */
  const nomDuChemin = (chemin) => String(chemin || '').split(/[\\/]/).pop();
  /** The number of sites a multi-site document carries (0 for a single site). */
  const nombreSites = (p) => (TSNom.estMultiSite(p) ? p.multi.sites.length : 0);

  const deux = (n) => String(n).padStart(2, '0');
  /** Local date and time "YYYY-MM-DD HH:MM". */
  function dateLocale(d = new Date()) {
    return `${d.getFullYear()}-${deux(d.getMonth() + 1)}-${deux(d.getDate())} ${deux(d.getHours())}:${deux(d.getMinutes())}`;
  }

  /** @param {string} texte @param {string|null} [chemin] @param {string} [nom] */
  function ouvrirTexte(texte, chemin = null, nom = '') {
    const nomFichier = sansExtension(nom);
    const doc = TSProjet.lire(texte);
    if (!doc) {
      TBoite.alerte(`« ${nomFichier || 'Ce fichier'} » n'est pas un projet Tessaro 3D Solar.`);
      return false;
    }
    const p = TSProjet.recouvrir(doc);
    const sites = nombreSites(p);
    TSApp.remplacerProjet(p, { chemin: chemin || null, tab: sites ? 'multi' : 'projet' });
    globalThis.TSSauver?.noterEcrit();
    recentAjout();
    toast(`Projet « ${nomFichier || p.nom} » ouvert${sites ? ` (${sites} sites)` : ''}.`);
    return true;
  }

  /** @param {string} chemin @param {string} [nom] */
  function ouvrirChemin(chemin, nom) {
    const affiche = sansExtension(nom || nomDuChemin(chemin));
    const r = NAT ? NAT.lire(chemin) : null;
    if (!r || r.erreur || typeof r.contenu !== 'string') {
      TBoite.alerte(`Impossible d'ouvrir « ${affiche} » : ${(r && r.erreur) || 'fichier introuvable (déplacé ou supprimé ?)'}.`);
      return false;
    }
    return ouvrirTexte(r.contenu, r.chemin || chemin, r.nom || nom || nomDuChemin(chemin));
  }

  /** @returns {{nom: string, date: string, chemin: string, sites: number, data?: string}[]} */
  function recents() {
    const liste = store.get('tsolar_recents', []);
    return Array.isArray(liste) ? liste.filter((r) => r && typeof r === 'object') : [];
  }

  function recentAjout() {
    const p = S.p;
    if (p.exemple) return;
    const chemin = S.chemin || '';
    const memeDocument = (r) => (chemin ? r.chemin === chemin : !r.chemin && r.nom === p.nom);
    const entree = { nom: p.nom, date: dateLocale(), chemin, sites: nombreSites(p) };
    if (!chemin) {
      const copie = JSON.stringify(p);
      if (copie.length < MAX_COPIE) entree.data = copie;
    }
    const liste = [entree, ...recents().filter((r) => !memeDocument(r))].slice(0, MAX_RECENTS);
    while (!store.set('tsolar_recents', liste)) {
      const i = liste.map((r) => 'data' in r).lastIndexOf(true);
      if (i < 0) break;
      delete liste[i].data;
    }
  }

  /** The last two parts of a path, to say where a file was. */
  const finDeChemin = (chemin) => String(chemin).split(/[\\/]/).filter(Boolean).slice(-2).join('/');

  function ouvrirRecent(i) {
    const r = recents()[i];
    if (!r) return;
    if (r.chemin && NAT) {
      const lu = NAT.lire(r.chemin);
      if (lu && !lu.erreur && typeof lu.contenu === 'string') {
        ouvrirTexte(lu.contenu, lu.chemin || r.chemin, lu.nom || nomDuChemin(r.chemin));
        return;
      }
    }
    if (typeof r.data === 'string') {
      ouvrirTexte(r.data, null, r.nom);
      return;
    }
    TBoite.alerte(r.chemin
      ? `« ${r.nom} » est introuvable à son emplacement (${finDeChemin(r.chemin)}) : il a été déplacé ou supprimé. Utilisez « 📂 Mes projets » pour le retrouver.`
      : `« ${r.nom} » est introuvable.`);
  }

  /**
   * Before another project replaces the current one: when the current one has changes its file does not
   * hold, the user says whether to drop them. @returns {Promise<boolean>} true to go on
   */
  async function remplacementAccepte() {
    if (!globalThis.TSSauver?.modifie()) return true;
    return TBoite.demander(`Le projet « ${S.p.nom || 'sans nom'} » a des modifications qui ne sont pas enregistrées dans un fichier.\n`
      + "Ouvrir l'autre projet quand même ? Pour les garder, choisissez Annuler puis Ctrl+S.", 'Ouvrir quand même');
  }

  // ---- the file picker of a plain browser -------------------------------------------------------------

  function choisirFichier() {
    const entree = document.createElement('input');
    entree.type = 'file';
    entree.accept = '.tsolar,.json';
    entree.addEventListener('change', () => {
      const fichier = entree.files && entree.files[0];
      if (fichier) fichier.text().then((t) => ouvrirTexte(t, null, fichier.name));
    });
    entree.click();
  }

  function ouvrir() {
    if (!NAT) {
      choisirFichier();
      return;
    }
    const r = NAT.ouvrir();
    if (!r) return;
    if (r.erreur) TBoite.alerte(`Ouverture impossible : ${r.erreur}`);
    else if (typeof r.contenu === 'string') ouvrirTexte(r.contenu, r.chemin, r.nom);
  }

  // ---- "📂 Mes projets" -------------------------------------------------------------------------------

  let finder = null;

  /** The folder listing of the host: the remembered folder, else the default one. */
  function listerDossier(dossier) {
    let r = NAT.projets(dossier);
    if ((!r || r.erreur) && dossier) r = NAT.projets('');
    return r;
  }

  /** The sub-folder of a file under the listed folder, parts joined by " › ". */
  function sousDossier(chemin, dossier) {
    const relatif = String(chemin).slice(String(dossier).length).split(/[\\/]/).filter(Boolean);
    relatif.pop();
    return relatif.length ? relatif.join(' › ') : 'dossier principal';
  }

  function elementProjet(p, dossier) {
    const ko = Math.max(1, Math.round((Number(p.Taille) || 0) / 1024));
    const recherche = `${p.Nom} ${p.Chemin}`.toLowerCase();
    return `<li class="projet-item" data-texte="${h(recherche)}"><a href="#" data-act="p133ouvrir" data-chemin="${h(p.Chemin)}" data-nom="${h(p.Nom)}">
<b>${h(sansExtension(p.Nom))}</b><small>${h(p.Date || '')} · ${h(TSApp.nf(ko))} ko · ${h(sousDossier(p.Chemin, dossier))}</small></a></li>`;
  }

  function listeRecents() {
    const liste = recents();
    if (!liste.length) return '';
    return `<h3>Projets récents</h3><ul class="liste-projets">${liste.map((r, i) =>
      `<li><a href="#" data-act="u12recent" data-i="${i}"><b>${h(r.nom)}</b><small>${h(r.date || '')}${r.chemin ? ` · ${h(r.chemin)}` : ''}</small></a></li>`).join('')}</ul>`;
  }

  function contenuFinder(r) {
    if (!r) return `<div class="boutons-ligne"><button type="button" class="btn" data-act="ouvrir">Parcourir…</button></div>${listeRecents()}`;
    const projets = Array.isArray(r.projets) ? r.projets : [];
    const liste = projets.length
      ? `<ul class="liste-projets" data-defile="projets">${projets.map((p) => elementProjet(p, r.dossier)).join('')}</ul>`
      : `<p class="vide">Aucun projet dans ce dossier. Les projets enregistrés avec « 💾 Enregistrer » y vont par défaut.</p>`;
    const defaut = r.dossier !== r.defaut ? '<button type="button" class="btn" data-act="p133defaut">Dossier par défaut</button>' : '';
    return `<p class="dossier">Dossier : <b>${h(r.dossier)}</b></p>
<input type="search" class="recherche" placeholder="Rechercher un projet…" data-filtre-projets>
<div class="boutons-ligne"><button type="button" class="btn" data-act="p133dossier">📁 Autre dossier…</button>${defaut}
<button type="button" class="btn" data-act="ouvrir">Parcourir…</button></div>${liste}${listeRecents()}`;
  }

  function mesProjets(dossier) {
    let r = null;
    if (NAT) {
      const demande = dossier ?? store.get('tsolar_dossier_projets', '');
      r = listerDossier(demande);
      if (!r || r.erreur) {
        TBoite.alerte(`Liste des projets impossible${r && r.erreur ? ` : ${r.erreur}` : ''}`);
        return;
      }
    }
    finder?.fermer();
    finder = TBoite.fenetre({ titre: '📂 Mes projets', html: contenuFinder(r), classe: 'mes-projets' });
    const fenetre = finder.element;
    fenetre.addEventListener('input', (e) => {
      if (!(e.target instanceof HTMLInputElement) || !e.target.hasAttribute('data-filtre-projets')) return;
      const q = e.target.value.trim().toLowerCase();
      for (const li of fenetre.querySelectorAll('.projet-item')) li.hidden = Boolean(q) && !li.getAttribute('data-texte').includes(q);
    });
    fenetre.querySelector('[data-filtre-projets]')?.focus();
  }

  function fermerFinder() {
    finder?.fermer();
    finder = null;
  }

  Object.assign(ACT, {
    async ouvrir() {
      fermerFinder();
      if (await remplacementAccepte()) ouvrir();
    },
    p133() {
      mesProjets();
    },
    async p133ouvrir(el) {
      fermerFinder();
      if (await remplacementAccepte()) ouvrirChemin(el.getAttribute('data-chemin'), el.getAttribute('data-nom'));
    },
    p133dossier() {
      const r = NAT.choisirDossier(TITRE_DOSSIER, store.get('tsolar_dossier_projets', ''));
      if (!r || !r.chemin) return;
      store.set('tsolar_dossier_projets', r.chemin);
      mesProjets(r.chemin);
    },
    p133defaut() {
      store.set('tsolar_dossier_projets', '');
      mesProjets('');
    },
    async u12recent(el) {
      fermerFinder();
      if (await remplacementAccepte()) ouvrirRecent(Number(el.getAttribute('data-i')));
    },
  });

  TSApp.ajouterBouton({ act: 'p133', texte: '📂 Mes projets', titre: 'Mes projets (Ctrl+Shift+O)' }, ['enregistrer']);

  document.addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && e.shiftKey && e.key.toLowerCase() === 'o' && !TBoite.ouverte()) {
      e.preventDefault();
      mesProjets();
    }
  });

  return { ouvrirTexte, ouvrirChemin, recents, recentAjout, mesProjets, sansExtension, nomDuChemin, remplacementAccepte };
})();
