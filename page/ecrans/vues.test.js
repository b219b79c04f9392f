'use strict';
/**
 * The tab views built from a results object: the figures they show, their empty states when a member
 * of R is missing, the escaping of every user text, and their actions (appliance library, CSV).
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger, exempleR } = require('./essai-outils.js');

const { TSApp, reponses } = charger();
const { VUES, ACT } = TSApp;

const PIEGE = '<img src=x onerror=alert(1)>';

function projet() {
  return {
    systeme: 'hybride',
    besoins: [{ nom: PIEGE, w: 100, pic: 1, h: 5, nuit: 0.5, qte: 2, prio: true, dc: false }],
    eco: { devise: 'USD', prix: { 'Novasol F443': 110 }, pose: 500, transport: 100 },
  };
}

/** Renders a tab for a project and results, as the shell does. */
function rendre(id, R, P = projet(), extra = {}) {
  Object.assign(TSApp.S, { p: P, R, essai: {}, heure: 12, simMois: null }, extra);
  return VUES[id](TSApp.S);
}

const ONGLETS = ['besoins', 'materiel', 'cablage', 'simulation', 'nomenclature', 'economie'];

test('each tab shows its main figures from the example results', () => {
  const attendus = {
    besoins: ['Énergie par jour', '9\u202f626 Wh', 'Foisonnement 0,7', 'Bibliothèque d&#39;appareils'],
    materiel: ['4,44 kWc', 'Voltra Hybride 5 kW', '1 en série × 2 en parallèle, 10,2 kWh', 'OND1', 'MPPT2', 'Justifications'],
    cablage: ['Chaînes PV → coffret DC', '0,62 %', '<td class="alerte">trop long</td>', 'message orange">Chaînes PV → coffret DC : aucune section', 'Disjoncteur AC sortie onduleur', '<div id="schema-unifilaire"></div>'],
    simulation: ['Énergie solaire disponible (P50)', '6\u202f410 kWh/an', '79,2 %', 'Limite PV du chargeur', 'Carburant', '95 L/an', 'État de charge pendant la semaine de pluie'],
    nomenclature: ['Panneaux', 'Coût total', 'data-prix="Novasol F443"', '* prix indicatif, à confirmer.'],
    economie: ['Valeur actuelle nette (VAN)', '9\u202f120 USD', '21,4 %', '4,6 ans', 'Flux de trésorerie cumulés'],
  };
  for (const id of ONGLETS) {
    const html = rendre(id, exempleR());
    for (const texte of attendus[id]) assert.ok(html.includes(texte), `${id} : ${texte}`);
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
  for (const R of [{}, { prop: {}, chaines: {}, cables: {}, moteur: { erreurs: ['production : pas de météo'] }, sim: {}, nomenclature: [] }]) {
    for (const id of ONGLETS) assert.ok(rendre(id, R).includes(attendus[id]), `${id} ${JSON.stringify(R).slice(0, 30)}`);
  }
  assert.ok(rendre('simulation', { moteur: { erreurs: ['production : <x>'] } }).includes('Moteur de calcul : production : &lt;x&gt;'));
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
  const R = exempleR();
  R.eco = { invest: 1000, gain: 0, retour: null, coutKwh: 'x' };
  const eco = rendre('economie', R);
  assert.match(eco, /Temps de retour<\/small><b>—/);
  assert.match(eco, /Coût du kWh sur 25 ans<\/small><b>—/);
  // the second scenario never pays back and has no rate of return
  assert.ok(eco.includes('&gt; 25 ans'));
  assert.match(eco, /<td>-1\u202f200 USD<\/td><td>—<\/td>/);
  const nomen = rendre('nomenclature', R);
  assert.ok(nomen.includes('31,5'), 'metres keep one decimal');
});

test('the investment adds the priced bill of materials to installation, transport and other costs', () => {
  const R = exempleR();
  const inv = TSEcranEconomie.investissement(projet(), R);
  // 10 panels at the typed 110, 1 inverter at its record's 1100, 2 batteries at 1500, 1 breaker at the indicative 91
  assert.equal(inv.materiel, 1100 + 1100 + 3000 + 91);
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
  assert.equal(lignes[1], 'Panneaux;Novasol F443;1722 × 1134 × 30 mm, 21 kg;10;pce;110,00;1100,00');
  assert.equal(lignes[4], 'Câblage DC;Câble solaire 4 mm² rouge;H1Z2Z2-K;31,5;m;;');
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
