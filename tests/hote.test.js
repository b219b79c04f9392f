'use strict';
/**
 * End to end: the built program started headless in a temporary HOME, driven over loopback as the
 * page, a later start or another local program would.
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawn, spawnSync } = require('node:child_process');
const P = require('./outils/programme');

const absent = !fs.existsSync(P.PROGRAMME) && `construisez d'abord le projet : ${P.PROGRAMME} introuvable`;

describe('serveur local et garde d’accès', { skip: absent }, () => {
  let prog;
  let J;
  const api = (chemin, options = {}) =>
    P.requete(prog.port, { chemin, ...options, entetes: { 'X-Jeton': J, ...(options.entetes || {}) } });

  before(async () => {
    prog = await P.demarrer({ maison: P.nouvelleMaison({ reglages: null }) }); // an empty settings store
    J = await P.jeton(prog.port);
  });
  after(() => P.arreter(prog));

  test('ping sans jeton, version refusée sans jeton', async () => {
    const ping = await P.requete(prog.port, { chemin: '/api/ping' });
    assert.equal(ping.statut, 200);
    assert.equal(ping.texte, '{"app":"Tessaro 3D Solar","version":"3.4.0"}\n');
    assert.equal(ping.entetes['cache-control'], 'no-store');
    const version = await P.requete(prog.port, { chemin: '/api/version' });
    assert.equal(version.statut, 403);
    assert.equal(version.texte, 'refusé');
    assert.equal((await api('/api/version')).texte, '"3.4.0"\n');
  });

  test('en-tête Host : seuls 127.0.0.1 et localhost avec le port', async () => {
    const cas = [
      [`127.0.0.1:${prog.port}`, 200], [`localhost:${prog.port}`, 200], [`[::1]:${prog.port}`, 403],
      [`127.0.0.1:${prog.port + 1}`, 403], ['127.0.0.1', 403], ['localhost', 403], [null, 403],
    ];
    for (const [hote, statut] of cas) {
      const r = await P.requete(prog.port, { chemin: '/api/ping', entetes: { Host: hote } });
      assert.equal(r.statut, statut, `Host ${hote}`);
      if (statut === 403) assert.equal(r.texte, 'refusé');
    }
  });

  test('chemin inconnu : 403 sans jeton, 404 avec ; no-store partout', async () => {
    const sans = await P.requete(prog.port, { chemin: '/api/x' });
    assert.equal(sans.statut, 403);
    const avec = await api('/api/x');
    assert.equal(avec.statut, 404);
    assert.equal(avec.texte, '404 page not found\n');
    for (const chemin of ['/', '/index.html', '/api/x', '/api/version', '/api/get?k=z', '/index.htm']) {
      const r = await api(chemin);
      assert.equal(r.entetes['cache-control'], 'no-store', chemin);
    }
    assert.equal((await api('/index.htm')).statut, 404);
  });

  test('page compressée même avec gzip;q=0, pont juste après <head>', async () => {
    const r = await P.requete(prog.port, { chemin: '/', entetes: { 'Accept-Encoding': 'gzip;q=0' } });
    assert.equal(r.statut, 200);
    assert.equal(r.entetes['content-encoding'], 'gzip');
    assert.equal(r.entetes['content-type'], 'text/html; charset=utf-8');
    assert.equal(r.entetes['content-security-policy'], "frame-ancestors 'none'");
    const html = zlib.gunzipSync(r.corps).toString('utf8');
    const tete = html.indexOf('<head>');
    assert.ok(tete >= 0);
    assert.ok(html.startsWith('<script data-jeton="', tete + 6), 'le script du pont suit <head>');
    assert.match(html, /window\.TElecNative = \(function \(\) \{/);
    assert.match(html, /<script data-jeton="[0-9a-f]{32}">/);
    const brut = await P.requete(prog.port, { chemin: '/index.html' });
    assert.equal(brut.entetes['content-encoding'], undefined);
    assert.equal(brut.texte, html);
  });

  test('réglages gardés tels qu’envoyés, null efface', async () => {
    const set = await api('/api/set?k=a', { methode: 'POST', corps: '{ "b" : 1, "a" : [1.50,2] }' });
    assert.equal(set.texte, 'true\n');
    const get = await api('/api/get?k=a');
    assert.equal(get.texte, '{"b":1,"a":[1.50,2]}');
    assert.equal(get.entetes['content-type'], 'application/json');
    for (const effacement of ['null', '', 'pas du json']) {
      await api('/api/set?k=e', { methode: 'POST', corps: '"v"' });
      assert.equal((await api('/api/get?k=e')).texte, '"v"');
      await api('/api/set?k=e', { methode: 'POST', corps: effacement });
      assert.equal((await api('/api/get?k=e')).texte, 'null', `corps ${JSON.stringify(effacement)}`);
    }
    const fichier = path.join(P.dossierDonnees(prog.maison), 'donnees.dat');
    assert.equal(fs.statSync(fichier).mode & 0o777, 0o600);
    const json = Buffer.from(fs.readFileSync(fichier, 'utf8'), 'base64').toString('utf8');
    assert.equal(json, '{"a":{"b":1,"a":[1.50,2]}}');
  });

  test('50 écritures concurrentes gardent 50 clés', async () => {
    await Promise.all(Array.from({ length: 50 }, (_, i) =>
      api(`/api/set?k=c${i}`, { methode: 'POST', corps: String(i) })));
    const fichier = path.join(P.dossierDonnees(prog.maison), 'donnees.dat');
    const table = JSON.parse(Buffer.from(fs.readFileSync(fichier, 'utf8'), 'base64').toString('utf8'));
    for (let i = 0; i < 50; i++) assert.equal(table[`c${i}`], i);
    const cles = Object.keys(table);
    assert.deepEqual(cles, [...cles].sort());
  });

  test('corps au-delà de 4 Mio refusé sans rien enregistrer', async () => {
    const gros = JSON.stringify('x'.repeat(4 * 1024 * 1024));
    const r = await api('/api/set?k=gros', { methode: 'POST', corps: gros }).catch((e) => ({ statut: 'coupé', e }));
    if (r.statut !== 'coupé') assert.equal(r.statut, 413);
    assert.equal((await api('/api/get?k=gros')).texte, 'null');
  });

  test('icône, liens et infos', async () => {
    for (const chemin of ['/icon.png', '/favicon.ico']) {
      const r = await P.requete(prog.port, { chemin, entetes: { Host: 'autre:1' } });
      assert.equal(r.statut, 200);
      assert.equal(r.entetes['content-type'], 'image/png');
      assert.equal(r.corps.subarray(1, 4).toString(), 'PNG');
    }
    for (const url of ['HTTPS://exemple.fr', 'file:///etc/passwd', 'javascript:alert(1)', '']) {
      const r = await api('/api/lien', { methode: 'POST', corps: JSON.stringify({ URL: url }) });
      assert.equal(r.texte, 'false\n', url);
    }
    const infos = JSON.parse((await api('/api/infos')).texte);
    assert.equal(infos.nom, 'Tessaro 3D Solar');
    assert.equal(infos.os, 'linux');
    assert.equal(infos.donnees, P.dossierDonnees(prog.maison));
  });

  test('requêtes malformées : 400 ou 431, le serveur continue', async () => {
    const brut = (texte) => new Promise((resoudre) => {
      const s = net.connect(prog.port, '127.0.0.1', () => s.write(texte));
      let recu = '';
      s.on('data', (d) => { recu += d; });
      s.on('close', () => resoudre(recu.split('\r\n')[0]));
      s.setTimeout(3000, () => s.destroy());
    });
    const hote = `Host: 127.0.0.1:${prog.port}\r\nX-Jeton: ${J}\r\n`;
    assert.equal(await brut(`GET /api/ping HTTP/1.1\r\n${hote}X: ${'a'.repeat(20000)}\r\n\r\n`), 'HTTP/1.1 431 Request Header Fields Too Large');
    assert.equal(await brut(`POST /api/set?k=z HTTP/1.1\r\n${hote}Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n1\r\n0\r\n\r\n`), 'HTTP/1.1 400 Bad Request');
    assert.equal(await brut('n importe quoi\r\n\r\n'), 'HTTP/1.1 400 Bad Request');
    assert.equal((await api('/api/get?k=z')).texte, 'null');
    assert.equal((await P.requete(prog.port, { chemin: '/api/ping' })).statut, 200);
  });
});

describe('une seule instance et remise du fichier', { skip: absent }, () => {
  let prog;
  let J;
  before(async () => {
    prog = await P.demarrer();
    J = await P.jeton(prog.port);
  });
  after(() => P.arreter(prog));

  const evenements = async () =>
    JSON.parse((await P.requete(prog.port, { chemin: '/api/evenements', entetes: { 'X-Jeton': J } })).texte);

  /** A second start of the program with the same HOME. */
  function secondDemarrage(args) {
    const debut = Date.now();
    const r = spawnSync(P.PROGRAMME, args, { env: P.environnement(prog.maison), encoding: 'utf8', timeout: 30000 });
    return { code: r.status, duree: Date.now() - debut, sortie: r.stdout };
  }

  test('un fichier .tsolar passe à la première instance', async () => {
    const fichier = path.join(prog.maison, 'x.tsolar');
    fs.writeFileSync(fichier, '{"app":"Tessaro 3D Solar","format":1}');
    const second = secondDemarrage([fichier]);
    assert.equal(second.code, 0);
    assert.ok(second.duree < 3000, `fini en ${second.duree} ms`);
    assert.equal(second.sortie, '', 'le second démarrage n’ouvre pas de serveur');
    const e = await evenements();
    assert.equal(e.fichiers.length, 1);
    assert.deepEqual(e.fichiers[0], { chemin: fichier, nom: 'x.tsolar', contenu: '{"app":"Tessaro 3D Solar","format":1}' });
    assert.equal(e.fermer, false);
    assert.deepEqual((await evenements()).fichiers, []);
  });

  test('un chemin relatif est rendu absolu ; un .txt ne passe pas', async () => {
    fs.writeFileSync(path.join(prog.maison, 'rel.TSOLAR'), '{}');
    fs.writeFileSync(path.join(prog.maison, 'note.txt'), 'x');
    const r = spawnSync(P.PROGRAMME, ['rel.TSOLAR'], { cwd: prog.maison, env: P.environnement(prog.maison), timeout: 30000 });
    assert.equal(r.status, 0);
    assert.equal(secondDemarrage([path.join(prog.maison, 'note.txt')]).code, 0);
    const e = await evenements();
    assert.deepEqual(e.fichiers.map((f) => f.chemin), [path.join(prog.maison, 'rel.TSOLAR')]);
  });

  test('la remise exige le secret de l’instance et refuse les requêtes de pages web', async () => {
    const fichier = path.join(prog.maison, 'y.tsolar');
    fs.writeFileSync(fichier, '{}');
    const secret = fs.readFileSync(path.join(P.dossierLocal(prog.maison), 'instance.cle'), 'utf8');
    const corps = `f=${encodeURIComponent(fichier)}`;
    const formulaire = { 'Content-Type': 'application/x-www-form-urlencoded' };
    const cas = [
      [{ ...formulaire }, 403],
      [{ ...formulaire, 'X-Secret-Instance': secret, Origin: 'https://exemple.fr' }, 403],
      [{ ...formulaire, 'X-Secret-Instance': secret, 'Sec-Fetch-Site': 'cross-site' }, 403],
      [{ ...formulaire, 'X-Secret-Instance': secret, Host: `localhost:${prog.port}` }, 403],
    ];
    for (const [entetes, statut] of cas) {
      const r = await P.requete(prog.port, { methode: 'POST', chemin: '/api/signal', entetes, corps });
      assert.equal(r.statut, statut, JSON.stringify(entetes));
      assert.equal(r.texte, 'refusé');
    }
    const fermer = await P.requete(prog.port, { methode: 'POST', chemin: '/api/fermer-pour-maj', entetes: { Origin: 'null' } });
    assert.equal(fermer.statut, 403);
    assert.deepEqual(await evenements(), { fichiers: [], fermer: false });
    const ok = await P.requete(prog.port, { methode: 'POST', chemin: '/api/fermer-pour-maj', entetes: { 'X-Secret-Instance': secret } });
    assert.equal(ok.texte, 'true\n');
    assert.equal((await evenements()).fermer, true);
    assert.equal((await evenements()).fermer, true);
  });
});

describe('démarrage, port et arrêt', { skip: absent }, () => {
  test('port 47831 pris : le programme sert sur 47832 et l’écrit dans instance.txt', { timeout: 60000 }, async () => {
    const occupant = net.createServer();
    await new Promise((r, e) => occupant.once('error', e).listen(47831, '127.0.0.1', r));
    try {
      const prog = await P.demarrer({ delaiMs: 40000 });
      assert.equal(prog.port, 47832);
      assert.equal(fs.readFileSync(path.join(P.dossierLocal(prog.maison), 'instance.txt'), 'utf8'), '47832');
      assert.equal(await P.arreter(prog), 0);
    } finally {
      occupant.close();
    }
  });

  test('demarrage.log au format C même en locale française', async () => {
    const prog = await P.demarrer({ env: { LANG: 'fr_FR.UTF-8', LC_ALL: 'fr_FR.UTF-8' } });
    const J = await P.jeton(prog.port);
    await P.requete(prog.port, { chemin: '/api/infos', entetes: { 'X-Jeton': J } });
    await P.requete(prog.port, { chemin: '/api/infos', entetes: { 'X-Jeton': J } });
    assert.equal(await P.arreter(prog), 0);
    const log = fs.readFileSync(path.join(P.dossierLocal(prog.maison), 'demarrage.log'), 'utf8');
    assert.match(log, /^\n=== \d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Tessaro 3D Solar  version 3\.4\.0 ===\n {3}0\.00 s  processus lancé\n/);
    assert.match(log, /\n +\d+\.\d\d s  préparation de la fenêtre\n/);
    assert.equal(log.match(/logiciel prêt \(interface chargée\)/g).length, 1);
  });

  test('un jeton différent à chaque démarrage ; arrêt propre sur SIGINT et SIGTERM', async () => {
    const jetons = new Set();
    for (const signal of ['SIGINT', 'SIGTERM']) {
      const prog = await P.demarrer();
      jetons.add(await P.jeton(prog.port));
      prog.processus.kill(signal);
      assert.equal(await prog.fin, 0, signal);
    }
    assert.equal(jetons.size, 2);
  });

  test('instance précédente figée : trois essais, 20 s d’attente, une ligne au journal, puis un second programme', { timeout: 120000 }, async () => {
    const premier = await P.demarrer();
    premier.processus.kill('SIGSTOP');
    try {
      const debut = Date.now();
      const second = await P.demarrer({ maison: premier.maison, delaiMs: 90000 });
      const duree = (Date.now() - debut) / 1000;
      assert.ok(duree > 27, `second programme après ${duree} s (remise ≈ 8 s puis attente de 20 s)`);
      assert.equal(second.port, 47832);
      const journal = fs.readFileSync(path.join(P.dossierLocal(premier.maison), 'journal.txt'), 'utf8');
      assert.match(journal, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Démarrage : l'instance précédente ne répond pas, ouverture d'une nouvelle fenêtre\n$/);
      assert.equal(await P.arreter(second), 0);
    } finally {
      premier.processus.kill('SIGCONT');
      await P.arreter(premier);
    }
  });

  test('modes : --version, installateur et admin sans requête', () => {
    assert.equal(spawnSync(P.PROGRAMME, ['--version']).status, 0);
    const copie = path.join(P.nouvelleMaison(), 'installer-tessaro');
    fs.copyFileSync(P.PROGRAMME, copie);
    fs.chmodSync(copie, 0o755);
    const installateur = spawnSync(copie, [], { encoding: 'utf8', env: P.environnement(P.nouvelleMaison()) });
    assert.equal(installateur.status, 1);
    assert.match(installateur.stderr, /installation n'est pas encore disponible/);
    assert.equal(spawnSync(P.PROGRAMME, ['--installer-admin']).status, 0);
  });
});

describe('tessaro-calc', { skip: !fs.existsSync(P.CALC) && 'tessaro-calc introuvable' }, () => {
  test('appel d’une fonction, nom inconnu et JSON illisible', () => {
    const appel = (nom, entree) => spawnSync(P.CALC, ['appel', nom], { input: entree, encoding: 'utf8' });
    const masse = appel('TSSoleil.masseAir', '[60]');
    assert.equal(masse.status, 0);
    assert.match(masse.stdout, /^1\.99429\d*\n$/);
    for (const [nom, entree] of [['Nope', '[]'], ['TSSoleil.masseAir', '[60'], ['TSSoleil.masseAir', '["x"]']]) {
      const r = appel(nom, entree);
      assert.equal(r.status, 2, `${nom} ${entree}`);
      assert.ok(typeof JSON.parse(r.stdout).erreur === 'string');
    }
  });

  test('calculer un projet enregistré ; un fichier qui n’est pas un projet est refusé', () => {
    const dossier = P.nouvelleMaison();
    const projet = path.join(dossier, 'Etude.tsolar');
    fs.writeFileSync(projet, JSON.stringify({ app: 'Tessaro 3D Solar', format: 1, batiment: { toit: 'sol' }, champ: { pose: 'surimpose' } }, null, 1));
    const r = spawnSync(P.CALC, ['calculer', projet], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    assert.ok(Array.isArray(JSON.parse(r.stdout).notes));
    const faux = path.join(dossier, 'Note.tsolar');
    fs.writeFileSync(faux, 'pas du JSON');
    const refus = spawnSync(P.CALC, ['calculer', faux], { encoding: 'utf8' });
    assert.equal(refus.status, 2);
    assert.deepEqual(JSON.parse(refus.stdout), { erreur: '« Note » n\'est pas un projet Tessaro 3D Solar.' });
  });
});
