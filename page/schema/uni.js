'use strict';
/**
 * TSUni — the design-office single-line diagram: `generer(P, R, options)` builds the electrical model,
 * draws it on an A3 sheet (A2 when A3 has conflicts and the format is automatic), places the labels,
 * dresses the sheet and checks it; `svg`, `dxf` and `pageHtml` write the sheet out.
 *
 * Every text of the sheet (project, company, equipment names typed by the user) is escaped before it
 * enters the SVG; images are data URLs of pictures only. The same inputs always give the same SVG.
 */
globalThis.TSUni = (() => {
  const F = TSFeuille;
  const Mo = TSUniModele;
  const { h } = TSFormat;

  const n2 = (v) => String(Math.round(v * 100) / 100);

  /** @param {object} P @param {object} R @param {{modele?: string, format?: string, site?: string, ent?: object, date?: string|Date, forcer?: boolean}} [options] */
  function generer(P, R, options = {}) {
    let modele;
    try {
      modele = Mo.modele(P, R, options);
      if (modele.manquants.length && !options.forcer) return { ok: false, manquants: modele.manquants, modele };
      const choisi = options.format || (P.uni && P.uni.format) || '';
      const formats = choisi === 'A3' || choisi === 'A2' ? [choisi] : ['A3', 'A2'];
      let resultat = null;
      for (const format of formats) {
        const feuille = F.creer(format);
        TSUniDessin.dessiner(feuille, modele, !choisi);
        F.placer(feuille);
        TSUniHabillage.habiller(feuille, modele, P, options);
        const conflits = F.controle(feuille);
        resultat = { ok: true, feuille, modele, conflits, format, plan: modele.plan };
        if (!conflits.length) break;
      }
      resultat.svg = svg(resultat.feuille);
      return resultat;
    } catch (e) {
      return { ok: false, manquants: [`Erreur pendant la génération du schéma : ${e && e.message ? e.message : e}`], modele };
    }
  }

  // ---- SVG -------------------------------------------------------------------------------------------

  function trait(kind) {
    const t = F.TRAITS[kind] || F.TRAITS.FIN;
    return `stroke="${t.c}" stroke-width="${t.w}"${t.d ? ` stroke-dasharray="${t.d.join(' ')}"` : ''}`;
  }

  function element(i) {
    switch (i.t) {
      case 'ligne':
        return `<polyline points="${i.pts.map(([x, y]) => `${n2(x)},${n2(y)}`).join(' ')}" fill="none" ${trait(i.kind)} stroke-linejoin="round"/>`;
      case 'rect': {
        const bord = i.sansBord ? 'stroke="none"' : trait(i.kind);
        return `<rect x="${n2(i.x)}" y="${n2(i.y)}" width="${n2(i.w)}" height="${n2(i.h)}" fill="${h(i.fill || 'none')}" ${bord}/>`;
      }
      case 'cercle': {
        const t = F.TRAITS[i.kind] || F.TRAITS.FIN;
        return `<circle cx="${n2(i.cx)}" cy="${n2(i.cy)}" r="${n2(i.r)}" fill="${i.plein ? t.c : '#fff'}" ${trait(i.kind)}/>`;
      }
      case 'texte':
        return `<text x="${n2(i.x)}" y="${n2(i.y)}" font-size="${n2(i.taille)}"${i.gras ? ' font-weight="bold"' : ''}${i.ancre !== 'start' ? ` text-anchor="${i.ancre}"` : ''} fill="${h(i.couleur)}">${h(i.texte)}</text>`;
      case 'image':
        return `<image x="${n2(i.x)}" y="${n2(i.y)}" width="${n2(i.w)}" height="${n2(i.h)}" href="${h(i.href)}"/>`;
      default:
        return '';
    }
  }

  /**
   * The sheet as SVG: millimetres of the real sheet, or pixels at `px` pixels per mm. `police` embeds the
   * diagrams' font (files, PNG, PDF); the page's own copy declares it once for inline drawings.
   */
  function svg(feuille, o = {}) {
    const l = o.px ? `${n2(feuille.Wr * o.px)}` : `${feuille.Wr}mm`;
    const hh = o.px ? `${n2(feuille.Hr * o.px)}` : `${feuille.Hr}mm`;
    return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${n2(feuille.W)} ${n2(feuille.H)}" width="${l}" height="${hh}" ${TSPolice.ATTRIBUTS}>`
      + `${o.police ? TSPolice.styleSvg() : ''}<rect x="0" y="0" width="${n2(feuille.W)}" height="${n2(feuille.H)}" fill="#fff"/>${feuille.items.map(element).join('')}</svg>`;
  }

  // ---- DXF -------------------------------------------------------------------------------------------

  const LIGNES_TYPES = [
    { nom: 'CONTINUOUS', description: 'Trait continu', motif: [] },
    { nom: 'TS_COM', description: 'Communication __ __', motif: [2.2, -1.4] },
    { nom: 'TS_SEC', description: 'Contact sec . . .', motif: [0.5, -0.9] },
    { nom: 'TS_PE', description: 'PE ___ ___', motif: [3, -1.5] },
  ];
  const CALQUES = [
    { nom: 'AC', couleur: 7 }, { nom: 'DC', couleur: 1 }, { nom: 'COM', couleur: 5, type: 'TS_COM' }, { nom: 'PE', couleur: 3, type: 'TS_PE' },
    { nom: 'TEXTES', couleur: 7 }, { nom: 'CADRE', couleur: 8 },
  ];
  const TYPE_TIRETS = { COM: 'TS_COM', SEC: 'TS_SEC', PE: 'TS_PE', GRIS: 'TS_COM' };
  const COULEUR_TEXTE = { '#c00000': 1, '#1f4e9c': 5, '#1a7f37': 3 };

  /** The sheet as a DXF R12 drawing in millimetres of the real sheet. */
  function dxf(feuille) {
    const k = feuille.k;
    const X = (x) => x * k;
    const Yf = (y) => feuille.Hr - y * k;
    const entites = [];
    const style = (kind) => {
      const o = {};
      if (TYPE_TIRETS[kind]) o.type = TYPE_TIRETS[kind];
      if (kind === 'FIN' || kind === 'GRIS') o.couleur = 7;
      return o;
    };
    for (const i of feuille.items) {
      const calque = i.t === 'texte' ? 'TEXTES' : (F.TRAITS[i.kind] || F.TRAITS.FIN).calque;
      if (i.t === 'ligne') {
        const pts = i.pts.map(([x, y]) => [X(x), Yf(y)]);
        if (pts.length === 2) entites.push(TDxf.ligne(calque, pts[0][0], pts[0][1], pts[1][0], pts[1][1], style(i.kind)));
        else entites.push(TDxf.polyligne(calque, pts, style(i.kind)));
        if (i.kind === 'BUS' || i.kind === 'BUSDC') entites.push(TDxf.polyligne(calque, pts, { largeur: i.kind === 'BUS' ? 1.5 : 1.3 }));
      } else if (i.t === 'rect' && !i.sansBord) {
        const [x0, y0, x1, y1] = [X(i.x), Yf(i.y), X(i.x + i.w), Yf(i.y + i.h)];
        entites.push(TDxf.polyligne(calque, [[x0, y0], [x1, y0], [x1, y1], [x0, y1]], { ...style(i.kind), ferme: true }));
      } else if (i.t === 'cercle') {
        const [cx, cy, r] = [X(i.cx), Yf(i.cy), i.r * k];
        entites.push(TDxf.cercle(calque, cx, cy, r, style(i.kind)));
        if (i.plein) {
          const s = 0.7 * r;
          entites.push(TDxf.solide(calque, [[cx - s, cy - s], [cx + s, cy - s], [cx - s, cy + s], [cx + s, cy + s]], style(i.kind)));
        }
      } else if (i.t === 'texte' && i.texte.trim()) {
        const align = i.ancre === 'middle' ? 1 : i.ancre === 'end' ? 2 : 0;
        entites.push(TDxf.texte('TEXTES', X(i.x), Yf(i.y), i.taille * 0.72 * k, i.texte, { align, couleur: COULEUR_TEXTE[i.couleur] }));
      }
    }
    return TDxf.document({
      entete: [['$DWGCODEPAGE', [[3, 'ANSI_1252']]], ['$INSUNITS', [[70, 4]]], ['$EXTMIN', [[10, '0.000'], [20, '0.000'], [30, '0.000']]],
        ['$EXTMAX', [[10, TDxf.f3(feuille.Wr)], [20, TDxf.f3(feuille.Hr)], [30, '0.000']]], ['$LTSCALE', [[40, '1.0']]]],
      lignesTypes: LIGNES_TYPES, calques: CALQUES, styles: [{ nom: 'STANDARD', police: 'arial.ttf', hauteur: 2.5 }], entites,
    });
  }

  // ---- pages and messages ----------------------------------------------------------------------------

  /** A printable page: the SVG at real size on a landscape page of the sheet's format, no margin. */
  function pageHtml(feuille, titre) {
    return `<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><title>${h(titre || 'Schéma unifilaire')}</title>
<style>@page{size:${feuille.format} landscape;margin:0}html,body{margin:0;padding:0;background:#fff;width:${feuille.Wr}mm;height:${feuille.Hr}mm;overflow:hidden}svg{display:block}</style></head>
<body>${svg(feuille, { police: true })}</body></html>`;
  }

  function manquantsHtml(liste) {
    return `<div class="bandeau orange schema-manquants"><b>Schéma unifilaire : données à compléter avant la génération</b>
<ul>${liste.map((t) => `<li>${h(t)}</li>`).join('')}</ul></div>`;
  }

  return {
    generer, svg, dxf, pageHtml, manquantsHtml, controle: F.controle, largeur: F.largeur, modele: Mo.modele,
    architecture: Mo.architecture, codeProjet: Mo.codeProjet, sPE: Mo.sPE, sectionPour: Mo.sectionPour,
  };
})();
