'use strict';
/**
 * TSSchemas — the single-line diagram as the screens and the dossiers take it: the 2D sheet of TSUni
 * (or the list of missing data), or the illustrated diagram for pumping, street lights and on request;
 * the A3 page block for the dossiers; the DXF; the terminal-by-terminal wiring list; and the small
 * helpers of the diagram block (departures typed as "nom ; calibre", safe export file names).
 */
globalThis.TSSchemas = (() => {
  const { h } = TSFormat;
  const NOMS = TSUniModele.DESCRIPTIONS;

  /** "2d" (default) or "illustre". */
  const presentation = (P) => ((P.uni && P.uni.pres) === 'illustre' ? 'illustre' : '2d');

  /** The 2D sheet is drawn for every system but pumping and street lights, when the presentation is 2D. */
  const avec2D = (P) => presentation(P) === '2d' && typeof TSUni === 'object' && !['pompage', 'lampadaire'].includes(P.systeme);

  /** Options of the sheet from the project: model, format, site, company block, study date. */
  function options(P, o = {}) {
    const uni = P.uni || {};
    const date = /^\d{4}-\d{2}-\d{2}$/.test(String(P.date || '')) ? `${P.date}T12:00:00` : undefined;
    return { modele: uni.modele || 'complet', format: uni.format || '', date, ...o };
  }

  function unifilaire2D(P, R, o) {
    return TSUni.generer(P, R, options(P, o));
  }

  const unifilaireIllustre = (P, R) => TSIllustre.svg(P, R || {});

  /** The HTML to show: the 2D SVG, or the missing-data block, or the illustrated SVG. */
  function unifilaire(P, R, o) {
    if (!avec2D(P)) return unifilaireIllustre(P, R);
    const r = unifilaire2D(P, R, o);
    return r.ok ? r.svg : TSUni.manquantsHtml(r.manquants);
  }

  /** The 2D sheet on an A3 page block of 404 × 266 mm for the dossiers ('' when it cannot be drawn). */
  function unifilaireDossier(P, R, o) {
    if (!avec2D(P)) return '';
    const r = unifilaire2D(P, R, o);
    if (!r.ok) return TSUni.manquantsHtml(r.manquants);
    const svg = TSUni.svg(r.feuille, { police: true }).replace(/ width="[^"]*" height="[^"]*"/, ' width="404mm" height="266mm" preserveAspectRatio="xMidYMid meet"');
    return `<div class="schema-dossier" style="width:404mm;height:266mm;page-break-inside:avoid">${svg}</div>`;
  }

  /** The DXF of the 2D sheet, or of the illustrated diagram converted in the page; null when there is none. */
  function unifilaireDxf(P, R, o) {
    if (!avec2D(P)) return typeof document === 'object' ? TSSvgDxf.convertir(unifilaireIllustre(P, R)) : null;
    const r = unifilaire2D(P, R, o);
    return r.ok ? TSUni.dxf(r.feuille) : null;
  }

  /**
   * Departures typed one per line as "nom ; calibre": the digits after the semicolon form the rating,
   * a line without a semicolon keeps no rating, empty lines are dropped.
   * @param {string} texte @returns {{nom: string, cal: number}[]}
   */
  function departs(texte) {
    return String(texte ?? '').split(/\r?\n/).map((l) => l.trim()).filter(Boolean).map((l) => {
      const i = l.indexOf(';');
      if (i < 0) return { nom: l, cal: 0 };
      const chiffres = l.slice(i + 1).replace(/\D/g, '');
      return { nom: l.slice(0, i).trim(), cal: chiffres ? Number(chiffres) : 0 };
    }).filter((d) => d.nom);
  }

  const texteDeparts = (liste) => (Array.isArray(liste) ? liste.map((d) => (d.cal ? `${d.nom} ; ${d.cal}` : d.nom)).join('\n') : '');

  /** An export file name: no path separators, control or reserved characters ("Schema_unifilaire" when empty). */
  function nomExport(base, extension) {
    const propre = String(base ?? '').replace(/[\u0000-\u001f\u007f/\\:*?"<>|]+/g, '_').replace(/^[\s.]+|[\s.]+$/g, '').slice(0, 120);
    return `${propre || 'Schema_unifilaire'}.${extension}`;
  }

  return {
    unifilaire, unifilaire2D, unifilaireDossier, unifilaireDxf, unifilaireIllustre, presentation, avec2D, options, departs, texteDeparts,
    nomExport, NOMS, cablage: TSIllustre.cablage, archi: TSIllustre.archi,
  };
})();
