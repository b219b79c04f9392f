'use strict';
/**
 * TSNom — the names every file of a project is given.
 *
 * - `propre(texte)`: each run of characters that file names cannot hold (< > : " / \ | ? * and control
 *   characters) becomes "-", white space is collapsed, the ends trimmed, the whole cut to 90 characters;
 *   a text made only of such characters (and spaces) gives "";
 * - `nom(doc)`: the offer name when set, else the document name unless it is a generic one
 *   ("nouveau projet", "projet", "mon projet", "projet sans nom", "sans nom", any case), else "";
 * - `offre(doc)`: the offer name of a multi-site document ("" when none);
 * - `base(doc)`: propre(offer reference + " – " + name), the reference only when set, "Projet" without name;
 * - `pad(k)`: k on two digits;
 * - `site(doc, k, nomSite)`: propre(base + " – S" + pad(k + 1) + " – " + site name or "Site");
 * - `exiger(doc, suite)`: a multi-site document without an offer name first asks for one (it names every
 *   file), stores it as offer name and document name, then runs `suite`; an empty answer stops.
 */
globalThis.TSNom = (() => {
  const INTERDITS = /[<>:"/\\|?*\u0000-\u001f\u007f]+/g;
  const GENERIQUES = new Set(['nouveau projet', 'projet', 'mon projet', 'projet sans nom', 'sans nom']);

  /** @param {unknown} texte */
  function propre(texte) {
    const t = String(texte ?? '');
    if (!t.replace(INTERDITS, '').trim()) return '';
    return t.replace(INTERDITS, '-').replace(/\s+/g, ' ').trim().slice(0, 90);
  }

  const texteDe = (v) => (typeof v === 'string' ? v.trim() : '');

  /** The offer record of a multi-site or tender document. */
  const offreDe = (doc) => (doc && typeof doc.offre === 'object' && doc.offre) || {};

  const offre = (doc) => texteDe(offreDe(doc).nom);
  const reference = (doc) => texteDe(offreDe(doc).ref);

  function nom(doc) {
    const o = offre(doc);
    if (o) return o;
    const n = texteDe(doc && doc.nom);
    return GENERIQUES.has(n.toLowerCase()) ? '' : n;
  }

  function base(doc) {
    const ref = propre(reference(doc));
    const n = propre(nom(doc)) || 'Projet';
    return propre(ref ? `${ref} – ${n}` : n);
  }

  const pad = (k) => String(Math.trunc(Number(k) || 0)).padStart(2, '0');

  function site(doc, k, nomSite) {
    return propre(`${base(doc)} – S${pad(Number(k) + 1)} – ${texteDe(nomSite) || 'Site'}`);
  }

  /** A document that carries several sites. */
  const estMultiSite = (doc) => Boolean(doc && doc.multi && Array.isArray(doc.multi.sites) && doc.multi.sites.length);

  /** @param {object} doc @param {() => void} suite */
  async function exiger(doc, suite) {
    if (!estMultiSite(doc) || offre(doc)) {
      suite();
      return;
    }
    const reponse = await TBoite.saisir(
      "Nom du projet ou de l'offre (il sert à nommer tous les fichiers : projet, sites, documents, zip) :",
      texteDe(doc.nom)
    );
    const choisi = texteDe(reponse);
    if (!choisi) return;
    doc.offre = { ...offreDe(doc), nom: choisi };
    doc.nom = choisi;
    suite();
  }

  return { propre, nom, offre, base, pad, site, exiger, estMultiSite };
})();
