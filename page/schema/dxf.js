'use strict';
/**
 * TDxf — the one DXF writer of the page (AutoCAD R12, "AC1009"): every export that writes DXF builds its
 * entities with these functions and hands them to `document`.
 *
 * A DXF file is a list of (group code, value) pairs, one per line, lines separated by CR LF; each entity
 * function returns its groups as text, ready to be joined. Texts are
 * written in printable ASCII only: tabs and line breaks become spaces, typographic single quotes straight
 * ones, and every other character a backslash, "U+" and four upper-case hexadecimal digits (the R12
 * notation that CAD programs turn back into the character).
 */
globalThis.TDxf = (() => {
  const f3 = (v) => (Math.round(v * 1000) / 1000).toFixed(3);
  const f2 = (v) => (Math.round(v * 100) / 100).toFixed(2);

  /** The text in printable ASCII. @param {unknown} s */
  function ascii(s) {
    let sortie = '';
    for (const c of String(s ?? '').replace(/[\t\r\n]+/g, ' ').replace(/[\u2018\u2019]/g, "'")) {
      const code = c.codePointAt(0);
      if (code >= 32 && code < 127) sortie += c;
      else if (code <= 0xffff) sortie += `\\U+${code.toString(16).toUpperCase().padStart(4, '0')}`;
      else sortie += '?';
    }
    return sortie;
  }

  const CODES = new Map();
  /** One group: the code right-aligned on three characters, then its value, each on its line. */
  function g(code, valeur) {
    let c = CODES.get(code);
    if (!c) {
      c = `${String(code).padStart(3, ' ')}\r\n`;
      CODES.set(code, c);
    }
    return `${c}${valeur}\r\n`;
  }
  const xyz = (i, x, y) => `${g(10 + i, f3(x))}${g(20 + i, f3(y))}${g(30 + i, '0.000')}`;

  /** Common groups of an entity: type and layer, then line type and colour when given. */
  function commun(type, calque, o) {
    let t = `${g(0, type)}${g(8, calque)}`;
    if (o && o.type) t += g(6, o.type);
    if (o && o.couleur != null) t += g(62, o.couleur);
    return t;
  }

  function ligne(calque, x1, y1, x2, y2, o) {
    return `${commun('LINE', calque, o)}${xyz(0, x1, y1)}${xyz(1, x2, y2)}`;
  }

  /** A polyline; `ferme` closes it, `largeur` gives it a constant width. */
  function polyligne(calque, pts, o = {}) {
    let t = `${commun('POLYLINE', calque, o)}${g(66, 1)}${xyz(0, 0, 0)}${g(70, o.ferme ? 1 : 0)}`;
    if (o.largeur) t += `${g(40, f3(o.largeur))}${g(41, f3(o.largeur))}`;
    for (const [x, y] of pts) t += `${g(0, 'VERTEX')}${g(8, calque)}${xyz(0, x, y)}`;
    return `${t}${g(0, 'SEQEND')}${g(8, calque)}`;
  }

  function cercle(calque, cx, cy, r, o) {
    return `${commun('CIRCLE', calque, o)}${xyz(0, cx, cy)}${g(40, f3(r))}`;
  }

  /** A filled quadrilateral given as [p1, p2, p3, p4] in the DXF order (p3 and p4 crossed). */
  function solide(calque, pts, o) {
    let t = commun('SOLID', calque, o);
    pts.forEach(([x, y], i) => { t += xyz(i, x, y); });
    return t;
  }

  /**
   * A text; `align` 1 centred, 2 right (the alignment point repeated), `angle` in degrees counter-clockwise.
   * @param {{align?: 0|1|2, angle?: number, couleur?: number}} [o]
   */
  function texte(calque, x, y, hauteur, contenu, o = {}) {
    let t = `${commun('TEXT', calque, o)}${xyz(0, x, y)}${g(40, f2(hauteur))}${g(1, ascii(contenu))}`;
    if (o.angle) t += g(50, f2(o.angle));
    if (o.align) t += `${g(72, o.align)}${xyz(1, x, y)}`;
    return t;
  }

  const table = (nom, entrees) => `${g(0, 'TABLE')}${g(2, nom)}${g(70, entrees.length)}${entrees.join('')}${g(0, 'ENDTAB')}`;

  /**
   * The whole file; the entities are the texts made by the functions above.
   * @param {{entete?: [string, [number, unknown][]][], lignesTypes?: {nom: string, description: string, motif: number[]}[],
   *   calques: {nom: string, couleur: number, type?: string}[], styles?: {nom: string, police: string, hauteur: number}[],
   *   entites: string[]}} d
   */
  function document(d) {
    const entete = [['$ACADVER', [[1, 'AC1009']]], ...(d.entete || [])];
    let t = `${g(0, 'SECTION')}${g(2, 'HEADER')}`;
    for (const [nom, valeurs] of entete) t += g(9, nom) + valeurs.map(([code, v]) => g(code, v)).join('');
    t += `${g(0, 'ENDSEC')}${g(0, 'SECTION')}${g(2, 'TABLES')}`;
    if (d.lignesTypes) {
      t += table('LTYPE', d.lignesTypes.map((lt) => {
        const total = lt.motif.reduce((s, v) => s + Math.abs(v), 0);
        return `${g(0, 'LTYPE')}${g(2, lt.nom)}${g(70, 0)}${g(3, ascii(lt.description))}${g(72, 65)}${g(73, lt.motif.length)}${g(40, f3(total))}`
          + lt.motif.map((v) => g(49, f3(v))).join('');
      }));
    }
    t += table('LAYER', d.calques.map((c) => `${g(0, 'LAYER')}${g(2, c.nom)}${g(70, 0)}${g(62, c.couleur)}${g(6, c.type || 'CONTINUOUS')}`));
    if (d.styles) {
      t += table('STYLE', d.styles.map((s) => `${g(0, 'STYLE')}${g(2, s.nom)}${g(70, 0)}${g(40, '0.0')}${g(41, '1.0')}${g(50, '0.0')}`
        + `${g(71, 0)}${g(42, f2(s.hauteur))}${g(3, s.police)}${g(4, '')}`));
    }
    return `${t}${g(0, 'ENDSEC')}${g(0, 'SECTION')}${g(2, 'ENTITIES')}${d.entites.join('')}${g(0, 'ENDSEC')}${g(0, 'EOF')}`;
  }

  return { ascii, ligne, polyligne, cercle, solide, texte, document, f3 };
})();
