'use strict';
/**
 * TSHote — what the host asks of the page.
 *
 * - The file given on the program's command line is opened 800 ms after the page started.
 * - Once the first page is drawn, the host is told through `/api/infos` (its start journal notes
 *   "logiciel prêt (interface chargée)").
 * - Every 1.5 s the host's event queue is read: when files were handed over by later starts of the
 *   program, the last one is opened (after asking, when the current project has unsaved changes); when
 *   an update asks the program to close, `TSSauverFermer` runs.
 * - `TSSauverFermer()` (once): writes the resume record, writes the project to its file (or, when it has
 *   none or the write fails, into the default projects folder under a free name, which becomes its file),
 *   says so, and asks the host to quit 800 ms later.
 * - `TSFenetreFermer()`: the host calls it when the user closes the window; it asks whether to close (one
 *   question at a time) and quits on "Fermer"; when the question cannot be shown it quits at once.
 */
globalThis.TSHote = (() => {
  const { S } = TSApp;
  const NAT = TSApp.NAT;
  const FICHIER_INITIAL_MS = 800;
  const EVENEMENTS_MS = 1500;
  const QUITTER_MS = 800;

  /** Opens a file the host handed over: a path, or a record that may carry its text. */
  function ouvrirFichier(f) {
    if (typeof f === 'string') TSProjets.ouvrirChemin(f);
    else if (f && typeof f.contenu === 'string') TSProjets.ouvrirTexte(f.contenu, f.chemin, f.nom);
    else if (f && typeof f.chemin === 'string') TSProjets.ouvrirChemin(f.chemin, f.nom);
  }

  function fichierInitial() {
    const f = NAT.fichierInitial();
    if (f && typeof f.contenu === 'string') ouvrirFichier(f);
  }

  async function ouvrirRemis(f) {
    if (await TSProjets.remplacementAccepte()) ouvrirFichier(f);
  }

  function lireEvenements() {
    const e = NAT.evenements();
    if (!e) return;
    if (Array.isArray(e.fichiers) && e.fichiers.length) ouvrirRemis(e.fichiers[e.fichiers.length - 1]);
    if (e.fermer) globalThis.TSSauverFermer();
  }

  /** The host learns that the page is ready (its start journal notes it once). */
  function annoncerPret() {
    if (typeof NAT.infos === 'function') NAT.infos();
  }

  /** Writes a document to its file, else into the default folder. @returns {string|null} where it went */
  function mettreEnSurete(doc, chemin) {
    const texte = TSProjet.texte(doc);
    if (chemin) {
      const r = NAT.ecrire(chemin, texte);
      if (r && !r.erreur) return chemin;
    }
    return TSSauver.ecrireDansDefaut(`${TSSauver.nomFichier(doc.nom)}.tsolar`, texte);
  }

  let fermetureFaite = false;

  function sauverFermer() {
    if (fermetureFaite) return;
    fermetureFaite = true;
    TSSauver.session();
    if (NAT && !S.p.exemple) {
      const chemin = mettreEnSurete(S.p, S.chemin);
      if (chemin) S.chemin = chemin;
      if (S.multiP) mettreEnSurete(S.multiP, null);
      TSSauver.session();
    }
    TSApp.toast('Mise à jour : votre projet est enregistré, le logiciel se ferme et se rouvrira sur ce projet.');
    setTimeout(() => NAT && NAT.quitter(), QUITTER_MS);
  }

  let question = false;

  async function fenetreFermer() {
    if (question) return;
    question = true;
    TSSauver.session();
    let fermer;
    try {
      fermer = await TBoite.demander('Fermer Tessaro 3D Solar ?\n' +
        'Votre travail en cours est conservé : il sera repris à la prochaine ouverture du logiciel.\n' +
        'Pour le garder dans un fichier .tsolar, choisissez Annuler puis Ctrl+S.', 'Fermer');
    } catch {
      fermer = true;
    }
    question = false;
    if (!fermer) return;
    TSSauver.session();
    if (NAT) NAT.quitter();
  }

  globalThis.TSSauverFermer = sauverFermer;
  globalThis.TSFenetreFermer = fenetreFermer;

  if (NAT) {
    TSApp.pret.then(() => {
      annoncerPret();
      setTimeout(fichierInitial, FICHIER_INITIAL_MS);
      setInterval(lireEvenements, EVENEMENTS_MS);
    }, () => {});
  }

  return { sauverFermer, fenetreFermer };
})();
