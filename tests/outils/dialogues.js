'use strict';
/**
 * The program started headless with scripted file dialogs (an answer file named by
 * TESSARO_DIALOGUES_SCRIPT, one JSON line per dialog) in a temporary folder, and headless chromium.
 */
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const P = require('./programme');
const { lancerChromium } = require('./navigateur');

/** @param {string} prefixe name of the temporary folder */
async function programmeAvecDialogues(prefixe) {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), `${prefixe}-`));
  const script = path.join(dossier, 'dialogues.jsonl');
  fs.writeFileSync(script, '');
  const prog = await P.demarrer({ env: { TESSARO_DIALOGUES_SCRIPT: script } });
  const navigateur = await lancerChromium();
  return {
    prog,
    navigateur,
    dossier,
    script,
    /** The next save or open dialog answers this path. */
    repondre: (chemin) => fs.appendFileSync(script, `${JSON.stringify({ chemin })}\n`),
    async fermer() {
      await navigateur.close();
      await P.arreter(prog);
      if (!process.env.GARDER) fs.rmSync(dossier, { recursive: true, force: true });
    },
  };
}

/** Resolves true once the file exists and is not empty, false after `ms`. */
async function attendreFichier(fichier, ms = 60000) {
  const fin = Date.now() + ms;
  while (Date.now() < fin) {
    if (fs.existsSync(fichier) && fs.statSync(fichier).size > 0) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

module.exports = { programmeAvecDialogues, attendreFichier };
