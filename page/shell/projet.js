'use strict';
/**
 * TSProjet — the project document: everything the user enters about one installation, saved whole as a
 * `.tsolar` file (the document's JSON, indented one space, signed by "app" and "format").
 *
 * - `nouveau(systeme = "hybride")` → a new document with every default;
 * - `exemple()` → the built-in example "Villa Limete – système hybride" (ten loads, four obstacles);
 * - `meteoDemo()` → the demonstration weather set the shell gives the example;
 * - `recouvrir(doc)` → a new document of the file's system with the file's top-level keys laid over it
 *   (a section present in the file replaces the default section whole);
 * - `lire(texte)` → the parsed document, or null when the text is not JSON of this program;
 * - `texte(doc)` → the file text.
 * Lengths in metres, angles in degrees, powers in watts.
 */
globalThis.TSProjet = (() => {
  const APP = 'Tessaro 3D Solar';
  const FORMAT = 1;
  const SYSTEMES = ['reseau', 'hybride', 'autonome', 'secours', 'telecom', 'pompage', 'lampadaire', 'centrale'];

  /** Today as YYYY-MM-DD (UTC). */
  const aujourdhui = () => new Date().toISOString().slice(0, 10);

  /**
   * The defaults of every section: one JSON file of the engine (core/data/projet.json), which the
   * engine lays under a project it reads and the bundler writes into the page as `TS_PROJET_NOUVEAU`.
   */
  const DEFAUTS = globalThis.TS_PROJET_NOUVEAU;

  /** @param {string} [systeme] */
  function nouveau(systeme = 'hybride') {
    return { ...structuredClone(DEFAUTS), date: aujourdhui(), systeme: SYSTEMES.includes(systeme) ? systeme : 'hybride' };
  }

  const charge = (nom, w, pic, h, nuit, qte, prio) => ({ nom, w, pic, h, nuit, qte, prio, dc: false });

  function exemple() {
    const p = nouveau('hybride');
    p.nom = 'Villa Limete – système hybride';
    p.client = 'Client exemple';
    p.adresse = 'Limete, Kinshasa';
    p.site.ville = 'Kinshasa';
    p.groupe.kva = 5;
    p.obstacles = [
      { type: 'maison2', x: -14, z: 2, rot: 0 },
      { type: 'manguier', x: 7, z: -11, rot: 0 },
      { type: 'poteau', x: -6, z: 9, rot: 0 },
      { type: 'mur', x: 0, z: 10, rot: 0 },
    ];
    p.besoins = [
      charge('Lampe LED 9 W', 9, 1, 5, 0.8, 14, true),
      charge('Réfrigérateur-congélateur', 250, 5, 12, 0.5, 1, true),
      charge('Téléviseur LED 43"', 80, 1, 6, 0.6, 2, true),
      charge('Box internet / routeur Wi-Fi', 12, 1, 24, 0.5, 1, true),
      charge('Ordinateur portable', 65, 1, 6, 0.2, 2, true),
      charge('Ventilateur sur pied', 60, 1.5, 8, 0.5, 3, true),
      charge('Climatiseur 9 000 BTU inverter', 850, 1.5, 4, 0.5, 1, false),
      charge('Fer à repasser', 1200, 1, 0.5, 0.2, 1, false),
      charge('Pompe de surface 0,75 kW', 750, 3, 1, 0, 1, true),
      charge('Caméra IP', 6, 1, 24, 0.5, 4, true),
    ];
    return p;
  }

  /** Monthly demonstration weather at the default position [kWh/m²/day, °C]. */
  function meteoDemo() {
    return {
      source: 'demo',
      nom: 'Valeurs indicatives de démonstration – téléchargez NASA POWER ou PVGIS pour une vraie étude',
      date: '—',
      lat: -4.325,
      lon: 15.322,
      ghi: [4.6, 4.8, 4.9, 4.8, 4.6, 4.3, 4.0, 4.2, 4.4, 4.5, 4.5, 4.4],
      t: [26, 26.5, 26.5, 26.5, 26, 24, 23, 24, 25.5, 26, 26, 26],
      tmax: [31, 32, 32, 32, 31, 29, 28, 29, 31, 31, 31, 31],
      tmin: [22, 22, 22, 22, 22, 20, 18, 19, 21, 22, 22, 22],
      pluie: null,
    };
  }

  /** The example as the shell opens it: demonstration weather, marked as the example. */
  function exempleOuvert() {
    const p = exemple();
    p.meteo = meteoDemo();
    p.exemple = true;
    return p;
  }

  /** @param {Record<string, unknown>} doc a parsed file carrying this program's signature */
  function recouvrir(doc) {
    return Object.assign(nouveau(typeof doc.systeme === 'string' ? doc.systeme : 'hybride'), doc);
  }

  /** @param {string} texte @returns {Record<string, any>|null} */
  function lire(texte) {
    let doc;
    try {
      doc = JSON.parse(texte);
    } catch {
      return null;
    }
    return doc && typeof doc === 'object' && !Array.isArray(doc) && doc.app === APP ? doc : null;
  }

  /** @param {object} doc */
  const texte = (doc) => JSON.stringify(doc, null, 1);

  return { APP, FORMAT, SYSTEMES, nouveau, exemple, exempleOuvert, meteoDemo, recouvrir, lire, texte };
})();
