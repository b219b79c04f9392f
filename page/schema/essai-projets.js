'use strict';
/**
 * Test fixtures (Node only): three small projects with their results, shaped as the sizing produces them —
 * a hybrid house (field, strings, hybrid inverter, batteries, generator and grid behind a transfer switch),
 * a grid-tied roof with two inverters, and an off-grid site on a DC bus (inverter-charger and MPPT).
 */
const panneau = { id: 'pan', fab: 'LONGi', mod: 'Hi-MO 6 450', p: 450, voc: 41, isc: 13.9 };

function hybride() {
  const P = {
    nom: 'Villa Limete – système hybride', adresse: 'Limete, Kinshasa', auteur: 'Jean Mbala', systeme: 'hybride',
    site: { ville: 'Kinshasa' }, materiel: { nOnd: 1, nReg: 1, nbS: 1, nbP: 2, phases: 1 }, archi: { ats: true, delestage: true },
    groupe: { kva: 5 }, uni: {},
  };
  const R = {
    B: { Psimult: 2400, Pmax: 3000 },
    pan: panneau,
    ond: { fab: 'Deye', mod: 'SUN-8K-SG01LP1', kind: 'hybride', ph: 1, pac: 8000, ubat: 48, mppt: [120, 425], nmppt: 2 },
    bat: { fab: 'Deye', mod: 'SE-G5.1 Pro', chimie: 'LFP', u: 51.2, kwh: 5.12 },
    reg: null,
    chaines: { ns: 8, nStr: 2, nPan: 16, voc: 358 },
    cables: { dc: { S: 4 }, bat: { S: 35, n: 1, fusible: 200 }, ac: { S: 10, n: 1, calibre: 40, tri: false, nOnd: 1, Itot: 34.8, calT: 40, barre: 63 } },
    protections: [['Interrupteur-sectionneur DC', 2, '600 V DC, ≥ 18 A'], ['Parafoudre DC type 2', 2, 'Ucpv ≥ 500 V'], ['Parafoudre AC type 2', 1, '2P 230 V']],
    nomenclature: [{ cat: 'Panneaux', nom: 'LONGi Hi-MO 6 450', q: 16, u: 'pce', dim: '' }],
  };
  return { P, R };
}

function reseau() {
  const P = {
    nom: 'Toiture Gombe', adresse: 'Gombe', systeme: 'reseau', site: { ville: 'Kinshasa' },
    materiel: { nOnd: 2, phases: 3 }, archi: {}, groupe: { kva: 0 }, uni: {},
  };
  const R = {
    B: { Psimult: 20000 },
    pan: panneau,
    ond: { fab: 'Huawei', mod: '2 × SUN2000-20KTL-M3', kind: 'reseau', ph: 3, pac: 40000, nUnites: 2,
      unite: { fab: 'Huawei', mod: 'SUN2000-20KTL-M3', kind: 'reseau', ph: 3, pac: 20000, mppt: [160, 950], nmppt: 2 }, mppt: [160, 950], nmppt: 4 },
    bat: null,
    chaines: { ns: 18, nStr: 5, nPan: 90, voc: 800 },
    cables: { dc: { S: 6 }, ac: { S: 16, n: 1, calibre: 40, tri: true, nOnd: 2, Itot: 57.7, calT: 63, barre: 100 } },
    protections: [],
  };
  return { P, R };
}

function busdc() {
  const P = {
    nom: 'Dispensaire', systeme: 'autonome', site: { ville: 'Mbandaka' },
    materiel: { nOnd: 1, nReg: 2, nbS: 4, nbP: 2, phases: 1 }, archi: {}, groupe: { kva: 0 }, uni: {},
  };
  const R = {
    B: { Psimult: 3000 },
    pan: panneau,
    ond: { fab: 'Victron Energy', mod: 'MultiPlus-II 48/5000', kind: 'chargeur', ph: 1, pac: 4000, ubat: 48 },
    reg: { fab: 'Victron Energy', mod: 'SmartSolar MPPT 250/100', ich: 100, vmax: 250 },
    bat: { fab: 'Générique', mod: 'LFP 12,8 V 200 Ah', chimie: 'LFP', u: 12.8, kwh: 2.56 },
    chaines: { ns: 4, nStr: 4, nPan: 16, voc: 180 },
    cables: { dc: { S: 6 }, bat: { S: 70, n: 1, fusible: 125 }, ac: { S: 6, n: 1, calibre: 25, tri: false, nOnd: 1 } },
  };
  return { P, R };
}

module.exports = { hybride, reseau, busdc };
