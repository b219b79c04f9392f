'use strict';
/**
 * TSEcrans — what the result screens share: numbers that may be missing ("—"), tables, SVG charts
 * built as strings, the price of a bill-of-materials line, guarded engine calls and the wrapping of a
 * shell view.
 *
 * Every text that reaches the page goes through `h`; chart labels included. A chart gets plain
 * numbers and draws nothing for a series that is absent or not numeric.
 */
globalThis.TSEcrans = (() => {
  const { h, nf } = TSFormat;
  const TIRET = '—';

  /** The value as a finite number, else null. @param {unknown} v @returns {number|null} */
  function nombre(v) {
    const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
    return Number.isFinite(n) ? n : null;
  }

  /**
   * A number in French with d decimals and its unit, "—" when it is missing.
   * @param {unknown} v @param {number} [d] @param {string} [unite]
   */
  function fmt(v, d = 0, unite = '') {
    const n = nombre(v);
    if (n === null) return TIRET;
    return unite ? `${nf(n, d)} ${unite}` : nf(n, d);
  }

  /** A fraction (0.812) as a percentage with d decimals ("81,2 %"), "—" when missing. */
  const pct = (v, d = 1) => (nombre(v) === null ? TIRET : `${nf(nombre(v) * 100, d)} %`);

  /** An HTML cell: a text to escape, or {html} already built, with an optional class. */
  function cellule(c, balise) {
    if (c && typeof c === 'object' && 'html' in c) {
      const classe = c.classe ? ` class="${h(c.classe)}"` : '';
      return `<${balise}${classe}>${c.html}</${balise}>`;
    }
    return `<${balise}>${h(c)}</${balise}>`;
  }

  /**
   * A table; cells are texts (escaped here) or {html, classe}.
   * @param {unknown[]} entetes @param {unknown[][]} lignes @param {{classe?: string, pied?: unknown[]}} [o]
   */
  function tableau(entetes, lignes, o = {}) {
    const tete = `<thead><tr>${entetes.map((c) => cellule(c, 'th')).join('')}</tr></thead>`;
    const corps = `<tbody>${lignes.map((l) => `<tr>${l.map((c) => cellule(c, 'td')).join('')}</tr>`).join('')}</tbody>`;
    const pied = o.pied ? `<tfoot><tr>${o.pied.map((c) => cellule(c, 'td')).join('')}</tr></tfoot>` : '';
    return `<table class="table${o.classe ? ` ${h(o.classe)}` : ''}">${tete}${corps}${pied}</table>`;
  }

  /** Key figures: pairs [label, value text]. */
  function chiffres(paires) {
    return `<div class="chiffres">${paires.map(([l, v]) =>
      `<div class="chiffre"><small>${h(l)}</small><b>${h(v)}</b></div>`).join('')}</div>`;
  }

  const bloc = (titre, html) => `<div class="bloc"><h2>${h(titre)}</h2>${html}</div>`;
  const vide = (texte) => `<p class="vide">${h(texte)}</p>`;
  const message = (niveau, texte) => `<p class="message ${h(niveau)}">${h(texte)}</p>`;

  // ---- SVG charts ---------------------------------------------------------------------------------------

  const LARGEUR = 640;
  const HAUTEUR = 220;
  const MARGE = { g: 48, d: 12, h: 12, b: 26 };

  /** A round step for an axis from 0 to max (1, 2 or 5 × a power of ten, about 4 graduations). */
  function pasAxe(max) {
    if (!(max > 0)) return 1;
    const brut = max / 4;
    const p = 10 ** Math.floor(Math.log10(brut));
    return [1, 2, 5, 10].map((k) => k * p).find((s) => s >= brut);
  }

  /** The value range of an axis covering every value and 0, in whole steps. */
  function echelle(valeurs) {
    const max = Math.max(0, ...valeurs);
    const min = Math.min(0, ...valeurs);
    const pas = pasAxe(Math.max(max, -min));
    return { haut: Math.ceil(max / pas) * pas || pas, bas: Math.floor(min / pas) * pas, pas };
  }

  const arrondi = (v) => Math.round(v * 10) / 10;

  /** Horizontal grid lines and their values. */
  function axe(e, y) {
    let html = '';
    for (let v = e.bas; v <= e.haut + e.pas / 2; v += e.pas) {
      const yy = arrondi(y(v));
      html += `<line class="grille-axe" x1="${MARGE.g}" x2="${LARGEUR - MARGE.d}" y1="${yy}" y2="${yy}"/>`
        + `<text class="valeur-axe" x="${MARGE.g - 6}" y="${yy + 4}" text-anchor="end">${h(nf(v))}</text>`;
    }
    return html;
  }

  function cadreSvg(titre, contenu, legende = '') {
    return `<figure class="graphe"><svg viewBox="0 0 ${LARGEUR} ${HAUTEUR}" role="img" aria-label="${h(titre)}">${contenu}</svg>${legende}</figure>`;
  }

  function legendeDe(series) {
    return `<figcaption class="legende">${series.map((s, i) =>
      `<span><i class="serie-${i}"></i>${h(s.nom)}</span>`).join('')}</figcaption>`;
  }

  /**
   * Bars, one group per label, one bar per series; negative values go below the zero line.
   * @param {string[]} etiquettes @param {{nom: string, valeurs: unknown[]}[]} series @param {string} titre
   */
  function barres(etiquettes, series, titre) {
    const propres = series.map((s) => ({ nom: s.nom, valeurs: etiquettes.map((_, i) => nombre(s.valeurs && s.valeurs[i]) ?? 0) }));
    const e = echelle(propres.flatMap((s) => s.valeurs));
    const hUtile = HAUTEUR - MARGE.h - MARGE.b;
    const y = (v) => MARGE.h + ((e.haut - v) / (e.haut - e.bas)) * hUtile;
    const pasX = (LARGEUR - MARGE.g - MARGE.d) / Math.max(1, etiquettes.length);
    const largeurBarre = (pasX * 0.7) / Math.max(1, propres.length);
    const pasEtiquette = etiquettes.length > 12 ? 2 : 1;
    let html = axe(e, y);
    etiquettes.forEach((etiquette, i) => {
      const x0 = MARGE.g + i * pasX + pasX * 0.15;
      propres.forEach((s, k) => {
        const v = s.valeurs[i];
        const haut = y(Math.max(0, v));
        const bas = y(Math.min(0, v));
        html += `<rect class="serie-${k}${v < 0 ? ' negatif' : ''}" x="${arrondi(x0 + k * largeurBarre)}" y="${arrondi(haut)}" width="${arrondi(largeurBarre)}" height="${arrondi(bas - haut)}"><title>${h(`${etiquette} : ${nf(v, 1)}`)}</title></rect>`;
      });
      if (i % pasEtiquette === 0) html += `<text class="etiquette-axe" x="${arrondi(MARGE.g + (i + 0.5) * pasX)}" y="${HAUTEUR - 8}" text-anchor="middle">${h(etiquette)}</text>`;
    });
    return cadreSvg(titre, html, legendeDe(propres));
  }

  /**
   * Curves over the same abscissa (labels), all on one axis from 0.
   * @param {string[]} etiquettes @param {{nom: string, valeurs: unknown[]}[]} series @param {string} titre
   */
  function courbes(etiquettes, series, titre) {
    const propres = series.map((s) => ({ nom: s.nom, valeurs: etiquettes.map((_, i) => nombre(s.valeurs && s.valeurs[i])) }));
    const e = echelle(propres.flatMap((s) => s.valeurs.filter((v) => v !== null)));
    const hUtile = HAUTEUR - MARGE.h - MARGE.b;
    const y = (v) => MARGE.h + ((e.haut - v) / (e.haut - e.bas)) * hUtile;
    const n = Math.max(1, etiquettes.length - 1);
    const x = (i) => MARGE.g + (i / n) * (LARGEUR - MARGE.g - MARGE.d);
    // Sparse labels (one per day of a week) are all drawn; dense ones (hours) about twelve of them.
    const nEtiquettes = etiquettes.filter((t) => t !== '').length;
    const pasEtiquette = nEtiquettes <= 12 ? 1 : Math.max(1, Math.ceil(etiquettes.length / 12));
    let html = axe(e, y);
    etiquettes.forEach((etiquette, i) => {
      if (etiquette !== '' && i % pasEtiquette === 0) html += `<text class="etiquette-axe" x="${arrondi(x(i))}" y="${HAUTEUR - 8}" text-anchor="middle">${h(etiquette)}</text>`;
    });
    propres.forEach((s, k) => {
      const points = s.valeurs.map((v, i) => (v === null ? null : `${arrondi(x(i))},${arrondi(y(v))}`)).filter(Boolean);
      if (points.length) html += `<polyline class="trace serie-${k}" points="${points.join(' ')}"/>`;
    });
    return cadreSvg(titre, html, legendeDe(propres));
  }

  /** A horizontal bar of a share (0–1) for the loss cascade. */
  function jauge(part, classe = '') {
    const p = Math.max(0, Math.min(1, Math.abs(nombre(part) ?? 0)));
    return `<span class="jauge ${h(classe)}"><i style="width:${arrondi(p * 100)}%"></i></span>`;
  }

  // ---- prices ---------------------------------------------------------------------------------------------

  /**
   * The unit price of a bill-of-materials line, by the engine's rule: the project's price list, else the
   * price of the equipment record named in the designation, else the indicative price (flagged), else none.
   * @param {object} P @param {object} R @param {{nom: string, dim?: string}} ligne
   * @returns {{prix: number, source: 'saisi'|'fiche'|'indicatif'|'aucun'}}
   */
  function prixLigne(P, R, ligne) {
    const r = appelSur('TSDim.prixLigne', [P || {}, R || {}, { nom: String(ligne.nom ?? ''), dim: String(ligne.dim ?? '') }]);
    return r && Number.isFinite(r.prix) ? r : { prix: 0, source: 'aucun' };
  }

  /** Every line priced, with its total, and the sum. */
  function chiffrer(P, R) {
    const lignes = (Array.isArray(R.nomenclature) ? R.nomenclature : []).map((l) => {
      const p = prixLigne(P, R, l);
      return { ...l, prix: p.prix, source: p.source, total: p.prix * (nombre(l.q) ?? 0) };
    });
    return { lignes, total: lignes.reduce((s, l) => s + l.total, 0) };
  }

  // ---- engine and shell ----------------------------------------------------------------------------------

  /** An engine call whose refusal or absence gives null (the screen then shows its empty state). */
  function appelSur(nom, args) {
    try {
      const r = globalThis.TSCore ? TSCore.appel(nom, args) : null;
      return r && typeof r === 'object' && !Array.isArray(r) && 'erreur' in r ? null : r ?? null;
    } catch {
      return null;
    }
  }

  /**
   * Replaces, in a view's HTML, the block titled `titre` that only holds a waiting text by new HTML;
   * without such a block the new HTML goes at the end of the tab's frame.
   */
  function remplacerBloc(html, titre, nouveau) {
    const debut = `<div class="bloc"><h2>${h(titre)}</h2><p class="vide">`;
    const i = html.indexOf(debut);
    if (i >= 0) {
      const fin = html.indexOf('</div>', i);
      if (fin > i) return html.slice(0, i) + nouveau + html.slice(fin + 6);
    }
    const cadreFin = html.lastIndexOf('</section>');
    return cadreFin >= 0 ? html.slice(0, cadreFin) + nouveau + html.slice(cadreFin) : html + nouveau;
  }

  /** The tab frame of the shell (title and section), or a plain one without the shell. */
  function cadre(id, contenu) {
    if (globalThis.TSVues && typeof TSVues.cadre === 'function') return TSVues.cadre(id, contenu);
    return `<section class="cadre-onglet">${contenu}</section>`;
  }

  /**
   * An SVG drawing rasterised at `largeur` × `hauteur` pixels on white (diagram and plate exports).
   * @param {string} svg its text, sized for those pixels @returns {Promise<string>} the PNG in base64
   */
  function pngDeSvg(svg, largeur, hauteur) {
    return new Promise((resoudre, rejeter) => {
      const img = new Image();
      img.onload = () => {
        try {
          const c = document.createElement('canvas');
          c.width = largeur;
          c.height = hauteur;
          const g = c.getContext('2d');
          g.fillStyle = '#fff';
          g.fillRect(0, 0, c.width, c.height);
          g.drawImage(img, 0, 0, c.width, c.height);
          resoudre(c.toDataURL('image/png').split(',')[1]);
        } catch (e) {
          rejeter(e);
        }
      };
      img.onerror = () => rejeter(new Error('image'));
      img.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
    });
  }

  /**
   * Without the host: a new window shows the document and opens the browser's print dialog.
   * @returns {boolean} false when the browser blocked the window
   */
  function imprimerDansFenetre(html) {
    const w = window.open('', '_blank');
    if (!w) return false;
    w.document.open();
    w.document.write(html);
    w.document.close();
    setTimeout(() => w.print(), 400);
    return true;
  }

  /** @type {WeakMap<object, object>} R.moteur → the same results with their hourly series */
  const complets = new WeakMap();

  /**
   * R with the engine's results whole: the page receives them without their hourly series (a tenth of
   * the text), which stay in the engine's cache under `R.moteur.cle`; the readers of every hour (the
   * dossier's heat maps, the hourly export, the comparison with an hourly export) take them from there.
   * R itself when there is no engine result or the cache no longer holds it.
   */
  function avecSeries(R) {
    const M = R && R.moteur;
    if (!M || typeof M.cle !== 'string') return R;
    if (!complets.has(M)) {
      const entier = appelSur('TSMoteur.complet', [M.cle]);
      complets.set(M, entier && typeof entier === 'object' ? entier : M);
    }
    return { ...R, moteur: complets.get(M) };
  }

  return {
    TIRET, nombre, avecSeries, fmt, pct, tableau, chiffres, bloc, vide, message, barres, courbes, jauge, echelle,
    prixLigne, chiffrer, appelSur, remplacerBloc, cadre, pngDeSvg, imprimerDansFenetre,
  };
})();
