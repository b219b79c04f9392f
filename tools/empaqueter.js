#!/usr/bin/env node
'use strict';
/**
 * Page bundler: builds the application page as ONE self-contained HTML file.
 *
 *   node tools/empaqueter.js --sortie build/page/index.html --wasm build/page/core.wasm --version 3.4.0
 *                            [--racine DOSSIER]
 *
 * Reads the template assets/index.html and replaces its markers:
 *   <!--CSP-->      the page's Content-Security-Policy: scripts run only when their text is one the bundler
 *                   wrote (or the host's bridge script host/server/pont.js), each allowed by its SHA-256,
 *                   so that markup injected into the page can neither run a script nor an event handler;
 *   <!--STYLES-->   assets/styles.css in a <style> element;
 *   <!--CORE-->     core.wasm in base64, in a script element the browser does not run, and likewise the diagrams'
 *                   font (Liberation Sans regular and bold, Debian's fonts-liberation2) that page/schema/police.js
 *                   declares;
 *   <!--SCRIPTS-->  the page's constants (version, icon as a data URL, the defaults of a new project document from
 *                   core/data/projet.json, the file the engine embeds too), then the scripts listed in page/ordre.json,
 *                   in that order, each in its own <script> element, then pdf.js and its worker code from npm
 *                   (pdfjs-dist) as module scripts that set globalThis.pdfjsLib and globalThis.pdfjsWorker.
 * The same inputs always give the same bytes. A missing input ends with a French message and exit code 1.
 * --racine names the folder holding assets/, page/, core/data/projet.json and host/server/pont.js (by default the
 * repository of this script); --polices the folder of the font files (by default Debian's
 * /usr/share/fonts/truetype/liberation2).
 */
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { DOSSIER_POLICES, FICHIERS } = require('./police.js');

const USAGE =
  'usage : node tools/empaqueter.js --sortie FICHIER.html --wasm core.wasm --version X.Y.Z [--racine DOSSIER] [--polices DOSSIER]';
const OPTIONS = { '--sortie': 'sortie', '--wasm': 'wasm', '--version': 'version', '--racine': 'racine', '--polices': 'polices' };
const MARQUEUR = /<!--(CSP|STYLES|CORE|SCRIPTS)-->/g;
const FORME_VERSION = /^\d+(\.\d+){1,3}[a-z]?$/;
const FORME_CHEMIN_SCRIPT = /^[A-Za-z0-9_-]+(\/[A-Za-z0-9_.-]+)*\.js$/;

/** A problem with the bundler's inputs: reported as a message, without a stack. */
class ErreurEmpaquetage extends Error {}

/** @param {string[]} argv command-line arguments after the script name */
function lireOptions(argv) {
  const options = { racine: path.resolve(__dirname, '..'), polices: DOSSIER_POLICES };
  for (let i = 0; i < argv.length; i += 2) {
    const nom = OPTIONS[argv[i]];
    if (!nom || argv[i + 1] === undefined) {
      throw new ErreurEmpaquetage(`option inconnue ou sans valeur : ${argv[i]}\n${USAGE}`);
    }
    options[nom] = argv[i + 1];
  }
  for (const requise of ['sortie', 'wasm', 'version']) {
    if (!options[requise]) throw new ErreurEmpaquetage(`option --${requise} manquante\n${USAGE}`);
  }
  if (!FORME_VERSION.test(options.version)) {
    throw new ErreurEmpaquetage(`version invalide : « ${options.version} » (attendu par exemple 3.4.0)`);
  }
  return options;
}

/** Reads one input file; a missing file is an ErreurEmpaquetage naming what it is. */
function lireEntree(fichier, role, encodage) {
  try {
    return fs.readFileSync(fichier, encodage);
  } catch (e) {
    const cause = e.code === 'ENOENT' ? 'introuvable' : `illisible (${e.code || e.message})`;
    throw new ErreurEmpaquetage(`${role} ${cause} : ${fichier}`);
  }
}

/** @returns {object} the defaults of a new project document, the engine's own file */
function lireDefautsProjet(fichier) {
  const texte = lireEntree(fichier, 'document par défaut du projet', 'utf8');
  let doc;
  try {
    doc = JSON.parse(texte);
  } catch (e) {
    throw new ErreurEmpaquetage(`document par défaut du projet illisible : ${fichier} (${e.message})`);
  }
  if (!doc || typeof doc !== 'object' || Array.isArray(doc)) {
    throw new ErreurEmpaquetage(`${fichier} doit contenir un objet JSON (le document par défaut du projet)`);
  }
  return doc;
}

/** @returns {string[]} the script paths of page/ordre.json, relative to page/ */
function lireOrdre(fichier) {
  let ordre;
  try {
    ordre = JSON.parse(lireEntree(fichier, "liste d'ordre des scripts", 'utf8'));
  } catch (e) {
    if (e instanceof ErreurEmpaquetage) throw e;
    throw new ErreurEmpaquetage(`liste d'ordre des scripts illisible : ${fichier} (${e.message})`);
  }
  if (!Array.isArray(ordre) || ordre.length === 0) {
    throw new ErreurEmpaquetage(`${fichier} doit contenir une liste non vide de chemins de scripts`);
  }
  for (const chemin of ordre) {
    if (typeof chemin !== 'string' || !FORME_CHEMIN_SCRIPT.test(chemin) || chemin.split('/').includes('..')) {
      throw new ErreurEmpaquetage(`chemin de script invalide dans ${fichier} : ${JSON.stringify(chemin)}`);
    }
  }
  const double = ordre.find((chemin, i) => ordre.indexOf(chemin) !== i);
  if (double) throw new ErreurEmpaquetage(`script listé deux fois dans ${fichier} : ${double}`);
  return ordre;
}

// Inside a script element the HTML parser ends the script at "</script" and changes its state at "<!--".
// Writing their "<" as the JavaScript escape \x3C leaves the text of strings, templates and regular
// expressions unchanged for the JavaScript parser (comments are unaffected either way).
function protegerScript(js) {
  return js.replace(/<(\/script|!--)/gi, '\\x3C$1');
}

// Inside a style element only "</style" ends the text; "\/" is the CSS escape of "/".
function protegerStyles(css) {
  return css.replace(/<\/style/gi, '<\\/style');
}

function attribut(texte) {
  return texte.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
}

/** The text of a script element for one page script: what the browser hashes against the policy. */
function texteScript(source, js) {
  return `\n${protegerScript(js)}\n//# sourceURL=${source}\n`;
}

function elementScript(source, texte) {
  return `<script data-source="${attribut(source)}">${texte}</script>`;
}

/**
 * 'sha256-…' source expression of a script text: the UTF-8 bytes the browser hashes, after its HTML
 * parser has turned every CR LF and lone CR into LF.
 */
function empreinteScript(texte) {
  const lu = texte.replace(/\r\n?/g, '\n');
  return `'sha256-${crypto.createHash('sha256').update(lu, 'utf8').digest('base64')}'`;
}

/**
 * The policy: scripts only by their hashes (no 'unsafe-inline', so inline event handlers and injected
 * script elements never run), WebAssembly compilation for the engine, no plugins, no <base> rewriting.
 */
function elementPolitique(textesScripts) {
  const scripts = textesScripts.map(empreinteScript).join(' ');
  const politique = `script-src ${scripts} 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'`;
  return `<meta http-equiv="Content-Security-Policy" content="${attribut(politique)}">`;
}

/** Replaces each marker of the template, which must hold each exactly once, by its text. */
function remplirModele(modele, fichierModele, textes) {
  if (!modele.includes('<head>')) {
    throw new ErreurEmpaquetage(
      `le modèle ${fichierModele} doit contenir la balise « <head> » telle quelle (le programme y insère son script)`
    );
  }
  for (const nom of Object.keys(textes)) {
    const n = modele.split(`<!--${nom}-->`).length - 1;
    if (n !== 1) throw new ErreurEmpaquetage(`le modèle ${fichierModele} doit contenir une fois <!--${nom}--> (trouvé ${n})`);
  }
  // One pass with a replacement function: inserted texts are neither searched again nor read for "$" patterns.
  return modele.replace(MARQUEUR, (_, nom) => textes[nom]);
}

// npm packages the page bundles (ES modules): each becomes a module script whose exports are put on globalThis.
// pdf.js's worker code runs in the page itself (pdfjsWorker), so no worker file is ever fetched.
const MODULES_NPM = [
  { fichier: 'pdfjs-dist/legacy/build/pdf.worker.min.mjs', global: 'pdfjsWorker' },
  { fichier: 'pdfjs-dist/legacy/build/pdf.min.mjs', global: 'pdfjsLib' },
];
const DOSSIER_NPM = path.join(__dirname, '..', 'node_modules');

/** A module's final `export{a as b, …}` replaced by `globalThis.nom = {b: a, …}`. */
function moduleVersGlobal(js, nom, fichier) {
  const fin = /export\s*\{([^}]*)\};?\s*$/.exec(js);
  if (!fin) throw new ErreurEmpaquetage(`exportations introuvables à la fin de ${fichier}`);
  const membres = fin[1].split(',').map((e) => e.trim()).filter(Boolean).map((e) => {
    const [local, , exporte] = e.split(/\s+/);
    return `${JSON.stringify(exporte || local)}:${local}`;
  });
  return `${js.slice(0, fin.index)}globalThis.${nom}={${membres.join(',')}};`;
}

/**
 * Builds the page.
 * @param {{racine: string, wasm: string, version: string}} options
 * @returns {string} the HTML text
 */
function empaqueter({ racine, wasm, version, polices = DOSSIER_POLICES }) {
  const fichierModele = path.join(racine, 'assets', 'index.html');
  const modele = lireEntree(fichierModele, 'modèle de page', 'utf8');
  const styles = lireEntree(path.join(racine, 'assets', 'styles.css'), 'feuille de styles', 'utf8');
  const ordre = lireOrdre(path.join(racine, 'page', 'ordre.json'));
  const sources = ordre.map((chemin) => ({
    source: `page/${chemin}`,
    js: lireEntree(path.join(racine, 'page', chemin), 'script de la page', 'utf8'),
  }));
  const pont = lireEntree(path.join(racine, 'host', 'server', 'pont.js'), 'script du pont du programme', 'utf8');
  const coeur = lireEntree(path.resolve(wasm), 'moteur de calcul core.wasm', null);
  const police = (fichier) => lireEntree(path.join(polices, fichier), 'police des schémas (paquet fonts-liberation2)', null);
  const elementsPolices = `<script type="application/octet-stream" id="police-reguliere">${police(FICHIERS.regulier).toString('base64')}</script>`
    + `<script type="application/octet-stream" id="police-grasse">${police(FICHIERS.gras).toString('base64')}</script>`;
  const icone = lireEntree(path.join(racine, 'assets', 'icones', 'icone.svg'), 'icône du programme', null);
  const defauts = lireDefautsProjet(path.join(racine, 'core', 'data', 'projet.json'));
  const constantes = `window.TS_VERSION = ${JSON.stringify(version)};\n` +
    `window.TS_ICONE = "data:image/svg+xml;base64,${icone.toString('base64')}";\n` +
    `window.TS_PROJET_NOUVEAU = ${JSON.stringify(defauts)};`;
  const scripts = [{ source: 'version', js: constantes }, ...sources].map(({ source, js }) =>
    ({ source, texte: texteScript(source, js) }));
  const modules = MODULES_NPM.map(({ fichier, global }) => ({
    source: `npm/${fichier}`,
    texte: texteScript(`npm/${fichier}`, moduleVersGlobal(lireEntree(path.join(DOSSIER_NPM, fichier), 'paquet npm (tools/setup.sh)', 'utf8'), global, fichier)),
  }));

  return remplirModele(modele, fichierModele, {
    CSP: elementPolitique([pont, ...scripts.map((s) => s.texte), ...modules.map((s) => s.texte)]),
    STYLES: `<style>\n${protegerStyles(styles)}</style>`,
    CORE: `<script type="application/octet-stream" id="core-wasm">${coeur.toString('base64')}</script>${elementsPolices}`,
    SCRIPTS: [...scripts.map((s) => elementScript(s.source, s.texte)),
      ...modules.map((s) => `<script type="module" data-source="${attribut(s.source)}">${s.texte}</script>`)].join('\n'),
  });
}

/** Writes the page next to its target, then renames it over the target. */
function ecrireSortie(sortie, html) {
  const fichier = path.resolve(sortie);
  fs.mkdirSync(path.dirname(fichier), { recursive: true });
  const temporaire = `${fichier}.tmp`;
  fs.writeFileSync(temporaire, html);
  fs.renameSync(temporaire, fichier);
}

function principal(argv) {
  try {
    const options = lireOptions(argv);
    ecrireSortie(options.sortie, empaqueter(options));
  } catch (e) {
    if (!(e instanceof ErreurEmpaquetage)) throw e;
    process.stderr.write(`empaqueter : ${e.message}\n`);
    process.exitCode = 1;
  }
}

if (require.main === module) principal(process.argv.slice(2));

module.exports = { empaqueter, protegerScript };
