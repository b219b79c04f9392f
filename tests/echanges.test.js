'use strict';
/**
 * End to end: the "Import / Export" tab of the program's page in headless chromium (software WebGL), the
 * engine being core.wasm, on a new project. Every import and export button is there; an appliance list typed in a French
 * spreadsheet (CSV) lands in the project's needs; a PVsyst panel joins Mon catalogue; the DXF plan, the GLB scene (built out of sight, the 3D
 * tab being closed) and the PVsyst panel go through the host's save dialog as real files.
 */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const P = require('./outils/programme');
const { attendreFichier } = require('./outils/dialogues');

const ctx = {};

before(async () => {
  ctx.dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'echanges-'));
  ctx.script = path.join(ctx.dossier, 'dialogues.jsonl');
  fs.writeFileSync(ctx.script, '');
  ctx.prog = await P.demarrer({ env: { TESSARO_DIALOGUES_SCRIPT: ctx.script } });
  const { chromium } = require('playwright-core');
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  ctx.navigateur = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
  ctx.page = await ctx.navigateur.newPage({ viewport: { width: 1400, height: 1000 } });
  ctx.erreurs = [];
  ctx.page.on('pageerror', (e) => ctx.erreurs.push(e.message));
  await ctx.page.goto(`http://127.0.0.1:${ctx.prog.port}/`);
  await ctx.page.evaluate(() => TSApp.pret);
  await ctx.page.evaluate(() => { TSApp.S.tab = 'echanges'; TSApp.render(); });
});

after(async () => {
  await ctx.navigateur?.close();
  if (ctx.prog) await P.arreter(ctx.prog);
  fs.rmSync(ctx.dossier, { recursive: true, force: true });
});

/** Clicks an export button, answering its save dialog with a file of the temporary folder. */
async function exporter(act, nom) {
  const fichier = path.join(ctx.dossier, nom);
  fs.appendFileSync(ctx.script, `${JSON.stringify({ chemin: fichier })}\n`);
  await ctx.page.click(`button[data-act="${act}"]`);
  assert.ok(await attendreFichier(fichier, 15000), `${fichier} written`);
  return fs.readFileSync(fichier);
}

test('the tab shows every import and export', async () => {
  const actions = await ctx.page.evaluate(() => [...document.querySelectorAll('#echanges [data-act-ch], #echanges-export [data-act]')]
    .map((el) => el.getAttribute('data-act') || el.getAttribute('data-act-ch')));
  assert.deepEqual(actions.sort(), ['exBesoins', 'exBesoinsPvsyst', 'exDxf', 'exGlb', 'exObj', 'exOnd', 'exOndPvsyst',
    'exPan', 'exPanPvsyst', 'exSite', 'exStl', 'exTelec'].sort());
});

test('an appliance list from a French CSV joins the needs', async () => {
  const avant = await ctx.page.evaluate(() => TSApp.S.p.besoins.length);
  const csv = 'Liste du client\r\nDésignation;Puissance (W);Qté\r\nFrigo bahut;1 200,5;2\r\nLampe;9;4\r\n';
  await ctx.page.setInputFiles('input[data-act-ch="exBesoins"]', { name: 'client.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  await ctx.page.waitForFunction((n) => TSApp.S.p.besoins.length === n + 2, avant);
  const ajoutes = await ctx.page.evaluate(() => TSApp.S.p.besoins.slice(-2));
  assert.deepEqual(ajoutes.map((b) => [b.nom, b.w, b.qte, b.pic]), [['Frigo bahut', 1200.5, 2, 3], ['Lampe', 9, 4, 1]]);
  await ctx.page.waitForSelector('.boite-fond >> text=2 appareil(s) ajouté(s) aux besoins.');
  await ctx.page.click('.boite-fond button');
  await ctx.page.waitForSelector('.boite-fond', { state: 'detached' });
});

test('a PVsyst panel file joins Mon catalogue, first in the panel library', async () => {
  const pan = 'PVObject_=pvModule\r\n  Manufacturer=Éclat Solaire\r\n  Model=ES-440\r\n  Voc=49.5\r\n  Isc=11.2\r\n'
    + '  Vmp=41.0\r\n  Imp=10.75\r\n  NCelS=72\r\n  muVocSpec=-138.6\r\nEnd of PVObject pvModule\r\n';
  await ctx.page.setInputFiles('input[data-act-ch="exPan"]', { name: 'ES-440.PAN', mimeType: 'text/plain', buffer: Buffer.from(pan) });
  await ctx.page.waitForSelector('.boite-fond >> text=Panneau Éclat Solaire ES-440 ajouté à Mon catalogue.');
  await ctx.page.click('.boite-fond button');
  await ctx.page.waitForSelector('.boite-fond', { state: 'detached' });
  const { premier, stocke } = await ctx.page.evaluate(() => ({ premier: TSData.PANNEAUX[0], stocke: TSData.perso().map((r) => r.id) }));
  assert.equal(premier.id, 'pvs-eclat-solaire-es-440');
  assert.equal(premier.gv, -0.28); // −138.6 mV/°C ÷ 49.5 V
  assert.equal(premier.p, 441); // round(41.0 V × 10.75 A)
  assert.deepEqual(stocke, ['pvs-eclat-solaire-es-440']);
});

test('the DXF plan, the GLB scene and the PVsyst panel are saved through the dialog', async () => {
  await ctx.page.evaluate(() => { TSApp.S.tab = 'echanges'; TSApp.render(); });
  const dxf = (await exporter('exDxf', 'plan.dxf')).toString('latin1');
  assert.match(dxf, /^ {2}0\r\nSECTION\r\n {2}2\r\nHEADER\r\n/);
  assert.match(dxf, /\r\nPANNEAUX\r\n/);
  const glb = await exporter('exGlb', 'scene.glb');
  assert.equal(glb.subarray(0, 4).toString('latin1'), 'glTF');
  assert.equal(glb.readUInt32LE(8), glb.length);
  const pan = (await exporter('exPanPvsyst', 'panneau.PAN')).toString('utf8');
  assert.match(pan, /^PVObject_=pvModule\r\n {2}Version=6\.8\r\n/);
  assert.deepEqual(ctx.erreurs, []);
});
