'use strict';
/**
 * What the engine tests in the browser share: the built page and CLI, the reason to skip when they are
 * missing, the native CLI's answer to one call, and the comparison of two answers.
 */
const fs = require('node:fs');
const path = require('node:path');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const { RACINE, BUILD, CALC } = require('./programme');

const PAGE = path.join(BUILD, 'page', 'index.html');

/** The text that skips a test group when the page or the CLI is not built, else false. */
function raisonDeSauter() {
  const absents = [PAGE, CALC].filter((f) => !fs.existsSync(f)).map((f) => path.relative(RACINE, f));
  return absents.length > 0 && `construisez d'abord le projet : ${absents.join(' et ')} introuvable(s)`;
}

/** The native CLI's answer; with erreurPermise an error answer (status 2) is returned too. */
function appelCli(nom, args, { erreurPermise = false } = {}) {
  const r = spawnSync(CALC, ['appel', nom], { input: JSON.stringify(args), encoding: 'utf8', maxBuffer: 64 << 20 });
  const accepte = r.status === 0 || (erreurPermise && r.status === 2);
  assert.ok(accepte, `tessaro-calc appel ${nom} : ${String(r.stdout).slice(0, 300)} ${r.stderr}`);
  return JSON.parse(r.stdout);
}

/**
 * Where two answers differ: numbers whose gap exceeds relative·max(|a|, |b|) + absolue, anything else not
 * equal; at most `max` differences are listed.
 */
function ecarts(a, b, { relative, absolue = 0, max = Infinity }, chemin = '', liste = []) {
  if (liste.length >= max) return liste;
  if (typeof a === 'number' && typeof b === 'number') {
    if (Math.abs(a - b) > relative * Math.max(Math.abs(a), Math.abs(b)) + absolue) liste.push(`${chemin} : ${a} ≠ ${b}`);
  } else if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') {
    if (a !== b) liste.push(`${chemin} : ${JSON.stringify(a)} ≠ ${JSON.stringify(b)}`);
  } else {
    for (const k of new Set([...Object.keys(a), ...Object.keys(b)])) ecarts(a[k], b[k], { relative, absolue, max }, `${chemin}.${k}`, liste);
  }
  return liste;
}


/** The built page opened from its file in headless chromium, the engine loaded: {navigateur, page}. */
async function ouvrirPageConstruite() {
  const { pathToFileURL } = require('node:url');
  const { lancerChromium } = require('./navigateur');
  const navigateur = await lancerChromium();
  const page = await navigateur.newPage();
  await page.goto(pathToFileURL(PAGE).href);
  await page.evaluate(() => TSCore.pret);
  return { navigateur, page };
}

module.exports = { PAGE, raisonDeSauter, appelCli, ecarts, ouvrirPageConstruite };
