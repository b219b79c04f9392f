'use strict';
/**
 * TSBrouillon — draft mode: every document can be exported at any time, marked as a draft and listing the
 * points still to complete.
 *
 * The page flags `TS_BROUILLON` (draft active) and `TS_CQ_OK` (the quality control of exports counts as
 * passed) are set and cleared together and kept in local storage "ts_brouillon" ("1" or nothing).
 *
 * - `actif()`, `regler(on)`;
 * - `points(P, R)` → [heading, text] pairs, duplicates removed: first those of the registered sources
 *   (tender quality control, checks, quotation prices, in that order; see `ajouterSource`), then the
 *   missing client, the missing weather and the missing bidder profile;
 * - `pagePoints(P, R)` → the HTML section "Points à compléter avant le dépôt";
 * - `marquer(html, {filigrane})` → a whole HTML page marked as a draft (only while active, never twice):
 *   empty dashes of cells become "à compléter", dot leaders "…… (à compléter)", "à chiffrer" "à compléter",
 *   the points page goes after the cover page, and unless `filigrane` is false the "BROUILLON" watermark
 *   and the draft footer are added;
 * - `nomFichier(nom)` → the name with the prefix "BROUILLON_" on its base name while active (not twice).
 * Action `brouillon` (the header button). The page's downloads, and every export through the host's bridge
 * (PDF jobs, the save and choose dialogs), are named and marked the same way at that one place.
 */
globalThis.TSBrouillon = (() => {
  const { S, ACT, h, toast } = TSApp;
  const CLE = 'ts_brouillon';
  const PREFIXE = 'BROUILLON_';
  const MARQUE = 'ts-brouillon';
  const RANGS = ['controle', 'verifications', 'prix'];

  /** @type {Record<string, ((P: object, R: object) => [string, string][])[]>} */
  const sources = { controle: [], verifications: [], prix: [] };

  const actif = () => Boolean(globalThis.TS_BROUILLON);

  function regler(on) {
    globalThis.TS_BROUILLON = globalThis.TS_CQ_OK = Boolean(on);
    if (on) TStockage.setTexte(CLE, '1');
    else TStockage.suppr(CLE);
  }

  /**
   * Adds a source of points at its rank: "controle" (tender quality control), "verifications" (the
   * checks tab), "prix" (quotation lines).
   */
  function ajouterSource(rang, source) {
    if (!RANGS.includes(rang)) throw new Error(`rang de points inconnu : ${rang}`);
    sources[rang].push(source);
  }

  /** The bidder profile of the settings has nothing in it. */
  function profilVide() {
    const reglages = TStockage.get('tsolar_reglages', {}) || {};
    const profil = reglages.soumissionnaire;
    return !profil || typeof profil !== 'object' || Object.values(profil).every((v) => !String(v ?? '').trim());
  }

  /** The weather carries neither monthly values nor an hourly series. */
  function sansMeteo(P) {
    const m = P && P.meteo;
    if (!m || typeof m !== 'object') return true;
    const mensuelle = Array.isArray(m.ghi) && m.ghi.length === 12;
    const horaire = Object.values(m).some((v) => Array.isArray(v) && v.length >= 8760);
    return !mensuelle && !horaire;
  }

  /** @returns {[string, string][]} */
  function points(P, R) {
    const liste = [];
    for (const rang of RANGS) for (const source of sources[rang]) liste.push(...(source(P, R) || []));
    if (!String((P && P.client) || '').trim()) liste.push(['Projet', "Nom du client / maître d'ouvrage."]);
    if (sansMeteo(P)) liste.push(['Site', 'Météo du site non téléchargée (valeurs par défaut).']);
    if (profilVide()) liste.push(['Soumissionnaire', 'Profil Soumissionnaire (nom, RCCM, Id. Nat., signataire) : ⚙ Réglages → Soumissionnaire.']);
    const vus = new Set();
    const uniques = [];
    for (const [rubrique, texte] of liste) {
      const titre = rubrique || 'Général';
      const cle = `${titre}\u0000${texte}`;
      if (!vus.has(cle)) {
        vus.add(cle);
        uniques.push([titre, texte]);
      }
    }
    return uniques;
  }

  function pagePoints(P, R) {
    const liste = points(P, R);
    const corps = liste.length
      ? `<table class="ts-brouillon-table" style="width:100%;border-collapse:collapse">
<thead><tr><th>N°</th><th>Rubrique</th><th>Point</th><th>Fait</th></tr></thead>
<tbody>${liste.map(([rubrique, texte], i) => `<tr><td>${i + 1}</td><td>${h(rubrique)}</td><td>${h(texte)}</td><td>☐</td></tr>`).join('')}</tbody></table>`
      : '<p>Aucun point relevé par le contrôle : vous pouvez exporter en mode normal.</p>';
    return `<section class="ts-brouillon-points" style="page-break-before:always;page-break-after:always">
<h1>Points à compléter avant le dépôt</h1>
<p>Ce dossier est un BROUILLON de travail : il ne doit pas être déposé. Exportez-le à nouveau sans le mode brouillon une fois ces points complétés.</p>
${corps}</section>`;
  }

  const TIRETS = /^\s*(-|–|—|…|\.\.\.)\s*$/;
  const POINTILLES = /(\.{4,}|…{2,})/g;

  /** Dashes and leaders that stand for missing values, and "à chiffrer", read "à compléter". */
  function completerTextes(doc) {
    const parcours = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
    for (let n = parcours.nextNode(); n; n = parcours.nextNode()) {
      const parent = n.parentElement;
      if (!parent || parent.closest('script, style')) continue;
      if (TIRETS.test(n.nodeValue) && parent.closest('td, th, span, b, strong')) {
        n.nodeValue = 'à compléter';
        continue;
      }
      n.nodeValue = n.nodeValue.replace(POINTILLES, '…… (à compléter)').replace(/à chiffrer/g, 'à compléter');
    }
  }

  const FILIGRANE = 'position:fixed;top:50%;left:50%;transform:translate(-50%,-50%) rotate(-30deg);'
    + 'font:bold 110px sans-serif;letter-spacing:8px;color:rgba(211,47,47,0.12);z-index:9999;pointer-events:none;white-space:nowrap';
  const PIED = 'position:fixed;bottom:4mm;left:0;right:0;text-align:center;font:bold 9pt sans-serif;color:#d32f2f;z-index:9999';

  /** @param {string} html a whole page @param {{filigrane?: boolean}} [options] */
  function marquer(html, options = {}) {
    if (!actif() || typeof html !== 'string' || !/<body[\s>]/i.test(html)) return html;
    const doc = new DOMParser().parseFromString(html, 'text/html');
    if (doc.querySelector(`meta[name="${MARQUE}"]`)) return html;
    const meta = doc.createElement('meta');
    meta.setAttribute('name', MARQUE);
    meta.setAttribute('content', '1');
    doc.head.appendChild(meta);

    completerTextes(doc);
    const gabarit = doc.createElement('template');
    gabarit.innerHTML = pagePoints(S.p, S.R);
    const garde = doc.body.querySelector('.garde, .page-garde, .ao3-garde');
    if (garde) garde.after(gabarit.content);
    else doc.body.prepend(gabarit.content);

    if (options.filigrane !== false) {
      const filigrane = doc.createElement('div');
      filigrane.setAttribute('style', FILIGRANE);
      filigrane.textContent = 'BROUILLON';
      const pied = doc.createElement('div');
      pied.setAttribute('style', PIED);
      pied.textContent = 'BROUILLON – document de travail non contractuel – ne pas déposer';
      doc.body.append(filigrane, pied);
    }
    const doctype = /^\s*<!doctype/i.test(html) ? '<!DOCTYPE html>\n' : '';
    return doctype + doc.documentElement.outerHTML;
  }

  /** @param {string} nom a file name or path */
  function nomFichier(nom) {
    const texte = String(nom ?? '');
    if (!actif()) return texte;
    const coupe = Math.max(texte.lastIndexOf('/'), texte.lastIndexOf('\\')) + 1;
    const base = texte.slice(coupe);
    return base.startsWith(PREFIXE) ? texte : texte.slice(0, coupe) + PREFIXE + base;
  }

  // The page's downloads: documents get the draft name, HTML documents the draft marks. A project file
  // is not a document: it keeps its name.
  const estProjet = (nom) => /\.tsolar$/i.test(nom);
  const telecharger = TSApp.telecharger;
  const blob = TSApp.blob;
  TSApp.telecharger = (nom, texte, type) => {
    if (estProjet(nom)) return telecharger(nom, texte, type);
    const html = /html/i.test(String(type || '')) ? marquer(texte) : texte;
    return telecharger(nomFichier(nom), html, type);
  };
  TSApp.blob = (nom, contenu) => blob(estProjet(nom) ? nom : nomFichier(nom), contenu);

  // Every export through the host passes through its bridge: PDF jobs print the marked HTML, the save
  // and choose dialogs get the draft name, and an HTML text saved through the dialog is marked. A project
  // file is not a document: it keeps its name.
  const NAT = TSApp.NAT;
  if (NAT) {
    const pdf = NAT.pdf;
    const enregistrerSous = NAT.enregistrerSous;
    const choisir = NAT.choisir;
    const projetParLeDialogue = (nom, filtre) => estProjet(nom) || !filtre || filtre === 'projet';
    if (typeof pdf === 'function') NAT.pdf = (html, ...reste) => pdf.call(NAT, marquer(html), ...reste);
    if (typeof enregistrerSous === 'function') {
      NAT.enregistrerSous = (nom, texte, filtre, base64, ...reste) => {
        if (projetParLeDialogue(nom, filtre)) return enregistrerSous.call(NAT, nom, texte, filtre, base64, ...reste);
        const contenu = !base64 && filtre === 'html' ? marquer(texte) : texte;
        return enregistrerSous.call(NAT, nomFichier(nom), contenu, filtre, base64, ...reste);
      };
    }
    if (typeof choisir === 'function') {
      NAT.choisir = (nom, filtre, ...reste) => choisir.call(NAT, projetParLeDialogue(nom, filtre || 'tout') ? nom : nomFichier(nom), filtre, ...reste);
    }
  }

  ACT.brouillon = () => {
    regler(!actif());
    TSApp.render();
    toast(actif()
      ? "Mode BROUILLON : tout s'exporte, avec filigrane et liste des points à compléter."
      : 'Mode normal : contrôle qualité avant chaque export.');
  };

  regler(TStockage.get(CLE, null) === 1);

  return { actif, regler, marquer, points, pagePoints, nomFichier, ajouterSource };
})();
