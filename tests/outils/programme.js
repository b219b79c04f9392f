'use strict';
/**
 * Starts the built program headless with its data folders in a temporary HOME, and talks to it
 * over loopback with full control of the request headers.
 */
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const { spawn } = require('node:child_process');

const RACINE = path.resolve(__dirname, '..', '..');
const BUILD = process.env.TESSARO_BUILD || path.join(RACINE, 'build');
const PROGRAMME = path.join(BUILD, 'bin', 'Tessaro-3D-Solar');
const CALC = path.join(BUILD, 'bin', 'tessaro-calc');

/**
 * A new temporary HOME. Its settings store holds the settings of a program already set up (so the welcome
 * dialog of a first start stays closed), unless `reglages` is null: then it is a first start.
 */
function nouvelleMaison({ reglages = { pays: 'CD' } } = {}) {
  const maison = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-maison-'));
  if (reglages) {
    fs.mkdirSync(dossierDonnees(maison), { recursive: true });
    const magasin = Buffer.from(JSON.stringify({ reglages })).toString('base64');
    fs.writeFileSync(path.join(dossierDonnees(maison), 'donnees.dat'), magasin);
  }
  return maison;
}

function dossierLocal(maison) {
  return path.join(maison, '.local', 'share', 'Tessaro 3D Solar');
}

function dossierDonnees(maison) {
  return path.join(maison, '.config', 'Tessaro 3D Solar');
}

/**
 * Environment of a headless start in that HOME (no display, so nothing opens). Programs of the test files
 * run side by side, so a start does not wait for port 47831 (`TESSARO_SANS_ATTENTE_PORT: ''` restores the wait).
 */
function environnement(maison, autres = {}) {
  const env = { ...process.env, HOME: maison, TESSARO_SANS_FENETRE: '1', TESSARO_SANS_ATTENTE_PORT: '1', ...autres };
  if (env.TESSARO_SANS_ATTENTE_PORT === '') delete env.TESSARO_SANS_ATTENTE_PORT;
  delete env.XDG_CONFIG_HOME;
  delete env.XDG_DATA_HOME;
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return env;
}

// Programs still running when the tests end are stopped, so that no run leaves one behind.
const lances = new Set();
process.on('exit', () => {
  for (const p of lances) if (p.exitCode === null) p.kill('SIGKILL');
});

/**
 * Starts the program and resolves once it printed its address.
 * @returns {Promise<{processus: import('node:child_process').ChildProcess, port: number, maison: string, fin: Promise<number>}>}
 */
function demarrer({ maison = nouvelleMaison(), args = [], env = {}, delaiMs = 30000 } = {}) {
  return new Promise((resoudre, rejeter) => {
    const processus = spawn(PROGRAMME, args, { env: environnement(maison, env), stdio: ['ignore', 'pipe', 'pipe'] });
    lances.add(processus);
    const fin = new Promise((r) => processus.on('exit', (code) => r(code)));
    let sortie = '';
    let erreurs = '';
    const minuterie = setTimeout(() => rejeter(new Error(`pas d'adresse après ${delaiMs} ms : ${sortie} ${erreurs}`)), delaiMs);
    processus.stderr.on('data', (d) => { erreurs += d; });
    processus.stdout.on('data', (d) => {
      sortie += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(sortie);
      if (m) {
        clearTimeout(minuterie);
        resoudre({ processus, port: Number(m[1]), maison, fin });
      }
    });
    processus.on('exit', (code) => {
      clearTimeout(minuterie);
      rejeter(new Error(`le programme s'est arrêté (code ${code}) : ${erreurs}`));
    });
  });
}

/**
 * One HTTP request with exactly the given headers (Host included).
 * @returns {Promise<{statut: number, entetes: object, corps: Buffer, texte: string}>}
 */
function requete(port, { methode = 'GET', chemin = '/', entetes = {}, corps } = {}) {
  return new Promise((resoudre, rejeter) => {
    const hote = 'Host' in entetes ? entetes.Host : `127.0.0.1:${port}`;
    const autres = { ...entetes };
    delete autres.Host;
    const r = http.request({ host: '127.0.0.1', port, method: methode, path: chemin, setHost: false, agent: false,
      headers: hote === null ? autres : { Host: hote, ...autres } }, (res) => {
      const morceaux = [];
      res.on('data', (m) => morceaux.push(m));
      res.on('end', () => {
        const brut = Buffer.concat(morceaux);
        resoudre({ statut: res.statusCode, entetes: res.headers, corps: brut, texte: brut.toString('utf8') });
      });
    });
    r.on('error', rejeter);
    if (corps !== undefined) r.write(corps);
    r.end();
  });
}

/** The access token, read from the bridge script element of the served page. */
async function jeton(port) {
  const r = await requete(port, { chemin: '/' });
  const html = r.texte;
  return /<script data-jeton="([0-9a-f]{32})">/.exec(html)[1];
}

/** Ends the program through /api/quitter and waits for it. */
async function arreter(programme) {
  if (programme.processus.exitCode !== null) return programme.processus.exitCode;
  const j = await jeton(programme.port).catch(() => null);
  if (j) await requete(programme.port, { methode: 'POST', chemin: '/api/quitter', entetes: { 'X-Jeton': j } }).catch(() => {});
  else programme.processus.kill('SIGTERM');
  return programme.fin;
}

module.exports = { RACINE, BUILD, PROGRAMME, CALC, nouvelleMaison, dossierLocal, dossierDonnees, environnement, demarrer, requete, jeton, arreter };
