'use strict';
/**
 * The tab views built from a results object: the figures they show, their empty states when a member
 * of R is missing, the escaping of every user text, and their actions (appliance library, CSV).
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger, exempleR } = require('./essai-outils.js');
const { NOMS, etatEssai } = require('../shell/contrat-essai.js');

const { TSApp, reponses } = charger();
const { VUES, ACT } = TSApp;

const PIEGE = '<img src=x onerror=alert(1)>';
/** The example's panel line of the bill of materials, priced by the test project. */
const PANNEAU = exempleR().nomenclature.find((l) => l.cat === 'Panneaux').nom;

function projet() {
  return {
    systeme: 'hybride',
    besoins: [{ nom: PIEGE, w: 100, pic: 1, h: 5, nuit: 0.5, qte: 2, prio: true, dc: false }],
    eco: { devise: 'USD', prix: { [PANNEAU]: 110 }, pose: 500, transport: 100 },
  };
}

/** Renders a tab for a project and results, as the shell does. */
function rendre(id, R, P = projet(), extra = {}) {
  Object.assign(TSApp.S, { p: P, R, essai: {}, heure: 12, simMois: null }, extra);
  return VUES[id](TSApp.S);
}

const ONGLETS = ['besoins', 'materiel', 'cablage', 'simulation', 'nomenclature', 'economie'];

test('each tab shows its main figures as the core computed them, for every test project', () => {
  const { nf, h } = TSFormat;
  const attendus = (R) => ({
    besoins: R.lamp || R.pomp ? [] : ['Énergie par jour', `${nf(R.B.Ejour)} Wh`, `Foisonnement ${nf(R.B.simult, 1)}`],
    materiel: R.prop && R.prop.nPan > 0 ? [`${nf(R.prop.kwc, 2)} kWc`, h(`${R.ond.fab} ${(R.ond.unite || R.ond).mod}`), ...(R.prop.notes.length ? ['Justifications'] : []),
      `<b>${R.chaines.ns}</b>`, `<b>${R.chaines.nStr}</b>`] : [],
    cablage: R.cables.lignes.length ? ['Câbles et protections', h(R.cables.lignes[0][1])] : [],
    simulation: R.moteur && R.moteur.prod ? [`${nf(R.moteur.prod.eGrid)} kWh/an`, `${nf(R.moteur.prod.pr * 100, 1)} %`] : [],
    nomenclature: R.nomenclature.length ? [h(R.nomenclature[0].nom), 'Coût total'] : [],
    economie: R.moteur && R.moteur.fin ? ['Valeur actuelle nette (VAN)', `${nf(R.eco.invest)} USD`] : [],
  });
  for (const nom of NOMS) {
    const R = exempleR(nom);
    const P = projet();
    P.systeme = etatEssai(nom).P.systeme;
    for (const id of ONGLETS) {
      const html = rendre(id, R, P);
      for (const texte of attendus(R)[id]) assert.ok(html.includes(texte), `${nom}, ${id} : ${texte}`);
      assert.doesNotMatch(html, /NaN|undefined|\[object Object\]/, `${nom}, ${id}`);
    }
  }
});

test('with an empty R every tab renders its empty state instead of failing', () => {
  const attendus = {
    besoins: 'Le bilan apparaît dès que les appareils sont décrits.',
    materiel: 'La proposition apparaît dès que les besoins et la météo sont connus.',
    cablage: 'Les câbles apparaissent dès que les chaînes et les onduleurs sont dimensionnés.',
    simulation: 'Le calcul se fait dès que le champ et l&#39;onduleur sont dimensionnés.',
    nomenclature: 'La nomenclature apparaît dès que le matériel est dimensionné.',
    economie: 'L&#39;analyse économique apparaît dès que la simulation 8 760 h a tourné.',
  };
  // Before the first recalculation the shell holds an empty R; a new project without loads or weather
  // has nothing sized yet.
  for (const [nom, R] of [['avant calcul', {}], ['vide', exempleR('vide')]]) {
    for (const id of ONGLETS) assert.ok(rendre(id, R, etatEssai('vide').P).includes(attendus[id]), `${nom}, ${id}`);
  }
  const R = exempleR();
  R.moteur.erreurs.push('production : <x>');
  assert.ok(rendre('simulation', R).includes('Moteur de calcul : production : &lt;x&gt;'));
});

test('user texts of the project and of R are escaped on every tab', () => {
  const R = exempleR();
  R.prop.notes.push(PIEGE);
  R.chaines.erreurs.push(PIEGE);
  R.cables.lignes.push([PIEGE, '', '', '', '']);
  R.nomenclature.push({ cat: PIEGE, nom: PIEGE, q: 1, u: 'pce', dim: PIEGE });
  R.moteur.cascade.push([PIEGE, 1, 'kWh', -1]);
  R.moteur.fin.scenarios[0].nom = PIEGE;
  for (const id of ONGLETS) {
    const html = rendre(id, R, projet(), { essai: { 0: true } });
    assert.ok(!html.includes('<img'), `${id} lets a tag through`);
  }
});

test('quantities, units and economy figures that the study cannot give read "—" or "> n ans"', () => {
  // A project with nothing to pay back: no payback time, no cost per kWh.
  const vide = rendre('economie', exempleR('vide'));
  assert.match(vide, /Temps de retour<\/small><b>—/);
  assert.match(vide, /Coût du kWh sur 25 ans<\/small><b>—/);
  // A project with scenarios that never pay back, and one without a rate of return.
  const R = exempleR('hemisphere-sud');
  const scenarios = R.moteur.fin.scenarios;
  assert.ok(scenarios.some((s) => s.eco.retour === null) && scenarios.some((s) => s.eco.tri === null), 'the example still has such scenarios');
  const eco = rendre('economie', R);
  assert.ok(eco.includes('&gt; 25 ans'));
  assert.match(eco, /<td>[^<]*USD<\/td><td>—<\/td>/);
  // Each scenario's investment is the number the analysis gives, with the estimate's source.
  for (const s of scenarios) assert.ok(eco.includes(`<td>${TSFormat.nf(s.capex)} USD</td>`), s.id);
  assert.ok(eco.includes(`Investissement : ${TSFormat.h(R.moteur.fin.capex.src)}`));
  const metres = R.nomenclature.find((l) => l.u === 'm' && !Number.isInteger(l.q * 1));
  assert.ok(rendre('nomenclature', R).includes(TSFormat.nf(metres.q, 1)), 'metres keep one decimal');
});

test('the investment adds the priced bill of materials to installation, transport and other costs', () => {
  const R = exempleR();
  const inv = TSEcranEconomie.investissement(projet(), R);
  const prix = (l) => TSCore.appel('TSDim.prixLigne', [projet(), R, l]).prix;
  const attendu = R.nomenclature.reduce((t, l) => t + l.q * prix(l), 0);
  assert.ok(prix(R.nomenclature.find((l) => l.nom === PANNEAU)) === 110, 'the typed price is used');
  assert.equal(inv.materiel, attendu);
  assert.equal(inv.total, inv.materiel + 600);
});

test('a library appliance becomes a load with its power, start factor, hours, night share and DC flag', () => {
  const P = projet();
  Object.assign(TSApp.S, { p: P, R: {} });
  const avant = TSApp.recalcs;
  ACT.besAjout({ getAttribute: () => '1' });
  assert.deepEqual(P.besoins[1], { nom: 'Lampe LED 12 V DC 5 W', w: 5, pic: 1, h: 6, nuit: 0.8, qte: 1, prio: true, dc: true });
  assert.equal(TSApp.recalcs, avant + 1);
  ACT.besAjout({ getAttribute: () => '99' });
  assert.equal(P.besoins.length, 2, 'an unknown index adds nothing');
  const vue = rendre('besoins', exempleR(), P);
  assert.ok(vue.includes('data-act="besAjout" data-i="0"') && vue.includes('Réfrigérateur &lt;A+&gt;') && !vue.includes('<A+>'));
});

test('pumping and street-light projects show their own sizing, not the loads balance', () => {
  const R = { B: { Ejour: 1 }, pomp: { kwc: 2.5, txt: 'Énergie hydraulique <calc>', pompe: { nom: 'Pompe immergée 2,2 kW' } }, lamp: { E: 480, batWh: 1800, ah: 150, wc: 200 } };
  const pompe = rendre('besoins', R, { systeme: 'pompage' });
  assert.ok(pompe.includes('2,50 kWc') && pompe.includes('&lt;calc&gt;') && pompe.includes('Pompe immergée 2,2 kW') && !pompe.includes('Énergie par jour'));
  const lampe = rendre('besoins', R, { systeme: 'lampadaire' });
  assert.ok(lampe.includes('150 Ah') && lampe.includes('1\u202f800 Wh'));
});

test('the appliance test sends the ticked loads, the hour and the PV power of that hour, and shows each level', () => {
  const appels = [];
  reponses['TSDim.essaiAppareils'] = (P, charges, heure, pv) => {
    appels.push({ charges, heure, pv });
    return [{ niveau: 'rouge', txt: 'Surcharge : 5000 W' }, ['vert', 'Fonctionnement normal']];
  };
  const R = exempleR();
  const P = projet();
  P.besoins.push({ nom: 'Frigo', w: 150, qte: 1 });
  const html = rendre('simulation', R, P, { essai: { 1: true }, heure: 12 });
  assert.deepEqual(appels, [{ charges: [P.besoins[1]], heure: 12, pv: R.sim.heures[12].pv }]);
  assert.ok(html.includes('<p class="message rouge">Surcharge : 5000 W</p>'));
  assert.ok(html.includes('<p class="message vert">Fonctionnement normal</p>'));
  delete reponses['TSDim.essaiAppareils'];
  assert.ok(rendre('simulation', R, P, { essai: { 1: true } }).includes("Le test des appareils n&#39;est pas disponible"));
});

test('the CSV of the bill of materials has a BOM, CRLF lines, ";" fields and decimal commas', () => {
  const R = exempleR();
  R.nomenclature.push({ cat: 'Pose', nom: 'Vis "inox"; M8', q: 2, u: 'pce', dim: '' });
  Object.assign(TSApp.S, { p: projet(), R });
  ACT.nomCsv();
  const { nom, texte } = TSApp.telechargements.at(-1);
  assert.equal(nom, 'Nomenclature_projet.csv');
  assert.ok(texte.startsWith('\ufeffCatégorie;Désignation;Caractéristiques;Quantité;Unité;Prix unitaire (USD);Total\r\n'));
  const lignes = texte.split('\r\n');
  const pan = R.nomenclature[0];
  assert.equal(lignes[1], `Panneaux;${PANNEAU};${pan.dim};${pan.q};${pan.u};110,00;${TSFormat.nf(110 * pan.q, 2).replace(/\s/g, '')}`);
  const metres = R.nomenclature.findIndex((l) => l.u === 'm' && !Number.isInteger(l.q * 1));
  const l = R.nomenclature[metres];
  assert.equal(lignes[metres + 1], `${l.cat};${l.nom};${l.dim};${TSFormat.nf(l.q, 1)};m;;`);
  assert.equal(lignes.at(-2), 'Pose;"Vis ""inox""; M8";;2;pce;;');
});

test('blocks computed by engine entries show when the entry answers and are left out when it refuses', () => {
  const R = exempleR();
  const blocs = () => [rendre('besoins', R).includes('Profil de charge sur 24 h'),
    rendre('nomenclature', R).includes('Durée de vie et remplacements'), rendre('materiel', R).includes('Capacité installée')];
  assert.deepEqual(blocs(), [false, false, false]);
  reponses['TSDim.profilCharge'] = (P) => Array.from({ length: 24 }, (_, i) => (P.besoins.length ? i * 10 : 0));
  reponses['TSDim.dureeVie'] = [{ id: 'panneaux', nom: 'Panneaux', duree: '25 à 30 ans', txt: 'puissance <après> 25 ans' }];
  reponses['TSDim.stockageBilan'] = { Edem: 6212, Cmin: 7812, inst: 10240, Eutile: 8142, marge: 31.07, ok: true, srcE: 'énergie', formule: 'C ≥ E' };
  assert.deepEqual(blocs(), [true, true, true]);
  assert.equal((rendre('besoins', R).match(/<rect /g) || []).length, 24, 'one bar per hour');
  assert.ok(rendre('nomenclature', R).includes('puissance &lt;après&gt; 25 ans'));
  assert.ok(rendre('materiel', R).includes('Marge de 31,1 %'));
  for (const n of ['TSDim.profilCharge', 'TSDim.dureeVie', 'TSDim.stockageBilan']) delete reponses[n];
});

test('Simulation: the typical day\'s production gives way to the engine\'s year; pumping shows no typical day', () => {
  const PRODUCTION = 'Journée type : production et consommation';
  let avecMoteur = 0;
  for (const nom of NOMS) {
    const R = exempleR(nom);
    if (!R.sim || !R.sim.heures || !R.sim.heures.length) continue;
    const html = rendre('simulation', R);
    const moteur = Boolean(R.moteur && R.moteur.prod);
    avecMoteur += moteur ? 1 : 0;
    const pompage = Boolean(R.moteur && R.moteur.pomp);
    assert.equal(html.includes('<h2>Journée type</h2>'), !pompage, nom);
    assert.equal(html.includes(PRODUCTION), !moteur, nom);
    assert.equal(html.includes('Journée type : état de charge'), !pompage, nom);
    // Without the engine's year the typical day still draws its production.
    const sansMoteur = rendre('simulation', { ...R, moteur: undefined });
    assert.ok(sansMoteur.includes(PRODUCTION) && sansMoteur.includes('Production PV'), nom);
  }
  assert.ok(avecMoteur > 0);
});
