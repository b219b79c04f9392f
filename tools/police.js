#!/usr/bin/env node
'use strict';
/**
 * The diagrams' font: Liberation Sans (Debian's fonts-liberation2, metric-compatible with Arial), regular and
 * bold. The bundler embeds the two files in the page; the diagrams measure their texts with the advance
 * widths of these same files, written once into page/schema/police-largeurs.js by
 *
 *   node tools/police.js [--dossier DOSSIER]      (rewrites page/schema/police-largeurs.js)
 *
 * The reader takes a TrueType file's units per em (head), its horizontal metrics (hhea, hmtx) and its
 * Unicode map (cmap, format 4 of the Windows Unicode BMP subtable).
 */
const fs = require('node:fs');
const path = require('node:path');

const DOSSIER_POLICES = '/usr/share/fonts/truetype/liberation2';
const FICHIERS = { regulier: 'LiberationSans-Regular.ttf', gras: 'LiberationSans-Bold.ttf' };

/** The characters the diagrams measure: Latin, Latin-1, Latin Extended-A, Greek, punctuation, currency, arrows, mathematics. */
const PLAGES = [[0x20, 0x7e], [0xa0, 0x17f], [0x391, 0x3c9], [0x2010, 0x2044], [0x20ac, 0x20ac], [0x2190, 0x2195], [0x2212, 0x2212],
  [0x2248, 0x2248], [0x2260, 0x2265]];

function tables(octets) {
  const n = octets.readUInt16BE(4);
  const t = {};
  for (let i = 0; i < n; i++) {
    const o = 12 + 16 * i;
    t[octets.toString('latin1', o, o + 4)] = { debut: octets.readUInt32BE(o + 8), longueur: octets.readUInt32BE(o + 12) };
  }
  for (const nom of ['head', 'hhea', 'hmtx', 'cmap']) if (!t[nom]) throw new Error(`table ${nom} absente`);
  return t;
}

/** Codepoint → glyph index from the format 4 subtable (platform 3, encoding 1). */
function carteUnicode(octets, cmap) {
  const nSous = octets.readUInt16BE(cmap.debut + 2);
  for (let i = 0; i < nSous; i++) {
    const o = cmap.debut + 4 + 8 * i;
    if (octets.readUInt16BE(o) !== 3 || octets.readUInt16BE(o + 2) !== 1) continue;
    const s = cmap.debut + octets.readUInt32BE(o + 4);
    if (octets.readUInt16BE(s) !== 4) continue;
    const n = octets.readUInt16BE(s + 6) / 2;
    const fins = s + 14;
    const debuts = fins + 2 * n + 2;
    const deltas = debuts + 2 * n;
    const decalages = deltas + 2 * n;
    return (c) => {
      for (let k = 0; k < n; k++) {
        const fin = octets.readUInt16BE(fins + 2 * k);
        if (c > fin) continue;
        const debut = octets.readUInt16BE(debuts + 2 * k);
        if (c < debut) return 0;
        const delta = octets.readInt16BE(deltas + 2 * k);
        const dec = octets.readUInt16BE(decalages + 2 * k);
        if (!dec) return (c + delta) & 0xffff;
        const g = octets.readUInt16BE(decalages + 2 * k + dec + 2 * (c - debut));
        return g ? (g + delta) & 0xffff : 0;
      }
      return 0;
    };
  }
  throw new Error('aucune table Unicode (format 4)');
}

/** The font's units per em and the advance of each codepoint it maps (undefined for the others). */
function lirePolice(octets) {
  const t = tables(octets);
  const unites = octets.readUInt16BE(t.head.debut + 18);
  const nMetriques = octets.readUInt16BE(t.hhea.debut + 34);
  const glyphe = carteUnicode(octets, t.cmap);
  const avanceGlyphe = (g) => octets.readUInt16BE(t.hmtx.debut + 4 * Math.min(g, nMetriques - 1));
  return { unites, avance: (c) => { const g = glyphe(c); return g ? avanceGlyphe(g) : undefined; } };
}

/** Advances of the measured characters: { unites, regulier: {code: advance}, gras: {…} }. */
function largeurs(dossier = DOSSIER_POLICES) {
  const resultat = {};
  for (const [style, fichier] of Object.entries(FICHIERS)) {
    const p = lirePolice(fs.readFileSync(path.join(dossier, fichier)));
    resultat.unites = p.unites;
    const table = {};
    for (const [a, b] of PLAGES) for (let c = a; c <= b; c++) { const v = p.avance(c); if (v !== undefined) table[c] = v; }
    resultat[style] = table;
  }
  return resultat;
}

/** The page script holding the advances, as ranges of consecutive codepoints. */
function script(l) {
  const plages = (table) => {
    const codes = Object.keys(table).map(Number).sort((a, b) => a - b);
    const liste = [];
    for (const c of codes) {
      const der = liste[liste.length - 1];
      if (der && der[0] + der[1].length === c) der[1].push(table[c]);
      else liste.push([c, [table[c]]]);
    }
    return liste.map(([c, v]) => `    [0x${c.toString(16)}, [${v.join(',')}]],`).join('\n');
  };
  return `'use strict';
/**
 * TSPoliceLargeurs — advance widths of the diagrams' font (Liberation Sans regular and bold, Arial metrics),
 * in font units (${l.unites} per em), for the characters the diagrams measure. Written by tools/police.js from
 * the font files the page embeds; do not edit by hand.
 */
globalThis.TSPoliceLargeurs = {
  unites: ${l.unites},
  regulier: [
${plages(l.regulier)}
  ],
  gras: [
${plages(l.gras)}
  ],
};
`;
}

if (require.main === module) {
  const i = process.argv.indexOf('--dossier');
  const dossier = i > 0 ? process.argv[i + 1] : DOSSIER_POLICES;
  const sortie = path.join(__dirname, '..', 'page', 'schema', 'police-largeurs.js');
  fs.writeFileSync(sortie, script(largeurs(dossier)));
  console.log(`${sortie} écrit`);
}

module.exports = { lirePolice, largeurs, DOSSIER_POLICES, FICHIERS };
