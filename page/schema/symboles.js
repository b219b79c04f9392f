'use strict';
/**
 * TSSymboles — the IEC 60617 symbols of the single-line sheet, drawn vertically on a TSFeuille sheet
 * (sizes in mm, y downwards). Each symbol reserves its zone so that labels keep clear of it.
 */
globalThis.TSSymboles = (() => {
  const F = TSFeuille;

  /** Breaker between yH and yB: contact at 35 % of the height, a small cross, the open blade. */
  function disjoncteur(f, x, yH, yB, kind = 'AC') {
    const yc = yH + 0.35 * (yB - yH);
    F.ligne(f, [[x, yH], [x, yc]], kind);
    F.ligne(f, [[x - 1.2, yc - 1.2], [x + 1.2, yc + 1.2]], 'FIN');
    F.ligne(f, [[x - 1.2, yc + 1.2], [x + 1.2, yc - 1.2]], 'FIN');
    F.ligne(f, [[x - 3.2, yc + 2.6], [x, yc + 8.2]], 'FIN');
    F.ligne(f, [[x, yc + 8.2], [x, yB]], kind);
    F.reserver(f, x - 4, yc - 1.6, x + 1.6, yc + 8.6);
  }

  /** Disconnector: as the breaker, with a bar at the contact. */
  function sectionneur(f, x, yH, yB, kind = 'DC') {
    const yc = yH + 0.35 * (yB - yH);
    F.ligne(f, [[x, yH], [x, yc]], kind);
    F.ligne(f, [[x - 1.6, yc], [x + 1.6, yc]], 'FIN');
    F.ligne(f, [[x - 3.2, yc + 2.6], [x, yc + 8.2]], 'FIN');
    F.ligne(f, [[x, yc + 8.2], [x, yB]], kind);
    F.reserver(f, x - 4, yc - 0.8, x + 2, yc + 8.6);
  }

  /** Fuse: a 2.6 × 6 rectangle on the line, centred at y. */
  function fusible(f, x, y, kind = 'DC') {
    F.rect(f, x - 1.3, y - 3, 2.6, 6, { kind: 'FIN', fill: '#fff' });
    F.ligne(f, [[x, y - 3], [x, y + 3]], kind);
  }

  /** Earth: three bars of half-widths 2.4, 1.5, 0.6, 1 mm apart, from a point at y. */
  function terre(f, x, y) {
    [2.4, 1.5, 0.6].forEach((d, i) => F.ligne(f, [[x - d, y + i], [x + d, y + i]], 'PEs'));
    F.reserver(f, x - 2.6, y - 0.3, x + 2.6, y + 2.3);
  }

  /** Surge protector in branch from (x, y): a dot, 7 mm to the right, a box with an arrow, then earth. */
  function parafoudre(f, x, y, kind = 'DC') {
    F.cercle(f, x, y, 0.6, { kind: 'FIN', plein: true });
    const xb = x + 7;
    F.ligne(f, [[x, y], [xb, y], [xb, y + 1.5]], kind);
    F.rect(f, xb - 1.6, y + 1.5, 3.2, 5.2, { kind: 'FIN', fill: '#fff' });
    F.ligne(f, [[xb, y + 2.2], [xb, y + 5.9], [xb - 0.7, y + 4.9]], 'FIN');
    F.ligne(f, [[xb, y + 6.7], [xb, y + 8.5]], 'PEs');
    terre(f, xb, y + 8.5);
    return xb;
  }

  /** PV generator: rectangle with a diagonal and a small arrow in the corner; (x, y) the top centre. */
  function generateurPV(f, x, y, l = 17, h = 12) {
    F.rect(f, x - l / 2, y, l, h, { kind: 'FIN', fill: '#fff' });
    F.ligne(f, [[x - l / 2, y + h], [x + l / 2, y]], 'FIN');
    F.ligne(f, [[x - l / 2 + 1.5, y + 1.5], [x - l / 2 + 4.5, y + 4], [x - l / 2 + 3.2, y + 4.2]], 'FIN');
  }

  /** Converter (inverter, charger, MPPT, PCS): a square of side c with a diagonal and its two signs. */
  function convertisseur(f, x, y, entree = '=', sortie = '~', c = 15) {
    F.rect(f, x - c / 2, y, c, c, { kind: 'FIN', fill: '#fff' });
    F.ligne(f, [[x - c / 2, y + c], [x + c / 2, y]], 'FIN');
    const t = Math.max(2.2, c * 0.18);
    F.texte(f, x - c / 2 + 0.24 * c, y + 0.24 * c + t * 0.4, entree, { taille: t, ancre: 'middle', libre: true });
    F.texte(f, x + c / 2 - 0.24 * c, y + c - 0.24 * c + t * 0.4, sortie, { taille: t, ancre: 'middle', libre: true });
  }

  /** Battery: four alternating bars (half-widths 4 and 2.4, 1.6 mm apart) from y. */
  function batterie(f, x, y, kind = 'DC') {
    [4, 2.4, 4, 2.4].forEach((d, i) => F.ligne(f, [[x - d, y + i * 1.6], [x + d, y + i * 1.6]], i % 2 ? 'FIN' : kind));
    F.reserver(f, x - 4.2, y - 0.3, x + 4.2, y + 5.1);
  }

  /** Grid: two overlapping circles of radius 3.2, 4.2 apart, centred at (x, y). */
  function reseau(f, x, y) {
    F.cercle(f, x - 2.1, y, 3.2, { kind: 'FIN' });
    F.cercle(f, x + 2.1, y, 3.2, { kind: 'FIN' });
  }

  /** Generator: a circle of radius 5 with "G" and "~". */
  function groupe(f, x, y) {
    F.cercle(f, x, y, 5, { kind: 'FIN' });
    F.texte(f, x, y - 0.2, 'G', { taille: 3, gras: true, ancre: 'middle', libre: true });
    F.texte(f, x, y + 3, '~', { taille: 2.6, ancre: 'middle', libre: true });
  }

  /** Transfer switch: a box with its input contacts on top and a blade to the output. */
  function inverseur(f, x, y, entrees) {
    const l = entrees >= 3 ? 26 : 20;
    F.rect(f, x - l / 2, y, l, 10, { kind: 'FIN', fill: '#fff' });
    const xs = Array.from({ length: entrees }, (_, i) => x - l / 2 + (l * (i + 1)) / (entrees + 1));
    for (const xe of xs) F.ligne(f, [[xe, y], [xe, y + 2.5]], 'FIN');
    F.ligne(f, [[x, y + 10], [x, y + 7.5], [xs[0], y + 3]], 'FIN');
    return { xs, yBas: y + 10 };
  }

  /** Cloud: a 48-point outline 0.42 times as high as wide, centred at (x, y). */
  function nuage(f, x, y, l) {
    const pts = [];
    for (let i = 0; i <= 48; i++) {
      const a = (i / 48) * 2 * Math.PI;
      const bosse = 1 + 0.08 * Math.abs(Math.sin(a * 4));
      pts.push([x + (l / 2) * Math.cos(a) * bosse, y + (l * 0.21) * Math.sin(a) * bosse]);
    }
    F.ligne(f, pts, 'COM');
  }

  /** Arrow: a line from y1 to y2 ending in a 1.6 × 3 mm head. */
  function fleche(f, x, y1, y2, kind = 'AC') {
    F.ligne(f, [[x, y1], [x, y2]], kind);
    F.ligne(f, [[x - 0.8, y2 - 3], [x, y2], [x + 0.8, y2 - 3]], 'FIN');
  }

  return { disjoncteur, sectionneur, fusible, terre, parafoudre, generateurPV, convertisseur, batterie, reseau, groupe, inverseur, nuage, fleche };
})();
