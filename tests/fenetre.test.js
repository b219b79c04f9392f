'use strict';
/**
 * End to end under Xvfb with a window manager (openbox): the program's own window (WebKitGTK), its
 * start screen and close protocol, the quit route, the watchdog, and the Chromium fallback window.
 * Windows are found and closed the way a user's desktop would, with xdotool and wmctrl.
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const P = require('./outils/programme');
const A = require('./outils/affichage');
const { lancerChromium } = require('./outils/navigateur');

const TITRE = 'Tessaro 3D Solar';
const manquant = A.outilManquant();
const { pause, attendre, descendant } = A;
const absent = (!fs.existsSync(P.PROGRAMME) && `construisez d'abord le projet : ${P.PROGRAMME} introuvable`) ||
  (manquant && `${manquant} est introuvable (tools/setup.sh l'installe)`);

let affichage = null;
const fenetres = () => affichage.fenetres(TITRE);
const x = (commande, args) => affichage.x(commande, args);
const lancer = (env) => A.lancerFenetre(affichage, env);
const textes = (maison) => A.jalons(maison).map((j) => j.texte);
const pagesAffichees = (maison) => textes(maison).filter((t) => t === 'page affichée').length;

/** Waits for the application page to be shown in the window (start screen, then page). */
function attendrePage(prog, nombre = 2) {
  return attendre(() => pagesAffichees(prog.maison) >= nombre && fenetres().length === 1, 45000, 'page affichée');
}

async function finir(prog) {
  if (prog.processus.exitCode !== null) return prog.processus.exitCode;
  prog.processus.kill('SIGTERM');
  return prog.fin;
}

/** Whether the built page defines TSFenetreFermer (the page's own close question). */
function pageDefinitFermer() {
  const page = path.join(P.BUILD, 'page', 'index.html');
  return fs.existsSync(page) && /TSFenetreFermer\s*=/.test(fs.readFileSync(page, 'utf8'));
}

describe('fenêtre du programme sous Xvfb', { skip: absent }, () => {
  before(async () => { affichage = await A.Affichage.demarrer(); });
  after(() => affichage && affichage.arreter());

  test('écran de démarrage puis page, jalons dans l’ordre, capture de la page', async () => {
    const prog = lancer();
    try {
      await attendrePage(prog);
      const j = textes(prog.maison);
      const ordre = ['processus lancé', 'préparation de la fenêtre', 'fenêtre affichée (écran de démarrage)',
        'création du moteur WebKitGTK demandée', 'moteur WebKitGTK créé', 'zone web prête', 'page affichée', 'page affichée'];
      let i = 0;
      for (const ligne of j) if (ligne === ordre[i]) i++;
      assert.equal(i, ordre.length, `jalons : ${j.join(' | ')}`);
      assert.ok(!j.includes('passage au mode de secours'));

      const id = fenetres()[0];
      assert.equal(x('xdotool', ['getwindowname', id]).stdout.trim(), TITRE);
      assert.match(x('xprop', ['-id', id, 'WM_CLASS']).stdout, /"Tessaro3DSolarFenetre"/);
      // Maximised by the window manager: the window covers most of the 1600 × 1000 screen.
      const geo = x('xdotool', ['getwindowgeometry', id]).stdout;
      const [, l, h] = /Geometry: (\d+)x(\d+)/.exec(geo).map(Number);
      assert.ok(l >= 1500 && h >= 900, geo);

      // The page, not the start screen (#0b2545) nor a blank or error page: its light background
      // with content on it, in the middle of the screen.
      await pause(1500);
      const ecran = affichage.capture();
      const compte = new Map();
      for (let py = 100; py < ecran.hauteur - 100; py += 10) {
        for (let px = 100; px < ecran.largeur - 100; px += 10) {
          const c = ecran.pixel(px, py).join(',');
          compte.set(c, (compte.get(c) || 0) + 1);
        }
      }
      const total = [...compte.values()].reduce((a, b) => a + b, 0);
      const part = (c) => (compte.get(c) || 0) / total;
      assert.ok(part('11,37,69') < 0.2, `écran de démarrage encore visible (${part('11,37,69')})`);
      assert.ok(part('255,255,255') < 0.9, 'page blanche');
      assert.ok(compte.size > 20, `trop peu de couleurs : ${compte.size}`);
    } finally {
      await finir(prog);
    }
  });

  test('fermer la fenêtre pendant que la page vit : la page est consultée', async () => {
    const prog = lancer();
    await attendrePage(prog);
    const id = fenetres()[0];
    affichage.fermer(id);
    if (pageDefinitFermer()) {
      // The page's TSFenetreFermer runs (it asks the user) and the window stays; a second close
      // within 8 s closes it.
      await pause(1500);
      assert.deepEqual(fenetres(), [id]);
      affichage.fermer(id);
    }
    // Without TSFenetreFermer the page ends the program through TElecNative.quitter().
    assert.equal(await Promise.race([prog.fin, pause(10000).then(() => 'toujours là')]), 0);
    assert.deepEqual(fenetres(), []);
  });

  test('page figée : la fenêtre reste au premier clic, le second dans les 8 s la ferme', async () => {
    const prog = lancer();
    await attendrePage(prog);
    const web = descendant(prog.processus.pid, 'WebKitWebProces');
    assert.ok(web, 'processus web de WebKitGTK introuvable');
    process.kill(web, 'SIGSTOP');
    try {
      const id = fenetres()[0];
      affichage.fermer(id);
      await pause(1500);
      assert.deepEqual(fenetres(), [id], 'le premier clic laisse la fenêtre');
      assert.equal(prog.processus.exitCode, null);
      affichage.fermer(id);
      assert.equal(await Promise.race([prog.fin, pause(10000).then(() => 'toujours là')]), 0);
      assert.deepEqual(fenetres(), []);
      assert.equal(descendant(prog.processus.pid, 'WebKit'), 0);
    } finally {
      try { process.kill(web, 'SIGCONT'); } catch { /* ended with the program */ }
    }
  });

  test('un second lancement ramène la fenêtre réduite au premier plan', async () => {
    const prog = lancer();
    try {
      await attendrePage(prog);
      const id = fenetres()[0];
      x('xdotool', ['windowminimize', '--sync', id]);
      assert.match(x('xprop', ['-id', id, '_NET_WM_STATE']).stdout, /HIDDEN/);
      const second = A.lancerFenetre(affichage, {}, { maison: prog.maison });
      assert.equal(await second.fin, 0, 'le second lancement se termine après avoir confié la main');
      await attendre(() => !/HIDDEN/.test(x('xprop', ['-id', id, '_NET_WM_STATE']).stdout), 5000, 'fenêtre rétablie');
      await attendre(() => x('xdotool', ['getactivewindow']).stdout.trim() === id, 5000, 'fenêtre active');
      assert.equal(prog.processus.exitCode, null);
    } finally {
      await finir(prog);
    }
  });

  test('page trop lente (horloge accélérée) : le journal nomme la page, pas le moteur, et la fenêtre de secours prend le relais', async () => {
    // Ten times faster: the page's 60 s take 6 s; the engine's 25 s stay real time.
    const prog = lancer({ TESSARO_ACCELERATION_HORLOGE: '10' });
    let web = 0;
    try {
      await attendre(() => textes(prog.maison).includes('moteur WebKitGTK créé'), 45000, 'moteur créé');
      web = await attendre(() => descendant(prog.processus.pid, 'WebKitWebProces'), 10000, 'processus web');
      process.kill(web, 'SIGSTOP');
      await attendre(() => descendant(prog.processus.pid, 'chromium'), 30000, 'fenêtre de secours');
      const journal = fs.readFileSync(path.join(P.dossierLocal(prog.maison), 'journal.txt'), 'utf8');
      assert.match(journal, /page de l'application trop lente à se charger \(plus de 60s\), mode de secours/);
      assert.doesNotMatch(journal, /moteur WebKitGTK trop lent/);
      assert.ok(pagesAffichees(prog.maison) < 2, 'la page de l’application ne s’est pas affichée');
    } finally {
      try { process.kill(web, 'SIGCONT'); } catch { /* ended with its window */ }
      await finir(prog);
    }
  });

  test('moteur trop lent (processus web figé avant sa première page) : le journal nomme le moteur, la fenêtre de secours prend le relais', async () => {
    const prog = lancer();
    let web = 0;
    try {
      // Frozen as soon as it exists, before the engine could answer: only the engine's 25 s limit can end the wait.
      const fin = Date.now() + 30000;
      while (!web && Date.now() < fin) {
        web = descendant(prog.processus.pid, 'WebKitWebProces');
        if (!web) await pause(5);
      }
      assert.ok(web, 'processus web');
      process.kill(web, 'SIGSTOP');
      assert.ok(!textes(prog.maison).includes('moteur WebKitGTK créé'), 'the engine had already answered');
      await attendre(() => descendant(prog.processus.pid, 'chromium'), 45000, 'fenêtre de secours');
      const journal = fs.readFileSync(path.join(P.dossierLocal(prog.maison), 'journal.txt'), 'utf8');
      assert.match(journal, /moteur WebKitGTK trop lent \(plus de 25s\), mode de secours/);
      assert.doesNotMatch(journal, /page de l'application trop lente/);
    } finally {
      try { process.kill(web, 'SIGCONT'); } catch { /* ended with its window */ }
      await finir(prog);
    }
  });

  test('/api/quitter ferme la fenêtre en moins d’une seconde', async () => {
    const prog = lancer();
    await attendrePage(prog);
    const port = await prog.port;
    const jeton = await P.jeton(port);
    const debut = Date.now();
    const r = await P.requete(port, { methode: 'POST', chemin: '/api/quitter', entetes: { 'X-Jeton': jeton } });
    assert.equal(r.texte.trim(), 'true');
    await attendre(() => fenetres().length === 0, 5000, 'fermeture');
    const duree = Date.now() - debut;
    assert.ok(duree < 1000, `${duree} ms`);
    assert.equal(await prog.fin, 0);
  });

  test('page muette 90 s (horloge accélérée) : question de rechargement, oui recharge', async () => {
    // Ten times faster: the page's signal every 5 s counts as 50 s, 90 s of silence take 9 s.
    const prog = lancer({ TESSARO_ACCELERATION_HORLOGE: '10' });
    try {
      await attendrePage(prog);
      const web = descendant(prog.processus.pid, 'WebKitWebProces');
      process.kill(web, 'SIGSTOP');
      const question = await attendre(() => {
        const ids = fenetres();
        return ids.length === 2 && ids;
      }, 25000, 'question du chien de garde');
      process.kill(web, 'SIGCONT');
      const boite = question.find((i) => /_NET_WM_WINDOW_TYPE_DIALOG/.test(x('xprop', ['-id', i, '_NET_WM_WINDOW_TYPE']).stdout));
      assert.ok(boite, 'la question est une boîte de dialogue');
      x('xdotool', ['windowactivate', '--sync', boite]);
      x('xdotool', ['key', '--clearmodifiers', 'Return']);
      // "Oui": the start screen comes back, then the application page.
      await attendrePage(prog, 4);
      assert.equal(fenetres().length, 1);
    } finally {
      await finir(prog);
    }
  });

  test('fenêtre Chromium : icône du programme, un second lancement la ramène au premier plan', async () => {
    const prog = lancer({ TESSARO_SANS_WEBVIEW2: '1' });
    try {
      const id = await attendre(() => fenetres()[0], 30000, 'fenêtre Chromium');
      // The program's icon at 48 × 48 and 16 × 16, whatever Chromium put there first.
      const tailles = () => [...x('xprop', ['-id', id, '_NET_WM_ICON']).stdout.matchAll(/Icon \((\d+) x (\d+)\)/g)]
        .map((m) => `${m[1]}x${m[2]}`).join(' ');
      await attendre(() => tailles() === '48x48 16x16', 10000, 'icône du programme').catch((e) => {
        throw new Error(`${e.message} : ${x('xprop', ['-id', id]).stdout.slice(0, 3000)}`);
      });

      x('xdotool', ['windowminimize', '--sync', id]);
      assert.match(x('xprop', ['-id', id, '_NET_WM_STATE']).stdout, /HIDDEN/);
      const second = A.lancerFenetre(affichage, { TESSARO_SANS_WEBVIEW2: '1' }, { maison: prog.maison });
      assert.equal(await second.fin, 0, 'le second lancement se termine après avoir confié la main');
      await attendre(() => !/HIDDEN/.test(x('xprop', ['-id', id, '_NET_WM_STATE']).stdout), 5000, 'fenêtre rétablie');
      await attendre(() => x('xdotool', ['getactivewindow']).stdout.trim() === id, 5000, 'fenêtre active');
      assert.equal(prog.processus.exitCode, null);
    } finally {
      await finir(prog);
    }
  });

  test('fenêtre Chromium après un redémarrage : le projet ouvert hors des dossiers revient, Ctrl+S l’écrit', async () => {
    // First session in a browser page (its own storage): A.tsolar opened from a folder of the user's choice.
    const maison = P.nouvelleMaison();
    const script = path.join(maison, 'dialogues.jsonl');
    const A_ = path.join(maison, 'Mes études', 'A.tsolar');
    fs.mkdirSync(path.dirname(A_), { recursive: true });
    fs.writeFileSync(A_, JSON.stringify({ app: 'Tessaro 3D Solar', format: 1, nom: 'A', systeme: 'hybride' }));
    fs.writeFileSync(script, `${JSON.stringify({ chemin: A_ })}\n`);
    const env = { TESSARO_DIALOGUES_SCRIPT: script };
    const premier = await P.demarrer({ maison, env });
    const navigateur = await lancerChromium();
    try {
      const contexte = await navigateur.newContext();
      await contexte.route(/^https?:\/\/(?!127\.0\.0\.1)/, (r) => r.abort());
      await contexte.addInitScript(() => localStorage.setItem('tsolar_reglages', '{"majAuto":false,"pays":"CD"}'));
      const page = await contexte.newPage();
      await page.goto(`http://127.0.0.1:${premier.port}/`);
      await page.evaluate(() => TSApp.pret);
      await page.click('.entete [data-act="ouvrir"]');
      await page.waitForFunction((f) => TSApp.S.chemin === f, A_);
      await page.evaluate(() => TSSauver.session());
    } finally {
      await navigateur.close();
      await P.arreter(premier);
    }

    // Second session in the fallback window, whose storage has never seen the project: Ctrl+S, typed in
    // the window, writes the resumed file, with no dialog and no copy in the projects folder.
    const prog = A.lancerFenetre(affichage, { TESSARO_SANS_WEBVIEW2: '1', ...env }, { maison });
    try {
      const id = await attendre(() => fenetres()[0], 30000, 'fenêtre Chromium');
      await attendre(() => textes(maison).includes('logiciel prêt (interface chargée)'), 30000, 'page prête');
      await pause(1500);
      const avant = fs.statSync(A_).mtimeMs;
      x('xdotool', ['windowactivate', '--sync', id]);
      x('xdotool', ['key', '--clearmodifiers', 'ctrl+s']);
      await attendre(() => fs.statSync(A_).mtimeMs !== avant, 15000, 'A.tsolar écrit par Ctrl+S');
      assert.equal(JSON.parse(fs.readFileSync(A_, 'utf8')).nom, 'A');
      const projets = path.join(maison, 'Documents', 'Tessaro 3D Solar', 'Projets');
      assert.deepEqual(fs.existsSync(projets) ? fs.readdirSync(projets).filter((n) => n.endsWith('.tsolar')) : [], []);
      assert.equal(fs.readFileSync(`${script}.demandes`, 'utf8').trim().split('\n').length, 1, 'no save dialog');
    } finally {
      await finir(prog);
      // The next tests find their window by its title: this one must be gone first.
      await attendre(() => fenetres().length === 0, 15000, 'fenêtre Chromium fermée');
    }
  });

  test('TESSARO_SANS_WEBVIEW2=1 : fenêtre Chromium, surveillance, fin après sa fermeture', async () => {
    // Ten times faster: 20 s after the page said it closed take 2 s, 180 s of silence take 18 s.
    const prog = lancer({ TESSARO_SANS_WEBVIEW2: '1', TESSARO_ACCELERATION_HORLOGE: '10' });
    try {
      const port = await prog.port;
      const chromium = await attendre(() => descendant(prog.processus.pid, 'chromium'), 20000, 'chromium');
      const arguments_ = fs.readFileSync(`/proc/${chromium}/cmdline`, 'utf8').split('\0');
      assert.ok(arguments_.includes('--disable-background-networking'));
      assert.ok(arguments_.includes('--start-maximized'));
      assert.equal(arguments_.includes('--no-sandbox'), process.getuid() === 0);
      const local = P.dossierLocal(prog.maison);
      assert.ok(arguments_.includes(`--app=file://${encodeURI(local)}/demarrage-${port}.html`), arguments_.join(' '));
      const preferences = JSON.parse(fs.readFileSync(path.join(local, 'Fenetre', 'Default', 'Preferences'), 'utf8'));
      assert.equal(preferences.profile.content_settings.exceptions.media_stream_mic[`http://127.0.0.1:${port},*`].setting, 1);

      // The start screen, then the page (same title), in Chromium's application window.
      const id = await attendre(() => fenetres()[0], 30000, 'fenêtre Chromium');
      await pause(4000);
      assert.equal(prog.processus.exitCode, null);

      const ferme = Date.now();
      affichage.fermer(id);
      assert.equal(await Promise.race([prog.fin, pause(30000).then(() => 'toujours là')]), 0);
      // Only the page's bridge says the page closed: the end comes at the first 3 s tick past 2 s,
      // well before the 18 s that silence alone would take.
      const duree = Date.now() - ferme;
      assert.ok(duree < 12000, `${duree} ms`);
      assert.equal(descendant(prog.processus.pid, 'chromium'), 0);
    } finally {
      await finir(prog);
    }
  });
});
