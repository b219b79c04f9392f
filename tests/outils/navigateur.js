'use strict';
/** Debian's chromium, headless, through playwright-core (no browser download). */
function lancerChromium() {
  const { chromium } = require('playwright-core');
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  return chromium.launch({ executablePath: '/usr/bin/chromium', args });
}

module.exports = { lancerChromium };

/**
 * The program started headless and its page open in chromium, the engine loaded. `erreurs` collects the
 * page's uncaught errors, and with `console` its console errors too; `fermer()` closes both.
 */
async function ouvrirPageDuProgramme({ console: avecConsole = false } = {}) {
  const P = require('./programme');
  const prog = await P.demarrer();
  const navigateur = await lancerChromium();
  const page = await navigateur.newPage();
  const erreurs = [];
  if (avecConsole) page.on('console', (m) => m.type() === 'error' && erreurs.push(m.text()));
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(`http://127.0.0.1:${prog.port}/`);
  await page.evaluate(() => TSCore.pret);
  const fermer = async () => {
    await navigateur.close();
    await P.arreter(prog);
  };
  return { prog, navigateur, page, erreurs, fermer };
}

module.exports.ouvrirPageDuProgramme = ouvrirPageDuProgramme;

// Requests to the web (no network here) are not faults of the screens.
const ERREURS_ATTENDUES = /\/api\/web\?|net::ERR_|Content Security Policy/;

/**
 * The program started headless and its application page open in a 1400 × 900 chromium page, as the screen
 * tests use it: requests to the web aborted, automatic updates off, country "CD", the shell ready.
 * `erreurs` collects the page's uncaught errors and its console errors other than the aborted web requests;
 * `fermer()` closes the browser and stops the program.
 */
async function ouvrirApplication() {
  const P = require('./programme');
  // The program (which waits for port 47831 while another copy holds it) and chromium start side by side.
  const [prog, navigateur] = await Promise.allSettled([P.demarrer(), lancerChromium()]);
  const fermer = () => Promise.all([
    navigateur.status === 'fulfilled' && navigateur.value.close(),
    prog.status === 'fulfilled' && P.arreter(prog.value),
  ]);
  if (prog.status === 'rejected' || navigateur.status === 'rejected') {
    await fermer();
    throw prog.reason || navigateur.reason;
  }
  try {
    const contexte = await navigateur.value.newContext({ viewport: { width: 1400, height: 900 } });
    await contexte.route(/^https?:\/\/(?!127\.0\.0\.1)/, (r) => r.abort());
    await contexte.addInitScript(() => localStorage.setItem('tsolar_reglages', '{"majAuto":false,"pays":"CD"}'));
    const page = await contexte.newPage();
    const erreurs = [];
    page.on('console', (m) => m.type() === 'error' && !ERREURS_ATTENDUES.test(`${m.text()} ${m.location().url}`) && erreurs.push(m.text()));
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(`http://127.0.0.1:${prog.value.port}/`);
    await page.evaluate(() => TSApp.pret);
    return { prog: prog.value, navigateur: navigateur.value, page, erreurs, fermer };
  } catch (e) {
    await fermer();
    throw e;
  }
}

module.exports.ouvrirApplication = ouvrirApplication;

/**
 * Notes every message (toast) of the page as it appears, so that a message whose display time ran out
 * while the page was busy (a slow 3D frame, the dossier's pictures) is still seen. Resolves once installed.
 */
function noterMessages(page) {
  return page.evaluate(() => {
    window.messagesVus = [];
    new MutationObserver((m) => m.forEach((r) => r.addedNodes.forEach((n) => n.classList?.contains('toast') && window.messagesVus.push(n.textContent))))
      .observe(document.body, { childList: true, subtree: true });
  });
}

/** Waits until a noted message holds `texte`. */
function attendreMessage(page, texte) {
  return page.waitForFunction((t) => window.messagesVus.some((v) => v.includes(t)), texte);
}
module.exports.noterMessages = noterMessages;
module.exports.attendreMessage = attendreMessage;
