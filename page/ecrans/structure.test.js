'use strict';
/**
 * The ground structure's sheet on the tabs and in the dossier, as the core computes it for the test
 * projects: present for a field on the ground, absent on a roof; the truss drawing's download.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const vm = require('node:vm');
const fs = require('node:fs');
const { charger } = require('./essai-outils.js');
const { NOMS, etatEssai, coeurNatif } = require('../shell/contrat-essai.js');

const { TSApp, reponses } = charger();
for (const nom of ['TSStructure.fiche', 'TSStructure.svgFerme']) reponses[nom] = (...args) => coeurNatif.appel(nom, args);
const fichier = path.join(__dirname, 'structure.js');
vm.runInThisContext(fs.readFileSync(fichier, 'utf8'), { filename: fichier });

test('the sheet shows on the bill-of-materials tab for every field on the ground, and only there', () => {
  let auSol = 0;
  for (const nom of NOMS) {
    const { P, R } = etatEssai(nom);
    Object.assign(TSApp.S, { p: P, R });
    const html = TSApp.VUES.nomenclature(TSApp.S);
    const sol = Boolean(R.structure);
    auSol += sol;
    assert.equal(html.includes('Structure au sol (acier galvanisé)'), sol, nom);
    if (!sol) continue;
    const t = R.structure.totaux;
    assert.ok(html.includes(`${t.tables} table(s), ${t.panneaux} panneaux`), nom);
    assert.ok(html.includes('data-act="st133svg"') && html.includes('Mode opératoire') && html.endsWith('</section>'), nom);
    assert.doesNotMatch(html, /NaN|undefined/, nom);
    const dossier = TSStructureSol.fiche(P, R, true);
    assert.ok(dossier.includes('Liste de coupe') && !dossier.includes('data-act'), nom);
  }
  assert.ok(auSol >= 1, 'at least one test project stands on the ground');
});

test('"st133svg" downloads the truss drawing; without a ground field it says why', () => {
  const { P, R } = etatEssai('centrale-sol-100');
  Object.assign(TSApp.S, { p: P, R });
  TSApp.toast = (t) => { TSApp.dernier = t; };
  const avant = TSApp.telechargements.length;
  TSApp.ACT.st133svg();
  const f = TSApp.telechargements[avant];
  assert.equal(f.nom, 'Ferme_structure_au_sol.svg');
  assert.match(f.texte, /^<svg[^>]+width="760" height="500"/);
  assert.ok(f.texte.includes(`h avant ${Math.round(R.structure.hA * 100)} cm`));
  Object.assign(TSApp.S, { R: etatEssai('exemple').R });
  TSApp.ACT.st133svg();
  assert.equal(TSApp.telechargements.length, avant + 1);
  assert.equal(TSApp.dernier, "Le champ n'est pas posé au sol : pas de structure à dessiner.");
});
