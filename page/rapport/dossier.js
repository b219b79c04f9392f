'use strict';
/**
 * TSDossier — the "Dossier final" tab: the chapter check boxes (kept in local storage "tsolar_rapport"
 * by the shell) and the production of the dossier.
 *
 * Actions: `rapport` (PDF through the host's print engine, saved through the save dialog, then opened),
 * `rapportHtml` (the same document downloaded as HTML), `rapportWord` (the same document as a Word file,
 * its diagrams as pictures, saved through the save dialog), `rapportTout` / `rapportAucun` (tick or untick
 * every chapter). In draft mode the document and its file name are marked as a draft.
 */
globalThis.TSDossier = (() => {
  const { S, ACT, VUES, h, toast, store } = TSApp;

  /** The logo of the title page: the current one with "Retirer le logo", and the file choice. */
  function blocLogo() {
    const logo = S.p.rapport && S.p.rapport.logo;
    const actuel = logo
      ? `<p><img class="logo-dossier" src="${h(logo)}" alt="Logo" style="max-height:70px"> <button type="button" class="btn" data-act="logoSuppr">Retirer le logo</button></p>`
      : '<p class="aide">Aucun logo : la page de garde est sans logo.</p>';
    return `<div class="bloc"><h2>Logo de la page de garde</h2>${actuel}
<label class="btn">${logo ? 'Changer de logo…' : 'Choisir un logo…'} <input type="file" accept="image/png,image/jpeg,image/gif,image/webp" hidden data-act-ch="logo"></label></div>`;
  }

  /** Sets or removes the dossier's logo (kept in the project) and redraws. */
  function changerLogo(logo) {
    const rapport = { ...(S.p.rapport || {}) };
    if (logo) rapport.logo = logo;
    else delete rapport.logo;
    S.p.rapport = rapport;
    TSApp.sauverProjet();
    TSApp.render();
  }

  function vue() {
    const cases = TSRapport.SECTIONS.map(([cle, libelle]) =>
      `<label class="case-rapport"><input type="checkbox" data-rap="${h(cle)}"${S.rapport[cle] === false ? '' : ' checked'}> ${h(libelle)}</label>`).join('');
    const natif = Boolean(TSApp.NAT);
    return `<section class="cadre-onglet"><h1>Dossier final</h1>
<div class="bloc"><h2>Sections du dossier</h2>
<p><button type="button" class="btn" data-act="rapportTout">Tout cocher</button>
<button type="button" class="btn" data-act="rapportAucun">Tout décocher</button></p>
<div class="cases-rapport">${cases}</div></div>
${blocLogo()}
${globalThis.TSMoteurUI ? TSMoteurUI.annexes(S) : ''}
<div class="bloc"><h2>Production</h2>
<p><button type="button" class="btn primaire" data-act="rapport">📄 Générer le dossier PDF</button>
<button type="button" class="btn" data-act="rapportHtml">Enregistrer (HTML)</button>
<button type="button" class="btn" data-act="rapportWord">Word</button></p>
<p class="aide">${natif ? 'Le dossier est imprimé en PDF, enregistré où vous le choisissez puis ouvert.'
    : "Le dossier s'ouvre dans une nouvelle fenêtre et s'imprime en PDF (Ctrl+P)."}</p></div></section>`;
  }

  /** The document of the current project, marked as a draft while draft mode is on. */
  function documentDuProjet() {
    if (S.p.meteo && !S.R.etude) TSApp.recalc(true);
    TSApp.capture3d();
    const html = TSRapport.generer({ S }, S.rapport);
    return globalThis.TSBrouillon ? TSBrouillon.marquer(html) : html;
  }

  const nomDuFichier = (extension) => {
    const nom = TSRapport.nomFichier(S.p.nom, extension);
    return globalThis.TSBrouillon ? TSBrouillon.nomFichier(nom) : nom;
  };

  /** Saves the dossier through the host's save dialog and opens it. */
  function enregistrerEtOuvrir(nom, contenu, filtre, base64) {
    const r = TSApp.NAT.enregistrerSous(nom, contenu, filtre, base64);
    if (r && r.chemin) {
      toast(`Dossier enregistré : ${r.chemin}`);
      TSApp.NAT.montrer(r.chemin, true);
      return true;
    }
    if (r && r.erreur) toast(`Enregistrement impossible : ${r.erreur}`);
    return Boolean(r && r.chemin);
  }

  async function proposerHtml(html, message, suite) {
    const oui = await TBoite.demander(`Le PDF n'a pas pu être créé (${message || 'erreur inconnue'}).\n\n${suite}`, 'Enregistrer en HTML');
    if (!oui) return;
    if (!enregistrerEtOuvrir(nomDuFichier('html'), html, 'html', false)) TSApp.telecharger(nomDuFichier('html'), html, 'text/html;charset=utf-8');
  }

  async function parLeProgramme(html) {
    toast('Création du dossier PDF… (quelques secondes)');
    let r;
    try {
      r = await TSApp.NAT.pdf(html);
    } catch (e) {
      await proposerHtml(html, e && e.message,
        'Enregistrer le dossier en HTML ? Il s\'ouvre dans le navigateur : Ctrl+P puis « Enregistrer au format PDF ».');
      return;
    }
    if (r && r.pdf) enregistrerEtOuvrir(nomDuFichier('pdf'), r.pdf, 'pdf', true);
    else await proposerHtml(html, r && r.erreur, 'Enregistrer le dossier en HTML (il s\'ouvre et s\'imprime en PDF) ?');
  }

  /** Without the host: a new window prints the document, else it is downloaded. */
  function parLeNavigateur(html) {
    const w = window.open('', '_blank');
    if (!w) {
      TSApp.telecharger('Dossier.html', html, 'text/html;charset=utf-8');
      return;
    }
    w.document.open();
    w.document.write(html);
    w.document.close();
    setTimeout(() => w.print(), 500);
  }

  ACT.logo = (el) => {
    const fichier = el.files && el.files[0];
    if (!fichier) return;
    if (!/^image\/(png|jpeg|gif|webp)$/.test(fichier.type)) {
      toast('Import impossible : choisissez une image PNG, JPEG, GIF ou WebP.');
      return;
    }
    const lecteur = new FileReader();
    lecteur.onload = () => changerLogo(String(lecteur.result));
    lecteur.onerror = () => toast('Import impossible : le fichier ne se lit pas.');
    lecteur.readAsDataURL(fichier);
  };
  ACT.logoSuppr = () => {
    changerLogo(null);
    toast('Logo retiré du dossier.');
  };
  ACT.rapport = () => {
    const html = documentDuProjet();
    if (TSApp.NAT && typeof TSApp.NAT.pdf === 'function') parLeProgramme(html);
    else parLeNavigateur(html);
  };
  ACT.rapportHtml = () => {
    const nom = `Dossier_${String(S.p.nom ?? '').replace(/[^A-Za-z0-9_-]+/g, '_')}.html`;
    TSApp.telecharger(globalThis.TSBrouillon ? TSBrouillon.nomFichier(nom) : nom, documentDuProjet(), 'text/html;charset=utf-8');
  };
  ACT.rapportWord = async () => {
    toast('Création du document Word…');
    try {
      const r = await TSDocxNatif.creer(documentDuProjet(), { titre: S.p.nom, brouillon: Boolean(globalThis.TSBrouillon?.actif()) });
      const nom = nomDuFichier('docx');
      if (TSNote.enregistrer({ nom, base64: r.base64, type: r.type })) toast(`Document Word enregistré : ${nom}`);
      if (r.nonPlaces.length) toast(`Images non placées dans le document Word : ${r.nonPlaces.join(', ')}.`);
    } catch (e) {
      toast(`Document Word impossible : ${e.message}`);
    }
  };
  ACT.rapportTout = () => {
    S.rapport = {};
    store.set('tsolar_rapport', S.rapport);
    TSApp.render();
  };
  ACT.rapportAucun = () => {
    S.rapport = Object.fromEntries(TSRapport.SECTIONS.map(([cle]) => [cle, false]));
    store.set('tsolar_rapport', S.rapport);
    TSApp.render();
  };

  VUES.dossier = vue;
  return { vue, documentDuProjet };
})();
