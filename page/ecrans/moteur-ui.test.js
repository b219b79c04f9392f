'use strict';
/**
 * The engine's screens on the core's results of the test projects: the comparisons with a PVsyst report
 * (its text and its 12-page PDF read by pdf.js) and a HOMER export, the weather taken from the report as one
 * undoable step, the escaping of file and column names, the electrical note.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { etatEssai, coeurNatif } = require('../shell/contrat-essai.js');

const DONNEES = path.join(__dirname, '..', '..', 'tests', 'donnees', 'validation');
const executer = (f) => vm.runInThisContext(fs.readFileSync(path.join(__dirname, '..', f), 'utf8'), { filename: f });

// The CLI ends with a non-zero code on a refusal and prints it as JSON: the page's engine answers it as a value.
globalThis.TSCore = {
  appel(nom, args) {
    const r = coeurNatif.appel(nom, args);
    if (!r || typeof r.erreur !== 'string') return r;
    try {
      return JSON.parse(r.erreur);
    } catch {
      return r;
    }
  },
};
const journal = [];
globalThis.TSApp = {
  S: { p: {}, R: {} }, ACT: {}, VUES: {}, APRES: {},
  recalc() { journal.push(['recalc', JSON.stringify(this.S.p.meteo)]); },
  render() {},
  toast(t) { journal.push(['toast', t]); },
  telecharger(nom, texte, type) { journal.push(['telecharger', nom, texte, type]); },
};
globalThis.TSErgo = { enregistrer: () => journal.push(['enregistrer', JSON.stringify(TSApp.S.p.meteo)]) };
/** The site series cache and the background download, recorded: `auto` keeps the callback it was given. */
const telechargements = [];
globalThis.TSMeteo8760 = {
  aDesCoordonnees: (s) => Boolean(s) && Number.isFinite(Number(s.lat)) && Number.isFinite(Number(s.lon)),
  enCache: () => null,
  auto: (lat, lon, suite) => telechargements.push({ lat, lon, suite }),
};
for (const f of ['shell/format.js', 'shell/nom.js', 'ecrans/commun.js', 'rapport/moteur-doc.js', 'ecrans/moteur-ui.js']) executer(f);
const { TSMoteurUI: U, TSApp: A } = globalThis;

const texteRapport = fs.readFileSync(path.join(DONNEES, 'pvsyst-100kwp-kwh.txt'), 'utf8');
/** A file as the page's file input gives it. */
const fichier = (name, contenu) => ({
  name, type: '', text: async () => String(contenu), arrayBuffer: async () => Uint8Array.from(contenu).buffer,
});
/** Resolves once `condition()` holds (polled every 5 ms, at most 20 s). */
async function attendre(condition) {
  const fin = Date.now() + 20000;
  while (!condition()) {
    if (Date.now() > fin) throw new Error('condition jamais remplie');
    await new Promise((r) => setTimeout(r, 5));
  }
}
/** Runs a file action and waits for its asynchronous reading. */
async function deposer(act, f) {
  A.ACT[act]({ files: [f], value: 'x' });
  await new Promise((r) => setTimeout(r, 50));
}

test('the 12-page PDF in MWh read by pdf.js compares as the text report in kWh', async () => {
  globalThis.pdfjsLib = await import('pdfjs-dist/legacy/build/pdf.mjs');
  const { R } = etatEssai('centrale-sol-100');
  const items = await U.itemsDuPdf(new Uint8Array(fs.readFileSync(path.join(DONNEES, 'pvsyst-100kwp-mwh-12p.pdf'))));
  assert.equal(Math.max(...items.map((i) => i.page)), 12);
  const P1 = {}, P2 = {};
  U.enregistrerPVsyst(P1, R, items, 'rapport.pdf');
  U.enregistrerPVsyst(P2, R, texteRapport, 'rapport.txt');
  const arrondi = (l) => l.map((x) => ({ ...x, pvsyst: Math.round(x.pvsyst * 10) / 10, ecart: Math.round(x.ecart * 1e3) / 1e3 }));
  assert.equal(P1.validation.pvsyst.lignes.length, 8);
  assert.deepEqual(arrondi(P1.validation.pvsyst.lignes), arrondi(P2.validation.pvsyst.lignes));
  assert.equal(P1.validation.pvsyst.lignes.find((l) => l.col === 'E_Grid').pvsyst, 128945);
});

test('comparisons refused without engine results, with the message of the file input', async () => {
  Object.assign(A.S, { p: {}, R: {} });
  journal.length = 0;
  await deposer('m8PVsyst', fichier('r.txt', texteRapport));
  await deposer('m8HOMER', fichier('h.csv', 'a,b\n1,2\n'));
  assert.deepEqual(journal, [['toast', "Import impossible : Lancez d'abord la simulation 8 760 h (projet dimensionné)."],
    ['toast', "Import impossible : Lancez d'abord la simulation 8 760 h."]]);
});

test('"Prendre la météo mensuelle du rapport": GHI = GlobHor ÷ days, the report\'s name, hourly series gone, one undo step', async () => {
  const { P, R } = etatEssai('exemple');
  P.meteo.horaire = { src: 'essai' };
  Object.assign(A.S, { p: P, R });
  await deposer('m8PVsyst', fichier('rapport <b>.txt', texteRapport));
  assert.match(P.validation.pvsyst.conclusion, /multipliées par 15,873/);
  journal.length = 0;
  A.ACT.m8MeteoPVsyst();
  const globHor = P.validation.pvsyst.mois.GlobHor;
  assert.deepEqual(P.meteo.ghi, globHor.map((g, m) => Math.round((g / [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m]) * 100) / 100));
  assert.equal(P.meteo.ghi[0], 4.6);  // 142.6 / 31
  assert.equal(P.meteo.nom, 'Moyennes mensuelles du rapport PVsyst');
  assert.equal(P.meteo.horaire, undefined);
  assert.deepEqual(P.meteo.tmin.slice(0, 2), [21.5, 22]);
  // Recorded before (old weather) and after (new weather), with one recalculation between: a single step.
  assert.deepEqual(journal.map(([k]) => k), ['enregistrer', 'recalc', 'toast', 'enregistrer']);
  assert.match(journal[0][1], /"horaire"/);
  assert.equal(journal[1][1], journal[3][1]);
  assert.equal(journal[2][1], 'Météo du rapport PVsyst appliquée : relancez la comparaison avec le même rapport.');
  assert.doesNotMatch(U.cartePVsyst(P), /<b>\.txt/);
});

test('HOMER: 7,999 lines refused; 8,760 lines give rows and the recognised columns, names escaped', async () => {
  const { P, R } = etatEssai('exemple');
  Object.assign(A.S, { p: P, R });
  const csv = fs.readFileSync(path.join(DONNEES, 'homer-8760.csv'), 'utf8').replace('Grid Sales (kW)', 'Grid Sales <img src=x onerror=alert(1)>');
  journal.length = 0;
  await deposer('m8HOMER', fichier('court.csv', csv.split('\n').slice(0, 8000).join('\n')));
  assert.deepEqual(journal, [['toast', 'Import impossible : 7\u202f999 lignes lues : exportez la série horaire complète de HOMER (Results → Time Series → Export)']]);
  await deposer('m8HOMER', fichier('export <i>.csv', csv));
  const c = P.validation.homer;
  assert.deepEqual(c.lignes.map((l) => l.nom), ['Production solaire (kWh)', 'Consommation servie (kWh)', 'Achats au réseau (kWh)', 'Injection (kWh)', 'SOC moyen (%)']);
  assert.match(c.conclusion, /Colonnes HOMER reconnues : Generic flat plate PV Power Output \(kW\), .*Grid Sales <img/);
  const carte = U.carteHOMER(P);
  assert.doesNotMatch(carte, /<img|<i>/);
  assert.match(carte, /Grid Sales &lt;img src=x onerror=alert\(1\)&gt;/);
});

test('electrical note: the alerts, or "✔ Aucun point bloquant." when there are none', () => {
  for (const [nom, sans] of [['hemisphere-nord', true], ['exemple', false]]) {
    const { P, R } = etatEssai(nom);
    const note = U.noteElectrique({ p: P, R });
    assert.equal(note.includes('✔ Aucun point bloquant.'), sans, nom);
    assert.equal((note.match(/class="message orange"/g) || []).length, R.moteur.elec.alertes.length, nom);
    assert.doesNotMatch(note, /NaN|undefined/);
  }
});

test('load profile: imported rounded to 0.001 kW and removed', async () => {
  const { P, R } = etatEssai('hybride-groupe');
  Object.assign(A.S, { p: P, R });
  journal.length = 0;
  const csv = Array.from({ length: 8760 }, (_, i) => `${i};${(1.23456 + (i % 24) / 10).toFixed(5).replace('.', ',')}`).join('\n');
  await deposer('m8Profil', fichier('mesures.csv', csv));
  assert.deepEqual(journal.filter(([k]) => k === 'toast'), [['toast', 'Profil de charge importé.']]);
  assert.equal(P.hybride.profilImporte.length, 8760);
  assert.deepEqual(P.hybride.profilImporte.slice(0, 2), [1.235, 1.335]);
  A.ACT.m8ProfilSuppr();
  assert.equal(P.hybride.profilImporte, undefined);
});

test('every test project: the Simulation, Economy, Cabling and Dossier blocks with no broken figure', () => {
  const { NOMS } = require('../shell/contrat-essai.js');
  for (const nom of NOMS) {
    const { P, R } = etatEssai(nom);
    const S = { p: P, R };
    const html = U.avant(S) + U.apres(S) + U.economie(S) + U.noteElectrique(S) + U.annexes(S);
    assert.doesNotMatch(html.replace(/<[^>]*>/g, ' '), /NaN|undefined|Infinity|\[object/, nom);
    assert.equal(html.includes('<h2>Pompage solaire</h2>'), Boolean(R.moteur && R.moteur.pomp), nom);
    assert.equal(html.includes('<h2>Comparaison avec PVsyst</h2>'), Boolean(R.moteur && R.moteur.prod), nom);
  }
});

test('hourly CSV export: the file and the name the engine gives', () => {
  const { P, R } = etatEssai('reseau-residentiel');
  Object.assign(A.S, { p: P, R });
  journal.length = 0;
  A.ACT.m8CSVexp();
  const [[quoi, nom, texte, type]] = journal;
  assert.equal(quoi, 'telecharger');
  assert.equal(nom, TSCore.appel('TSMoteur.nomCsv', [P]));
  assert.equal(texte.trim().split('\n').length, 8761);
  assert.match(type, /^text\/csv/);
});

test('automatic hourly download: only a single-site project with monthly weather, no series, not cached', () => {
  const { P } = etatEssai('exemple');
  const { lat, lon } = P.site;
  const sansCache = () => null;
  const cas = [
    ['single site, monthly weather', (p) => p, sansCache, true],
    ['an empty multi-site table is still one site', (p) => ({ ...p, multi: { sites: [] } }), sansCache, true],
    ['multi-site document', (p) => ({ ...p, multi: { sites: [{ nom: 'A', kw: 10 }, { nom: 'B', kw: 5 }] } }), sansCache, false],
    ['hourly series already there', (p) => ({ ...p, meteo: { ...p.meteo, horaire: { src: 'PVGIS' } } }), sansCache, false],
    ['automatic series refused', (p) => ({ ...p, meteo: { ...p.meteo, serieAuto: false } }), sansCache, false],
    ['no monthly weather', (p) => ({ ...p, meteo: { nom: 'x' } }), sansCache, false],
    ['no weather at all', (p) => ({ ...p, meteo: undefined }), sansCache, false],
    ['site without coordinates', (p) => ({ ...p, site: { ville: 'Kinshasa' } }), sansCache, false],
    ['site series cached', (p) => p, (a, b) => (a === lat && b === lon ? { src: 'PVGIS' } : null), false],
  ];
  for (const [nom, projet, enCache, attendu] of cas) {
    assert.equal(U.telechargementAttendu(projet(structuredClone(P)), enCache), attendu, nom);
  }
});

test('automatic hourly download: started on opening, stored when it arrives for the same project only', () => {
  const app = { recalc: () => journal.push(['recalc']), render() {}, toast: (t) => journal.push(['toast', t]) };
  const { P } = etatEssai('exemple');
  const S = { p: P, R: {} };
  telechargements.length = 0;
  journal.length = 0;
  U.telechargementAuto(app, { p: { ...P, multi: { sites: [{}, {}] } }, R: {} });
  assert.equal(telechargements.length, 0, 'a multi-site document downloads its sites itself');

  U.telechargementAuto(app, S);
  assert.deepEqual(telechargements.map((t) => [t.lat, t.lon]), [[P.site.lat, P.site.lon]]);
  telechargements[0].suite({ src: 'PVGIS-TMY' });
  assert.deepEqual(P.meteo.horaire, { src: 'PVGIS-TMY' });
  assert.deepEqual(journal, [['recalc'], ['toast', 'Série horaire chargée : PVGIS-TMY.']]);

  // Another project opened before the series arrives: it is not written into that one.
  const { P: premier } = etatEssai('exemple');
  const S2 = { p: premier, R: {} };
  U.telechargementAuto(app, S2);
  S2.p = etatEssai('hemisphere-nord').P;
  telechargements[1].suite({ src: 'PVGIS-TMY' });
  assert.equal(premier.meteo.horaire, undefined);
  assert.equal(S2.p.meteo.horaire, undefined);
  assert.equal(journal.length, 2);
});

test('pumping: the draw over 24 h is set on the card and changes the engine\'s pumping', () => {
  const { P, R } = etatEssai('pompage');
  Object.assign(A.S, { p: P, R });
  const carte = () => U.apres(A.S).match(/<h2>Pompage solaire<\/h2>.*?(?=<div class="bloc"|$)/s)[0];
  assert.match(carte(), /<input type="checkbox" data-act-ch="pompJour24">/);
  journal.length = 0;
  A.ACT.pompJour24({ checked: true });
  assert.equal(P.pompage.jour24, true);
  assert.equal(P.pompage.q, 25, 'the other pumping settings are kept');
  assert.deepEqual(journal.map(([k]) => k), ['recalc']);
  assert.match(carte(), /<input type="checkbox" data-act-ch="pompJour24" checked>/);

  // The engine reads the setting: the hypothesis text and the hourly draw follow it.
  const jour = TSCore.appel('TSMoteur.calculer', [{ ...P, pompage: { ...P.pompage, jour24: false } }, R, { series: false }]).pomp;
  const nuit = TSCore.appel('TSMoteur.calculer', [P, R, { series: false }]).pomp;
  assert.match(jour.hyp, /puisé de 6 h à 18 h$/);
  assert.match(nuit.hyp, /puisé sur 24 h$/);
  assert.equal(Math.round(nuit.t.besoin), Math.round(jour.t.besoin), 'the same need');
  assert.notEqual(nuit.t.fourni, jour.t.fourni, 'served over another time of day');
  A.ACT.pompJour24({ checked: false });
  assert.equal(P.pompage.jour24, false);
});

test('optimisation button: the table is filled from the engine\'s combinations, best and current marked', async () => {
  const { P, R } = etatEssai('hybride-groupe');
  const S = { p: P, R: { ...R, moteur: { ...R.moteur, optim: null } } };
  Object.assign(A.S, S);
  assert.match(U.economie(A.S), /data-act="m8Optim"/);
  journal.length = 0;
  A.ACT.m8Optim();
  assert.deepEqual(journal, [['toast', 'Recherche de la meilleure combinaison…']], 'said before the engine runs');
  await attendre(() => A.S.R.moteur.optim);
  const r = A.S.R.moteur.optim;
  const attendu = TSCore.appel('TSFinance.optimiser', [P, R, R.moteur.pvLocal, R.moteur.hyb.charge]);
  assert.deepEqual(r, attendu, 'the engine\'s answer, unchanged');
  const html = U.economie(A.S);
  assert.doesNotMatch(html, /data-act="m8Optim"/);
  const lignes = html.match(/<h2>Optimisation du champ et des batteries<\/h2>.*?<tbody>(.*?)<\/tbody>/s)[1].match(/<tr>.*?<\/tr>/gs);
  assert.equal(lignes.length, Math.min(8, r.combinaisons.length));
  const premiere = r.combinaisons[0];
  const cellules = (l) => [...l.matchAll(/<td[^>]*>([^<]*)<\/td>/g)].map((m) => m[1]);
  assert.deepEqual(cellules(lignes[0]).slice(0, 2), [TSFormat.nf(premiere.kwc, 1), TSFormat.nf(premiere.kwh, 1)]);
  const marques = lignes.map((l) => cellules(l).at(-1));
  assert.deepEqual(marques, r.combinaisons.slice(0, 8).map((x) => [x.meilleur ? 'meilleure' : '', x.actuel ? 'actuelle' : ''].filter(Boolean).join(', ')));
  assert.ok(marques.some((m) => m.includes('meilleure')));
});

test('optimisation button: a refusal of the engine is said', async () => {
  const { P, R } = etatEssai('exemple');
  Object.assign(A.S, { p: P, R: { ...R, moteur: { ...R.moteur, optim: null, pvLocal: [1, 2] } } });
  journal.length = 0;
  A.ACT.m8Optim();
  await attendre(() => journal.length === 2);
  assert.equal(journal[1][1], 'Optimisation impossible : production locale absente (8 760 valeurs attendues)');
  assert.equal(A.S.R.moteur.optim, null);
});
