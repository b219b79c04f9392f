'use strict';
/**
 * The command-line recalculation of a saved project: the example's file gives the complete results object
 * (sizing, cables, bill of materials, typical days, hourly engine, economy), and the same one twice.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const P = require('./outils/programme');

const EXEMPLE = path.join(__dirname, 'donnees', 'exemple.tsolar');
const calculer = () => execFileSync(P.CALC, ['calculer', EXEMPLE], { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });

test('tessaro-calc calculer sur l’exemple enregistré : R complet, deux fois le même', () => {
  const texte = calculer();
  assert.equal(calculer(), texte);
  const R = JSON.parse(texte);
  for (const cle of ['B', 'H', 'prop', 'ond', 'bat', 'chaines', 'calepinage', 'cables', 'nomenclature', 'etude', 'sim', 'simPluie',
    'prodAC', 'moteur', 'eco']) assert.ok(R[cle] !== undefined && R[cle] !== null, cle);
  assert.equal(R.B.Ejour, 12424);
  assert.ok(R.prop.kwc > 0 && R.chaines.nPan > 0);
  assert.ok(R.nomenclature.length > 10);
  assert.deepEqual(R.moteur.erreurs, []);
  assert.ok(R.moteur.prod.eGrid > 0);
  assert.equal(R.moteur.pvLocal.length, 8760);
  assert.equal(R.prodAC, R.moteur.prod.eGrid);
});

test('tessaro-calc calculer sur un projet partiel (site et besoins) : les valeurs par défaut de la page, le même dimensionnement', () => {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'calcul-'));
  const fichier = path.join(dossier, 'Partiel.tsolar');
  const exemple = JSON.parse(fs.readFileSync(EXEMPLE, 'utf8'));
  const partiel = { app: 'Tessaro 3D Solar', systeme: 'hybride', site: exemple.site, meteo: exemple.meteo, besoins: exemple.besoins };
  fs.writeFileSync(fichier, JSON.stringify(partiel));
  const R = JSON.parse(execFileSync(P.CALC, ['calculer', fichier], { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 }));
  assert.equal(R.B.Ejour, 12424);
  assert.ok(R.prop.nPan > 0 && R.chaines.nPan > 0, 'the array is sized and wired');
  assert.ok(R.nomenclature.length > 10);
  assert.ok(R.moteur && R.moteur.prod.eGrid > 0, 'the hourly engine ran');
});
