'use strict';
/**
 * End to end: settings, language and help in headless chromium against the program started headless in a
 * HOME with no settings. The first start's welcome dialog, the country → currency rule, the host's copy of
 * the settings, the currency change of a project's prices, the English walk over every tab of the example
 * (no French text of the dictionary left), the render time of a tab in both languages, the weather-site
 * library's storage and its refused save, the nearby saved site, a failed weather download explained, the
 * connection test, the sites window with the card's use, rename and delete and the export/import round trip,
 * and the host's video route when no video is there. The weather services are a local HTTPS stub that only
 * the host's relay reaches (chromium does not trust its certificate and its requests leave no further).
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const https = require('node:https');
const P = require('./outils/programme');
const { certificat } = require('./outils/tls');
const { lancerChromium } = require('./outils/navigateur');

const absent = !fs.existsSync(P.PROGRAMME) && `construisez d’abord le projet : ${P.PROGRAMME} introuvable`;
const ATTENDUS = /\/api\/web\?|net::ERR_|Content Security Policy|\/video\//;

describe('réglages, langue et aide', { skip: absent }, () => {
  let prog;
  let navigateur;
  let page;
  let J;
  let service;
  let base;
  let sature = true;
  const erreurs = [];

  before(async () => {
    const tls = certificat();
    // PVGIS saturated (HTTP 503) until a test lifts it; NASA POWER answers.
    service = https.createServer({ key: tls.cle, cert: tls.cert }, (req, res) => {
      const u = new URL(req.url, 'https://localhost');
      const pvgis = u.pathname === '/api/v5_3/MRcalc';
      res.writeHead(pvgis && sature ? 503 : 200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(pvgis ? { outputs: { monthly: [] } } : { properties: { parameter: {} } }));
    });
    await new Promise((r) => service.listen(0, '127.0.0.1', r));
    base = `https://localhost:${service.address().port}`;
    prog = await P.demarrer({ maison: P.nouvelleMaison({ reglages: null }), env: { TESSARO_WEB_HOTES: 'localhost', TESSARO_WEB_CA: tls.fichierCert } });
    J = await P.jeton(prog.port);
    navigateur = await lancerChromium();
    const contexte = await navigateur.newContext({ viewport: { width: 1400, height: 900 } });
    await contexte.route(/^https?:\/\/(?!127\.0\.0\.1)/, (r) => r.abort());
    page = await contexte.newPage();
    page.on('console', (m) => m.type() === 'error' && !ATTENDUS.test(`${m.text()} ${m.location().url}`) && erreurs.push(m.text()));
    page.on('pageerror', (e) => erreurs.push(e.message));
    page.on('console', (m) => m.text().startsWith('onglet ') && console.log(m.text()));
    await page.goto(`http://127.0.0.1:${prog.port}/`);
    await page.evaluate(() => TSApp.pret);
    await page.evaluate((b) => TSMeteo.configurer({ nasa: b, pvgis: b, relaisSite: 'https://127.0.0.1:1/meteo.php?u=' }), base);
  });

  after(async () => {
    await navigateur?.close();
    if (prog) await P.arreter(prog);
    service?.close();
    assert.deepEqual(erreurs, []);
  });

  const boite = () => page.locator('.u12-dlg');
  const toast = (texte) => page.locator('.toast', { hasText: texte }).first().waitFor();

  test('first start: the welcome dialog after 700 ms, four fields, no cancel; OK stores the settings on the host', async () => {
    const debut = await page.evaluate(() => performance.now());
    await boite().waitFor();
    const apres = await page.evaluate(() => performance.now());
    assert.ok(apres - debut < 1500, `${apres - debut} ms`);
    assert.equal(await boite().locator('.boite-titre').innerText(), 'Bienvenue dans Tessaro 3D Solar');
    assert.deepEqual(await boite().locator('form [name]').evaluateAll((l) => l.map((e) => e.name)), ['langue', 'pays', 'devise', 'taux']);
    assert.equal(await boite().getByRole('button', { name: /Annuler|✕/ }).count(), 0);
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5);
    assert.equal(await boite().count(), 1, 'the welcome dialog cannot be cancelled');

    const pays = boite().locator('select[name="pays"]');
    const devise = boite().locator('select[name="devise"]');
    await pays.selectOption('GB');
    assert.equal(await devise.inputValue(), 'GBP');
    await pays.selectOption('GN');
    assert.equal(await devise.inputValue(), 'GBP', 'GNF is not offered: the currency stays');
    await pays.selectOption('FR');
    assert.equal(await devise.inputValue(), 'EUR');
    await boite().locator('input[name="taux"]').fill('0.9');
    await boite().getByRole('button', { name: 'Valider' }).click();
    await toast('Réglages enregistrés.');
    const hote = JSON.parse((await P.requete(prog.port, { chemin: '/api/get?k=reglages', entetes: { 'X-Jeton': J } })).texte);
    assert.deepEqual([hote.pays, hote.devise, hote.taux, hote.tension, hote.frequence, hote.langue], ['FR', 'EUR', 0.9, 230, 50, 'fr']);
    assert.equal(await page.evaluate(() => TSApp.S.p.eco.devise), 'USD', 'the example keeps its currency');
  });

  test('a new currency converts the prices of a project, never relabels them', async () => {
    await page.evaluate(() => {
      Object.assign(TSApp.S.p, { exemple: false, eco: { ...TSApp.S.p.eco, devise: 'EUR', tauxChange: 0.9, snel: 0.18, prix: { 'Panneau X': 90 } } });
      TSU12.ouvrirReglages(false);
    });
    await boite().locator('select[name="devise"]').selectOption('XAF');
    await boite().locator('input[name="taux"]').fill('600');
    await boite().getByRole('button', { name: 'Valider' }).click();
    await toast('Prix du projet convertis de EUR en XAF');
    const eco = await page.evaluate(() => TSApp.S.p.eco);
    assert.equal(eco.devise, 'XAF');
    assert.ok(Math.abs(eco.snel - 120) < 1e-9, eco.snel);
    assert.ok(Math.abs(eco.prix['Panneau X'] - 60000) < 1e-6, eco.prix['Panneau X']);
  });

  test('English: every tab of the example shows no French text of the dictionary; the render time in both languages', async () => {
    await page.evaluate(() => TSApp.remplacerProjet(TSProjet.exempleOuvert()));
    const temps = await page.evaluate(async () => {
      const mesurer = (onglet) => {
        TSApp.S.tab = onglet;
        const t0 = performance.now();
        for (let i = 0; i < 5; i++) TSApp.render();
        return (performance.now() - t0) / 5;
      };
      const fr = [mesurer('materiel'), mesurer('verif')];
      TSApp.ACT.u12lang({ getAttribute: () => 'en' });
      return { fr, en: [mesurer('materiel'), mesurer('verif')] };
    });
    ['Matériel', 'Vérifications'].forEach((nom, i) =>
      console.log(`rendu de l'onglet ${nom} : ${temps.fr[i].toFixed(1)} ms en français, ${temps.en[i].toFixed(1)} ms en anglais`));
    const restes = await page.evaluate(async () => {
      const dico = TSU12.EN;
      const francais = (t) => Object.hasOwn(dico, t.trim()) && dico[t.trim()] !== t.trim();
      const trouves = [];
      for (const id of [...document.querySelectorAll('.onglets [data-tab]')].map((b) => b.getAttribute('data-tab'))) {
        // The example was recalculated with its study when it was opened: each tab is drawn from those results.
        const t0 = performance.now();
        TSApp.S.tab = id;
        TSApp.render();
        console.log(`onglet ${id} : ${Math.round(performance.now() - t0)} ms`);
        await new Promise((r) => setTimeout(r, 0));
        const marcheur = document.createTreeWalker(document.getElementById('app'), NodeFilter.SHOW_TEXT);
        for (let n = marcheur.nextNode(); n; n = marcheur.nextNode()) if (francais(n.nodeValue)) trouves.push(`${id}: ${n.nodeValue.trim()}`);
        for (const el of document.querySelectorAll('#app [title], #app [placeholder]')) {
          for (const a of ['title', 'placeholder']) if (el.getAttribute(a) && francais(el.getAttribute(a))) trouves.push(`${id}: @${a} ${el.getAttribute(a)}`);
        }
      }
      return trouves;
    });
    assert.deepEqual(restes, []);
    assert.equal(await page.locator('.boite-fond').count(), 0);
    assert.deepEqual(await page.evaluate(() => {
      const el = document.createElement('div');
      el.innerHTML = '<button title="Valider">Valider</button><input placeholder=" Ville "><span>Besoins du client</span>';
      TSU12.traduire(el);
      return [el.firstChild.title, el.firstChild.textContent, el.children[1].placeholder, el.children[2].textContent];
    }), ['OK', 'OK', ' City ', 'Besoins du client']);
    assert.equal(await page.locator('.onglets [data-tab="besoins"]').innerText(), 'Loads');
    assert.equal(await page.locator('.u12-l.actif').innerText(), 'EN');
    await page.locator('.u12-l[data-l="fr"]').click();
    assert.equal(await page.locator('.onglets [data-tab="besoins"]').innerText(), 'Besoins');
  });

  test('the company of the settings stands on the dossier cover; its logo is lent only for the generation', async () => {
    const html = await page.evaluate(() => {
      const r = TSU12.REG();
      r.ent = { nom: 'Bureau <Soleil>', adr: 'Av. du Fleuve 12', tel: '+243 81', rccm: 'CD/KIN/1', logo: 'data:image/png;base64,iVBORw0KGgo=' };
      TSU12.sauverReglages(r);
      delete (TSApp.S.p.rapport || {}).logo;
      const texte = TSRapport.generer({ S: TSApp.S }, { garde: true });
      return { texte, logoGarde: Boolean(TSApp.S.p.rapport && TSApp.S.p.rapport.logo) };
    });
    assert.ok(html.texte.includes('<div class="entreprise"><b>Bureau &lt;Soleil&gt;</b><br><small>Av. du Fleuve 12 · +243 81 · RCCM CD/KIN/1</small></div><div class="titre">'));
    assert.ok(html.texte.includes('data:image/png;base64,iVBORw0KGgo='));
    assert.equal(html.logoGarde, false);
  });

  test('logo menu: opens, lists its parts, closes on Escape and on a press outside', async () => {
    await page.locator('.entete .u12-logo').click();
    const menu = page.locator('.u12-menu');
    assert.deepEqual(await menu.locator('h4').allInnerTexts(), ['Fichier', 'Projets récents', 'Outils', 'Aide']);
    await page.keyboard.press('Escape');
    assert.equal(await menu.count(), 0);
    await page.locator('.entete .u12-logo').click();
    await page.mouse.click(700, 25);
    assert.equal(await menu.count(), 0);
  });

  test('weather sites: the library keeps no hourly series; a refused save is reported', async () => {
    const stocke = await page.evaluate(() => {
      const meteo = { source: 'nasa', date: '2026-12-01', ghi: Array(12).fill(5), t: Array(12).fill(25), horaire: { cle: 'k', ghi: Array(8760).fill(300) } };
      TSSitesMeteo.ajouter('Limete', -4.35, 15.32, meteo);
      TSSitesMeteo.ajouter('Limete bis', -4.35 + 150 / 111195, 15.32, meteo);
      return localStorage.getItem('tsolar_sites');
    });
    const sites = JSON.parse(stocke);
    assert.equal(sites.length, 1);
    assert.equal(sites[0].n, 2);
    assert.equal(sites[0].meteo.horaire, undefined);
    const hote = JSON.parse((await P.requete(prog.port, { chemin: '/api/get?k=sites_meteo', entetes: { 'X-Jeton': J } })).texte);
    assert.deepEqual(hote, sites);
    await page.evaluate(() => {
      const ecrire = Storage.prototype.setItem;
      Storage.prototype.setItem = function setItem(cle, valeur) {
        if (cle === 'tsolar_sites') throw new DOMException('plein', 'QuotaExceededError');
        return ecrire.call(this, cle, valeur);
      };
      TSSitesMeteo.ajouter('Gombe', -4.30, 15.30, { source: 'pvgis', ghi: Array(12).fill(5) });
      Storage.prototype.setItem = ecrire;
    });
    await toast('Mes sites météo : enregistrement impossible');
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('tsolar_sites'))).length, 1);
    const exporte = JSON.stringify({ app: 'Tessaro 3D Solar', sites });
    assert.equal(await page.evaluate((t) => TSSitesMeteo.importerTexte(t), exporte), 0);
    await toast('0 site(s) ajouté(s).');
    assert.equal(await page.evaluate(() => TSSitesMeteo.importerTexte('pas un fichier')), null);
    await toast('Fichier de sites illisible.');
  });

  /** Places the project (the example, in example mode) at a position with the demonstration weather and shows the site tab. */
  const placer = (lat, lon) => page.evaluate(([la, lo]) => {
    TSU12.fermerDlg();
    Object.assign(TSApp.S.p.site, { lat: la, lon: lo });
    TSApp.S.p.meteo = { ...TSApp.S.p.meteo, source: 'demo' };
    TSApp.S.tab = 'site';
    TSApp.render();
  }, [lat, lon]);

  test('a saved site within 5 km is offered on the site tab, none beyond', async () => {
    // The library holds "Limete" (test above); 0,01° of latitude is 1,11 km.
    const [lat, lon] = await page.evaluate(() => [TSSitesMeteo.sites()[0].lat, TSSitesMeteo.sites()[0].lon]);
    await placer(lat - 0.01, lon);
    const bandeau = page.locator('.u12-proche');
    assert.match(await bandeau.innerText(), /^Des données météo sont déjà enregistrées à 1,1 km : Limete \(\d{4}-\d\d-\d\d\)\./);
    assert.equal(await bandeau.getByRole('button').innerText(), 'Utiliser sans Internet');
    await placer(lat - 0.05, lon);
    assert.equal(await bandeau.count(), 0, '5,6 km away');
  });

  test('a failed download: "Météo non téléchargée" with its causes, remedies, the nearby site and each way tried', async () => {
    await placer(-4.351, 15.32);
    await page.locator('[data-act="meteoSource"][data-source="pvgis"]').click();
    await boite().locator('.boite-titre', { hasText: 'Météo non téléchargée' }).waitFor();
    assert.match(await boite().locator('p').first().innerText(), /^Ce n'est pas forcément votre connexion Internet\./);
    assert.deepEqual(await boite().locator('.u12-causes li').allInnerTexts(), [
      'Le serveur de la source météo est saturé. Réessayez dans 2 à 5 minutes.',
      'Un pare-feu ou un antivirus bloque le programme. Autorisez Tessaro 3D Solar dans le pare-feu et l\'antivirus, puis réessayez.']);
    assert.deepEqual(await boite().locator('.boutons button').allInnerTexts(),
      ['Utiliser ses données', 'Essayer NASA POWER', '🔌 Tester la connexion', 'Saisie manuelle']);
    const essais = await boite().locator('details li').allTextContents();
    assert.equal(essais.length, 3, essais.join('\n'));
    assert.match(essais[0], /programme : HTTP 503$/);
    assert.match(essais[1], /^fenêtre : /);
    assert.match(essais[2], /^relais VELDORA : /);
    await boite().getByRole('button', { name: 'Utiliser ses données' }).click();
    await toast('Météo de « Limete » reprise (sans Internet).');
    assert.equal(await page.evaluate(() => TSApp.S.p.meteo.source), 'nasa');
    assert.equal(await boite().count(), 0);
  });

  test('connection test: each service through the host\'s relay and from the window', async () => {
    sature = false;
    await page.evaluate(() => TSApp.ACT.u12test());
    await boite().locator('.u12-test-etat', { hasText: 'Test terminé.' }).waitFor({ timeout: 20000 });
    const lignes = await boite().locator('.u12-test tr').evaluateAll((l) => l.map((tr) => [...tr.cells].map((c) => c.textContent)));
    const resultat = lignes.map(([cible, voie, r]) => [cible, voie, r.startsWith('✅') ? '✅' : r]);
    assert.deepEqual(resultat, [
      ['Site VELDORA (mises à jour)', 'par le programme', '❌ HTTP 400'],
      ['NASA POWER', 'par le programme', '✅'],
      ['NASA POWER', 'par la fenêtre', '❌ Failed to fetch'],
      ['PVGIS', 'par le programme', '✅'],
      ['PVGIS', 'par la fenêtre', '❌ Failed to fetch']]);
    assert.match(lignes[1][2], /^✅ \d+,\d s$/);
    await page.keyboard.press('Escape');
  });

  test('sites: rename, the window\'s search and use, delete, then the exported file gives the site back', async () => {
    const carte = page.locator('.u12-carte-sites');
    const repondre = async (valeur) => {
      const q = page.locator('.boite-fond').last();
      if (valeur !== undefined) await q.locator('.boite-saisie').fill(valeur);
      await q.locator('[data-boite="oui"]').click();
    };
    await carte.getByRole('button', { name: 'Renommer' }).click();
    await repondre('Limete bureau');
    assert.match(await carte.locator('tbody tr').first().innerText(), /^Limete bureau/);

    await carte.getByRole('button', { name: /^📁 Sites météo \(1\)$/ }).click();
    const fenetre = page.locator('.sm133-liste');
    await page.locator('.sm133-q').fill('zzz');
    assert.equal(await fenetre.innerText(), 'Aucun site.');
    await page.locator('.sm133-q').fill('BUREAU');
    await fenetre.locator('a').click();
    await toast('Météo de « Limete bureau » reprise (sans Internet).');
    const utilisations = await page.evaluate(() => TSSitesMeteo.sites()[0].n);

    const [telechargement] = await Promise.all([page.waitForEvent('download'), carte.getByRole('button', { name: 'Exporter' }).click()]);
    assert.equal(telechargement.suggestedFilename(), 'Mes_sites_meteo_Tessaro3DSolar.json');
    const fichier = await telechargement.path();
    assert.equal(JSON.parse(fs.readFileSync(fichier, 'utf8')).app, 'Tessaro 3D Solar');

    await carte.getByRole('button', { name: 'Supprimer' }).click();
    assert.equal(await page.locator('.boite-fond .boite-message').last().innerText(), 'Supprimer le site « Limete bureau » ?');
    await repondre();
    await carte.locator('.vide').waitFor();
    assert.deepEqual(await page.evaluate(() => TSSitesMeteo.sites()), []);

    await carte.locator('input[type="file"]').setInputFiles(fichier);
    await toast('1 site(s) ajouté(s).');
    const retour = await page.evaluate(() => TSSitesMeteo.sites().map((s) => [s.nom, s.n, s.meteo.source]));
    assert.deepEqual(retour, [['Limete bureau', utilisations, 'nasa']]);
  });

  test('videos: the host answers a clear "not available yet" until a video is downloaded', async () => {
    const absente = await P.requete(prog.port, { chemin: '/video/tutos/01-ouvrir.mp4' });
    assert.equal(absente.statut, 404);
    assert.match(absente.texte, /pas encore disponible/);
    for (const chemin of ['/video/tutos/../../donnees.dat', '/video/autre/x.mp4', '/video/tutos/X.mp4']) {
      const r = await P.requete(prog.port, { chemin });
      assert.ok(r.statut >= 400 && r.statut < 500, `${chemin} ${r.statut}`);
    }
    await page.evaluate(() => TSApp.ACT.u12pem());
    await page.locator('.u12-video-message', { hasText: "n'est pas encore disponible" }).waitFor();
    assert.equal(await page.locator('.u12-videos li').count(), 20);
    // Its buttons open the host's video address, or the list of all videos, in the system's browser.
    await page.evaluate(() => {
      globalThis.liensOuverts = [];
      TElecNative.lien = (u) => liensOuverts.push(u) > 0;
    });
    await boite().getByRole('button', { name: 'Ouvrir dans le navigateur' }).click();
    await boite().getByRole('button', { name: 'Toutes les vidéos' }).click();
    assert.deepEqual(await page.evaluate(() => liensOuverts),
      [`http://127.0.0.1:${prog.port}/video/tutos/01-ouvrir.mp4`, 'https://www.veldora.example/tessaro/videos/']);
    await toast('Ouverture dans votre navigateur…');
    await page.keyboard.press('Escape');
    assert.equal(await boite().count(), 0);
  });
});
