'use strict';
/**
 * TSFeuille — the drawing sheet of the design-office diagrams: its format, the list of drawn items, the
 * obstacles that labels avoid, the placed text boxes, the queue of labels and the conflicts.
 *
 * All coordinates are millimetres with Y downwards. An A2 sheet is drawn as a virtual sheet 1.15 times
 * smaller and printed at 1.15 (`k`), so its texts come out larger.
 *
 * Texts are drawn in the font the page bundles (TSPolice) and measured with that font's own advance widths
 * (`largeur`), so the layout is the same on every machine and without a browser, and the overlap check
 * holds for what is really drawn. Labels are queued while drawing and placed at the end (`placer`), when every
 * obstacle is known: each tries its variants (the lines, then up to three splits of the widest line) at
 * each candidate anchor and takes the first box that stays in the drawing zone and touches nothing.
 */
globalThis.TSFeuille = (() => {
  const FORMATS = { A3: { W: 420, H: 297, k: 1 }, A2: { W: 594, H: 420, k: 1.15 } };

  /** Line kinds: colour, width (mm), dash pattern (mm) and DXF layer. */
  const TRAITS = {
    AC: { c: '#000', w: 0.45, d: null, calque: 'AC' },
    DC: { c: '#c00000', w: 0.45, d: null, calque: 'DC' },
    COM: { c: '#1f4e9c', w: 0.3, d: [2.2, 1.4], calque: 'COM' },
    SEC: { c: '#1f4e9c', w: 0.3, d: [0.5, 0.9], calque: 'COM' },
    PE: { c: '#1a7f37', w: 0.35, d: [3, 1.5], calque: 'PE' },
    PEs: { c: '#1a7f37', w: 0.35, d: null, calque: 'PE' },
    FIN: { c: '#000', w: 0.3, d: null, calque: 'AC' },
    CADRE: { c: '#000', w: 0.25, d: null, calque: 'CADRE' },
    BUS: { c: '#000', w: 1.5, d: null, calque: 'AC' },
    BUSDC: { c: '#c00000', w: 1.3, d: null, calque: 'DC' },
    GRIS: { c: '#000', w: 0.3, d: [1.5, 1], calque: 'AC' },
  };

  // ---- text measurement ---------------------------------------------------------------------------------

  /** Advances in em of the diagrams' font, regular and bold, from its metrics (TSPoliceLargeurs). */
  function tableAvances(plages, unites) {
    const t = new Map();
    for (const [debut, avances] of plages) avances.forEach((v, i) => t.set(String.fromCodePoint(debut + i), v / unites));
    return t;
  }
  const AVANCES = tableAvances(TSPoliceLargeurs.regulier, TSPoliceLargeurs.unites);
  const AVANCES_GRAS = tableAvances(TSPoliceLargeurs.gras, TSPoliceLargeurs.unites);
  /** A character the font lacks is drawn by another font: counted one em wide. */
  const AVANCE_INCONNUE = 1;

  /** Width of a text in mm, as the diagrams' font draws it (no kerning, no ligature). */
  function largeur(texte, taille, gras) {
    const table = gras ? AVANCES_GRAS : AVANCES;
    let em = 0;
    for (const c of String(texte ?? '')) em += table.get(c) ?? AVANCE_INCONNUE;
    return em * taille;
  }

  // ---- sheet -------------------------------------------------------------------------------------------

  const BANDE = 48; // bottom band (legend, notes, title block) plus its gap

  /** A blank sheet of the format "A3" or "A2". */
  function creer(format) {
    const f = FORMATS[format] || FORMATS.A3;
    const W = f.W / f.k;
    const H = f.H / f.k;
    return {
      format: FORMATS[format] ? format : 'A3', W, H, k: f.k, Wr: f.W, Hr: f.H,
      zone: { x0: 14, y0: 16, x1: W - 14, y1: H - 11 - BANDE },
      items: [], obstacles: [], boites: [], attente: [], conflits: [],
    };
  }

  const boite = (x0, y0, x1, y1) => ({ x0: Math.min(x0, x1), y0: Math.min(y0, y1), x1: Math.max(x0, x1), y1: Math.max(y0, y1) });
  const grandie = (b, m) => ({ x0: b.x0 - m, y0: b.y0 - m, x1: b.x1 + m, y1: b.y1 + m });
  /** Two boxes intersect when they overlap by more than 0.05 mm on both axes. */
  const secantes = (a, b) => Math.min(a.x1, b.x1) - Math.max(a.x0, b.x0) > 0.05 && Math.min(a.y1, b.y1) - Math.max(a.y0, b.y0) > 0.05;

  function verifierZone(f, b) {
    if (f.habillage) return; // frame, legend and title block lie outside the drawing zone by design
    const z = f.zone;
    if (b.x0 < z.x0 - 0.5 || b.y0 < z.y0 - 0.5 || b.x1 > z.x1 + 0.5 || b.y1 > z.y1 + 0.5) {
      const texte = `dessin plus grand que la zone du format ${f.format}`;
      if (!f.conflits.includes(texte)) f.conflits.push(texte);
    }
  }

  /** A polyline of a line kind; each segment becomes an obstacle. `horsZone` skips the zone check (frame). */
  function ligne(f, pts, kind = 'AC', o = {}) {
    f.items.push({ t: 'ligne', pts: pts.map(([x, y]) => [x, y]), kind });
    if (o.horsZone) return;
    for (let i = 1; i < pts.length; i++) {
      const b = boite(pts[i - 1][0], pts[i - 1][1], pts[i][0], pts[i][1]);
      f.obstacles.push(grandie(b, 0.5));
      verifierZone(f, b);
    }
  }

  /** A rectangle; `fill` a colour or none, `sansBord` for a borderless swatch. */
  function rect(f, x, y, w, h, o = {}) {
    f.items.push({ t: 'rect', x, y, w, h, kind: o.kind || 'FIN', fill: o.fill || null, sansBord: Boolean(o.sansBord) });
    if (o.horsZone) return;
    f.obstacles.push(grandie(boite(x, y, x + w, y + h), 0.4));
    verifierZone(f, boite(x, y, x + w, y + h));
  }

  function cercle(f, cx, cy, r, o = {}) {
    f.items.push({ t: 'cercle', cx, cy, r, kind: o.kind || 'FIN', plein: Boolean(o.plein) });
    f.obstacles.push(grandie(boite(cx - r, cy - r, cx + r, cy + r), 0.3));
    verifierZone(f, boite(cx - r, cy - r, cx + r, cy + r));
  }

  /** The box of one text line whose baseline is at y. */
  function boiteTexte(x, y, texte, taille, gras, ancre) {
    const w = largeur(texte, taille, gras);
    const x0 = ancre === 'middle' ? x - w / 2 : ancre === 'end' ? x - w : x;
    return { x0, y0: y - taille * 0.78, x1: x0 + w, y1: y + taille * 0.22 };
  }

  /**
   * A fixed text (frame, title block, tables, symbol letters), counted by the final check unless `libre`.
   * @param {{taille?: number, gras?: boolean, ancre?: 'start'|'middle'|'end', couleur?: string, libre?: boolean}} [o]
   */
  function texte(f, x, y, contenu, o = {}) {
    const taille = o.taille || 2.6;
    const item = { t: 'texte', x, y, texte: String(contenu ?? ''), taille, gras: Boolean(o.gras), ancre: o.ancre || 'start', couleur: o.couleur || '#000' };
    f.items.push(item);
    if (!o.libre) f.boites.push(boiteTexte(x, y, item.texte, taille, item.gras, item.ancre));
    return item;
  }

  function image(f, x, y, w, h, href) {
    f.items.push({ t: 'image', x, y, w, h, href: String(href) });
  }

  /** A zone kept free of labels (symbols). */
  function reserver(f, x0, y0, x1, y1) {
    f.obstacles.push(boite(x0, y0, x1, y1));
  }

  // ---- labels ------------------------------------------------------------------------------------------

  /**
   * Queues a label. `cands`: [x, y, 'start'|'middle'|'end', 'top'|'mid'|'bottom'] in order of preference.
   * @param {{lignes: string[], cands: [number, number, string, string][], taille?: number, gras?: boolean, taille2?: number, couleur?: string}} e
   */
  function etiquette(f, e) {
    const lignes = e.lignes.filter((l) => l !== '' && l != null).map(String);
    if (lignes.length) f.attente.push({ ...e, lignes, taille: e.taille || 2.6 });
  }

  const tailleLigne = (e, i) => (i === 0 ? e.taille : e.taille2 || e.taille);

  /** The next variant: the widest line that holds a space, split at the space nearest its middle. */
  function scinder(e, lignes) {
    let meilleure = -1;
    let w = -1;
    lignes.forEach((l, i) => {
      const lw = largeur(l, tailleLigne(e, i), e.gras && i === 0);
      if (l.includes(' ') && lw > w) { w = lw; meilleure = i; }
    });
    if (meilleure < 0) return null;
    const l = lignes[meilleure];
    let coupe = -1;
    for (let i = 0; i < l.length; i++) {
      if (l[i] === ' ' && (coupe < 0 || Math.abs(i - l.length / 2) < Math.abs(coupe - l.length / 2))) coupe = i;
    }
    const debut = l.slice(0, coupe).replace(/\s*[–-]\s*$/, '');
    const fin = l.slice(coupe + 1);
    if (!debut || !fin) return null;
    return [...lignes.slice(0, meilleure), debut, fin, ...lignes.slice(meilleure + 1)];
  }

  function variantes(e) {
    const liste = [e.lignes];
    for (let i = 0; i < 3; i++) {
      const suivante = scinder(e, liste[liste.length - 1]);
      if (!suivante) break;
      liste.push(suivante);
    }
    return liste;
  }

  /** The box of a label's lines at one candidate anchor, margins included. */
  function boiteEtiquette(e, lignes, [x, y, ha, va]) {
    let w = 0;
    let h = 0;
    lignes.forEach((l, i) => {
      w = Math.max(w, largeur(l, tailleLigne(e, i), e.gras && i === 0));
      h += tailleLigne(e, i) * 1.28;
    });
    const x0 = ha === 'middle' ? x - w / 2 : ha === 'end' ? x - w : x;
    const y0 = va === 'mid' ? y - h / 2 : va === 'bottom' ? y - h : y;
    return { x0: x0 - 0.3, y0: y0 - 0.25, x1: x0 + w + 0.3, y1: y0 + h + 0.25, tx: x0, ty: y0, w };
  }

  function libre(f, b) {
    const z = f.zone;
    if (b.x0 < z.x0 - 0.01 || b.y0 < z.y0 - 0.01 || b.x1 > z.x1 + 0.01 || b.y1 > z.y1 + 0.01) return false;
    return !f.boites.some((t) => secantes(t, b)) && !f.obstacles.some((o) => secantes(o, b));
  }

  function poser(f, e, lignes, b, ha) {
    const ancre = ha || 'start';
    const x = ancre === 'middle' ? b.tx + b.w / 2 : ancre === 'end' ? b.tx + b.w : b.tx;
    let y = b.ty;
    lignes.forEach((l, i) => {
      const taille = tailleLigne(e, i);
      y += taille * 1.28;
      f.items.push({ t: 'texte', x, y: y - taille * 0.36, texte: l, taille, gras: Boolean(e.gras && i === 0), ancre, couleur: e.couleur || '#000' });
    });
    f.boites.push(b);
  }

  /** Places every queued label; a label with no free place is drawn at its first candidate and counted. */
  function placer(f) {
    for (const e of f.attente) {
      let fait = false;
      for (const lignes of variantes(e)) {
        for (const c of e.cands) {
          const b = boiteEtiquette(e, lignes, c);
          if (libre(f, b)) {
            poser(f, e, lignes, b, c[2]);
            fait = true;
            break;
          }
        }
        if (fait) break;
      }
      if (!fait) {
        const c = e.cands[0];
        poser(f, e, e.lignes, boiteEtiquette(e, e.lignes, c), c[2]);
        f.conflits.push(`texte « ${e.lignes[0]} » sans place libre`);
      }
    }
    f.attente = [];
  }

  /** The recorded conflicts and every pair of overlapping text boxes. */
  function controle(f) {
    const liste = [...f.conflits];
    for (let i = 0; i < f.boites.length; i++) {
      for (let j = i + 1; j < f.boites.length; j++) {
        if (secantes(f.boites[i], f.boites[j])) liste.push(`textes superposés vers (${Math.round(f.boites[i].x0)} ; ${Math.round(f.boites[i].y0)}) mm`);
      }
    }
    return liste;
  }

  /** Is the box free of obstacles and texts (cable table search)? */
  function zoneLibre(f, b) {
    return !f.boites.some((t) => secantes(t, b)) && !f.obstacles.some((o) => secantes(o, b));
  }

  return {
    FORMATS, TRAITS, largeur, creer, ligne, rect, cercle, texte, image, reserver, etiquette, placer,
    controle, zoneLibre, secantes, boite, variantes,
  };
})();
