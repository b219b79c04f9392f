'use strict';
/**
 * Renders single-line sheets in Debian's chromium with the bundled font, as the exports draw them:
 * a PNG of each sheet, and for every text the width chromium lays it out at beside the width the sheet
 * measured (`TSFeuille.largeur`). Used by the diagram tests and, from the command line, to look at sheets:
 *
 *   node page/schema/apercu.js DOSSIER nom…      (projects of tests/donnees/projets, results of the build)
 */
const fs = require('node:fs');
const path = require('node:path');
const { DOSSIER_POLICES, FICHIERS } = require('../../tools/police.js');

/** The two font files in base64, as the bundler embeds them. */
function polices() {
  const lire = (f) => fs.readFileSync(path.join(DOSSIER_POLICES, f)).toString('base64');
  return { regulier: lire(FICHIERS.regulier), gras: lire(FICHIERS.gras) };
}

/**
 * Opens each SVG (with its font embedded) in a page of the browser; returns per sheet the PNG bytes (when
 * `png`) and the texts [content, size, bold, laid-out width in user units].
 * @param {import('playwright-core').Browser} navigateur @param {string[]} svgs
 */
async function rendre(navigateur, svgs, { png = false, px = 4 } = {}) {
  const page = await navigateur.newPage();
  const sorties = [];
  try {
    for (const svg of svgs) {
      await page.setContent(`<!DOCTYPE html><html><body style="margin:0;background:#fff">${svg}</body></html>`);
      await page.evaluate(() => document.fonts.ready);
      const textes = await page.evaluate(() => Array.from(document.querySelectorAll('svg text'), (t) => [t.textContent,
        Number(t.getAttribute('font-size')), t.getAttribute('font-weight') === 'bold', t.getComputedTextLength(),
        document.fonts.check(`${t.getAttribute('font-weight') === 'bold' ? 'bold ' : ''}10px 'Liberation Sans'`)]));
      let image = null;
      if (png) {
        const boite = await page.evaluate(() => { const r = document.querySelector('svg').getBoundingClientRect(); return [r.width, r.height]; });
        await page.setViewportSize({ width: Math.ceil(boite[0]), height: Math.ceil(boite[1]) });
        image = await page.locator('svg').first().screenshot({ type: 'png' });
      }
      sorties.push({ textes, image });
    }
  } finally {
    await page.close();
  }
  return sorties.map((s) => ({ ...s, px }));
}

module.exports = { polices, rendre };

if (require.main === module) {
  (async () => {
    const [dossier, ...noms] = process.argv.slice(2);
    const { chargerScripts } = require('../shell/charger-essai.js');
    chargerScripts('format.js', '../schema/police.js', '../schema/police-largeurs.js', '../schema/feuille.js', '../schema/dxf.js',
      '../schema/symboles.js', '../schema/modele.js', '../schema/dessin.js', '../schema/habillage.js', '../schema/uni.js',
      '../schema/illustre.js');
    globalThis.TS_POLICES = polices();
    const { etatEssai } = require('../shell/contrat-essai.js');
    const { lancerChromium } = require('../../tests/outils/navigateur.js');
    const navigateur = await lancerChromium();
    fs.mkdirSync(dossier, { recursive: true });
    for (const nom of noms) {
      const { P, R } = etatEssai(nom);
      const r = TSUni.generer(P, R, { date: '2026-12-15', forcer: true });
      const svgs = r.ok ? [TSUni.svg(r.feuille, { px: 5, police: true })] : [];
      svgs.push(TSIllustre.svg(P, R).replace('<svg ', `<svg ${''}`).replace(/<rect x="0"/, `${TSPolice.styleSvg()}<rect x="0"`));
      const rendus = await rendre(navigateur, svgs, { png: true });
      rendus.forEach((x, i) => fs.writeFileSync(path.join(dossier, `${nom}${i ? '-illustre' : ''}.png`), x.image));
      console.log(`${nom} : ${r.ok ? `format ${r.format}, ${r.conflits.length} conflit(s) ${r.conflits.join(' ; ')}` : r.manquants.join(' ; ')}`);
    }
    await navigateur.close();
  })();
}
