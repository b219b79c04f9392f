'use strict';
/**
 * End to end: the application shell in headless chromium against the program started headless, its file
 * dialogs answered by a script. The project document and its files, the shell and its tabs, the in-window
 * dialogs, undo, draft mode, the page's Content-Security-Policy, and the page opened as a plain file.
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const P = require('./outils/programme');
const { lancerChromium, noterMessages, attendreMessage } = require('./outils/navigateur');

const absent = !fs.existsSync(P.PROGRAMME) && `construisez d’abord le projet : ${P.PROGRAMME} introuvable`;
const PAGE_FICHIER = path.join(P.BUILD, 'page', 'index.html');

// Messages the page may log without a fault: requests to the web (no network here: the host's relay
// answers 502, direct requests are aborted) and the refusals of the page's own policy, which the
// injection test provokes on purpose.
const ATTENDUS = /\/api\/web\?|veldora\.example|net::ERR_|Content Security Policy|Content-Security-Policy/;

describe('coquille de l’application', { skip: absent }, () => {
  let prog;
  let navigateur;
  let dossier; // files of the tests
  let script; // answers of the file dialogs, one JSON line per dialog
  let routesFichiers = false;
  const erreurs = [];

  /** Adds answers for the next file dialogs of the program. */
  const repondre = (...reponses) => fs.appendFileSync(script, reponses.map((r) => `${JSON.stringify(r)}\n`).join(''));

  /** A fresh browser context (empty local storage) on the served page, ready once the first page is drawn. */
  async function nouvellePage({ horloge = false, adresse = `http://127.0.0.1:${prog.port}/` } = {}) {
    const contexte = await navigateur.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 900 } });
    await contexte.route(/^https?:\/\/(?!127\.0\.0\.1)/, (r) => r.abort());
    await contexte.addInitScript(() => {
      localStorage.setItem('tsolar_reglages', '{"majAuto":false,"pays":"CD"}');
      // A fresh storage starts from the example, whatever the host keeps of the sessions of earlier pages.
      for (const cle of ['tsolar_session', 'tsolar_recents', 'ts_brouillon']) {
        if (localStorage.getItem(cle) === null) localStorage.setItem(cle, 'null');
      }
    });
    const page = await contexte.newPage();
    page.on('console', (m) => {
      const texte = `${m.text()} ${m.location().url}`;
      if (m.type() === 'error' && !ATTENDUS.test(texte)) erreurs.push(texte);
    });
    page.on('pageerror', (e) => erreurs.push(e.message));
    if (horloge) await page.clock.install();
    await page.goto(adresse);
    await page.evaluate(() => TSApp.pret);
    return page;
  }

  /** The text of the in-window dialog on top, once one is shown. */
  async function texteBoite(page) {
    const message = page.locator('.boite-fond').last().locator('.boite-message');
    await message.waitFor();
    return message.innerText();
  }

  /** Answers the dialog on top by its button label. */
  const repondreBoite = (page, bouton) => page.locator('.boite-fond').last().getByRole('button', { name: bouton, exact: true }).click();

  /** Types a value into the field bound to a path of the project, as the user does. */
  async function saisir(page, chemin, valeur) {
    const champ = page.locator(`[data-bind="${chemin}"]`);
    if (await champ.evaluate((el) => el.tagName === 'SELECT')) await champ.selectOption(String(valeur));
    else await champ.fill(String(valeur));
    await champ.dispatchEvent('change');
  }

  const lireJSON = (fichier) => JSON.parse(fs.readFileSync(fichier, 'utf8'));

  before(async () => {
    dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'coquille-'));
    script = path.join(dossier, 'dialogues.jsonl');
    fs.writeFileSync(script, '');
    prog = await P.demarrer({ env: { TESSARO_DIALOGUES_SCRIPT: script } });
    const j = await P.jeton(prog.port);
    const r = await P.requete(prog.port, { methode: 'POST', chemin: '/api/projets', entetes: { 'X-Jeton': j }, corps: '{}' });
    routesFichiers = r.statut === 200;
    navigateur = await lancerChromium();
  });

  after(async () => {
    if (navigateur) await navigateur.close();
    if (prog) await P.arreter(prog);
  });

  const sansRoutes = () => !routesFichiers && 'les routes de fichiers du programme (/api/projets…) ne sont pas encore là';

  test('l’exemple au premier démarrage, puis un nouveau projet : en-tête, 19 onglets, valeurs par défaut dans leurs champs', async () => {
    const page = await nouvellePage();
    const exemple = await page.evaluate(() => ({ nom: TSApp.S.p.nom, exemple: TSApp.S.p.exemple,
      charges: TSApp.S.p.besoins.length, obstacles: TSApp.S.p.obstacles.length, notes: TSApp.S.R.notes }));
    // The one note is the engine's check of the storage converter (3.6 kW for a 4 kVA need).
    assert.deepEqual(exemple, { nom: 'Villa Limete – système hybride', exemple: true, charges: 10, obstacles: 4,
      notes: ['PCS : PCS ≥ pointe / cos φ × 1,1 = 4,0 kVA (installé 3,6 kW).'] });
    await page.click('[data-tab="besoins"]');
    assert.equal(await page.locator('.charges tbody tr').count(), 10);
    await page.click('[data-tab="champ"]');
    assert.equal(await page.locator('.obstacles tbody tr').count(), 4);
    assert.match(await page.locator('.nom-projet').innerText(), /Villa Limete – système hybride\s*exemple/);

    await page.click('.entete [data-act="nouveau"]');
    assert.equal(await texteBoite(page), 'Commencer un nouveau projet ? Pensez à enregistrer le projet en cours.');
    await repondreBoite(page, 'Nouveau projet');
    assert.equal(await page.locator('.marque').innerText(), 'Tessaro 3D Solar ▾\nv3.4.0 · VELDORA GROUP'); // ▾: the logo menu
    assert.equal(await page.locator('.nom-projet').innerText(), 'Nouveau projet');
    const onglets = await page.locator('.onglets .onglet').allInnerTexts();
    assert.deepEqual(onglets, ['Projet', 'Site et météo', 'Besoins', 'Toiture et champ 3D', 'Matériel', 'Sources et TGBT',
      'Câblage et schémas', 'Terre et parafoudres', 'Schémas illustrés', 'Câblage 3D', 'Simulation', 'Structure et nomenclature',
      'Économie', 'Vérifications', 'Dossier final', "Appel d'offres", 'Multi-sites (tableau avancé)', 'Bibliothèque', 'Import / Export']);
    assert.deepEqual(await page.locator('.entete .boutons .btn').allInnerTexts(), ['Nouveau', 'Ouvrir', '↶', '↷', '📐 Calculs',
      '📂 Mes projets', 'Enregistrer', 'Exemple', '📝 Brouillon', '⟳ Mise à jour']);

    // Every bound field of every tab shows the document's default (booleans as "1" or "").
    const champs = [];
    for (const [id] of await page.evaluate(() => TSApp.TABS)) {
      await page.click(`.onglets [data-tab="${id}"]`);
      assert.equal(await page.locator('.cadre-onglet h1').count(), 1, id);
      champs.push(...await page.evaluate(() => [...document.querySelectorAll('[data-bind]')].map((el) => {
        const v = TSApp.lire(TSProjet.nouveau(), el.dataset.bind);
        const attendu = v === undefined ? null : typeof v === 'boolean' ? (v ? '1' : '') : String(v ?? '');
        return { chemin: el.dataset.bind, valeur: el.value, attendu: attendu ?? el.value };
      })));
    }
    assert.ok(champs.length >= 60, `${champs.length} champs`);
    const date = champs.find((c) => c.chemin === 'date');
    date.attendu = date.valeur; // the creation day
    // The equipment is chosen by the sizing as soon as the project exists (automatic choice).
    const choisiParLeCalcul = new Set(['materiel.onduleur', 'materiel.batterie', 'materiel.regulateur', 'materiel.nbS',
      'materiel.nbP', 'materiel.nOnd', 'materiel.nReg', 'materiel.ubat', 'materiel.panneau']);
    assert.deepEqual(champs.filter((c) => c.valeur !== c.attendu && !choisiParLeCalcul.has(c.chemin)), []);
    for (const chemin of ['champ.incl', 'batiment.toit', 'site.lat', 'eco.snel', 'groupe.kva', 'materiel.ubat', 'cablage.longueurDC']) {
      assert.ok(champs.some((c) => c.chemin === chemin), chemin);
    }
    await page.context().close();
  });

  test('recalcul : la page date les résultats du moteur ; le même ombrage, quel que soit l’onglet ouvert', async () => {
    const page = await nouvellePage();
    const avant = Date.now();
    const premier = await page.evaluate(() => {
      TSApp.recalc(false);
      return { date: TSApp.S.R.moteur.date, etude: Boolean(TSApp.S.R.etude), eGrid: TSApp.S.R.moteur.prod.eGrid };
    });
    assert.ok(premier.etude, 'the study the engine needs is computed without a study tab');
    assert.match(premier.date, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    assert.ok(Math.abs(Date.parse(premier.date) - avant) < 60000);
    await page.click('[data-tab="simulation"]');
    assert.equal(await page.evaluate(() => TSApp.S.R.moteur.prod.eGrid), premier.eGrid);
  });

  test('enregistrer sous « Etude » par la fenêtre du système : le fichier est le projet, relu égal, une fois en tête des récents', async (t) => {
    if (sansRoutes()) return t.skip(sansRoutes());
    const page = await nouvellePage();
    await page.click('.entete [data-act="nouveau"]');
    await repondreBoite(page, 'Nouveau projet');
    await saisir(page, 'nom', 'Étude école');
    const fichier = path.join(dossier, 'Etude.tsolar');
    repondre({ chemin: fichier });
    await page.keyboard.press('Control+Shift+S');
    await page.locator('.boite').getByRole('button', { name: 'Fenêtre Windows…' }).click();
    await page.waitForFunction((f) => TSApp.S.chemin === f, fichier);

    const texte = await page.evaluate(() => JSON.stringify(TSApp.S.p, null, 1));
    assert.equal(fs.readFileSync(fichier, 'utf8'), texte);
    for (let i = 0; i < 3; i++) await page.keyboard.press('Control+S');
    const recents = await page.evaluate(() => TSProjets.recents());
    assert.equal(recents[0].chemin, fichier);
    assert.equal(recents[0].nom, 'Étude école');
    assert.equal(recents.filter((r) => r.chemin === fichier).length, 1);

    const avant = await page.evaluate(() => TSApp.S.p);
    await page.click('.entete [data-act="nouveau"]');
    await repondreBoite(page, 'Nouveau projet');
    assert.equal(await page.evaluate((f) => TSProjets.ouvrirChemin(f), fichier), true);
    assert.deepEqual(await page.evaluate(() => TSApp.S.p), avant);
    assert.equal(await page.evaluate(() => TSApp.S.chemin), fichier);
    await page.context().close();
  });

  test('fenêtre « 💾 Enregistrer le projet » : autre dossier choisi, remplacement demandé, repli sans écraser', async (t) => {
    if (sansRoutes()) return t.skip(sansRoutes());
    const page = await nouvellePage();
    const choisi = fs.mkdtempSync(path.join(dossier, 'choisi-'));
    fs.writeFileSync(path.join(choisi, 'Villa.tsolar'), 'ancien');
    repondre({ chemin: choisi });
    await saisir(page, 'nom', 'Villa');
    await page.keyboard.press('Control+S');
    const fenetre = page.locator('.boite.enregistrer');
    await fenetre.getByRole('button', { name: '📁 Autre dossier…' }).click();
    await page.locator('.boite.enregistrer .dossier', { hasText: choisi }).waitFor();
    assert.equal(await page.locator('.boite.enregistrer .s134-nom').inputValue(), 'Villa');
    await page.keyboard.press('Enter');
    assert.equal(await texteBoite(page), '« Villa.tsolar » existe déjà dans ce dossier. Le remplacer par le projet ouvert ?');
    await repondreBoite(page, 'Remplacer');
    const fichier = path.join(choisi, 'Villa.tsolar');
    await page.waitForFunction((f) => TSApp.S.chemin === f, fichier);
    assert.equal(lireJSON(fichier).nom, 'Villa');
    assert.equal(lireJSON(fichier).exemple, undefined, 'a saved example is the user’s project');

    // A write the host refuses lands in the default projects folder, beside an existing file, never over it.
    const defaut = await page.evaluate(() => TElecNative.projets('').defaut);
    fs.writeFileSync(path.join(defaut, 'Refus.tsolar'), 'ancien');
    await page.evaluate(() => TSSauver.ecrire('/proc/interdit/Refus.tsolar'));
    const attendu = path.join(defaut, 'Refus (2).tsolar');
    assert.equal(await texteBoite(page), `Windows a refusé l'enregistrement dans le dossier choisi.\nLe projet est enregistré ici : ${attendu}`);
    assert.equal(fs.readFileSync(path.join(defaut, 'Refus.tsolar'), 'utf8'), 'ancien');
    assert.equal(lireJSON(attendu).nom, 'Villa');
    assert.equal(await page.evaluate(() => TSApp.S.chemin), attendu);
    await page.context().close();
  });

  test('fichiers refusés avec leur message, le projet ouvert est gardé', async (t) => {
    const page = await nouvellePage();
    const projet = await page.evaluate(() => TSApp.S.p.nom);
    const cas = [
      [() => TSProjets.ouvrirTexte('pas du json {'), '« Ce fichier » n\'est pas un projet Tessaro 3D Solar.'],
      [() => TSProjets.ouvrirTexte('{"app":"Autre programme"}', null, 'autre.json'), '« autre » n\'est pas un projet Tessaro 3D Solar.'],
    ];
    for (const [ouvrir, message] of cas) {
      assert.equal(await page.evaluate(ouvrir), false);
      assert.equal(await texteBoite(page), message);
      await repondreBoite(page, 'OK');
    }
    if (sansRoutes()) return t.skip(sansRoutes());
    const x = path.join(dossier, 'x.tsolar');
    fs.writeFileSync(x, JSON.stringify({ app: 'Autre', version: 2 }));
    repondre({ chemin: x });
    await page.click('.entete [data-act="ouvrir"]');
    assert.equal(await texteBoite(page), '« x » n\'est pas un projet Tessaro 3D Solar.');
    await repondreBoite(page, 'OK');
    const disparu = path.join(dossier, 'disparu.tsolar');
    await page.evaluate((f) => TSProjets.ouvrirChemin(f), disparu);
    assert.equal(await texteBoite(page), 'Impossible d\'ouvrir « disparu » : fichier introuvable (déplacé ou supprimé ?).');
    await repondreBoite(page, 'OK');
    assert.equal(await page.evaluate(() => TSApp.S.p.nom), projet);
    await page.context().close();
  });

  test('champ.incl de 15 à 20 (même longueur) est réécrit dans le fichier par la sauvegarde des 180 s', async (t) => {
    if (sansRoutes()) return t.skip(sansRoutes());
    const page = await nouvellePage({ horloge: true });
    const fichier = path.join(dossier, 'Auto.tsolar');
    repondre({ chemin: fichier });
    await page.keyboard.press('Control+Shift+S');
    await page.locator('.boite').getByRole('button', { name: 'Fenêtre Windows…' }).click();
    await page.waitForFunction((f) => TSApp.S.chemin === f, fichier);
    const avant = fs.readFileSync(fichier, 'utf8');
    assert.equal(JSON.parse(avant).champ.incl, 15);

    await page.click('[data-tab="champ"]');
    await saisir(page, 'champ.incl', 20);
    // The clock runs past the message's display time: it is noted as it appears.
    await noterMessages(page);
    // The page's clock runs from its start, and the 3D view of the tab takes real time to draw: the
    // 180 s count from the page's start.
    // The page's clock and its timers may start a little apart on a loaded machine: 10 s of margin.
    const ecoule = await page.evaluate(() => performance.now());
    await page.clock.runFor(Math.max(0, 170000 - ecoule));
    assert.equal(fs.readFileSync(fichier, 'utf8'), avant, 'nothing before the 180 s');
    await page.clock.runFor(12000);
    const apres = fs.readFileSync(fichier, 'utf8');
    assert.equal(apres.length, avant.length);
    assert.equal(JSON.parse(apres).champ.incl, 20);
    assert.equal(apres, await page.evaluate(() => JSON.stringify(TSApp.S.p, null, 1)));
    await attendreMessage(page, 'Projet enregistré automatiquement.');
    await page.context().close();
  });

  test('annuler : 60 modifications donnent 50 pas ; après l’ouverture d’un autre projet, « Rien à annuler. »', async () => {
    const page = await nouvellePage();
    // A field that does not touch the shading study: each edit costs a plain recalculation. The value is
    // set and its change sent in the page, as a typed one would be.
    for (let i = 1; i <= 60; i++) {
      await page.evaluate((v) => {
        const champ = document.querySelector('[data-bind="client"]');
        champ.value = `Client ${v}`;
        champ.dispatchEvent(new Event('change', { bubbles: true }));
        TSErgo.enregistrer();
      }, i);
    }
    assert.equal(await page.evaluate(() => TSErgo.pile()), 50);
    await page.locator('body').click({ position: { x: 5, y: 880 } });
    await page.keyboard.press('Control+Z');
    assert.equal(await page.evaluate(() => TSApp.S.p.client), 'Client 59');
    assert.equal(await page.locator('[data-bind="client"]').inputValue(), 'Client 59');
    await page.keyboard.press('Control+Y');
    assert.equal(await page.evaluate(() => TSApp.S.p.client), 'Client 60');
    assert.deepEqual(await page.evaluate(() => [TSErgo.pile(), TSErgo.refait()]), [50, 0]);

    await page.click('.entete [data-act="exemple"]');
    await page.keyboard.press('Control+Z');
    await page.locator('.toast', { hasText: 'Rien à annuler.' }).waitFor();
    assert.equal(await page.evaluate(() => TSApp.S.p.client), 'Client exemple');
    assert.equal(await page.locator('.entete [data-act="annuler332"]').isDisabled(), true);
    await page.context().close();
  });

  test('un nom « <img src=x onerror=alert(1)> » reste du texte partout ; du balisage injecté ne lance rien', async () => {
    const page = await nouvellePage();
    await page.click('.entete [data-act="nouveau"]');
    await repondreBoite(page, 'Nouveau projet');
    const nom = '<img src=x onerror=alert(1)>';
    await saisir(page, 'nom', nom);
    assert.equal(await page.locator('.nom-projet').innerText(), nom);
    assert.equal(await page.locator('.nom-projet').getAttribute('title'), nom);
    assert.equal(await page.locator('[data-bind="nom"]').inputValue(), nom);
    await page.evaluate(() => TSProjets.recentAjout());
    await page.keyboard.press('Control+Shift+O');
    await page.locator('.boite.mes-projets').getByText(nom, { exact: true }).waitFor();
    await page.evaluate((n) => { TBoite.alerte(`Projet « ${n} »\nligne 2`); }, nom);
    assert.equal(await texteBoite(page), `Projet « ${nom} »\nligne 2`);
    assert.equal(await page.locator('img:not(.logo)').count(), 0);

    // Markup that reaches the page by another way is refused by the page's policy.
    const r = await page.evaluate(async () => {
      const refus = [];
      document.addEventListener('securitypolicyviolation', (e) => refus.push(e.violatedDirective));
      document.body.insertAdjacentHTML('beforeend', '<img src="data:," onerror="window.__injecte = 1"><a id="lien" href="javascript:window.__injecte=2">x</a>');
      document.body.append(document.createRange().createContextualFragment('<script>window.__injecte = 3</script>'));
      document.getElementById('lien').click();
      await new Promise((f) => setTimeout(f, 300));
      return { injecte: window.__injecte, refus, bridge: TElecNative.version() };
    });
    assert.equal(r.injecte, undefined);
    assert.ok(r.refus.length >= 2 && r.refus.every((d) => d.startsWith('script-src')), r.refus.join(', '));
    assert.equal(r.bridge, '3.4.0', 'the bridge keeps working under the policy');
    await page.context().close();
  });

  test('boîtes : Échap et Entrée, saisie vide, alert/confirm/prompt dans la fenêtre', async () => {
    const page = await nouvellePage();
    const cas = [
      ['Escape', null, () => TBoite.saisir('Nom ?', 'défaut')],
      ['Enter', 'défaut', () => TBoite.saisir('Nom ?', 'défaut')],
      ['Enter', true, () => TBoite.demander('Sûr ?')],
      ['Escape', false, () => TBoite.alerte('Info')],
    ];
    for (const [touche, attendu, ouvrir] of cas) {
      const reponse = page.evaluate(ouvrir);
      await texteBoite(page);
      await page.keyboard.press(touche);
      assert.equal(await reponse, attendu, `${touche} ${ouvrir}`);
      assert.equal(await page.locator('.boite-fond').count(), 0, 'the dialog is gone');
    }
    const vide = page.evaluate(() => TBoite.saisir('Nom ?', 'x'));
    await page.locator('.boite-saisie').fill('');
    await page.keyboard.press('Enter');
    assert.equal(await vide, '');
    assert.deepEqual(await page.evaluate(() => [confirm('Question'), prompt('Texte')]), [false, null]);
    assert.equal(await page.locator('.boite-fond').count(), 2);
    // Ctrl+S while a dialog is open saves nothing, and never brings up the browser's own "save page".
    assert.equal(await page.evaluate(() => !document.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, cancelable: true }))), true);
    assert.equal(await page.locator('.boite-fond').count(), 2);
    await page.context().close();
  });

  test('mode brouillon : bouton et bandeau, marques du document, noms préfixés, gardé au redémarrage', async () => {
    const page = await nouvellePage();
    await page.click('.entete [data-act="brouillon"]');
    assert.equal(await page.locator('.entete [data-act="brouillon"]').innerText(), '📝 Brouillon : ACTIF');
    await page.locator('.bandeau-brouillon').waitFor();
    await page.locator('.toast', { hasText: "Mode BROUILLON : tout s'exporte, avec filigrane et liste des points à compléter." }).waitFor();
    const r = await page.evaluate(() => {
      const html = '<!DOCTYPE html><html><head></head><body><div class="garde">Garde</div>'
        + '<table><tr><td>—</td><td>12</td></tr></table><p>Total ........ à chiffrer</p></body></html>';
      const une = TSBrouillon.marquer(html);
      return { une, deux: TSBrouillon.marquer(une), points: TSBrouillon.points(TSApp.S.p, TSApp.S.R),
        noms: [TSBrouillon.nomFichier('Dossier.pdf'), TSBrouillon.nomFichier('/a/BROUILLON_Dossier.pdf'), TSBrouillon.nomFichier('/a/b.pdf')],
        drapeaux: [window.TS_BROUILLON, window.TS_CQ_OK] };
    });
    assert.equal(r.deux, r.une, 'never marked twice');
    const doc = r.une;
    assert.match(doc, /<td>à compléter<\/td><td>12<\/td>/);
    assert.match(doc, /Total …… \(à compléter\) à compléter/);
    assert.ok(doc.indexOf('Garde') < doc.indexOf('Points à compléter avant le dépôt'), 'points after the cover page');
    assert.match(doc, />BROUILLON<\/div>/);
    assert.match(doc, /BROUILLON – document de travail non contractuel – ne pas déposer/);
    // The example's checks not met (its mandatory fire protections are not ticked), then the bidder profile.
    assert.deepEqual(r.points.at(-1), ['Soumissionnaire', 'Profil Soumissionnaire (nom, RCCM, Id. Nat., signataire) : ⚙ Réglages → Soumissionnaire.']);
    assert.ok(r.points.some(([groupe, texte]) => groupe === 'Protections et incendie' && /Détecteur de fumée/.test(texte)), JSON.stringify(r.points));
    assert.deepEqual(r.noms, ['BROUILLON_Dossier.pdf', '/a/BROUILLON_Dossier.pdf', '/a/BROUILLON_b.pdf']);
    assert.deepEqual(r.drapeaux, [true, true]);

    const telechargement = page.waitForEvent('download');
    await page.evaluate(() => TSApp.telecharger('Dossier.html', '<html><body><td>-</td></body></html>', 'text/html'));
    const d = await telechargement;
    assert.equal(d.suggestedFilename(), 'BROUILLON_Dossier.html');
    assert.match(fs.readFileSync(await d.path(), 'utf8'), /Points à compléter avant le dépôt/);

    await page.reload();
    await page.evaluate(() => TSApp.pret);
    assert.equal(await page.evaluate(() => TSBrouillon.actif()), true);
    await page.click('.entete [data-act="brouillon"]');
    await page.locator('.toast', { hasText: 'Mode normal : contrôle qualité avant chaque export.' }).waitFor();
    assert.equal(await page.evaluate(() => TSBrouillon.nomFichier('Dossier.pdf')), 'Dossier.pdf');
    await page.context().close();
  });

  test('reprise : le projet, son fichier et son onglet reviennent après un rechargement', async (t) => {
    if (sansRoutes()) return t.skip(sansRoutes());
    const page = await nouvellePage();
    const fichier = path.join(dossier, 'Reprise.tsolar');
    repondre({ chemin: fichier });
    await saisir(page, 'nom', 'Reprise');
    await page.keyboard.press('Control+Shift+S');
    await page.locator('.boite').getByRole('button', { name: 'Fenêtre Windows…' }).click();
    await page.waitForFunction((f) => TSApp.S.chemin === f, fichier);
    await page.click('[data-tab="economie"]');
    await page.evaluate(() => TSSauver.session());
    await page.reload();
    await page.evaluate(() => TSApp.pret);
    assert.deepEqual(await page.evaluate(() => [TSApp.S.p.nom, TSApp.S.chemin, TSApp.S.tab]), ['Reprise', fichier, 'economie']);
    await page.context().close();
  });

  test('ouverte comme simple fichier, sans le programme : téléchargement et sélecteur de fichier', async (t) => {
    if (!fs.existsSync(PAGE_FICHIER)) return t.skip(`${PAGE_FICHIER} introuvable`);
    const page = await nouvellePage({ adresse: `file://${PAGE_FICHIER}` });
    assert.equal(await page.evaluate(() => TSApp.NAT), null);
    const telechargement = page.waitForEvent('download');
    await page.keyboard.press('Control+S');
    const d = await telechargement;
    assert.equal(d.suggestedFilename(), 'Villa Limete – système hybride.tsolar');
    const texte = fs.readFileSync(await d.path(), 'utf8');
    assert.equal(texte, await page.evaluate(() => JSON.stringify(TSApp.S.p, null, 1)));

    const fichier = path.join(dossier, 'Depuis le navigateur.tsolar');
    fs.writeFileSync(fichier, JSON.stringify({ ...JSON.parse(texte), nom: 'Depuis le navigateur' }, null, 1));
    const selecteur = page.waitForEvent('filechooser');
    await page.click('.entete [data-act="ouvrir"]');
    await (await selecteur).setFiles(fichier);
    await page.waitForFunction(() => TSApp.S.p.nom === 'Depuis le navigateur');
    await page.locator('.toast', { hasText: 'Projet « Depuis le navigateur » ouvert.' }).waitFor();
    await page.context().close();
  });

  test('obstacles : flèches sur l’obstacle choisi, ramenés près du terrain', async () => {
    const page = await nouvellePage();
    await page.click('.entete [data-act="exemple"]');
    await page.click('.obstacles [data-act="obsSel"][data-i="1"]');
    await page.locator('body').click({ position: { x: 5, y: 880 } });
    for (const touche of ['ArrowRight', 'ArrowRight', 'ArrowUp', 'Shift+ArrowDown']) await page.keyboard.press(touche);
    await page.waitForFunction(() => document.querySelector('[data-obs="z"][data-i="1"]').value === '-10.1');
    assert.deepEqual(await page.evaluate(() => [TSApp.S.p.obstacles[1].x, TSApp.S.p.obstacles[1].z]), [7.2, -10.1]);
    await page.evaluate(() => { TSApp.S.p.obstacles[0].x = -500; });
    await page.locator('.toast', { hasText: 'Obstacle ramené près du terrain.' }).waitFor();
    assert.equal(await page.evaluate(() => TSApp.S.p.obstacles[0].x), -81, 'limit = max(60, 12 + 9 + 60)');
    await page.context().close();
  });

  test('actions du shell : obstacles du type de site, boutons de la 3D, logo du dossier, heure de l’essai, CSV', async () => {
    const page = await nouvellePage();
    // Every message shown is noted when it appears: a slow 3D frame may outlast its 3.8 s on screen.
    await noterMessages(page);
    const toast = (texte) => attendreMessage(page, texte);
    await page.click('.entete [data-act="exemple"]');

    // The site type gives the starting obstacles: the desert its far hill, the telecom site its mast.
    await page.click('[data-tab="site"]');
    for (const [modele, types] of [['desert', ['colline']], ['telecom', ['pylone', 'shelter', 'mur']]]) {
      await saisir(page, 'site.modele', modele);
      await page.click('[data-act="siteModele"]');
      await toast(`${types.length} obstacle(s) posé(s) : ajustez-les dans « Toiture et champ 3D ».`);
      assert.deepEqual(await page.evaluate(() => TSApp.S.p.obstacles.map((o) => [o.type, o.rot])), types.map((t) => [t, 0]));
    }

    // The 3D view's own buttons.
    await page.click('[data-tab="champ"]');
    await page.evaluate(() => { TSApp.S.sel3d = null; });
    await page.click('.barre3d [data-act="placer332"]');
    await toast("Cliquez d'abord sur un obstacle (dans la 3D ou dans la liste).");
    await page.click('.obstacles [data-act="obsSel"][data-i="0"]');
    await page.click('.barre3d [data-act="placer332"]');
    await toast("Cliquez dans la 3D à l'endroit où placer l'obstacle.");
    await page.evaluate(() => { TSApp.S.cams.champ = { target: [99, 0, 0], dist: 5, pitch: 0.1, yaw: 0, fov: 0.8, ortho: false }; });
    await page.click('.barre3d [data-act="recentrer332"]');
    await toast('Vue recentrée.');
    assert.equal(await page.evaluate(() => 'champ' in TSApp.S.cams && TSApp.S.cams.champ.target[0] === 99), false);

    // The dossier's logo: chosen from a file, shown, kept in the project, removed.
    await page.click('[data-tab="dossier"]');
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');
    await page.locator('[data-act-ch="logo"]').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: png });
    await page.locator('img.logo-dossier').waitFor();
    assert.equal(await page.evaluate(() => TSApp.S.p.rapport.logo), `data:image/png;base64,${png.toString('base64')}`);
    assert.match(await page.evaluate(() => TSRapport.generer({ S: TSApp.S }, {})), /<img class="logo" src="data:image\/png/);
    await page.click('[data-act="logoSuppr"]');
    await toast('Logo retiré du dossier.');
    assert.equal(await page.evaluate(() => 'logo' in TSApp.S.p.rapport), false);
    assert.equal(await page.locator('img.logo-dossier').count(), 0);

    // The appliance test at a chosen hour.
    await page.click('[data-tab="simulation"]');
    await page.locator('[data-act-ch="heureSim"]').selectOption('15.5');
    assert.equal(await page.evaluate(() => TSApp.S.heure), 15.5);
    assert.equal(await page.locator('[data-act-ch="heureSim"]').inputValue(), '15.5');

    // The CSV export is the bill of materials.
    const [telechargement] = await Promise.all([page.waitForEvent('download'), page.evaluate(() => TSApp.ACT.csv())]);
    assert.match(telechargement.suggestedFilename(), /^Nomenclature_.*\.csv$/);
    assert.equal(await page.locator('.toast', { hasText: "n'est pas encore disponible" }).count(), 0);
    await page.context().close();
  });

  test('câblage : liaisons ajoutées à la main, saisies, gardées dans le projet enregistré, retirées', async () => {
    const page = await nouvellePage();
    await page.click('[data-tab="cablage"]');
    await page.click('[data-act="manAjout"]');
    await page.click('[data-act="manAjout"]');
    await page.locator('[data-man="0"][data-i="1"]').fill('Coffret DC');
    await page.locator('[data-man="1"][data-i="1"]').fill('Onduleur PV+');
    await page.locator('[data-man="0"][data-i="1"]').focus();
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('tsolar_projet')).cablage.manuel),
      [['', '', '', ''], ['Coffret DC', 'Onduleur PV+', '', '']]);
    await page.click('[data-act="manSuppr"][data-i="0"]');
    assert.deepEqual(await page.evaluate(() => TSApp.S.p.cablage.manuel), [['Coffret DC', 'Onduleur PV+', '', '']]);
    assert.equal(await page.locator('[data-man="0"][data-i="0"]').inputValue(), 'Coffret DC');

    await page.context().close();
  });

  test('une boîte déplacée garde sa place ; un double-clic la recentre', async () => {
    const page = await nouvellePage();
    const ouvrir = () => page.evaluate(() => { TBoite.alerte('Message', 'Titre déplacé'); });
    await ouvrir();
    const titre = page.locator('.boite-titre');
    const b = await titre.boundingBox();
    await page.mouse.move(b.x + 30, b.y + 10);
    await page.mouse.down();
    await page.mouse.move(b.x + 130, b.y + 60, { steps: 4 });
    await page.mouse.up();
    const cle = await page.evaluate(() => JSON.parse(localStorage.getItem('tsolar_fen_Titre déplacé')));
    assert.deepEqual(cle, [100, 50]);
    await page.keyboard.press('Enter');
    await ouvrir();
    assert.equal(await page.locator('.boite').getAttribute('style'), 'transform: translate(100px, 50px);');
    await page.locator('.boite-titre').dblclick();
    assert.equal(await page.evaluate(() => localStorage.getItem('tsolar_fen_Titre déplacé')), null);
    await page.context().close();
  });

  test('site du fabricant : par le relais du programme, sinon en direct, puis sur l’ancien chemin', async () => {
    const page = await nouvellePage();
    const vus = [];
    await page.route(/\/api\/web\?/, (r) => { vus.push('relais'); return r.fulfill({ status: 502, body: '{}' }); });
    await page.context().route(/veldora\.example/, (r) => {
      const u = new URL(r.request().url());
      vus.push(u.pathname);
      return u.pathname.startsWith('/tessaro/') ? r.fulfill({ status: 404 }) : r.fulfill({ status: 200, body: '{"version":"3.4.0"}' });
    });
    assert.equal(await page.evaluate(() => TElecNet.base()), 'https://www.veldora.example/veldoraelec/');
    assert.deepEqual(vus, ['relais', '/tessaro/maj.json', 'relais', '/veldoraelec/maj.json']);
    vus.length = 0;
    const r = await page.evaluate(() => TElecNet.requete('https://erp.veldora.example/tessaro/x.json').then((x) => x.status));
    assert.equal(r, 200);
    assert.deepEqual(vus, ['relais', '/tessaro/x.json', '/veldoraelec/x.json']);
    await page.evaluate(() => TSMaj.verifier(false));
    assert.equal(await texteBoite(page), 'Vous avez la dernière version (3.4.0).');
    await page.context().close();
  });

  test('mesures (affichées, sans seuil) : recalcul + rendu de l’exemple, ouverture d’un projet de 5 Mo', async (t) => {
    const page = await nouvellePage();
    const m = await page.evaluate(() => {
      const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
      const chrono = (f) => { const t0 = performance.now(); f(); return performance.now() - t0; };
      TSApp.S.tab = 'champ';
      const cycle = [];
      for (let i = 0; i < 20; i++) cycle.push(chrono(() => { TSApp.recalc(true); TSApp.render(); }));

      // A project of 5 MB: the example with hourly series of a year (the weight of real weather data).
      const grand = TSProjet.exemple();
      grand.meteo = { ...TSProjet.meteoDemo(), series: {} };
      let k = 0;
      while (JSON.stringify(grand, null, 1).length < 5e6) {
        grand.meteo.series[`s${k}`] = Array.from({ length: 8760 }, (_, h) => Math.round(1e4 * Math.abs(Math.sin(h * (k + 1)))) / 100);
        k++;
      }
      const texte = JSON.stringify(grand, null, 1);
      const ouvrir = [];
      for (let i = 0; i < 5; i++) ouvrir.push(chrono(() => TSProjets.ouvrirTexte(texte, null, 'Grand')));
      const recalc = [];
      const rendu = [];
      for (let i = 0; i < 5; i++) {
        recalc.push(chrono(() => TSApp.recalc(true)));
        rendu.push(chrono(() => TSApp.render()));
      }
      return { cycle: mediane(cycle), taille: texte.length, ouvrir: mediane(ouvrir), recalc5: mediane(recalc), rendu5: mediane(rendu) };
    });
    t.diagnostic(`exemple, recalcul + rendu (onglet « Toiture et champ 3D ») : médiane de 20 = ${m.cycle.toFixed(2)} ms`);
    t.diagnostic(`projet de ${(m.taille / 1e6).toFixed(2)} Mo : ouverture (lecture, recalcul, rendu, récents) médiane de 5 = ${m.ouvrir.toFixed(0)} ms ; `
      + `recalcul seul ${m.recalc5.toFixed(0)} ms ; rendu seul ${m.rendu5.toFixed(1)} ms`);
    await page.context().close();
  });

  test('le fichier donné au programme s’ouvre ; fermer la fenêtre pose une seule question ; la fermeture pour mise à jour enregistre', async (t) => {
    if (sansRoutes()) return t.skip(sansRoutes());
    const fichier = path.join(dossier, 'Initial.tsolar');
    fs.writeFileSync(fichier, JSON.stringify({ app: 'Tessaro 3D Solar', format: 1, nom: 'Initial' }, null, 1));
    const autre = await P.demarrer({ args: [fichier], env: { TESSARO_DIALOGUES_SCRIPT: script } });
    const page = await nouvellePage({ adresse: `http://127.0.0.1:${autre.port}/` });
    try {
      await page.waitForFunction((f) => TSApp.S.chemin === f, fichier);
      assert.equal(await page.evaluate(() => TSApp.S.p.nom), 'Initial');

      await page.evaluate(() => { TSFenetreFermer(); TSFenetreFermer(); });
      assert.match(await texteBoite(page), /^Fermer Tessaro 3D Solar \?\n/);
      assert.equal(await page.locator('.boite-fond').count(), 1);
      await repondreBoite(page, 'Annuler');
      assert.equal(autre.processus.exitCode, null);

      await saisir(page, 'client', 'Mairie');
      await page.evaluate(() => { TSSauverFermer(); TSSauverFermer(); });
      await page.locator('.toast', { hasText: 'Mise à jour : votre projet est enregistré' }).waitFor();
      assert.equal(await autre.fin, 0);
      assert.equal(lireJSON(fichier).client, 'Mairie');
    } finally {
      await page.context().close();
      await P.arreter(autre);
    }
  });

  test('aucune erreur dans la console', () => {
    assert.deepEqual(erreurs, []);
  });
});
