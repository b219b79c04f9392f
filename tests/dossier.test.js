'use strict';
/**
 * The "Dossier final" tab end to end: the program started headless, its page in chromium, the dossier of
 * the example project and of every test project printed by the host's print engine and saved through the
 * (scripted) save dialog; poppler's pdfinfo, pdftotext and pdftoppm read what was written. The key figures
 * of the results the page computed are found with the same digits on the Simulation and Économie tabs
 * and in the printed dossier, and no figure cell of the dossier is empty or broken where the results hold
 * a value.
 */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { programmeAvecDialogues, attendreFichier } = require('./outils/dialogues');
const { noterMessages, attendreMessage } = require('./outils/navigateur');

const PROJETS = path.join(__dirname, 'donnees', 'projets');
const ESSAIS = [['exemple', path.join(__dirname, 'donnees', 'exemple.tsolar')],
  ...fs.readdirSync(PROJETS).filter((n) => n.endsWith('.tsolar')).sort().map((n) => [n.slice(0, -7), path.join(PROJETS, n)])];

let prog;
let navigateur;
let dossier;
let repondre;
let environnement;

before(async () => {
  environnement = await programmeAvecDialogues('dossier');
  ({ prog, navigateur, dossier, repondre } = environnement);
});

after(async () => {
  if (environnement) await environnement.fermer();
});

/**
 * These cases read the dossier's text and figures: its 3D pictures (20–35 s a dossier in software WebGL, on
 * the page's thread; checked on the example in tests/scene3d.test.js) give way to the layout plan alone.
 */
function planSansVues3d(page) {
  return page.evaluate(() => {
    TSImg.capturer = (S) => {
      S.img = { manque: [], plan: TSImg.planCalepinage(S.p, S.R) };
    };
  });
}

async function pageExemple() {
  const page = await navigateur.newPage();
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(`http://127.0.0.1:${prog.port}/`);
  await page.evaluate(() => TSApp.pret);
  await planSansVues3d(page);
  await protegerTout(page);
  return { page, erreurs };
}

/**
 * Ticks every mandatory protection of the open project and recalculates: the dossier is refused while
 * one is missing (its own case below), and these tests look at the dossier itself.
 */
function protegerTout(page) {
  return page.evaluate(() => {
    const cles = ['spdDC', 'spdAC', 'terre', 'urgence', 'fumee', 'extincteur', 'etiq', 'mc4', 'ctrlTension'];
    TSApp.S.p.protect = Object.fromEntries(cles.map((c) => [c, true]));
    TSApp.recalc(true);
    TSApp.render();
  });
}

const texteDuPdf = (fichier) => execFileSync('pdftotext', ['-layout', fichier, '-'], { encoding: 'utf8' });

/** Share of pixels that are not white in a page rendered by pdftoppm (PGM, grey levels). */
function encre(fichier, page) {
  const base = path.join(dossier, `page-${page}`);
  execFileSync('pdftoppm', ['-gray', '-r', '30', '-f', String(page), '-l', String(page), '-singlefile', fichier, base]);
  const pgm = fs.readFileSync(`${base}.pgm`);
  // Header "P5\n<w> <h>\n255\n" then one byte per pixel.
  const entete = pgm.toString('latin1', 0, 40).match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  const pixels = pgm.subarray(entete[0].length);
  let sombres = 0;
  for (const v of pixels) if (v < 200) sombres += 1;
  return sombres / pixels.length;
}

test('le dossier de l’exemple : PDF de plusieurs pages, nom du projet, nomenclature et production', async () => {
  const { page, erreurs } = await pageExemple();
  const cible = path.join(dossier, 'Dossier_exemple.pdf');
  repondre(cible);
  await page.click('[data-tab="dossier"]');
  assert.ok(await page.locator('input[data-rap="nomenclature"]').isChecked());
  const debut = Date.now();
  await page.click('[data-act="rapport"]');
  assert.ok(await attendreFichier(cible), 'le PDF est enregistré');
  console.log(`dossier de l'exemple : clic → PDF enregistré en ${Date.now() - debut} ms`);

  const info = execFileSync('pdfinfo', [cible], { encoding: 'utf8' });
  const pages = Number(info.match(/^Pages:\s+(\d+)/m)[1]);
  assert.ok(pages >= 4, `${pages} pages`);
  const texte = texteDuPdf(cible);
  assert.match(texte, /Villa Limete – système hybride/);
  assert.match(texte, /Nomenclature complète/);
  assert.match(texte, /Production annuelle\s+[\d\s\u202f]+ kWh\/an/);
  assert.match(texte, /Câble solaire 4 mm²/);
  assert.match(texte, /Schéma unifilaire/);
  for (const n of [1, 2, pages]) assert.ok(encre(cible, n) > 0.002, `page ${n} non blanche`);
  // The engine chapters, and every key figure of the Simulation tab with the same digits.
  for (const titre of ['Simulation horaire 8 760 h – production', 'Analyse financière et scénarios', 'Note de calcul électrique']) {
    assert.ok(texte.includes(titre), titre);
  }
  await page.click('[data-tab="simulation"]');
  const figures = await page.$$eval('.bloc', (blocs) => [...(blocs.find((b) => b.querySelector('h2')?.textContent === "Production sur l'année")
    ?.querySelectorAll('.chiffre b') || [])].map((b) => b.textContent));
  assert.equal(figures.length, 6);
  const plat = (t) => t.replace(/[\s\u202f\u00a0]+/g, ' ');
  for (const f of figures) assert.ok(plat(texte).includes(plat(f).match(/[\d ,]+/)[0].trim()), `${f} dans le dossier`);
  await page.waitForFunction(() => [...document.querySelectorAll('.toast')].some((t) => t.textContent.startsWith('Dossier enregistré : ')));
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('le dossier de l’exemple en Word : dessins convertis en images, planches en paysage ; le panneau de calcul suit les données', async () => {
  const { page, erreurs } = await pageExemple();
  const cible = path.join(dossier, 'Dossier_exemple.docx');
  repondre(cible);
  await page.click('[data-tab="dossier"]');
  const debut = Date.now();
  await page.click('[data-act="rapportWord"]');
  assert.ok(await attendreFichier(cible), 'le document Word est enregistré');
  console.log(`dossier de l'exemple : clic → document Word enregistré en ${Date.now() - debut} ms`);
  const liste = execFileSync('unzip', ['-l', cible], { encoding: 'utf8' });
  assert.match(liste, /word\/media\/image\d+\.png/, 'les dessins SVG sont devenus des images PNG');
  const document = execFileSync('unzip', ['-p', cible, 'word/document.xml'], { encoding: 'utf8', maxBuffer: 256 << 20 });
  assert.match(document, /w:orient="landscape"/);
  const [png, coeur] = await page.evaluate(async () => {
    const t0 = performance.now();
    const { html } = await TSDocxNatif.enPng(TSDossier.documentDuProjet());
    const t1 = performance.now();
    TSCore.appel('TSDocxNatif.creer', [html, { date: '2026-12-16T12:00:00Z' }]);
    return [t1 - t0, performance.now() - t1];
  });
  console.log(`dossier de l'exemple en Word dans la page : dessins en PNG ${png.toFixed(0)} ms, document (core.wasm) ${coeur.toFixed(0)} ms`);
  const toasts = await page.locator('.toast').allTextContents();
  assert.ok(!toasts.some((t) => t.startsWith('Images non placées')), toasts.join(' | '));

  // The side panel of the cabling tab follows a change of cable length at once.
  await page.click('[data-tab="cablage"]');
  await page.click('[data-act="ncVoir"]');
  const panneau = page.locator('.nc-panneau');
  await panneau.getByText('Câble de sortie onduleur (AC)').waitFor();
  await page.evaluate(() => {
    Object.assign(TSApp.S.p.cablage, { longueurAuto: false, longueurAC: 37 });
    TSApp.recalc(false);
    TSApp.render();
  });
  await panneau.getByText('37,0 m').first().waitFor();
  const classeur = path.join(dossier, 'Note_de_calcul_exemple.xlsx');
  repondre(classeur);
  await page.click('[data-act="ncExcel"]');
  assert.ok(await attendreFichier(classeur), 'le classeur est enregistré');
  assert.match(execFileSync('unzip', ['-l', classeur], { encoding: 'utf8' }), /xl\/worksheets\/sheet2\.xml/);
  await page.locator('.toast', { hasText: 'Note de calcul Excel enregistrée (formules actives' }).waitFor();
  await page.click('[data-act="ncFermer"]');
  assert.equal(await page.locator('.nc-panneau').count(), 0);
  // The header's "📐 Calculs" opens the whole note.
  await page.click('[data-act="calc332"]');
  await panneau.getByText('1. Besoins et bilan énergétique').waitFor();
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('un nom de projet balisé s’imprime comme du texte', async () => {
  const { page } = await pageExemple();
  await page.evaluate(() => {
    TSApp.S.p.nom = '<b>x</b>';
    TSApp.recalc(false);
    TSApp.render();
  });
  const cible = path.join(dossier, 'balise.pdf');
  repondre(cible);
  await page.click('[data-tab="dossier"]');
  const debut = Date.now();
  await page.click('[data-act="rapport"]');
  assert.ok(await attendreFichier(cible));
  console.log(`dossier, moteur d'impression déjà lancé : clic → PDF enregistré en ${Date.now() - debut} ms`);
  assert.match(texteDuPdf(cible), /<b>x<\/b>/);
  await page.close();
});

test('en mode brouillon, le dossier est marqué comme tel', async () => {
  const { page } = await pageExemple();
  await page.evaluate(() => TSBrouillon.regler(true));
  const cible = path.join(dossier, 'brouillon.pdf');
  repondre(cible);
  await page.click('[data-tab="dossier"]');
  await page.click('[data-act="rapport"]');
  assert.ok(await attendreFichier(cible));
  assert.match(texteDuPdf(cible), /BROUILLON/);
  await page.evaluate(() => TSBrouillon.regler(false));
  await page.close();
});

test('un nouveau projet : dossier refusé tant que des protections manquent, « Tout corriger » puis le PDF', async () => {
  const page = await navigateur.newPage();
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(`http://127.0.0.1:${prog.port}/`);
  await page.evaluate(() => TSApp.pret);
  await planSansVues3d(page);
  const texte = fs.readFileSync(path.join(PROJETS, 'vide.tsolar'), 'utf8');
  assert.ok(await page.evaluate((t) => TSProjets.ouvrirTexte(t, null, 'vide.tsolar'), texte));
  const cible = path.join(dossier, 'Dossier_vide_protege.pdf');
  await page.click('.onglets [data-tab="dossier"]');
  await page.click('[data-act="rapport"]');
  const boite = page.locator('.boite', { hasText: 'Protections obligatoires manquantes' });
  await boite.waitFor();
  assert.match(await boite.innerText(), /Parafoudre AC en sortie/);
  assert.equal(fs.existsSync(cible), false);
  repondre(cible);
  // The dossier's pictures are drawn right after this message, on the same thread: noted as it appears.
  await noterMessages(page);
  await boite.locator('text=Tout corriger et générer le dossier').click();
  await attendreMessage(page, 'Corrections appliquées : les protections sont ajoutées à la nomenclature.');
  assert.ok(await attendreFichier(cible), 'le PDF est enregistré après les corrections');
  assert.match(texteDuPdf(cible), /Annexe A – Vérifications/);
  assert.equal(await page.evaluate(() => TSU12.peutDossier()), true);
  assert.deepEqual(erreurs, []);
  await page.close();
});

/**
 * In the page: the key figures of the current results in the dossier's format, whether the results hold a
 * value for each figure row of the dossier (by its label), the cable texts, and the rows of the document.
 */
function lireDansLaPage() {
  const { nf } = TSFormat;
  const R = TSApp.S.R;
  const m = R.moteur && R.moteur.prod;
  const prop = R.prop || {};
  const fin = R.moteur && R.moteur.fin;
  const ref = fin && (fin.scenarios || []).find((s) => s.id === fin.reference);
  const nbBat = R.bat ? (prop.nbS || 0) * (prop.nbP || 0) : 0;
  const cles = {};
  if (m) Object.assign(cles, { kwc: `${nf(m.kwc, 2)} kWc`, production: `${nf(m.eGrid)} kWh/an` });
  if (R.chaines) Object.assign(cles, { panneaux: `(${nf(R.chaines.nPan)} ×`, chaines: `${nf(R.chaines.nStr)} chaîne(s) de ${nf(R.chaines.ns)}` });
  if (R.ond) cles.onduleur = R.ond.mod;
  if (nbBat) cles.batterie = `${nf(nbBat * R.bat.kwh, 1)} kWh`;
  const eco = {};
  if (ref) {
    eco.investissement = `${nf(ref.capex)} `;
    eco.retour = ref.eco.retour === null ? `> ${nf(fin.param.duree)} ans` : `${nf(ref.eco.retour, 1)} ans`;
  } else if (R.eco) {
    eco.investissement = `${nf(R.eco.invest)} `;
    if (typeof R.eco.retour === 'number') eco.retour = `${nf(R.eco.retour, 1)} ans`;
  }
  const t = R.sim && R.sim.totaux;
  const tient = {
    'Puissance crête': Boolean(m || R.chaines), 'Chaînes': Boolean(R.chaines), 'Onduleur': Boolean(R.ond), 'Batteries': nbBat > 0,
    'Production annuelle': Boolean(m), 'P90': Boolean(m), 'Productible spécifique': Boolean(m),
    'Consommation journalière': Boolean(R.B && R.B.Ejour), 'Investissement': Boolean(ref || R.eco), 'Coût du projet': Boolean(ref || R.eco),
    'Retour sur investissement': Boolean(ref || (R.eco && typeof R.eco.retour === 'number')),
    'Consommation': Boolean(t && t.conso), 'Production solaire': Boolean(t && t.pv),
    'dont facture réseau (estimation rapide)': Boolean(R.eco), 'Carburant évité (estimation rapide)': Boolean(R.eco),
    'Économie la première année': Boolean(ref), 'Modules en série': Boolean(R.chaines),
  };
  const cables = R.cables ? R.cables.lignes.flat().filter(Boolean) : [];
  const doc = new DOMParser().parseFromString(TSDossier.documentDuProjet(), 'text/html');
  const lignes = [...doc.querySelectorAll('tr')].map((tr) => [...tr.children].map((c) => c.textContent.trim()));
  return { cles, eco, tient, cables, lignes };
}

const serre = (t) => t.replace(/\s+/g, '');

test('chaque projet d’essai : chiffres clés identiques aux résultats dans les onglets et le dossier, aucune case vide', async () => {
  const page = await navigateur.newPage();
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(`http://127.0.0.1:${prog.port}/`);
  await page.evaluate(() => TSApp.pret);
  await planSansVues3d(page);
  const texteOnglet = async (id) => {
    await page.click(`.onglets [data-tab="${id}"]`);
    await page.locator(`main[data-onglet="${id}"]`).waitFor();
    return page.locator('main').innerText();
  };
  for (const [nom, fichier] of ESSAIS) {
    const debut = Date.now();
    const ouvert = await page.evaluate(([texte, n]) => TSProjets.ouvrirTexte(texte, null, `${n}.tsolar`), [fs.readFileSync(fichier, 'utf8'), nom]);
    assert.ok(ouvert, nom);
    await protegerTout(page);
    const lu = await page.evaluate(lireDansLaPage);

    // No figure cell reads "—", "NaN", "undefined" or "0 Wh" where the results hold its value.
    for (const ligne of lu.lignes) {
      if (!lu.tient[ligne[0]]) continue;
      const fautives = ligne.slice(1).filter((c) => c === '—' || c === '0 Wh' || /NaN|undefined/.test(c));
      assert.deepEqual(fautives, [], `${nom} : ligne « ${ligne.join(' | ')} »`);
    }
    const cases = new Set(lu.lignes.flat());
    for (const texte of lu.cables) assert.ok(cases.has(texte), `${nom} : câbles « ${texte} »`);

    const simulation = serre(await texteOnglet('simulation'));
    if (lu.cles.production) assert.ok(simulation.includes(serre(lu.cles.production)), `${nom} : production sur l'onglet Simulation`);
    const economie = serre(await texteOnglet('economie'));
    for (const [cle, texte] of Object.entries(lu.eco)) assert.ok(economie.includes(serre(texte)), `${nom} : ${cle} « ${texte} » sur l'onglet Économie`);

    const cible = path.join(dossier, `Dossier_${nom}.pdf`);
    repondre(cible);
    await page.click('.onglets [data-tab="dossier"]');
    await page.click('[data-act="rapport"]');
    assert.ok(await attendreFichier(cible), `${nom} : PDF enregistré`);
    const pdf = execFileSync('pdftotext', [cible, '-'], { encoding: 'utf8' });
    assert.doesNotMatch(pdf, /NaN|undefined|\[object/, nom);
    const texte = serre(pdf);
    for (const [cle, attendu] of Object.entries({ ...lu.cles, ...lu.eco })) {
      assert.ok(texte.includes(serre(attendu)), `${nom} : ${cle} « ${attendu} » absent du dossier`);
    }
    console.log(`${nom} : ouvert, onglets lus et dossier imprimé en ${Date.now() - debut} ms`);
  }
  assert.deepEqual(erreurs, []);
  await page.close();
});
