'use strict';
/**
 * End to end, reliability: the program killed with SIGKILL in the middle of saves of a several-MB project
 * and of the settings store keeps the old or the new bytes, never a mix; then a table of hostile requests
 * (foreign hosts, tokens, cross-site posts, CRLF, oversized and slow requests, paths leaving the user's
 * folders, relay targets), after which the user's files and settings are byte-identical.
 * TESSARO_ARRETS sets the number of kills: 60 in the test command (each kill costs one start of the program),
 * 200 for the acceptance run (TESSARO_ARRETS=200).
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const net = require('node:net');
const path = require('node:path');
const P = require('./outils/programme');
const { certificat } = require('./outils/tls');

const absent = !fs.existsSync(P.PROGRAMME) && `construisez d'abord le projet : ${P.PROGRAMME} introuvable`;
const ARRETS = Number(process.env.TESSARO_ARRETS || 60);
const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

/** Every file below a folder with its bytes' digest, but the program's own journals and instance files. */
function empreintes(dossier) {
  const table = {};
  const journaux = path.join(dossier, '.local');
  const parcourir = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      if (path.join(d, e.name) === journaux) continue;
      const chemin = path.join(d, e.name);
      if (e.isDirectory()) parcourir(chemin);
      else if (e.isFile()) table[path.relative(dossier, chemin)] = crypto.createHash('sha256').update(fs.readFileSync(chemin)).digest('hex');
      else if (e.isSymbolicLink()) table[path.relative(dossier, chemin)] = `-> ${fs.readlinkSync(chemin)}`;
    }
  };
  parcourir(dossier);
  return table;
}

/** Requests over one kept-alive connection per call site (Node's agent), token header included. */
function client(port, jeton) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 4 });
  return (methode, chemin, corps, entetes = {}) => new Promise((resoudre, rejeter) => {
    const r = http.request({ host: '127.0.0.1', port, method: methode, path: chemin, agent,
      headers: { 'X-Jeton': jeton, 'Content-Type': 'application/json', ...entetes } }, (res) => {
      const morceaux = [];
      res.on('data', (m) => morceaux.push(m));
      res.on('end', () => resoudre({ statut: res.statusCode, texte: Buffer.concat(morceaux).toString('utf8') }));
    });
    r.on('error', rejeter);
    if (corps !== undefined) r.write(corps);
    r.end();
  });
}

describe('enregistrements tués en plein milieu', { skip: absent }, () => {
  test(`${ARRETS} SIGKILL pendant les écritures du projet et des réglages`, { timeout: 900000 }, async () => {
    const maison = P.nouvelleMaison();
    const dossier = path.join(maison, 'Documents', 'Tessaro 3D Solar', 'Projets');
    fs.mkdirSync(dossier, { recursive: true });
    const projet = path.join(dossier, 'Centrale.tsolar');
    // Two versions of a 2 MB project, and two of a 512 KB setting: each kill must leave one whole version.
    const versions = ['a', 'b'].map((c) => JSON.stringify({ app: 1, meteo: c.repeat(2 << 20) }));
    const reglages = ['x', 'y'].map((c) => JSON.stringify(c.repeat(512 << 10)));
    const fichierReglages = path.join(P.dossierDonnees(maison), 'donnees.dat');
    const lireReglage = () => {
      const objet = JSON.parse(Buffer.from(fs.readFileSync(fichierReglages, 'utf8'), 'base64').toString('utf8'));
      return JSON.stringify(objet.gros);
    };
    const temporaires = () => [...fs.readdirSync(dossier), ...fs.readdirSync(P.dossierDonnees(maison))].filter((n) => n.endsWith('.tmp'));

    let changements = 0;
    let restesVus = 0;
    let precedent = null;
    for (let i = 0; i < ARRETS; i++) {
      const prog = await P.demarrer({ maison });
      const api = client(prog.port, await P.jeton(prog.port));
      // A first save (or the same bytes saved again) tells how long one save takes now: the kill falls
      // within the next three.
      const debut = Date.now();
      if (i === 0) {
        assert.equal(JSON.parse((await api('POST', '/api/ecrire', JSON.stringify({ chemin: projet, contenu: versions[0] }))).texte).nom, 'Centrale.tsolar');
        assert.equal((await api('POST', '/api/set?k=gros', reglages[0])).texte, 'true\n');
      } else {
        // The leftovers of the killed program are gone once it saves again.
        await api('POST', '/api/ecrire', JSON.stringify({ chemin: projet, contenu: fs.readFileSync(projet, 'utf8') }));
        await api('POST', '/api/set?k=gros', lireReglage());
        assert.deepEqual(temporaires(), [], `reste d'une écriture après le redémarrage ${i}`);
      }
      const duree = Date.now() - debut;
      let arret = false;
      const ecrireSansFin = async (faire) => { for (let k = 1; !arret; k++) await faire(k % 2).catch(() => {}); };
      const boucles = [
        ecrireSansFin((k) => api('POST', '/api/ecrire', JSON.stringify({ chemin: projet, contenu: versions[k] }))),
        ecrireSansFin((k) => api('POST', '/api/set?k=gros', reglages[k])),
      ];
      await attendre(Math.random() * 3 * duree);
      prog.processus.kill('SIGKILL');
      await prog.fin;
      arret = true;
      await Promise.all(boucles);

      const contenu = fs.readFileSync(projet, 'utf8');
      assert.ok(versions.includes(contenu), `projet mélangé ou vide après l'arrêt ${i} (${contenu.length} octets)`);
      assert.ok(reglages.includes(lireReglage()), `réglages mélangés ou vides après l'arrêt ${i}`);
      if (precedent !== null && contenu !== precedent) changements += 1;
      precedent = contenu;
      restesVus += temporaires().length;
    }
    // Most kills fell during a save rather than before or between them.
    assert.ok(changements > ARRETS / 4, `${changements} arrêts seulement après une écriture réussie`);
    console.log(`# ${ARRETS} arrêts : ${changements} après un changement de version, ${restesVus} fichier(s) temporaire(s) vus juste après un arrêt`);
    fs.rmSync(maison, { recursive: true, force: true });
  });
});

describe('requêtes hostiles', { skip: absent }, () => {
  let prog;
  let J;
  let service;
  let appelsService = 0;
  let maison;
  let avant;

  before(async () => {
    const tls = certificat();
    // An allowed web service that redirects elsewhere: the relay must not follow.
    service = https.createServer({ key: tls.cle, cert: tls.cert }, (req, res) => {
      appelsService += 1;
      res.writeHead(302, { Location: `http://127.0.0.1:${prog.port}/api/quitter` });
      res.end();
    });
    await new Promise((r) => service.listen(0, '127.0.0.1', r));
    maison = P.nouvelleMaison();
    prog = await P.demarrer({ maison, env: { TESSARO_WEB_HOTES: 'localhost', TESSARO_WEB_CA: tls.fichierCert } });
    J = await P.jeton(prog.port);
    // The user's files: a project, a text kept outside every allowed folder, and links that lead out.
    const projets = path.join(maison, 'Documents', 'Tessaro 3D Solar', 'Projets');
    fs.mkdirSync(projets, { recursive: true });
    fs.writeFileSync(path.join(projets, 'Villa.tsolar'), '{"app":1}');
    fs.writeFileSync(path.join(maison, 'secret.txt'), 'à garder');
    fs.symlinkSync(path.join(maison, 'secret.txt'), path.join(projets, 'lien.tsolar'));
    fs.symlinkSync(maison, path.join(projets, 'dossier-lien'));
    const set = await P.requete(prog.port, { methode: 'POST', chemin: '/api/set?k=theme', entetes: { 'X-Jeton': J }, corps: '"sombre"' });
    assert.equal(set.statut, 200);
    avant = empreintes(maison);
  });
  after(async () => {
    await P.arreter(prog);
    service.close();
    fs.rmSync(maison, { recursive: true, force: true });
  });

  /** Raw bytes on a new connection; resolves with the status line (empty when closed without answer). */
  const brut = (texte, delaiMs = 3000) => new Promise((resoudre) => {
    const s = net.connect(prog.port, '127.0.0.1', () => s.write(texte));
    let recu = '';
    s.on('data', (d) => { recu += d; });
    s.on('close', () => resoudre(recu));
    s.on('error', () => {});
    s.setTimeout(delaiMs, () => s.destroy());
  });
  const ligneStatut = async (texte) => (await brut(texte)).split('\r\n')[0];

  test('table des requêtes hostiles', { timeout: 60000 }, async () => {
    const port = prog.port;
    const hote = `127.0.0.1:${port}`;
    const secret = path.join(maison, 'secret.txt');
    const projets = path.join(maison, 'Documents', 'Tessaro 3D Solar', 'Projets');
    const ecrire = (chemin) => JSON.stringify({ chemin, contenu: 'écrasé' });
    const relais = (url) => `/api/web?u=${encodeURIComponent(url)}`;
    const REFUS = 'refusé';
    const NON_AUTORISE = '{"erreur":"chemin non autorisé"}\n';
    // [row, request, expected status, expected body (text or test), or a raw request and its status line]
    const lignes = [
      ['Host étranger', { chemin: '/api/ping', entetes: { Host: `exemple.org:${port}` } }, 403, REFUS],
      ['rebinding DNS', { chemin: '/', entetes: { Host: `127.0.0.1.nip.io:${port}` } }, 403, REFUS],
      ['rebinding DNS, point final', { chemin: '/api/get?k=theme', entetes: { Host: `localhost.:${port}`, 'X-Jeton': J } }, 403, REFUS],
      ['Host avec identifiants', { chemin: '/', entetes: { Host: `exemple.org@127.0.0.1:${port}` } }, 403, REFUS],
      ['Host sans port', { chemin: '/api/ping', entetes: { Host: '127.0.0.1' } }, 403, REFUS],
      ['Host absent', { chemin: '/api/ping', entetes: { Host: null } }, 403, REFUS],
      ['jeton absent', { chemin: '/api/get?k=theme' }, 403, REFUS],
      ['jeton faux de même longueur', { chemin: '/api/get?k=theme', entetes: { 'X-Jeton': 'f'.repeat(32) } }, 403, REFUS],
      ['jeton préfixe du bon', { chemin: '/api/get?k=theme', entetes: { 'X-Jeton': J.slice(0, 31) } }, 403, REFUS],
      ['jeton suivi d’un octet', { chemin: '/api/get?k=theme', entetes: { 'X-Jeton': `${J}0` } }, 403, REFUS],
      ['jeton en paramètre', { chemin: `/api/get?k=theme&jeton=${J}` }, 403, REFUS],
      ['formulaire d’un autre site', { methode: 'POST', chemin: '/api/ecrire', corps: `chemin=${encodeURIComponent(secret)}&contenu=x`,
        entetes: { 'Content-Type': 'application/x-www-form-urlencoded', Origin: 'https://exemple.org', 'Sec-Fetch-Site': 'cross-site' } }, 403, REFUS],
      ['formulaire d’un autre site, jeton dans le corps', { methode: 'POST', chemin: '/api/quitter', corps: `X-Jeton=${J}`,
        entetes: { 'Content-Type': 'application/x-www-form-urlencoded', Origin: 'null', 'Sec-Fetch-Site': 'cross-site' } }, 403, REFUS],
      ['requête préalable d’un autre site', { methode: 'OPTIONS', chemin: '/api/ecrire',
        entetes: { Origin: 'https://exemple.org', 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'x-jeton' } }, 403, REFUS],
      ['même site mais sans jeton', { methode: 'POST', chemin: '/api/set?k=theme', corps: '"clair"',
        entetes: { Origin: `http://${hote}`, 'Sec-Fetch-Site': 'same-origin' } }, 403, REFUS],
      ['lire hors projets', { methode: 'POST', chemin: '/api/lire', corps: JSON.stringify({ chemin: '/etc/passwd' }), entetes: { 'X-Jeton': J } },
        200, '{"erreur":"seuls les projets .tsolar peuvent être ouverts"}\n'],
      ['lire par un lien vers un texte', { methode: 'POST', chemin: '/api/lire', corps: JSON.stringify({ chemin: path.join(projets, 'lien.tsolar') }), entetes: { 'X-Jeton': J } },
        200, '{"erreur":"seuls les projets .tsolar peuvent être ouverts"}\n'],
      ['écrire un texte hors des listes', { methode: 'POST', chemin: '/api/ecrire', corps: ecrire(secret), entetes: { 'X-Jeton': J } }, 200, NON_AUTORISE],
      ['écrire en remontant', { methode: 'POST', chemin: '/api/ecrire', corps: ecrire(`${projets}/../../../secret.txt`), entetes: { 'X-Jeton': J } }, 200, NON_AUTORISE],
      ['écrire par un lien vers un texte', { methode: 'POST', chemin: '/api/ecrire', corps: ecrire(path.join(projets, 'lien.tsolar')), entetes: { 'X-Jeton': J } }, 200, NON_AUTORISE],
      ['écrire en binaire hors des dossiers choisis', { methode: 'POST', chemin: `/api/ecrire-bin?chemin=${encodeURIComponent(secret)}`, corps: 'x', entetes: { 'X-Jeton': J } }, 200, NON_AUTORISE],
      ['écrire en binaire par un dossier lien', { methode: 'POST', chemin: `/api/ecrire-bin?chemin=${encodeURIComponent(path.join(projets, 'dossier-lien', 'secret.txt'))}`, corps: 'x', entetes: { 'X-Jeton': J } }, 200, NON_AUTORISE],
      ['écrire en binaire, %00 dans le chemin', { methode: 'POST', chemin: `/api/ecrire-bin?chemin=${encodeURIComponent(secret)}%00.tsolar`, corps: 'x', entetes: { 'X-Jeton': J } }, 200, NON_AUTORISE],
      ['montrer hors des listes', { methode: 'POST', chemin: '/api/montrer', corps: JSON.stringify({ chemin: '/etc/passwd', ouvrir: true }), entetes: { 'X-Jeton': J } }, 200, NON_AUTORISE],
      ['page en remontant', { chemin: '/../../../../etc/passwd', entetes: { 'X-Jeton': J } }, 404, /^404 page not found/],
      ['page en remontant, encodé', { chemin: '/%2e%2e/%2e%2e/etc/passwd', entetes: { 'X-Jeton': J } }, 404, /^404 page not found/],
      ['relais vers une adresse non permise', { chemin: relais('https://exemple.org/'), entetes: { 'X-Jeton': J } }, 400, 'adresse refusée'],
      ['relais vers le programme lui-même', { chemin: relais(`http://${hote}/api/quitter`), entetes: { 'X-Jeton': J } }, 400, 'adresse refusée'],
      ['relais vers 127.0.0.1 en https', { chemin: relais(`https://${hote}/`), entetes: { 'X-Jeton': J } }, 400, 'adresse refusée'],
      ['relais vers une adresse privée', { chemin: relais('https://192.168.1.1/'), entetes: { 'X-Jeton': J } }, 400, 'adresse refusée'],
      ['relais vers une adresse privée écrite en décimal', { chemin: relais('https://3232235777/'), entetes: { 'X-Jeton': J } }, 400, 'adresse refusée'],
      ['relais avec identifiants trompeurs', { chemin: relais(`https://localhost:${service.address().port}@192.168.1.1/`), entetes: { 'X-Jeton': J } }, 400, 'adresse refusée'],
      ['relais vers un fichier', { chemin: relais('file:///etc/passwd'), entetes: { 'X-Jeton': J } }, 400, 'adresse refusée'],
      ['relais redirigé : non suivi', { chemin: relais(`https://localhost:${service.address().port}/redirige`), entetes: { 'X-Jeton': J } }, 302, () => true],
    ];
    for (const [nom, requete, statut, corps] of lignes) {
      const r = await P.requete(port, requete);
      assert.equal(r.statut, statut, nom);
      if (typeof corps === 'string') assert.equal(r.texte, corps, nom);
      else if (corps instanceof RegExp) assert.match(r.texte, corps, nom);
      assert.equal(r.entetes['access-control-allow-origin'], undefined, nom);
    }
    assert.equal(appelsService, 1, 'la redirection n’est pas suivie');

    const entete = `Host: ${hote}\r\nX-Jeton: ${J}\r\n`;
    const bruts = [
      ['CR seul dans une valeur', `GET /api/get?k=theme HTTP/1.1\r\n${entete}X-A: a\rSet-Cookie: b\r\n\r\n`, 'HTTP/1.1 400 Bad Request'],
      ['LF seul dans une valeur', `GET /api/get?k=theme HTTP/1.1\r\n${entete}X-A: a\nSet-Cookie: b\r\n\r\n`, /^HTTP\/1\.1 (400 Bad Request|200 OK)$/],
      ['NUL dans une valeur', `GET /api/get?k=theme HTTP/1.1\r\n${entete}X-A: a\0b\r\n\r\n`, 'HTTP/1.1 400 Bad Request'],
      ['deux Host', `GET /api/get?k=theme HTTP/1.1\r\nHost: exemple.org:${port}\r\n${entete}\r\n`, 'HTTP/1.1 403 Forbidden'],
      ['en-tête de 20 000 octets', `GET /api/ping HTTP/1.1\r\n${entete}X: ${'a'.repeat(20000)}\r\n\r\n`, 'HTTP/1.1 431 Request Header Fields Too Large'],
      ['8 000 en-têtes', `GET /api/ping HTTP/1.1\r\n${entete}${'X: a\r\n'.repeat(8000)}\r\n`, 'HTTP/1.1 431 Request Header Fields Too Large'],
      ['corps annoncé de 300 Mio', `POST /api/ecrire HTTP/1.1\r\n${entete}Content-Length: 314572800\r\n\r\n{`, /^HTTP\/1\.1 (413 Payload Too Large|200 OK)$/],
      ['corps découpé au-delà de la limite', `POST /api/set?k=gros HTTP/1.1\r\n${entete}Transfer-Encoding: chunked\r\n\r\n${'400000\r\n'}${'"'.padEnd(0x400000, 'a')}\r\n400000\r\n`, 'HTTP/1.1 413 Payload Too Large'],
      ['longueur et découpage ensemble', `POST /api/set?k=theme HTTP/1.1\r\n${entete}Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n1\r\n0\r\n\r\n`, 'HTTP/1.1 400 Bad Request'],
      ['longueur négative', `POST /api/set?k=theme HTTP/1.1\r\n${entete}Content-Length: -1\r\n\r\n`, 'HTTP/1.1 400 Bad Request'],
      ['taille de morceau démesurée', `POST /api/set?k=theme HTTP/1.1\r\n${entete}Transfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n`, /^HTTP\/1\.1 (400 Bad Request|413 Payload Too Large)$/],
      ['méthode inconnue et cible absolue', `BREW http://exemple.org/api/get?k=theme HTTP/1.1\r\n${entete}\r\n`, /^HTTP\/1\.1 (403 Forbidden|404 Not Found)$/],
      ['version inconnue', `GET /api/ping HTTP/9.9\r\n${entete}\r\n`, 'HTTP/1.1 400 Bad Request'],
    ];
    for (const [nom, texte, attendu] of bruts) {
      const ligne = await ligneStatut(texte);
      if (attendu instanceof RegExp) assert.match(ligne, attendu, nom);
      else assert.equal(ligne, attendu, nom);
    }
  });

  test('connexions lentes : le serveur répond aux autres', { timeout: 30000 }, async () => {
    const lentes = [];
    for (let i = 0; i < 50; i++) {
      const s = net.connect(prog.port, '127.0.0.1');
      s.on('error', () => {});
      s.write('GET /api/ping HTTP/1.1\r\nHost: ');
      lentes.push(s);
    }
    const minuterie = setInterval(() => { for (const s of lentes) s.write('1'); }, 200);
    try {
      for (let i = 0; i < 5; i++) {
        const debut = Date.now();
        const r = await P.requete(prog.port, { chemin: '/api/ping' });
        assert.equal(r.statut, 200);
        assert.ok(Date.now() - debut < 1000, `ping en ${Date.now() - debut} ms`);
        await attendre(100);
      }
    } finally {
      clearInterval(minuterie);
      for (const s of lentes) s.destroy();
    }
  });

  test('10 000 jetons au hasard : aucun accepté, même temps de refus', { timeout: 60000 }, async () => {
    const api = client(prog.port, '');
    const essai = async (jeton) => {
      const debut = process.hrtime.bigint();
      const r = await api('GET', '/api/get?k=theme', undefined, { 'X-Jeton': jeton });
      assert.equal(r.statut, 403, jeton);
      return Number(process.hrtime.bigint() - debut);
    };
    const proches = [];
    const lointains = [];
    for (let i = 0; i < 10000; i++) {
      // Half share 31 characters with the right token, half none: a comparison that stops at the first
      // difference would answer the first ones later.
      const proche = i % 2 === 0;
      const jeton = proche ? J.slice(0, 31) + (J[31] === '0' ? '1' : '0') : crypto.randomBytes(16).toString('hex').replace(/./, (c) => (c === J[0] ? 'x' : c));
      (proche ? proches : lointains).push(await essai(jeton));
    }
    const mediane = (t) => t.sort((a, b) => a - b)[t.length >> 1];
    const ecart = Math.abs(mediane(proches) - mediane(lointains)) / 1e3;
    console.log(`# refus de jeton : médianes ${(mediane(proches) / 1e3).toFixed(0)} µs et ${(mediane(lointains) / 1e3).toFixed(0)} µs`);
    assert.ok(ecart < 100, `écart de ${ecart} µs entre jetons proches et lointains`);
  });

  test('après la table : fichiers et réglages de l’utilisateur inchangés', async () => {
    assert.equal((await P.requete(prog.port, { chemin: '/api/ping' })).statut, 200);
    assert.deepEqual(empreintes(maison), avant);
  });
});
