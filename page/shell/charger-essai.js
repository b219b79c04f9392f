'use strict';
/**
 * Test helper (Node only): runs page scripts in this process, as the page does, so that the pure modules
 * (TSFormat, TSProjet, TSNom…) can be tested without a browser.
 */
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

/** The constant the bundler writes into the page before its scripts: the defaults of a new project document. */
globalThis.TS_PROJET_NOUVEAU = JSON.parse(
  fs.readFileSync(path.join(__dirname, '..', '..', 'core', 'data', 'projet.json'), 'utf8'));

/** Runs the named scripts of page/shell/ in order. */
function chargerScripts(...noms) {
  for (const nom of noms) vm.runInThisContext(fs.readFileSync(path.join(__dirname, nom), 'utf8'), { filename: nom });
}

module.exports = { chargerScripts };
