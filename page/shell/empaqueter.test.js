'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const crypto = require('node:crypto');
const { spawnSync } = require('node:child_process');
const { moteurEcho } = require('./wasm-essai.js');

const RACINE = path.resolve(__dirname, '..', '..');
const EMPAQUETEUR = path.join(RACINE, 'tools', 'empaqueter.js');

const dossierTemporaire = () => fs.mkdtempSync(path.join(os.tmpdir(), 'empaqueter-'));

/** Runs the bundler; returns its exit code, its error text and the page (null when none was written). */
function empaqueter({ racine = RACINE, wasm, sortie, version = '3.4.0', sans = [] }) {
  const options = { '--racine': racine, '--wasm': wasm, '--sortie': sortie, '--version': version };
  for (const option of sans) delete options[option];
  const r = spawnSync(process.execPath, [EMPAQUETEUR, ...Object.entries(options).flat()], { encoding: 'utf8' });
  return { code: r.status, erreur: r.stderr, page: fs.existsSync(sortie) ? fs.readFileSync(sortie, 'utf8') : null };
}

/** Writes a small project tree (template, styles, scripts, order) into a temporary folder. */
function arborescence(fichiers) {
  const racine = dossierTemporaire();
  for (const [chemin, texte] of Object.entries(fichiers)) {
    fs.mkdirSync(path.dirname(path.join(racine, chemin)), { recursive: true });
    fs.writeFileSync(path.join(racine, chemin), texte);
  }
  return racine;
}

const MODELE = '<!DOCTYPE html>\n<html>\n<head>\n<!--CSP-->\n<!--STYLES-->\n</head>\n<body>\n<!--CORE-->\n<!--SCRIPTS-->\n</body>\n</html>\n';
const PONT = 'window.TElecNative = {};\n';
const DEFAUTS = '{"app": "Tessaro 3D Solar", "systeme": "hybride"}\n';

/** The text of every script element the page runs, in page order, keyed by its data-source. */
function scriptsDeLaPage(page) {
  const scripts = [...page.matchAll(/<script data-source="([^"]+)">([\s\S]*?)<\/script>/g)];
  return scripts.map(([, source, texte]) => ({ source, texte }));
}

/** The module scripts bundled from npm (pdf.js), in page order. */
function modulesDeLaPage(page) {
  return [...page.matchAll(/<script type="module" data-source="([^"]+)">([\s\S]*?)<\/script>/g)].map(([, source, texte]) => ({ source, texte }));
}

test('the application page: one file, scripts in the listed order, engine and version inlined, same bytes each time', () => {
  const dossier = dossierTemporaire();
  const wasm = path.join(dossier, 'core.wasm');
  const octets = moteurEcho();
  fs.writeFileSync(wasm, octets);
  const premiere = empaqueter({ wasm, sortie: path.join(dossier, 'a', 'index.html') });
  const seconde = empaqueter({ wasm, sortie: path.join(dossier, 'b', 'index.html') });
  assert.equal(premiere.code, 0, premiere.erreur);
  assert.equal(premiere.page, seconde.page);

  const page = premiere.page;
  assert.ok(page.includes('<head>'), 'the host inserts its bridge script after the literal <head>');
  const ordre = JSON.parse(fs.readFileSync(path.join(RACINE, 'page', 'ordre.json'), 'utf8'));
  const scripts = scriptsDeLaPage(page);
  assert.deepEqual(scripts.map((s) => s.source), ['version', ...ordre.map((c) => `page/${c}`)]);
  assert.match(scripts[0].texte, /window\.TS_VERSION = "3\.4\.0";/);
  const icone = /window\.TS_ICONE = "data:image\/svg\+xml;base64,([^"]+)";/.exec(scripts[0].texte);
  assert.equal(Buffer.from(icone[1], 'base64').toString('utf8'),
    fs.readFileSync(path.join(RACINE, 'assets', 'icones', 'icone.svg'), 'utf8'));
  const defauts = /window\.TS_PROJET_NOUVEAU = (.*);$/m.exec(scripts[0].texte);
  assert.deepEqual(JSON.parse(defauts[1]), JSON.parse(fs.readFileSync(path.join(RACINE, 'core', 'data', 'projet.json'), 'utf8')),
    'the page lays the engine\'s own defaults under a project');
  const base64 = page.match(/<script type="application\/octet-stream" id="core-wasm">([^<]*)<\/script>/)[1];
  assert.deepEqual(new Uint8Array(Buffer.from(base64, 'base64')), octets);
  assert.doesNotMatch(page, /<!--(STYLES|CORE|SCRIPTS)-->/);
  assert.match(page, /<style>\n[\s\S]*:root[\s\S]*<\/style>/);
});

test('"</script", "<!--" and "</style" inside inputs cannot end their element, and scripts keep their meaning', () => {
  // Each value below holds a sequence the HTML parser would act on; "$&" and "$'" are replacement patterns.
  const script = String.raw`globalThis.valeurs = [
  "</script><script>alert(1)</script>", '</SCRIPT >', ${'`<!-- ${1 + 1} -->`'},
  /<\/script>/i.source, /<!--x/u.test('<!--x'), "$& $' $$",
];`;
  const racine = arborescence({
    'assets/index.html': MODELE,
    'assets/styles.css': '/* </style><script>alert(1)</script> */\nbody { color: red; }\n',
    'assets/icones/icone.svg': '<svg xmlns="http://www.w3.org/2000/svg"/>',
    'page/ordre.json': '["a/premier.js", "second.js"]',
    'page/a/premier.js': script,
    'page/second.js': '// fin </script>\nglobalThis.second = true;\n',
    'host/server/pont.js': PONT,
    'core/data/projet.json': DEFAUTS,
  });
  const sortie = path.join(racine, 'index.html');
  const { code, erreur, page } = empaqueter({ racine, wasm: path.join(racine, 'page', 'second.js'), sortie });
  assert.equal(code, 0, erreur);

  const scripts = scriptsDeLaPage(page);
  const [avantStyles, styles, apresStyles] = page.split(/<style>|<\/style>/);
  assert.doesNotMatch(styles, /<\/style/i);
  const horsStyles = avantStyles + apresStyles; // inside <style> only "</style" counts
  assert.equal(horsStyles.match(/<\/script/gi).length, 8,
    "only the element ends: engine, the diagrams' two font files, version, two scripts, pdf.js and its worker code");
  const { DOSSIER_POLICES, FICHIERS } = require('../../tools/police.js');
  for (const [id, fichier] of [['police-reguliere', FICHIERS.regulier], ['police-grasse', FICHIERS.gras]]) {
    const b64 = new RegExp(`<script type="application/octet-stream" id="${id}">([^<]*)</script>`).exec(page)[1];
    assert.ok(Buffer.from(b64, 'base64').equals(fs.readFileSync(path.join(DOSSIER_POLICES, fichier))), `${id} : the font file itself`);
  }
  assert.equal(horsStyles.match(/<meta http-equiv="Content-Security-Policy"/g).length, 1);
  for (const { texte } of scripts) assert.doesNotMatch(texte, /<!--/);

  const valeurs = (js) => JSON.parse(vm.runInNewContext(`${js}; JSON.stringify(valeurs)`));
  const obtenu = valeurs(scripts[1].texte);
  assert.deepEqual(obtenu, valeurs(script));
  assert.equal(obtenu[0], '</script><script>alert(1)</script>');
  assert.deepEqual(scripts.map((s) => s.source), ['version', 'page/a/premier.js', 'page/second.js']);
});

test('a missing or faulty input stops the bundler with a French message and writes no page', () => {
  const base = {
    'assets/index.html': MODELE,
    'assets/styles.css': 'body {}\n',
    'assets/icones/icone.svg': '<svg xmlns="http://www.w3.org/2000/svg"/>',
    'page/ordre.json': '["a.js"]',
    'page/a.js': 'globalThis.a = 1;\n',
    'host/server/pont.js': PONT,
    'core/data/projet.json': DEFAUTS,
  };
  const cas = [
    { message: /moteur de calcul core\.wasm introuvable : .*absent\.wasm/, wasm: 'absent.wasm' },
    { message: /script de la page introuvable : .*b\.js/, fichiers: { 'page/ordre.json': '["a.js", "b.js"]' } },
    { message: /feuille de styles introuvable/, fichiers: { 'assets/styles.css': null } },
    { message: /liste d'ordre des scripts introuvable/, fichiers: { 'page/ordre.json': null } },
    { message: /script du pont du programme introuvable : .*pont\.js/, fichiers: { 'host/server/pont.js': null } },
    { message: /document par défaut du projet introuvable : .*projet\.json/, fichiers: { 'core/data/projet.json': null } },
    { message: /document par défaut du projet illisible/, fichiers: { 'core/data/projet.json': '{"app":' } },
    { message: /doit contenir un objet JSON/, fichiers: { 'core/data/projet.json': '[1]' } },
    { message: /liste d'ordre des scripts illisible/, fichiers: { 'page/ordre.json': '["a.js",' } },
    { message: /chemin de script invalide .*"\.\.\/x\.js"/, fichiers: { 'page/ordre.json': '["../x.js"]' } },
    { message: /doit contenir une fois <!--CORE--> \(trouvé 0\)/, fichiers: { 'assets/index.html': MODELE.replace('<!--CORE-->', '') } },
    { message: /balise « <head> »/, fichiers: { 'assets/index.html': MODELE.replace('<head>', '<head lang="fr">') } },
    { message: /option --version manquante/, sans: ['--version'] },
    { message: /version invalide : « 3\.4 beta »/, version: '3.4 beta' },
  ];
  for (const { message, fichiers = {}, wasm = 'page/a.js', sans, version } of cas) {
    const racine = arborescence(Object.fromEntries(Object.entries({ ...base, ...fichiers }).filter(([, t]) => t !== null)));
    const r = empaqueter({ racine, wasm: path.join(racine, wasm), sortie: path.join(racine, 'sortie', 'index.html'), sans, version });
    assert.equal(r.code, 1, `${message}: ${r.erreur}`);
    assert.match(r.erreur, message);
    assert.equal(r.page, null);
  }
});

test('the policy allows exactly the scripts of the page and the bridge, by their SHA-256, and nothing inline', () => {
  const dossier = dossierTemporaire();
  const wasm = path.join(dossier, 'core.wasm');
  fs.writeFileSync(wasm, moteurEcho());
  const { code, erreur, page } = empaqueter({ wasm, sortie: path.join(dossier, 'index.html') });
  assert.equal(code, 0, erreur);

  const meta = /<meta http-equiv="Content-Security-Policy" content="([^"]+)">/.exec(page);
  assert.ok(meta, 'policy element');
  assert.ok(page.indexOf(meta[0]) < page.indexOf('<script'), 'the policy comes before every script of the page');
  const politique = meta[1].replace(/&quot;/g, '"').replace(/&amp;/g, '&');
  const directives = Object.fromEntries(politique.split(';').map((d) => d.trim().split(/\s+/)).map(([n, ...v]) => [n, v]));
  assert.deepEqual(directives['object-src'], ["'none'"]);
  assert.deepEqual(directives['base-uri'], ["'none'"]);
  const sources = directives['script-src'];
  assert.ok(!sources.includes("'unsafe-inline'") && !sources.includes("'unsafe-eval'"));
  assert.ok(sources.includes("'wasm-unsafe-eval'"), 'the engine compiles');

  const empreinte = (texte) => `'sha256-${crypto.createHash('sha256').update(texte, 'utf8').digest('base64')}'`;
  const pont = fs.readFileSync(path.join(RACINE, 'host', 'server', 'pont.js'), 'utf8');
  const modules = modulesDeLaPage(page);
  assert.deepEqual(modules.map((m) => m.source), ['npm/pdfjs-dist/legacy/build/pdf.worker.min.mjs', 'npm/pdfjs-dist/legacy/build/pdf.min.mjs']);
  assert.match(modules[0].texte, /globalThis\.pdfjsWorker=\{"WorkerMessageHandler":\w+\};/);
  assert.match(modules[1].texte, /globalThis\.pdfjsLib=\{[^}]*"getDocument":\w+/);
  for (const m of modules) assert.doesNotMatch(m.texte, /\bexport\s*\{/, 'the exports became globals');
  const attendues = [pont, ...scriptsDeLaPage(page).map((s) => s.texte), ...modules.map((s) => s.texte)].map(empreinte);
  assert.deepEqual(sources.filter((s) => s.startsWith("'sha256-")), attendues);
});

test('scripts written with CR LF are allowed by the hash of the text the browser reads (LF only)', () => {
  const racine = arborescence({
    'assets/index.html': MODELE,
    'assets/styles.css': 'body {}\n',
    'assets/icones/icone.svg': '<svg xmlns="http://www.w3.org/2000/svg"/>',
    'page/ordre.json': '["a.js"]',
    'page/a.js': 'globalThis.a = 1;\r\nglobalThis.b = 2;\r\n',
    'host/server/pont.js': 'window.TElecNative = {};\r\n',
    'core/data/projet.json': DEFAUTS,
  });
  const { code, erreur, page } = empaqueter({ racine, wasm: path.join(racine, 'page', 'a.js'), sortie: path.join(racine, 'index.html') });
  assert.equal(code, 0, erreur);
  const lf = (t) => `'sha256-${crypto.createHash('sha256').update(t.replace(/\r\n/g, '\n'), 'utf8').digest('base64')}'`;
  const politique = /<meta http-equiv="Content-Security-Policy" content="([^"]+)">/.exec(page)[1];
  assert.ok(politique.includes(lf('window.TElecNative = {};\r\n')), 'bridge');
  assert.ok(politique.includes(lf(scriptsDeLaPage(page)[1].texte)), 'page script');
});
