'use strict';
/**
 * End to end: the "Sources et TGBT" tab of the example (a grid backed by a generator) in headless chromium
 * against the program started headless, and the printed plates: the board's front and turnable views with
 * the PNG export at 1320 × 840, the earthing A3 plate printed by the host's PDF job as one A3 landscape
 * page, and its DXF with the plate's layers. Screenshots and files are left in /tmp/sources-*.
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { spawnSync } = require('node:child_process');
const P = require('./outils/programme');
const { ouvrirApplication } = require('./outils/navigateur');

const absent = (!fs.existsSync(P.PROGRAMME) && `construisez d'abord le projet : ${P.PROGRAMME} introuvable`)
  || (spawnSync('sh', ['-c', 'command -v pdfinfo']).status !== 0 && 'pdfinfo absent : lancez tools/setup.sh')
  || (spawnSync('/usr/bin/python3', ['-c', 'import ezdxf']).status !== 0 && 'python3-ezdxf absent : lancez tools/setup.sh');

/** Width and height of a PNG from its IHDR chunk. */
const taillePng = (octets) => [octets.readUInt32BE(16), octets.readUInt32BE(20)];

/** Layers of a DXF file and the count of entities drawn on each, as Debian's python3-ezdxf reads them. */
function calquesDxf(fichier) {
  const lecteur = `
import ezdxf, json, sys, collections
d = ezdxf.readfile(sys.argv[1])
print(json.dumps({'calques': sorted(l.dxf.name for l in d.layers),
                  'entites': collections.Counter(e.dxf.layer for e in d.modelspace())}))`;
  const r = spawnSync('/usr/bin/python3', ['-c', lecteur, fichier], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout);
}

describe('sources, TGBT et planche de terre', { skip: absent }, () => {
  let app;
  let page;
  let erreurs;

  before(async () => {
    app = await ouvrirApplication();
    ({ page, erreurs } = app);
    // the example without the hourly engine: these checks read the sizing, the cascade and the earthing only
    await page.evaluate(() => TSApp.remplacerProjet({ ...TSProjet.exemple(), simu: { mode: 'rapide' } }));
  });

  after(() => app?.fermer());

  test('the tab shows the switch of the cascade and the board, and a second generator adds a second switch', async () => {
    await page.locator('.onglets [data-tab="sources"]').click();
    await page.locator('main[data-onglet="sources"]').waitFor();
    const ats = await page.evaluate(() => TSApp.S.R.cables.cascade.ats.map((a) => a.rep));
    assert.deepEqual(ats, ['ATS1']);
    assert.equal(await page.locator('.tgbt-face svg [data-rep="ATS1"]').count(), 1);
    assert.equal(await page.locator('.tgbt-3d svg polygon').count() > 3, true);
    await page.screenshot({ path: '/tmp/sources-onglet.png', fullPage: true });

    await page.locator('[data-act="srcAjout"][data-type="groupe"]').click();
    assert.deepEqual(await page.evaluate(() => TSApp.S.R.cables.cascade.ats.map((a) => a.rep)), ['ATS1', 'ATS2']);
    assert.equal(await page.evaluate(() => TSApp.S.p.archi.ats), true);
    await page.locator('[data-act="srcAuto"]').click();
    assert.equal(await page.evaluate(() => TSApp.S.p.sources), undefined);
    await page.locator('[data-act="tgbtVue"][data-vue="face"]').click();
    await page.locator('.tgbt-3d').screenshot({ path: '/tmp/sources-vue-face.png' });
    assert.deepEqual(erreurs, []);
  });

  test('the turnable view exports a 1320 × 840 PNG', async () => {
    const b64 = await page.evaluate(() => TSEcrans.pngDeSvg(TSSources.vue3d(TSApp.S.R.sources, 35, 20), 1320, 840));
    const octets = Buffer.from(b64, 'base64');
    fs.writeFileSync('/tmp/sources-tgbt-3d.png', octets);
    assert.deepEqual(taillePng(octets), [1320, 840]);
  });

  test('the earthing plate prints as one A3 landscape page and its DXF has the plate\'s layers', async () => {
    const r = await page.evaluate(() => TSApp.NAT.pdf(TSTerre.pageHtml(TSApp.S.p, TSApp.S.R)));
    assert.ok(r && r.pdf, JSON.stringify(r && r.erreur));
    fs.writeFileSync('/tmp/sources-terre-a3.pdf', Buffer.from(r.pdf, 'base64'));
    const info = spawnSync('pdfinfo', ['/tmp/sources-terre-a3.pdf'], { encoding: 'utf8' }).stdout;
    assert.match(info, /^Pages:\s+1$/m);
    const [, l, hh] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info) || [];
    assert.ok(Math.abs(Number(l) - 1190.55) < 2 && Math.abs(Number(hh) - 841.89) < 2, info);
    const dxf = await page.evaluate(() => TSSvgDxf.convertir(TSTerre.svg(TSApp.S.p, TSApp.S.R)));
    fs.writeFileSync('/tmp/sources-terre.dxf', dxf);
    const lu = calquesDxf('/tmp/sources-terre.dxf');
    for (const c of ['TEXTES', 'PE', 'CADRE', 'EQUIP']) {
      assert.ok(lu.calques.includes(c), `${c} dans ${lu.calques}`);
      assert.ok(lu.entites[c] > 0, `${c} : ${JSON.stringify(lu.entites)}`);
    }
  });
});
