'use strict';
/**
 * Render time of the example's Simulation tab with the engine cached, in headless chromium against the program
 * started headless: the median of 30 calls of `TSApp.render()` (as the page does after an edit), the same with the
 * browser's style and layout forced, the share of each part of the render (inclusive times of the tab's builders,
 * the charts, the engine calls and the HTML parsing), and the functions that cost most by their own time in
 * chromium's sampling profiler, and the processor time the page's main thread spent on the renders (read from
 * /proc, so that a loaded machine, which stretches the wall-clock figures, changes it little). Prints the load
 * average before and after, as the wall-clock figures depend on it.
 *
 *   node tools/mesurer-simulation.js [renders]      (TESSARO_BUILD chooses another build folder)
 */
const fs = require('node:fs');
const os = require('node:os');
const P = require('../tests/outils/programme');
const { ouvrirApplication } = require('../tests/outils/navigateur');

const FOIS = Number(process.argv[2]) || 30;
const charge = () => os.loadavg().map((x) => x.toFixed(2)).join(' ');

/** The processor time (ms) of the main thread of each chromium page process started by this script. */
function tempsProcesseurDesPages() {
  const parent = (pid) => {
    try {
      return Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);
    } catch {
      return 0;
    }
  };
  const descendant = (pid) => {
    for (let p = pid, n = 0; p > 1 && n < 8; p = parent(p), n += 1) if (p === process.pid) return true;
    return false;
  };
  const temps = new Map();
  for (const nom of fs.readdirSync('/proc').filter((x) => /^\d+$/.test(x))) {
    try {
      if (!fs.readFileSync(`/proc/${nom}/cmdline`, 'utf8').includes('--type=renderer') || !descendant(Number(nom))) continue;
      const champs = fs.readFileSync(`/proc/${nom}/task/${nom}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ');
      temps.set(nom, ((Number(champs[11]) + Number(champs[12])) * 1000) / 100);
    } catch {
      // the process ended meanwhile
    }
  }
  return temps;
}

/** In the page: the render's parts, each wrapped to add up its inclusive time over `fois` renders. */
function mesurerDansLaPage(fois) {
  const parts = {};
  const envelopper = (objet, nom, etiquette) => {
    const f = objet && objet[nom];
    if (typeof f !== 'function') return;
    objet[nom] = function enveloppe(...args) {
      const t = performance.now();
      try {
        return f.apply(this, args);
      } finally {
        parts[etiquette] = (parts[etiquette] || 0) + performance.now() - t;
      }
    };
  };
  const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  const serie = (avecMiseEnPage) => {
    const fois_ = [];
    for (let i = 0; i < fois; i += 1) {
      const t = performance.now();
      TSApp.render();
      if (avecMiseEnPage) void document.body.offsetHeight;
      fois_.push(performance.now() - t);
    }
    return { mediane: mediane(fois_), min: Math.min(...fois_), max: Math.max(...fois_) };
  };

  const rendu = serie(false);
  const avecMiseEnPage = serie(true);

  envelopper(TSApp.VUES, 'simulation', 'vue de l\'onglet (HTML)');
  envelopper(TSApp.APRES, 'simulation', 'après rendu (onglet)');
  envelopper(globalThis.TSU12, 'apres', 'après rendu (vérifications)');
  envelopper(globalThis.TSNote, 'apres', 'après rendu (note de calcul)');
  envelopper(TSMoteurUI, 'avant', 'carte météo');
  envelopper(TSMoteurUI, 'apres', 'cartes du moteur');
  for (const f of ['bilanMensuel', 'barres', 'courbes', 'chaleur']) envelopper(TSMoteurDoc, f, `TSMoteurDoc.${f}`);
  for (const f of ['barres', 'courbes', 'tableau', 'chiffres', 'appelSur', 'avecSeries']) envelopper(TSEcrans, f, `TSEcrans.${f}`);
  envelopper(TSCore, 'appel', 'appels synchrones du moteur (TSCore.appel)');
  const html = Object.getOwnPropertyDescriptor(Element.prototype, 'innerHTML');
  Object.defineProperty(Element.prototype, 'innerHTML', {
    configurable: true,
    get: html.get,
    set(v) {
      const t = performance.now();
      html.set.call(this, v);
      parts['analyse du HTML (innerHTML)'] = (parts['analyse du HTML (innerHTML)'] || 0) + performance.now() - t;
    },
  });
  const total = serie(false);
  Object.defineProperty(Element.prototype, 'innerHTML', html);
  const parRendu = Object.fromEntries(Object.entries(parts).map(([k, v]) => [k, v / fois]).sort((a, b) => b[1] - a[1]));
  const blocs = [...document.querySelectorAll('#app .bloc')].map((b) => [b.querySelector('h2')?.textContent || '(sans titre)', b.querySelectorAll('*').length]);
  const balises = {};
  for (const el of document.querySelectorAll('#app *')) balises[el.tagName.toLowerCase()] = (balises[el.tagName.toLowerCase()] || 0) + 1;
  return {
    rendu, avecMiseEnPage, total, parRendu, blocs, balises: Object.entries(balises).sort((a, b) => b[1] - a[1]).slice(0, 8),
    noeuds: document.querySelectorAll('#app *').length, octets: document.getElementById('app').innerHTML.length,
  };
}

/** The `n` functions of most own time in a CPU profile of chromium (nodes of the same function added). */
function plusCouteuses(profil, n) {
  const parNoeud = new Map(profil.nodes.map((x) => [x.id, x]));
  const temps = new Map();
  const deltas = profil.timeDeltas;
  for (let i = 0; i < profil.samples.length; i += 1) {
    const noeud = parNoeud.get(profil.samples[i]);
    const f = noeud.callFrame;
    const cle = `${f.functionName || '(anonyme)'} ${f.url ? `${f.url.split('/').pop()}:${f.lineNumber + 1}` : ''}`.trim();
    temps.set(cle, (temps.get(cle) || 0) + (deltas[i] || 0) / 1000);
  }
  const total = [...temps.values()].reduce((a, b) => a + b, 0);
  return { total, tete: [...temps.entries()].sort((a, b) => b[1] - a[1]).slice(0, n) };
}

(async () => {
  if (!fs.existsSync(P.PROGRAMME)) throw new Error(`${P.PROGRAMME} introuvable : construisez d'abord le projet`);
  console.log(`charge moyenne au départ : ${charge()} (${os.cpus().length} cœurs)`);
  const app = await ouvrirApplication();
  try {
    const { page } = app;
    await page.locator('.entete [data-act="exemple"]').click();
    await page.locator('.onglets [data-tab="simulation"]').click();
    await page.locator('main[data-onglet="simulation"]').waitFor();
    await page.waitForFunction(() => TSApp.S.R.moteur && TSApp.S.R.moteur.prod);
    await page.evaluate(() => { for (let i = 0; i < 5; i += 1) TSApp.render(); });

    const avant = tempsProcesseurDesPages();
    const CPU_FOIS = 100;
    const murCpu = await page.evaluate((n) => {
      const t = performance.now();
      for (let i = 0; i < n; i += 1) TSApp.render();
      return performance.now() - t;
    }, CPU_FOIS);
    const apres = tempsProcesseurDesPages();
    const cpu = Math.max(...[...apres].map(([pid, t]) => t - (avant.get(pid) ?? t)));

    const session = await page.context().newCDPSession(page);
    await session.send('Profiler.enable');
    await session.send('Profiler.setSamplingInterval', { interval: 100 });
    await session.send('Profiler.start');
    await page.evaluate((n) => { for (let i = 0; i < n; i += 1) TSApp.render(); }, FOIS);
    const { profile } = await session.send('Profiler.stop');

    const m = await page.evaluate(mesurerDansLaPage, FOIS);
    const ms = (x) => `${x.toFixed(1)} ms`;
    console.log(`onglet Simulation de l'exemple, moteur en cache, ${FOIS} rendus (${m.noeuds} éléments, ${Math.round(m.octets / 1024)} kio de HTML) :`);
    console.log(`  TSApp.render()                    médiane ${ms(m.rendu.mediane)} (min ${ms(m.rendu.min)}, max ${ms(m.rendu.max)})`);
    console.log(`  avec style et mise en page forcés médiane ${ms(m.avecMiseEnPage.mediane)} (min ${ms(m.avecMiseEnPage.min)}, max ${ms(m.avecMiseEnPage.max)})`);
    console.log(`  temps processeur du fil principal de la page : ${ms(cpu / CPU_FOIS)} par rendu (${CPU_FOIS} rendus en ${ms(murCpu)} d'horloge)`);
    console.log(`  parts (temps inclusif moyen par rendu, rendu instrumenté médiane ${ms(m.total.mediane)}) :`);
    for (const [k, v] of Object.entries(m.parRendu)) console.log(`    ${k.padEnd(44)} ${ms(v)}`);
    console.log(`  éléments par carte : ${m.blocs.map(([t, n]) => `${t} ${n}`).join(' ; ')}`);
    console.log(`  éléments par balise : ${m.balises.map(([t, n]) => `${t} ${n}`).join(' ; ')}`);
    const { total, tete } = plusCouteuses(profile, 15);
    console.log(`  profil de chromium, temps propre sur ${FOIS} rendus (${ms(total / FOIS)} par rendu) :`);
    for (const [k, v] of tete) console.log(`    ${ms(v / FOIS).padStart(9)}  ${k}`);
  } finally {
    await app.fermer();
  }
  console.log(`charge moyenne à la fin : ${charge()}`);
})().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
