'use strict';
/**
 * End to end: work kept across restarts of the program. A project opened through the dialog from a folder
 * of the user's choice stays writable after the program restarts; the resume record, the recent projects and
 * the draft flag come back on another port (another browser storage); refused writes and unsaved work are
 * never passed over in silence; draft mode marks every export through the host; the host's start journal
 * notes the ready page; a stop signal ends the program while it still waits for its port.
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const { spawn } = require('node:child_process');
const P = require('./outils/programme');
const { lancerChromium } = require('./outils/navigateur');

const absent = !fs.existsSync(P.PROGRAMME) && `construisez d’abord le projet : ${P.PROGRAMME} introuvable`;
const ATTENDUS = /\/api\/web\?|veldora\.example|net::ERR_/;

describe('reprise après un redémarrage du programme', { skip: absent }, () => {
  const maison = P.nouvelleMaison();
  const script = path.join(maison, 'dialogues.jsonl');
  const ailleurs = path.join(maison, 'Mes études');
  const A = path.join(ailleurs, 'A.tsolar');
  const projets = path.join(maison, 'Documents', 'Tessaro 3D Solar', 'Projets');
  const env = { TESSARO_DIALOGUES_SCRIPT: script };
  let navigateur;
  let contexte; // one browser storage, as one window kind on one port keeps it
  let prog;
  const erreurs = [];

  const repondre = (...r) => fs.appendFileSync(script, r.map((x) => `${JSON.stringify(x)}\n`).join(''));
  const demandes = () => (fs.existsSync(`${script}.demandes`)
    ? fs.readFileSync(`${script}.demandes`, 'utf8').trim().split('\n').filter(Boolean).map((l) => JSON.parse(l)) : []);
  const lireJSON = (f) => JSON.parse(fs.readFileSync(f, 'utf8'));

  async function nouveauContexte() {
    const c = await navigateur.newContext({ viewport: { width: 1400, height: 900 } });
    await c.route(/^https?:\/\/(?!127\.0\.0\.1)/, (r) => r.abort());
    await c.addInitScript(() => localStorage.setItem('tsolar_reglages', '{"majAuto":false,"pays":"CD"}'));
    return c;
  }

  async function ouvrirPage(c, port) {
    const page = await c.newPage();
    page.on('console', (m) => m.type() === 'error' && !ATTENDUS.test(m.text()) && erreurs.push(m.text()));
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.evaluate(() => TSApp.pret);
    return page;
  }

  async function saisir(page, chemin, valeur) {
    const champ = page.locator(`[data-bind="${chemin}"]`);
    await champ.fill(String(valeur));
    await champ.dispatchEvent('change');
  }

  const boite = (page) => page.locator('.boite-fond').last();
  async function texteBoite(page) {
    await boite(page).locator('.boite-message').waitFor();
    return boite(page).locator('.boite-message').innerText();
  }
  const repondreBoite = (page, bouton) => boite(page).getByRole('button', { name: bouton, exact: true }).click();

  before(async () => {
    fs.writeFileSync(script, '');
    fs.mkdirSync(ailleurs, { recursive: true });
    fs.writeFileSync(A, JSON.stringify({ app: 'Tessaro 3D Solar', format: 1, nom: 'A', systeme: 'hybride' }, null, 1));
    navigateur = await lancerChromium();
    contexte = await nouveauContexte();
    prog = await P.demarrer({ maison, env });
  });

  after(async () => {
    if (navigateur) await navigateur.close();
    if (prog) await P.arreter(prog);
    if (!process.env.GARDER) fs.rmSync(maison, { recursive: true, force: true });
  });

  test('le journal de démarrage note la page prête (par /api/infos)', async () => {
    const page = await ouvrirPage(contexte, prog.port);
    const journal = path.join(P.dossierLocal(maison), 'demarrage.log');
    const fin = Date.now() + 10000;
    while (Date.now() < fin && !/logiciel prêt \(interface chargée\)/.test(fs.readFileSync(journal, 'utf8'))) {
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(fs.readFileSync(journal, 'utf8').match(/logiciel prêt \(interface chargée\)/g)?.length, 1);
    await page.close();
  });

  test('A.tsolar ouvert hors des dossiers du programme : après un redémarrage, sauvegarde automatique et Ctrl+S dans ce fichier', async () => {
    let page = await ouvrirPage(contexte, prog.port);
    repondre({ chemin: A });
    await page.click('.entete [data-act="ouvrir"]');
    await page.waitForFunction((f) => TSApp.S.chemin === f, A);
    await saisir(page, 'client', 'Mairie');
    await page.click('.entete [data-act="brouillon"]');
    await page.evaluate(() => TSSauver.session());
    await page.close();
    await P.arreter(prog);

    prog = await P.demarrer({ maison, env });
    page = await ouvrirPage(contexte, prog.port);
    assert.deepEqual(await page.evaluate(() => [TSApp.S.p.nom, TSApp.S.chemin, TSApp.S.p.client]), ['A', A, 'Mairie']);
    const avant = fs.readFileSync(A);
    await saisir(page, 'client', 'Mairie de Limete');
    await page.evaluate(() => TSSauver.sauverAutomatiquement());
    assert.notDeepEqual(fs.readFileSync(A), avant, 'the autosave wrote the file');
    assert.equal(lireJSON(A).client, 'Mairie de Limete');
    await page.locator('.toast', { hasText: 'Projet enregistré automatiquement.' }).waitFor();

    await saisir(page, 'client', 'Commune');
    await page.locator('body').click({ position: { x: 5, y: 880 } });
    await page.keyboard.press('Control+S');
    await page.locator('.toast', { hasText: 'Projet enregistré : A.tsolar' }).waitFor();
    assert.equal(lireJSON(A).client, 'Commune');
    const copies = fs.existsSync(projets) ? fs.readdirSync(projets).filter((n) => n.endsWith('.tsolar')) : [];
    assert.deepEqual(copies, [], 'no copy in the projects folder');
    // A file never opened nor chosen stays refused, and the host's own list is out of the page's reach.
    const refus = await page.evaluate((f) => [TElecNative.ecrire(f, 'x'), TElecNative.get('hote.fichiers'),
      (TElecNative.set('hote.fichiers', ['/tmp']), TElecNative.ecrire('/tmp/x.tsolar', 'x'))], path.join(ailleurs, 'B.tsolar'));
    assert.deepEqual(refus, [{ erreur: 'chemin non autorisé' }, null, { erreur: 'chemin non autorisé' }]);
    assert.equal(fs.existsSync(path.join(ailleurs, 'B.tsolar')), false);
    await page.close();
  });

  test('un autre port (47831 pris) et un stockage neuf : fiche de reprise, récents et brouillon reviennent', { timeout: 90000 }, async () => {
    await P.arreter(prog);
    // Hold 47831 when no one else does, so that the program serves on another port.
    const bouchon = net.createServer();
    const tenu = await new Promise((r) => {
      bouchon.once('error', () => r(false));
      bouchon.listen(47831, '127.0.0.1', () => r(true));
    });
    try {
      prog = await P.demarrer({ maison, env, delaiMs: 60000 });
    } finally {
      if (tenu) bouchon.close();
    }
    assert.notEqual(prog.port, 47831);
    const neuf = await nouveauContexte();
    try {
      const page = await ouvrirPage(neuf, prog.port);
      const r = await page.evaluate(() => ({
        projet: [TSApp.S.p.nom, TSApp.S.chemin, TSApp.S.p.client],
        recents: TSProjets.recents().map((x) => x.chemin),
        session: TStockage.get('tsolar_session').chemin,
        brouillon: TSBrouillon.actif(),
      }));
      assert.deepEqual(r.projet, ['A', A, 'Commune']);
      assert.equal(r.recents[0], A);
      assert.equal(r.session, A);
      assert.equal(r.brouillon, true);
    } finally {
      await neuf.close();
    }
  });

  test('sauvegarde automatique refusée : dite tout de suite, avec « Enregistrer sous… »', async () => {
    const page = await ouvrirPage(contexte, prog.port);
    await page.evaluate(() => { TSApp.S.chemin = '/proc/Refus.tsolar'; });
    await saisir(page, 'client', 'Refusé');
    await page.evaluate(() => TSSauver.sauverAutomatiquement());
    assert.match(await texteBoite(page), /^L'enregistrement automatique de « Refus\.tsolar » a échoué \(chemin non autorisé\)\./);
    await repondreBoite(page, 'Enregistrer sous…');
    await page.locator('.boite', { hasText: '💾 Enregistrer le projet' }).waitFor();
    await page.close();
  });

  test('ouvrir un autre projet sur du travail non enregistré : question d’abord', async () => {
    const page = await ouvrirPage(contexte, prog.port);
    await page.evaluate((f) => TSProjets.ouvrirChemin(f), A);
    await saisir(page, 'client', 'Pas encore enregistré');
    const vues = demandes().length;
    await page.click('.entete [data-act="ouvrir"]');
    assert.match(await texteBoite(page), /^Le projet « A » a des modifications qui ne sont pas enregistrées dans un fichier\./);
    await repondreBoite(page, 'Annuler');
    assert.equal(demandes().length, vues, 'no open dialog after Cancel');
    assert.equal(await page.evaluate(() => TSApp.S.p.client), 'Pas encore enregistré');
    await page.evaluate(() => { TSApp.ACT.u12recent({ getAttribute: () => '0' }); });
    await repondreBoite(page, 'Ouvrir quand même');
    await page.waitForFunction(() => TSApp.S.p.client === 'Commune');
    await page.close();
  });

  test('mode brouillon : chaque export par le programme est nommé et marqué au même endroit', async () => {
    const page = await ouvrirPage(contexte, prog.port);
    assert.equal(await page.evaluate(() => TSBrouillon.actif()), true);
    const exports = path.join(maison, 'Exports');
    let pdfDemande = null;
    await page.route('**/api/pdf-debut', async (route) => {
      pdfDemande = JSON.parse(route.request().postData()).html;
      await route.fulfill({ json: { erreur: 'pas de moteur ici' } });
    });
    // This run of the program has shown no dialog yet: its answers are read from the first line.
    fs.writeFileSync(script, '');
    repondre({ chemin: path.join(exports, 'BROUILLON_Unifilaire.svg') }, { chemin: path.join(exports, 'BROUILLON_Plan.html') },
      { chemin: path.join(exports, 'BROUILLON_Plan.dxf') }, { chemin: path.join(exports, 'A.tsolar') });
    const r = await page.evaluate(async () => {
      const N = TSApp.NAT;
      const svg = N.enregistrerSous('Unifilaire.svg', '<svg xmlns="http://www.w3.org/2000/svg"/>', 'svg');
      const html = N.enregistrerSous('Plan.html', '<!DOCTYPE html><html><head></head><body><p>Plan</p></body></html>', 'html');
      const dxf = N.choisir('Plan.dxf', 'dxf');
      const projet = N.enregistrerSous('A.tsolar', '{}', 'projet');
      await N.pdf('<!DOCTYPE html><html><head></head><body><p>Schéma</p></body></html>');
      return { svg, html, dxf, projet };
    });
    const noms = demandes().slice(-4).map((d) => d.nom);
    assert.deepEqual(noms, ['BROUILLON_Unifilaire.svg', 'BROUILLON_Plan.html', 'BROUILLON_Plan.dxf', 'A.tsolar']);
    assert.equal(r.svg.chemin, path.join(exports, 'BROUILLON_Unifilaire.svg'));
    assert.match(fs.readFileSync(r.html.chemin, 'utf8'), /Points à compléter avant le dépôt/);
    assert.match(pdfDemande, /BROUILLON – document de travail non contractuel – ne pas déposer/);
    await page.close();
  });

  test('noms de fichier : un nom fait seulement de caractères interdits devient « Projet »', async () => {
    const page = await ouvrirPage(contexte, prog.port);
    const r = await page.evaluate(() => [['<>', '???', ' / ', 'A/B', ''].map((n) => TSSauver.nomFichier(n)),
      TSNom.base({ nom: '***' }), TSNom.base({ nom: 'Villa' }), TSNom.propre('|:|')]);
    assert.deepEqual(r, [['Projet', 'Projet', 'Projet', 'A-B', 'Projet'], 'Projet', 'Villa', '']);
    await page.close();
  });

  test('commandes de la coquille : « etude » calcule, une commande d’une version future le dit', async () => {
    const page = await ouvrirPage(contexte, prog.port);
    await page.evaluate(() => {
      const zone = document.createElement('div');
      zone.innerHTML = '<button id="t-etude" data-act="etude">Étude</button><button id="t-xlsx" data-act="xlsxTout">XLSX</button>'
        + '<select id="t-imp" data-act-ch="imp"><option>a</option><option>b</option></select>';
      document.querySelector('main').prepend(zone);
    });
    await page.click('#t-xlsx');
    await page.locator('.toast', { hasText: "Cette commande (xlsxTout) n'est pas encore disponible dans cette version de Tessaro 3D Solar." }).waitFor();
    await page.selectOption('#t-imp', 'b');
    await page.locator('.toast', { hasText: 'Cette commande (imp) n' }).waitFor();
    await page.click('#t-etude');
    await page.locator('.toast', { hasText: "Calcul de l'ombrage et de la production sur toute l'année…" }).waitFor();
    await page.locator('.toast', { hasText: /^Étude terminée en \d+,\d s\.$/ }).waitFor();
    await page.close();
  });

  test('aucune erreur dans la console', () => {
    assert.deepEqual(erreurs, []);
  });
});

describe('arrêt pendant les attentes du démarrage', { skip: absent }, () => {
  test('SIGTERM pendant l’attente du port 47831 arrête le programme tout de suite', { timeout: 60000 }, async (t) => {
    const bouchon = net.createServer();
    const tenu = await new Promise((r) => {
      bouchon.once('error', () => r(false));
      bouchon.listen(47831, '127.0.0.1', () => r(true));
    });
    if (!tenu) return t.skip('47831 est pris par un autre programme');
    const maison = P.nouvelleMaison();
    try {
      const env = P.environnement(maison, { TESSARO_SANS_ATTENTE_PORT: '' });
      const processus = spawn(P.PROGRAMME, [], { env, stdio: 'ignore' });
      const fin = new Promise((r) => processus.on('exit', (code) => r(code)));
      await new Promise((r) => setTimeout(r, 1500));
      const debut = Date.now();
      processus.kill('SIGTERM');
      const code = await Promise.race([fin, new Promise((r) => setTimeout(() => r('toujours là'), 3000))]);
      if (code === 'toujours là') processus.kill('SIGKILL');
      assert.equal(code, 0);
      assert.ok(Date.now() - debut < 3000);
    } finally {
      bouchon.close();
      fs.rmSync(maison, { recursive: true, force: true });
    }
  });
});
