'use strict';
/**
 * Test helper (Node only): the results of the test projects as the core computed them in the build
 * (tools/resultats-essai.js writes build/essais/<nom>.json), with the results object `R` guarded by its
 * contract core/coquille/schema-R.json: reading a member the schema does not list is a fault of the reader
 * (a guessed name), reported by an exception at the read and by a failing check when the test file ends.
 *
 * - `NOMS`: the test projects;
 * - `etatEssai(nom)` → {P, R}: a fresh copy of the settled project and its guarded results;
 * - `lecturesHorsContrat()` → the paths read outside the contract so far;
 * - `coeurNatif`: a stand-in of the page's `TSCore` answered by the build's tessaro-calc.
 */
const fs = require('node:fs');
const path = require('node:path');
const { after } = require('node:test');
const assert = require('node:assert/strict');

const { spawnSync } = require('node:child_process');

const RACINE = path.join(__dirname, '..', '..');
const CONTRAT = JSON.parse(fs.readFileSync(path.join(RACINE, 'core', 'coquille', 'schema-R.json'), 'utf8'));

/** A leaf "@nom" stands for the contract's type `nom` (equipment records). */
const resoudre = (schema) => (typeof schema === 'string' && schema.startsWith('@') ? CONTRAT.types[schema.slice(1)] : schema);
const BUILD = process.env.TESSARO_BUILD || path.join(RACINE, 'build');
const DOSSIER = path.join(BUILD, 'essais');
const CALC = path.join(BUILD, 'bin', 'tessaro-calc');

/** The engine as the page reaches it (`TSCore.appel`), answered by the native CLI of the build. */
const coeurNatif = {
  appel(nom, args) {
    const r = spawnSync(CALC, ['appel', nom], { input: JSON.stringify(args), encoding: 'utf8', maxBuffer: 64 << 20 });
    return r.status === 0 ? JSON.parse(r.stdout) : { erreur: `${r.stdout}${r.stderr}` };
  },
};

const NOMS = ['exemple', ...fs.readdirSync(path.join(RACINE, 'tests', 'donnees', 'projets'))
  .filter((n) => n.endsWith('.tsolar')).map((n) => n.slice(0, -'.tsolar'.length)).sort()];

const horsContrat = new Set();

/** The schema of member `cle` of an object schema, or undefined when the schema does not list it. */
function membre(schema, cle) {
  if (Object.hasOwn(schema, cle)) return schema[cle];
  if (Object.hasOwn(schema, cle + '?')) return schema[cle + '?'];
  return Object.hasOwn(schema, '*') ? schema['*'] : undefined;
}

/** Names every object and array answers without being a member of the results (methods, conversions). */
const propreAuLangage = (cible, cle) => typeof cle === 'symbol' || (cle in Object.prototype) ||
  (Array.isArray(cible) && cle in Array.prototype) || cle === 'toJSON' || cle === 'then';

function signaler(chemin) {
  horsContrat.add(chemin);
  throw new Error(`${chemin} : membre hors du contrat des résultats (core/coquille/schema-R.json)`);
}

const proxies = new WeakMap();

/** The value guarded by its schema: objects and arrays become proxies that check each member read. */
function garder(valeur, schemaBrut, chemin) {
  const schema = resoudre(schemaBrut);
  if (valeur === null || typeof valeur !== 'object' || typeof schema !== 'object' || schema === null) return valeur;
  if (proxies.has(valeur)) return proxies.get(valeur);
  const tableau = Array.isArray(schema);
  const proxy = new Proxy(valeur, {
    get(cible, cle, recepteur) {
      if (tableau) {
        if (typeof cle === 'string' && /^\d+$/.test(cle)) return garder(cible[cle], schema[0], chemin + '[]');
        return Reflect.get(cible, cle, recepteur);
      }
      const s = typeof cle === 'string' ? membre(schema, cle) : undefined;
      if (s !== undefined) return garder(cible[cle], s, `${chemin}.${cle}`);
      if (propreAuLangage(cible, cle)) return Reflect.get(cible, cle, recepteur);
      return signaler(`${chemin}.${String(cle)}`);
    },
    has(cible, cle) {
      if (!tableau && typeof cle === 'string' && membre(schema, cle) === undefined && !propreAuLangage(cible, cle))
        horsContrat.add(`${chemin}.${cle}`);
      return Reflect.has(cible, cle);
    },
  });
  proxies.set(valeur, proxy);
  return proxy;
}

/** @param {string} nom a name of NOMS @returns {{P: any, R: any}} */
function etatEssai(nom) {
  const fichier = path.join(DOSSIER, nom + '.json');
  if (!fs.existsSync(fichier)) throw new Error(`${fichier} manque : construisez le projet (cmake --build build)`);
  const { P, R } = JSON.parse(fs.readFileSync(fichier, 'utf8'));
  return { P, R: garder(R, CONTRAT.R, 'R') };
}

const lecturesHorsContrat = () => [...horsContrat].sort();

// Every test file that reads guarded results ends by checking that nothing was read outside the contract.
after(() => assert.deepEqual(lecturesHorsContrat(), [], 'lectures de R hors du contrat'));

module.exports = { NOMS, etatEssai, lecturesHorsContrat, garder, coeurNatif };
