'use strict';
/**
 * The final dossier on the results the core computed for the test projects (build/essais, guarded by the
 * results contract), with the engine's libraries and calls answered by the built CLI.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { chargerScripts } = require('../shell/charger-essai.js');
const { NOMS, etatEssai, coeurNatif } = require('../shell/contrat-essai.js');

globalThis.TSCore = coeurNatif;
chargerScripts('format.js', 'projet.js');
vm.runInThisContext(fs.readFileSync(path.join(__dirname, '..', 'ecrans', 'commun.js'), 'utf8'), { filename: 'commun.js' });
for (const f of ['images.js', 'rapport.js']) vm.runInThisContext(fs.readFileSync(path.join(__dirname, f), 'utf8'), { filename: f });
globalThis.TSData = TSCore.appel('TSData.bibliotheques', [[]]);
const { TSRapport, TSFormat, TSImg } = globalThis;
const { nf } = TSFormat;

const etat = (nom = 'exemple') => ({ ...etatEssai(nom), img: {} });
const dossier = (S, choix = {}, o = {}) => TSRapport.generer({ S: { p: S.P, R: S.R, img: S.img }, ...o }, choix);
const sections = (html) => [...html.matchAll(/<h2>(\d+)\. ([^<]*)<\/h2>/g)].map((m) => [Number(m[1]), m[2]]);

/** The body of the chapter titled `titre`, '' when absent. */
function chapitre(html, titre) {
  const i = html.indexOf(`. ${titre}</h2>`);
  if (i < 0) return '';
  const fin = html.indexOf('<section', i);
  return html.slice(i, fin < 0 ? undefined : fin);
}

/** Every table cell's text, tags removed. */
const cellules = (html) => [...html.matchAll(/<td>([\s\S]*?)<\/td>/g)].map((m) => m[1].replace(/<[^>]*>/g, '').trim());

/** The key figures as the results hold them, in the dossier's format. */
function chiffresCles({ R }) {
  const m = R.moteur && R.moteur.prod;
  const prop = R.prop || {};
  const fin = R.moteur && R.moteur.fin;
  const ref = fin && fin.scenarios.find((s) => s.id === fin.reference);
  const cles = {};
  if (m) cles.kwc = `${nf(m.kwc, 2)} kWc`;
  if (m) cles.production = `${nf(m.eGrid)} kWh/an`;
  if (R.chaines) cles.panneaux = `(${nf(R.chaines.nPan)} ×`;
  if (R.chaines) cles.chaines = `${nf(R.chaines.nStr)} chaîne(s) de ${nf(R.chaines.ns)} panneaux`;
  if (R.ond) cles.onduleur = R.ond.mod;
  if (R.bat && prop.nbS * prop.nbP > 0) cles.batterie = `${nf(prop.nbS * prop.nbP * R.bat.kwh, 1)} kWh`;
  if (ref) {
    cles.investissement = `${nf(ref.capex)} `;
    cles.retour = ref.eco.retour === null ? `> ${nf(fin.param.duree)} ans` : `${nf(ref.eco.retour, 1)} ans`;
  } else if (R.eco) {
    cles.investissement = `${nf(R.eco.invest)} `;
  }
  return cles;
}

test('every test project: the key figures of the results, no empty or broken figure, the chapters numbered', () => {
  for (const nom of NOMS) {
    const S = etat(nom);
    const html = dossier(S);
    const resume = chapitre(html, 'Résumé du projet');
    for (const [cle, texte] of Object.entries(chiffresCles(S))) {
      assert.ok(resume.includes(TSFormat.h(texte)), `${nom} : ${cle} « ${texte} » absent du résumé`);
    }
    const vides = cellules(html).filter((t) => /NaN|undefined|\[object/.test(t));
    assert.deepEqual(vides, [], `${nom} : cellules ${vides.join(' | ')}`);
    const chapitres = sections(html);
    assert.deepEqual(chapitres.map(([n]) => n), chapitres.map((_, i) => i + 1), nom);
    assert.doesNotMatch(html, /<script|IPIP/i, nom);
  }
});

test('the example: title page in French with its layout plan and the missing mandatory protections in red', () => {
  const S = etat();
  const html = dossier(S);
  const garde = html.slice(0, html.indexOf('<h2>Sommaire</h2>'));
  assert.match(garde, /Date : 15 décembre 2026/);
  assert.match(garde, /class="garde av-img"/);
  assert.match(garde, /<div class="plan-garde"><svg[^>]*>.*<polygon/);
  assert.match(garde, /<div class="err manquantes"><b>Protections obligatoires manquantes :<\/b><ul><li>Coupure d&#39;urgence DC/);
  assert.equal(TSRapport.protectionsManquantes(S.P, S.R).length, 5);
  S.P.protect = { urgence: true, fumee: true, extincteur: true, etiq: true, mc4: true, spdAC: false };
  assert.deepEqual(TSRapport.protectionsManquantes(S.P, S.R), ['Parafoudre AC en sortie']);
  assert.equal(TSRapport.dateFr('2026-01-02'), '2 janvier 2026');
  assert.equal(TSRapport.dateFr('le 3 mai'), 'le 3 mai');
});

test('the example: cables as the cabling stage writes them, protections and battery rules', () => {
  const S = etat();
  const cab = chapitre(dossier(S), 'Câbles et protections');
  const cases = cellules(cab);
  for (const ligne of S.R.cables.lignes) for (const texte of ligne.filter(Boolean)) assert.ok(cases.includes(texte), texte);
  for (const p of S.R.nomenclature.filter((l) => l.cat === 'Protections')) assert.ok(cases.includes(p.nom), p.nom);
  assert.match(cab, /<h3>Protections<\/h3>/);
  assert.match(cab, /Batteries : règles de mise en œuvre/);
  assert.match(cab, /Lt = 2 × 1,5 m = 3,0 m ; courant admissible \d+,\d A pour 112,5 A demandés \/ 1,25 : correct\./);
});

test('the example: sizing with the wired strings, string voltages against the MPPT, one battery energy', () => {
  const S = etat();
  const html = dossier(S);
  const dim = chapitre(html, 'Dimensionnement');
  const ch = S.R.chaines;
  assert.match(dim, new RegExp(`<td>Chaînes</td><td>${nf(ch.nStr)}</td><td>1 par MPPT, 2 MPPT</td>`));
  // The string's open-circuit voltage at Tmin (7 modules), not one module's, beside the MPPT maximum.
  assert.match(dim, new RegExp(`<td>${nf(ch.serieB.vocChaine, 1)} V</td><td>≤ 500 V</td>`));
  assert.match(dim, /<td>≥ 150 V<\/td>/);
  // The formula's own arithmetic gives the figure it prints.
  const f = dim.match(/P = E \/ \(max\(Hmin ; 0,6 × Hmoy\) × PR\) = ([\d\s\u202f]+) Wh\/j \/ \(([\d,]+) h × 0,68\).*?= ([\d,]+) kWc/);
  assert.ok(f, 'formule');
  const lire = (t) => Number(t.replace(/[\s\u202f]/g, '').replace(',', '.'));
  assert.ok(Math.abs(lire(f[1]) / (lire(f[2]) * 0.68) / 1000 - lire(f[3])) < 0.02);
  const kwh = nf(S.R.prop.nbS * S.R.prop.nbP * S.R.bat.kwh, 1);
  assert.match(dim, new RegExp(`soit ${kwh} kWh installés`));
  assert.match(chapitre(html, 'Résumé du projet'), new RegExp(`\\(${kwh} kWh\\)`));
});

test('the example: the string method B1 to B7 and the string plan', () => {
  const S = etat();
  const rep = chapitre(dossier(S), 'Onduleurs, MPPT et chaînes');
  const s = S.R.chaines.serieB;
  assert.match(rep, new RegExp(`<td>B1</td><td>Nombre maximal en série</td><td>0,98 × 500 V / Voc\\(Tmin\\) ${nf(s.vocTmin, 2)} V</td><td>${s.nmax}</td>`));
  assert.match(rep, new RegExp(`<td>B2</td>.*<td>${s.nmin}</td>`));
  for (const b of ['B4', 'B5', 'B6', 'B7']) assert.match(rep, new RegExp(`<td>${b}</td>`));
  assert.match(rep, /Pas de fusible de chaîne/);
  assert.match(rep, /<td>OND1<\/td><td>MPPT2<\/td><td>1<\/td><td>7<\/td>/);
  assert.match(rep, /Contrôle par la simulation 8 760 h/);
  // A grid plant lists the chooser's other solutions.
  const sept = chapitre(dossier(etat('sept-onduleurs')), 'Onduleurs, MPPT et chaînes');
  assert.match(sept, /<td>B7<\/td><td>Choix de l&#39;onduleur<\/td><td>cible [\d,\s\u202f]+ kW AC/);
});

test('the example: load chart, typical day, production uncertainty, economy, lifetimes, operation', () => {
  const S = etat();
  const html = dossier(S);
  const charge = chapitre(html, 'Besoins et profil de charge');
  assert.equal((charge.match(/<rect /g) || []).length, 24);
  assert.match(charge, /Profil de charge sur 24 h/);
  const sim = chapitre(html, 'Simulation jour type et semaine de pluie');
  assert.match(sim, new RegExp(`<td>Consommation</td><td>${nf(S.R.sim.totaux.conso)} Wh</td><td>${nf(S.R.simPluie.totaux.conso)} Wh</td>`));
  assert.match(sim, /Mois simulé : juil\./);
  assert.match(chapitre(html, 'Production et pertes'), new RegExp(`σ ${nf(S.R.moteur.prod.incertitude.sigma, 1)} %`));
  const fin = S.R.moteur.fin;
  const ref = fin.scenarios.find((x) => x.id === fin.reference);
  const eco = cellules(chapitre(html, 'Économie'));
  assert.ok(eco.includes(`${nf(ref.capex)} USD`));
  assert.ok(eco.includes(`${nf(ref.eco.retour, 1)} ans`));
  assert.ok(eco.includes(`${nf(S.R.eco.litres)} L/an, soit ${nf(S.R.eco.gainGroupe)} USD`));
  assert.ok(!eco.includes('—'), eco.join(' | '));
  const vie = cellules(chapitre(html, 'Durée de vie et remplacements'));
  assert.ok(vie.includes('Batteries') && vie.includes('15 ans'), vie.join(' | '));
  const fonct = chapitre(html, "Fonctionnement de l&#39;installation (local technique)") ||
    chapitre(html, "Fonctionnement de l'installation (local technique)");
  assert.match(fonct, /<b>Milieu de journée<\/b>.*<b>Soirée<\/b>.*<b>(Relais du réseau|Relais du groupe électrogène|Nuit)<\/b>/s);
});

test('layout, shading and equipment sheets read the layout, the obstacle library and the records as they are', () => {
  const sol = etat('centrale-sol-100');
  assert.match(chapitre(dossier(sol), 'Implantation 3D et calepinage'),
    new RegExp(`inclinaison ${nf(sol.R.calepinage.incl)}°, orientation ${nf(sol.R.calepinage.az)}°`));
  assert.equal(sol.R.calepinage.az, 180);
  const S = etat();
  const html = dossier(S);
  assert.match(chapitre(html, 'Implantation 3D et calepinage'), /<figure><svg[^>]*>.*Chaîne C2 \(7 en série\)/s);
  const obst = cellules(chapitre(html, 'Étude d&#39;ombrage') || chapitre(html, "Étude d'ombrage"));
  assert.ok(obst.includes('Maison à étage') && obst.includes('7,0 m'), obst.join(' | '));
  const fiches = chapitre(html, 'Fiches des équipements');
  assert.match(fiches, /<td>Indice de protection<\/td><td>IP65<\/td>/);
  assert.match(chapitre(dossier(etat('sept-onduleurs')), 'Fiches des équipements'), /<td>Assemblage<\/td><td>7 × /);
});

test('layout plan: one outlined panel per laid-out panel, strings coloured, nothing without panels', () => {
  const { P, R } = etat();
  const svg = TSImg.planCalepinage(P, R);
  assert.equal((svg.match(/fill="#2b3a4f" fill-opacity/g) || []).length, R.calepinage.panneaux.length);
  assert.equal((svg.match(/<polygon[^>]*stroke="#1f4e79" stroke-width="2"/g) || []).length, R.chaines.ns);
  assert.match(svg, />C1<\/text>.*>C2<\/text>/s);
  assert.equal(TSImg.planCalepinage(etat('vide').P, etat('vide').R), '');
});

test('deselected chapters disappear and the rest renumber; the table of contents can come first', () => {
  const aucun = Object.fromEntries(TSRapport.SECTIONS.map(([k]) => [k, false]));
  const seule = dossier(etat(), { ...aucun, garde: true }, { extra: [{ k: 'x', titre: 'Annexe <x>', html: '<p>annexe</p>' }] });
  assert.deepEqual(sections(seule), [[1, 'Onduleurs, MPPT et chaînes'], [2, 'Annexe &lt;x&gt;']]);
  assert.doesNotMatch(seule, /Sommaire/);
  assert.match(seule, /class="garde/);

  const sansGarde = dossier(etat(), { garde: false });
  assert.doesNotMatch(sansGarde, /class="garde/);
  assert.ok(sansGarde.indexOf('<h2>Sommaire</h2>') < sansGarde.indexOf('<h2>1. '));
});

test('user text is escaped everywhere and nothing can run in the print engine', () => {
  const S = etat();
  S.P.nom = '<b>x</b>';
  S.P.client = '<script>alert(1)</script>';
  S.P.besoins[0].nom = '<img src=x onerror=alert(1)>';
  S.img = { toit: 'javascript:alert(1)', plan: '<svg onload="alert(1)">' };
  const html = dossier(S);
  assert.match(html, /&lt;b&gt;x&lt;\/b&gt;/);
  assert.doesNotMatch(html, /<script|<img src=x|javascript:|onload=/i);
});

test('missing weather and study print the fixed texts and the dossier still comes out', () => {
  const S = etat('vide');
  S.P.meteo = null;
  const html = dossier(S);
  assert.match(html, /Données météo non téléchargées\./);
  assert.match(html, /Étude non lancée\./);
  assert.match(html, /étude à lancer/);
});

test('shading summary: classes, marks up to 12 panels, the most shaded panels', () => {
  const panneaux = Array.from({ length: 13 }, (_, i) => ({ id: `P${i + 1}`, e: 95, e0: 100 }));
  panneaux.push({ id: 'P14', e: 80, e0: 100, ciel: 0.9 });
  const html = TSRapport.resumeOmbrage(panneaux);
  assert.match(html, /<td>moyenne \(3 à 10 %\)<\/td><td>13<\/td>.*<td>—<\/td>/);
  assert.match(html, /<td>forte \(&gt; 10 %\)<\/td><td>1<\/td>.*<td>P14<\/td>/);
  assert.match(html, /Panneaux les plus ombragés : P14 \(20,0 %, ciel visible 90 %\)/);
  assert.match(TSRapport.resumeOmbrage([{ id: 'P1', e: 100, e0: 100 }]), /Aucun panneau ne perd plus de 1 % : le champ est dégagé\./);
});

test('bar chart and file names', () => {
  const svg = TSRapport.barres([5, 12000], ['a', 'b'], 'kWh');
  assert.match(svg, />5<\/text>/);
  assert.match(svg, />12,0k<\/text>/);
  assert.match(TSRapport.barres(Array(15).fill(1), Array(15).fill('m'), ''), /rotate\(-90/);
  for (const [nom, attendu] of [
    ['Villa Limete – système hybride', 'Dossier_Villa_Limete_systeme_hybride.pdf'],
    ['../../etc/passwd', 'Dossier_etc_passwd.pdf'],
    ['<b>x</b>', 'Dossier_b_x_b.pdf'],
    ['', 'Dossier_projet.pdf'],
  ]) assert.equal(TSRapport.nomFichier(nom), attendu, nom);
});

test('the economy chapter shows the project\'s one investment figure, from the engine or else the quick economy', () => {
  const aucun = Object.fromEntries(TSRapport.SECTIONS.map(([k]) => [k, false]));
  // With the engine: its reference scenario, whose investment is the quick economy's too.
  const S = etat();
  const html = dossier(S, { ...aucun, economie: true });
  assert.equal(S.R.eco.invest, S.R.moteur.fin.capex.total, 'one investment figure in R');
  assert.ok(html.includes(`<td>Coût du projet</td><td>${nf(S.R.eco.invest)} USD</td>`), 'the investment');
  // Without the engine's economics (street lights): the quick economy.
  const L = etat('lampadaire');
  const lampes = dossier(L, { ...aucun, economie: true });
  assert.ok(lampes.includes(`<td>Coût du projet</td><td>${nf(L.R.eco.invest)} USD</td>`), 'the quick investment');
  assert.ok(lampes.includes(`${nf(L.R.eco.retour, 1)} ans`));
});

test('engine chapters that fail give the "Moteur de calcul" chapter with the reason', () => {
  const S = etat('exemple');
  globalThis.TSMoteurDoc = { sections() { throw new Error('panne du moteur'); } };
  try {
    const html = dossier(S);
    assert.ok(sections(html).some(([, t]) => t === 'Moteur de calcul'));
    assert.match(chapitre(html, 'Moteur de calcul'), /Chapitre indisponible : panne du moteur/);
  } finally {
    delete globalThis.TSMoteurDoc;
  }
});
