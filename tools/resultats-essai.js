#!/usr/bin/env node
'use strict';
/**
 * Build step of the tests: recalculates every test project (tests/donnees/exemple.tsolar and
 * tests/donnees/projets/*.tsolar) with the native engine, as the page does (`TSApp.recalculer` with the
 * yearly shading study), and writes for each one `<nom>.json` = {P: the project with the sections the
 * calculation settled, R: the results object} into the given folder. Page and dossier tests read these
 * files: their results come from the core, never from a hand-written object.
 *
 * usage: node tools/resultats-essai.js path/to/tessaro-calc output-folder
 */
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const RACINE = path.join(__dirname, '..');

/** The test projects by name: the example, then the varied projects. */
function projetsEssai() {
  const dossier = path.join(RACINE, 'tests', 'donnees', 'projets');
  const projets = { exemple: path.join(RACINE, 'tests', 'donnees', 'exemple.tsolar') };
  for (const f of fs.readdirSync(dossier).filter((n) => n.endsWith('.tsolar')).sort())
    projets[path.basename(f, '.tsolar')] = path.join(dossier, f);
  return projets;
}

function recalculer(calc, fichier) {
  const P = JSON.parse(fs.readFileSync(fichier, 'utf8'));
  const args = JSON.stringify([P, { avecEtude: true }]);
  const sortie = execFileSync(calc, ['appel', 'TSApp.recalculer'], { input: args, maxBuffer: 256 * 1024 * 1024 });
  const r = JSON.parse(sortie.toString('utf8'));
  if (r.erreur) throw new Error(`${fichier} : ${r.erreur}`);
  return { P: { ...P, ...r.P }, R: r.R };
}

function main() {
  const [calc, sortie] = process.argv.slice(2);
  if (!calc || !sortie) {
    console.error('usage : node tools/resultats-essai.js tessaro-calc dossier-de-sortie');
    process.exit(2);
  }
  fs.mkdirSync(sortie, { recursive: true });
  for (const [nom, fichier] of Object.entries(projetsEssai())) {
    const etat = recalculer(calc, fichier);
    const cible = path.join(sortie, nom + '.json');
    fs.writeFileSync(cible + '.tmp', JSON.stringify(etat));
    fs.renameSync(cible + '.tmp', cible);
  }
}

if (require.main === module) main();
module.exports = { projetsEssai };
