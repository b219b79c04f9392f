'use strict';
/**
 * End to end: the document engine of the built program with the real Chromium and real files.
 * pdfinfo, pdftotext and qpdf (poppler-utils, qpdf) and unzip read what the host writes.
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const net = require('node:net');
const { spawnSync } = require('node:child_process');
const P = require('./outils/programme');

const outils = ['pdfinfo', 'pdftotext', 'qpdf', 'unzip', 'ss'];
const manquant = outils.find((o) => spawnSync('sh', ['-c', `command -v ${o}`]).status !== 0);
const absent = (!fs.existsSync(P.PROGRAMME) && `construisez d'abord le projet : ${P.PROGRAMME} introuvable`)
  || (!fs.existsSync('/usr/bin/chromium') && 'chromium absent')
  || (manquant && `${manquant} absent : lancez tools/setup.sh`);

function sortie(programme, args) {
  const r = spawnSync(programme, args, { encoding: 'utf8' });
  return { code: r.status, texte: (r.stdout || '') + (r.stderr || '') };
}

/** A document of n A4 sheets, each with its own text. */
function feuilles(n, texte = 'Feuille') {
  const corps = Array.from({ length: n }, (_, i) => `<section style="page-break-after:always"><h1>${texte} ${i + 1}</h1></section>`);
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><style>@page{size:A4}</style></head><body>${corps.join('')}</body></html>`;
}

/** Processes of the browser the program started in this HOME: [{pid, pgid, args}]. */
function processusMoteur(maison) {
  return sortie('ps', ['-eo', 'pid=,pgid=,args=']).texte.split('\n')
    .map((l) => /^\s*(\d+)\s+(\d+)\s+(.*)$/.exec(l)).filter(Boolean)
    .map((m) => ({ pid: Number(m[1]), pgid: Number(m[2]), args: m[3] }))
    .filter((p) => p.args.includes(path.join(maison, '.local/share/Tessaro 3D Solar/MoteurPDF')));
}

async function attendre(condition, delaiMs = 10000) {
  const fin = Date.now() + delaiMs;
  while (Date.now() < fin) {
    if (await condition()) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

function clientAPI(prog, J) {
  const api = (chemin, options = {}) =>
    P.requete(prog.port, { chemin, ...options, entetes: { 'X-Jeton': J, ...(options.entetes || {}) } });
  const json = async (chemin, options) => JSON.parse((await api(chemin, options)).texte);
  const poster = (chemin, objet) => json(chemin, { methode: 'POST', corps: JSON.stringify(objet) });
  /** A PDF job polled as the bridge does; the PDF bytes and the number of polls. */
  async function pdf(html) {
    const debut = await poster('/api/pdf-debut', { html });
    if (!debut.id) return debut;
    for (let n = 0; n < 600; n++) {
      await new Promise((r) => setTimeout(r, 150));
      const etat = await json(`/api/pdf-etat?id=${debut.id}`);
      if (!etat.encours) return { ...etat, id: debut.id };
    }
    throw new Error('tâche PDF jamais finie');
  }
  return { api, json, poster, pdf };
}

describe('moteur PDF persistant', { skip: absent }, () => {
  let prog;
  let c;
  const temporaire = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-pdf-'));
  const pages = () => path.join(P.dossierLocal(prog.maison), 'MoteurPDF', 'pages');

  before(async () => {
    prog = await P.demarrer({ env: { TESSARO_MEMOIRE_MO: '3000' } });
    c = clientAPI(prog, await P.jeton(prog.port));
  });
  after(async () => {
    await P.arreter(prog);
    fs.rmSync(temporaire, { recursive: true, force: true });
  });

  test('trois feuilles A4, résultat gardé jusqu’à confirmation, dossier des pages vide', async () => {
    const t0 = Date.now();
    const r = await c.pdf(feuilles(3));
    const froid = Date.now() - t0;
    assert.equal(r.erreur, undefined);
    const octets = Buffer.from(r.pdf, 'base64');
    assert.equal(octets.subarray(0, 5).toString(), '%PDF-');
    const fichier = path.join(temporaire, 'trois.pdf');
    fs.writeFileSync(fichier, octets);
    const info = sortie('pdfinfo', [fichier]).texte;
    assert.match(info, /^Pages:\s+3$/m);
    assert.match(info, /^Page size:.*\(A4\)$/m);
    assert.match(sortie('pdftotext', [fichier, '-']).texte, /Feuille 1[\s\S]*Feuille 2[\s\S]*Feuille 3/);
    assert.deepEqual(fs.readdirSync(pages()), []);
    // A lost answer can be asked again; the confirmation lets the host forget it.
    assert.equal((await c.json(`/api/pdf-etat?id=${r.id}`)).pdf, r.pdf);
    assert.deepEqual(await c.json(`/api/pdf-etat?id=${r.id}&confirme=1`), { ok: true });
    assert.deepEqual(await c.json(`/api/pdf-etat?id=${r.id}`), { erreur: 'tâche PDF introuvable' });

    const t1 = Date.now();
    assert.ok((await c.pdf(feuilles(3))).pdf);
    const chaud = Date.now() - t1;
    console.log(`# premier document ${froid} ms (démarrage du moteur compris), second ${chaud} ms`);
  });

  test('document vide refusé ; profil imposé par TESSARO_MEMOIRE_MO, total mesuré', async () => {
    assert.deepEqual(await c.poster('/api/pdf-debut', { html: '' }), { erreur: 'document vide ou trop gros' });
    const m = await c.json('/api/memoire');
    assert.equal(m.profil.nom, 'moins de 4 Go');
    assert.equal(m.profil.paralleles, 1);
    assert.ok(m.totalMo > 0 && m.totalMo !== 3000 && m.libreMo > 0);
  });

  test('aucun port ouvert, ni réseau ni autre fichier local pour le document', async () => {
    const secret = path.join(temporaire, 'secret.txt');
    fs.writeFileSync(secret, 'SECRET-LOCAL');
    let visites = 0;
    const serveur = http.createServer((q, r) => { visites++; r.end('x'); });
    await new Promise((r) => serveur.listen(0, '127.0.0.1', r));
    const port = serveur.address().port;
    const html = `<!DOCTYPE html><html><head><link rel="stylesheet" href="http://127.0.0.1:${port}/s.css"></head><body>
      <p>Début</p><img src="http://127.0.0.1:${port}/i.png"><iframe src="file://${secret}"></iframe>
      <iframe src="http://127.0.0.1:${port}/page"></iframe><img src="file://${secret}">
      <img src="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==">
      <script>fetch("http://127.0.0.1:${port}/script").catch(function(){});</script><p>Fin</p></body></html>`;
    const r = await c.pdf(html);
    serveur.close();
    assert.ok(r.pdf, r.erreur);
    const fichier = path.join(temporaire, 'bloque.pdf');
    fs.writeFileSync(fichier, Buffer.from(r.pdf, 'base64'));
    const texte = sortie('pdftotext', [fichier, '-']).texte;
    assert.match(texte, /Début[\s\S]*Fin/);
    assert.doesNotMatch(texte, /SECRET-LOCAL/);
    assert.equal(visites, 0);

    const moteur = processusMoteur(prog.maison);
    assert.ok(moteur.length > 0, 'le moteur tourne');
    assert.ok(moteur.every((p) => p.pgid === moteur[0].pgid), 'un seul groupe de processus');
    const ecoutes = sortie('ss', ['-ltnpH']).texte;
    for (const p of moteur) assert.doesNotMatch(ecoutes, new RegExp(`pid=${p.pid},`), `${p.pid} écoute`);
  });

  test('après kill -9 du moteur la conversion suivante réussit ; le recyclage l’arrête', async () => {
    const avant = processusMoteur(prog.maison);
    const chef = avant.find((p) => p.pid === p.pgid);
    assert.ok(chef);
    process.kill(chef.pid, 'SIGKILL');
    const r = await c.pdf(feuilles(1));
    assert.ok(r.pdf, r.erreur);
    const nouveau = processusMoteur(prog.maison).find((p) => p.pid === p.pgid);
    assert.ok(nouveau && nouveau.pid !== chef.pid);
    const journal = fs.readFileSync(path.join(P.dossierLocal(prog.maison), 'journal.txt'), 'utf8');
    assert.equal(journal.match(/PDF : moteur persistant démarré/g).length, 2);

    const recycle = await c.json('/api/pdf-recycler', { methode: 'POST' });
    assert.equal(recycle.ok, true);
    assert.ok(recycle.libreMo > 0);
    assert.ok(await attendre(() => processusMoteur(prog.maison).length === 0), 'moteur arrêté');
    assert.ok((await c.pdf(feuilles(1))).pdf, 'redémarre à la demande');
  });

  test('l’arrêt du programme arrête le moteur', async () => {
    assert.ok(processusMoteur(prog.maison).length > 0);
    await P.arreter(prog);
    assert.ok(await attendre(() => processusMoteur(prog.maison).length === 0));
  });
});

describe('sans navigateur', { skip: absent }, () => {
  test('« PDF impossible » nommant Chromium', async () => {
    const prog = await P.demarrer({ env: { TESSARO_NAVIGATEUR: '/nulle/part/chromium' } });
    try {
      const c = clientAPI(prog, await P.jeton(prog.port));
      assert.deepEqual(await c.poster('/api/pdf', { html: '<p>x</p>' }),
        { erreur: 'PDF impossible (Chromium introuvable ; Chromium introuvable)' });
      const r = await c.pdf('<p>x</p>');
      assert.equal(r.erreur, 'PDF impossible (Chromium introuvable ; Chromium introuvable)');
    } finally {
      await P.arreter(prog);
    }
  });
});

describe('lots de documents', { skip: absent }, () => {
  let prog;
  let c;
  const sorties = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-lots-'));
  const reponses = path.join(sorties, 'dialogues.jsonl');
  let creation;

  before(async () => {
    const maison = P.nouvelleMaison();
    creation = path.join(P.dossierLocal(maison), 'Creation');
    // A finished batch last changed 31 days ago, and a recent one: only the old one goes at start.
    for (const lot of ['LotVieux', 'LotRecent']) {
      fs.mkdirSync(path.join(creation, lot), { recursive: true });
      fs.writeFileSync(path.join(creation, lot, '.termine'), '/x.zip');
    }
    const vieux = new Date(Date.now() - 31 * 86400 * 1000);
    fs.utimesSync(path.join(creation, 'LotVieux'), vieux, vieux);
    fs.writeFileSync(reponses, '');
    prog = await P.demarrer({ maison, env: { TESSARO_DIALOGUES_SCRIPT: reponses } });
    c = clientAPI(prog, await P.jeton(prog.port));
  });
  after(async () => {
    await P.arreter(prog);
    fs.rmSync(sorties, { recursive: true, force: true });
  });

  const ecrire = (lot, nom, contenu) =>
    c.json(`/api/lot-ecrire?lot=${encodeURIComponent(lot)}&nom=${encodeURIComponent(nom)}`, { methode: 'POST', corps: contenu });

  /** A path chosen by the user in a save dialog (scripted answer). */
  async function choisir(chemin, filtre) {
    fs.appendFileSync(reponses, JSON.stringify({ chemin }) + '\n');
    const r = await c.poster('/api/choisir', { nom: path.basename(chemin), filtre });
    assert.equal(r.chemin, chemin);
  }

  test('nettoyage au démarrage des lots de plus de 30 jours', async () => {
    assert.ok(await attendre(() => !fs.existsSync(path.join(creation, 'LotVieux'))));
    assert.ok(fs.existsSync(path.join(creation, 'LotRecent')));
  });

  test('noms refusés', async () => {
    assert.deepEqual(await ecrire('ab c1', 'a.pdf', 'x'), { erreur: 'lot invalide' });
    assert.deepEqual(await ecrire('Lot1', '../x.pdf', 'x'), { erreur: 'nom de fichier invalide' });
    assert.deepEqual(await c.poster('/api/lot-zipper', { lot: 'Lot1', chemin: path.join(sorties, 'jamais.zip') }),
      { erreur: 'chemin non autorisé' });
  });

  test('écrire puis zipper vers un chemin choisi : unzip l’accepte, noms français intacts', async () => {
    const lot = 'Lmx3k9_ab';
    const gros = Buffer.alloc(300000, 'é');
    const etude = '%PDF-1.4 étude';
    assert.deepEqual(await ecrire(lot, 'Site été 1/Étude d’ombrage.pdf', etude), { taille: Buffer.byteLength(etude) });
    assert.deepEqual(await ecrire(lot, 'Site été 1/Note.tsolar', gros), { taille: gros.length });
    assert.deepEqual(await c.json(`/api/lot-etat?lot=${lot}`), { fichiers: 2 });
    const zip = path.join(sorties, 'x.zip');
    await choisir(zip, 'zip');
    assert.deepEqual(await c.poster('/api/lot-zipper', { lot, chemin: zip }), { chemin: zip, fichiers: 2 });
    assert.equal(sortie('unzip', ['-tq', zip]).code, 0);
    const liste = sortie('unzip', ['-Z', '-v', zip]).texte;
    assert.match(liste, /Site été 1\/Étude d’ombrage\.pdf/);
    // Lexical order: the project file (deflated) comes before the PDF (stored).
    assert.match(liste, /Note\.tsolar[\s\S]*compression method:\s+deflated[\s\S]*Étude[\s\S]*compression method:\s+none \(stored\)/);
    const extrait = path.join(sorties, 'extrait');
    assert.equal(sortie('unzip', ['-q', zip, '-d', extrait]).code, 0);
    assert.deepEqual(fs.readFileSync(path.join(extrait, 'Site été 1', 'Note.tsolar')), gros);
    assert.equal(fs.readFileSync(path.join(creation, lot, '.termine'), 'utf8'), zip);
    assert.ok(!fs.existsSync(path.join(creation, 'LotRecent')), 'lot terminé d’avant ce démarrage, supprimé');
  });

  test('assemblage A, B (groupe « Site 1 ») et C : 6 pages, signets, qpdf --check', async () => {
    const lot = 'LotFusion';
    for (const [nom, n] of [['A', 2], ['B', 3], ['C', 1]]) {
      const r = await c.pdf(feuilles(n, `Document ${nom}`));
      assert.ok(r.pdf, r.erreur);
      assert.ok((await ecrire(lot, `S1/${nom}.pdf`, Buffer.from(r.pdf, 'base64'))).taille > 800);
    }
    const cible = path.join(sorties, 'Dossier été.pdf');
    await choisir(cible, 'pdf');
    const fichiers = [
      { nom: 'S1/A.pdf', titre: 'A', groupe: 'Site 1' },
      { nom: 'S1/B.pdf', titre: 'B', groupe: 'Site 1' },
      { nom: 'S1/notes.docx', titre: 'N' },
      { nom: 'S1/C.pdf', titre: 'C', groupe: '' },
    ];
    const r = await c.poster('/api/lot-pdf', { lot, chemin: cible, fichiers });
    assert.equal(r.pages, 6);
    assert.equal(r.documents, 3);
    assert.equal(r.taille, fs.statSync(cible).size);
    const verif = sortie('qpdf', ['--check', cible]);
    assert.equal(verif.code, 0, verif.texte);
    assert.match(sortie('pdfinfo', [cible]).texte, /^Pages:\s+6$/m);
    assert.match(sortie('pdftotext', [cible, '-']).texte,
      /Document A 1[\s\S]*Document A 2[\s\S]*Document B 1[\s\S]*Document B 3[\s\S]*Document C 1/);
    // Bookmarks read by qpdf: "Site 1" closed over A (page 1) and B (page 3), then C (page 6).
    const json = JSON.parse(sortie('qpdf', ['--json', '--json-key=outlines', cible]).texte);
    const resume = (o) => ({ titre: o.title, page: o.destpageposfrom1, ouvert: o.open, enfants: o.kids.map(resume) });
    assert.deepEqual(json.outlines.map(resume), [
      { titre: 'Site 1', page: 1, ouvert: false, enfants: [
        { titre: 'A', page: 1, ouvert: true, enfants: [] }, { titre: 'B', page: 3, ouvert: true, enfants: [] }] },
      { titre: 'C', page: 6, ouvert: true, enfants: [] },
    ]);
  });
});

describe('pont de la page vers le moteur de documents', { skip: absent }, () => {
  let prog;
  let navigateur;
  let page;
  const requetes = [];

  before(async () => {
    const { lancerChromium } = require('./outils/navigateur');
    prog = await P.demarrer();
    navigateur = await lancerChromium();
    page = await navigateur.newPage();
    page.on('request', (q) => requetes.push(q.url()));
    await page.goto(`http://127.0.0.1:${prog.port}/`);
  });
  after(async () => {
    if (navigateur) await navigateur.close();
    if (prog) await P.arreter(prog);
  });

  test('pdf(html) sonde puis confirme ; lots, mémoire et recyclage', async () => {
    const r = await page.evaluate(async () => {
      const pdf = await TElecNative.pdf('<p>Bonjour</p>');
      const ecrit = await TElecNative.lotEcrire('LotPont', 'Site 1/é.txt', new Blob(['abc']));
      const refuse = await TElecNative.lotEcrire('ab c1', 'x.txt', new Blob(['abc']));
      return {
        debut: pdf.pdf && pdf.pdf.slice(0, 7), ecrit, refuse,
        liste: await TElecNative.lotListe('LotPont'), etat: await TElecNative.lotEtat('LotPont'),
        supprime: await TElecNative.lotSupprimer('LotPont'), apres: await TElecNative.lotEtat('LotPont'),
        memoire: await TElecNative.memoire(), recycle: await TElecNative.pdfRecycler(),
      };
    });
    assert.equal(r.debut, 'JVBERi0');  // "%PDF-" in base64
    assert.deepEqual(r.ecrit, { taille: 3 });
    assert.deepEqual(r.refuse, { erreur: 'lot invalide' });
    assert.deepEqual(r.liste, { fichiers: [{ nom: 'Site 1/é.txt', taille: 3 }] });
    assert.deepEqual(r.etat, { fichiers: 1 });
    assert.equal(r.supprime, true);
    assert.deepEqual(r.apres, { fichiers: 0 });
    assert.ok(r.memoire.totalMo > 0 && r.memoire.profil.nom);
    assert.equal(r.recycle.ok, true);
    assert.ok(await attendre(() => requetes.some((u) => /\/api\/pdf-etat\?id=\d+&confirme=1$/.test(u))));
  });

  test('document de plus de 300 Mio : refusé sans être lu, statut 200 et {erreur} comme les autres échecs', async () => {
    const attendu = { erreur: 'document vide ou trop gros' };
    // Announced: the answer comes before the body is sent.
    const J = await P.jeton(prog.port);
    const brut = await new Promise((resoudre, rejeter) => {
      const s = net.connect(prog.port, '127.0.0.1', () => s.write(`POST /api/pdf-debut HTTP/1.1\r\nHost: 127.0.0.1:${prog.port}\r\n`
        + `X-Jeton: ${J}\r\nContent-Type: application/json\r\nContent-Length: ${300 * 1024 * 1024 + 1}\r\n\r\n{"html":"`));
      let recu = '';
      s.on('data', (d) => { recu += d; });
      s.on('end', () => { s.end(); resoudre(recu); });
      s.on('error', rejeter);
      s.setTimeout(10000, () => s.destroy(new Error(`pas de réponse : ${recu}`)));
    });
    assert.equal(brut.split('\r\n')[0], 'HTTP/1.1 200 OK');
    assert.match(brut, /\r\nContent-Type: application\/json; charset=utf-8\r\n/i);
    assert.deepEqual(JSON.parse(brut.slice(brut.indexOf('\r\n\r\n') + 4)), attendu);
    // Sent by the browser while the host has already answered: the page still reads the answer.
    const r = await page.evaluate(async () => {
      const corps = new Blob(['{"html":"', 'x'.repeat(300 * 1024 * 1024), '"}']);
      try {
        const rep = await fetch('/api/pdf-debut', {
          method: 'POST', headers: { 'X-Jeton': window.__J, 'Content-Type': 'application/json' }, body: corps,
        });
        return { statut: rep.status, reponse: await rep.json() };
      } catch (e) {
        return { echec: String(e) };
      }
    });
    assert.deepEqual(r, { statut: 200, reponse: attendu });
    assert.equal((await clientAPI(prog, J).poster('/api/pdf-debut', { html: '<p>x</p>' })).id !== undefined, true);
  });
});
