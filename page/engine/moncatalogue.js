'use strict';
/**
 * TSMonCatalogue — the user's own equipment ("Mon catalogue"): imported from a workbook (".xlsx", sent
 * to the engine in base64), a CSV file or an exported catalogue file (".json"); checked and completed by
 * the engine; kept in local storage ("tsolar_perso") and applied to TSData. Also the export, the clearing
 * and the content of the template workbook, with the actions `mcModele`, `mcExport`, `mcVider` and
 * `mcImport` and a card at the top of the library view.
 */
globalThis.TSMonCatalogue = (() => {
  const NOM_EXPORT = 'Mon_catalogue_Tessaro3DSolar.json';
  const appel = (nom, args) => TSCore.appel(`TSMonCatalogue.${nom}`, args);
  const COLS = [];
  const remplir = () => COLS.splice(0, COLS.length, ...appel('COLS', []));
  try {
    remplir();
  } catch {
    TSCore.pret.then(remplir, () => {});
  }

  /** @param {unknown[][]} lignes rows, header first @returns {{L: object[], err: string[]}|{erreur: string}} */
  const depuisLignes = (lignes) => appel('depuisLignes', [lignes]);
  /** @param {object} fiche @returns {object} the record completed */
  const completer = (fiche) => appel('completer', [fiche]);

  /** @param {ArrayBuffer} tampon @returns {string} base64 */
  function base64(tampon) {
    const octets = new Uint8Array(tampon);
    let binaire = '';
    for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
    return btoa(binaire);
  }

  /**
   * Imports the records of a file's content and stores them.
   * @param {string} nom file name (its extension gives the kind)
   * @param {string} contenu text, or the workbook in base64
   * @returns {string} the message to show
   */
  function importerContenu(nom, contenu) {
    const r = appel('importer', [nom, contenu]);
    if (r.erreur) return r.erreur;
    if (r.L.length) {
      TStockage.set(TSData.CLE_PERSO, appel('enregistrer', [TSData.perso(), r.L]));
      TSData.recharger();
    }
    return r.message;
  }

  /** @param {File} fichier @returns {Promise<string>} the message to show */
  async function importer(fichier) {
    try {
      const classeur = /\.xls[xm]?$/i.test(fichier.name);
      const contenu = classeur ? base64(await fichier.arrayBuffer()) : await fichier.text();
      return importerContenu(fichier.name, contenu);
    } catch (e) {
      return `Import impossible : ${e.message}`;
    }
  }

  /** @returns {{nom: string, texte: string}|null} the export file, null when the catalogue is empty */
  function exporter() {
    const catalogue = TSData.perso();
    if (!catalogue.length) return null;
    return { nom: NOM_EXPORT, texte: JSON.stringify({ app: 'Tessaro 3D Solar', catalogue }, null, 1) };
  }

  /** Removes the stored records from the libraries (the built-in catalogue is not touched). */
  function vider() {
    TStockage.suppr(TSData.CLE_PERSO);
    TSData.recharger();
  }

  /** @returns {{nom: string, feuilles: {nom: string, lignes: unknown[][], largeurs: number[]}[]}} */
  const modele = () => appel('modele', []);

  /** The card at the top of the library view. */
  function carte() {
    const n = TSData.perso().length;
    return `<div class="carte" id="mon-catalogue"><h3>Mon catalogue</h3>
<p>${n} équipement(s) ajouté(s). Importez vos fiches (Excel, CSV ou fichier catalogue) : une source officielle les rend utilisables par le choix automatique.</p>
<p><button data-act="mcModele">⬇ Modèle Excel à remplir</button>
<label class="bouton">Importer… <input type="file" accept=".xlsx,.csv,.json" data-act-ch="mcImport" hidden></label>
<button data-act="mcExport">Exporter</button> <button data-act="mcVider">Vider</button></p></div>`;
  }

  function brancherSurLApplication(app) {
    const annoncer = (texte) => (globalThis.TBoite ? TBoite.alerte(texte) : app.toast(texte));
    app.ACT.mcImport = async (el) => {
      const fichier = el.files && el.files[0];
      if (!fichier) return;
      annoncer(await importer(fichier));
      el.value = '';
      app.recalc();
      app.render();
    };
    app.ACT.mcExport = () => {
      const f = exporter();
      if (!f) return annoncer('Mon catalogue est vide.');
      app.telecharger(f.nom, f.texte, 'application/json');
      app.toast(`${f.nom} enregistré dans Téléchargements.`);
    };
    app.ACT.mcVider = async () => {
      const ok = globalThis.TBoite
        ? await TBoite.demander("Retirer tous les équipements de Mon catalogue ? (le catalogue intégré n'est pas touché)")
        : true;
      if (!ok) return;
      vider();
      app.recalc();
      app.render();
    };
    app.ACT.mcModele = () => {
      const m = modele();
      app.blob(m.nom, TSEchanges.xlsx(m.feuilles.map((f) => ({ nom: f.nom, lignes: f.lignes, larg: f.largeurs })), 'Mon catalogue'));
    };
    const vue = app.VUES.bibliotheque;
    if (vue) app.VUES.bibliotheque = (S) => carte() + vue(S);
  }
  if (globalThis.TSApp) brancherSurLApplication(globalThis.TSApp);

  return { COLS, depuisLignes, completer, importer, importerContenu, exporter, vider, modele, carte };
})();
