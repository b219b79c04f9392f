'use strict';
/**
 * End to end: the "Toiture et champ 3D" tab of the program's page in headless chromium with software
 * WebGL (SwiftShader). The example project draws a non-blank scene with its building, roof, panels and
 * obstacles; clicking a panel at its projected position selects it; editing the roof size or adding an
 * obstacle redraws the view; every re-render releases the previous WebGL context; user text in the
 * tooltip stays text; the example's inverter and batteries stand at their place, pickable with their
 * tooltips; shading overlays and ground shadows darken what they cover in every render style; the
 * navigation pad's pictograms are drawn without fonts; snapshots are saved through the host's save dialog;
 * a street-lighting project shows its poles with their panels, battery boxes and lamps; the report images
 * of the example are non-blank 1600 × 1000 JPEG pictures, the roof one on the dossier's title page, and a
 * browser without WebGL gets the layout plan in their place; and without WebGL the tab shows its fallback
 * message while the rest works.
 * The screenshots are written to $TESSARO_CAPTURES (default /tmp) as scene3d-exemple.png,
 * scene3d-equipements.png, scene3d-ombres-<style>.png, scene3d-navigation.png, scene3d-lampadaires.png and the report images as images-<nom>.jpg.
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const P = require('./outils/programme');
const { attendreFichier } = require('./outils/dialogues');

const CAPTURES = process.env.TESSARO_CAPTURES || '/tmp';
const WEBGL_LOGICIEL = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
const SANS_WEBGL = "La 3D n'est pas disponible sur cet ordinateur (WebGL).";

function lancer(options) {
  const { chromium } = require('playwright-core');
  const args = ['--disable-background-networking', '--disable-component-update', '--no-first-run', ...options];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  return chromium.launch({ executablePath: '/usr/bin/chromium', args });
}

/**
 * Runs in the page: when the engine does not offer the layout yet, its `TSScene.*` entries are answered
 * by a small stand-in that lays panels out on the sides of a pitched roof (rows from the eave, centred
 * across each side, 12 cm above the covering) and gives no shading volume.
 */
function remplacantScene() {
  const noms = TSCore.appel('TSCore.fonctions', []).map((f) => f.nom);
  if (noms.includes('TSScene.calepinage')) return false;
  const { V } = G3;
  function calepinage(P, voulu) {
    const b = P.batiment, c = P.champ;
    const pan = TSData.PANNEAUX.find((x) => x.id === P.materiel.panneau) || TSData.PANNEAUX[1];
    const [pw, ph] = c.portrait === false ? [pan.L / 1000, pan.l / 1000] : [pan.l / 1000, pan.L / 1000];
    const g = c.espacement || 0.02, m = c.marge || 0.4, t = (b.pente * Math.PI) / 180;
    const faces = (P.site.lat < 0 ? [-1, 1] : [1, -1]).map((s) => ({
      nom: s < 0 ? 'nord' : 'sud', o: [-b.L / 2, b.h, s * (b.l / 2)], v: V.norm([0, (b.l / 2) * Math.tan(t), -s * (b.l / 2)]),
      pente: b.l / 2 / Math.cos(t), larg: b.L,
    }));
    const panneaux = [];
    let capacite = 0;
    for (const f of faces) {
      const col = Math.max(0, Math.floor((f.larg - 2 * m + g) / (pw + g)));
      const rang = Math.max(0, Math.floor((f.pente - 2 * m + g) / (ph + g)));
      capacite += col * rang;
      let n = V.norm(V.cross([1, 0, 0], f.v));
      if (n[1] < 0) n = V.mul(n, -1);
      const x0 = (f.larg - (col * pw + (col - 1) * g)) / 2;
      for (let k = 0; k < rang; k++) {
        for (let i = 0; i < col && panneaux.length < voulu; i++) {
          const a = V.add(V.add(f.o, [x0 + i * (pw + g), 0, 0]), V.add(V.mul(f.v, m + k * (ph + g)), V.mul(n, 0.12)));
          const pts = [a, V.add(a, [pw, 0, 0]), V.add(V.add(a, [pw, 0, 0]), V.mul(f.v, ph)), V.add(a, V.mul(f.v, ph))];
          panneaux.push({ id: `P${panneaux.length + 1}`, pts, centre: V.mul(V.add(pts[0], pts[2]), 0.5), n, incl: b.pente,
            az: ((Math.atan2(n[0], -n[2]) * 180) / Math.PI + 360) % 360, pan, haut: 0.12, rangee: k });
        }
      }
    }
    return { panneaux, capacite, rangees: 0, rangeesInfo: [], faces: [] };
  }
  const appel = TSCore.appel;
  TSCore.appel = (nom, args) => {
    if (nom === 'TSScene.calepinage') return calepinage(args[0], args[1]);
    if (nom === 'TSScene.obstacles') return [];
    return appel(nom, args);
  };
  return true;
}

/** The program and a page opened on it, the example project shown in the 3D tab. */
async function ouvrir(optionsNavigateur, env = {}) {
  const prog = await P.demarrer({ env });
  const navigateur = await lancer(optionsNavigateur);
  const page = await navigateur.newPage({ viewport: { width: 1400, height: 1000 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(`http://127.0.0.1:${prog.port}/`);
  await page.evaluate(() => TSApp.pret);
  await page.evaluate(remplacantScene);
  await page.evaluate(() => TSApp.ACT.exemple());
  return { prog, navigateur, page, erreurs, fermer: async () => { await navigateur.close(); await P.arreter(prog); } };
}

/** Waits until the live viewer of the tab has drawn at least one frame. */
async function attendreVue(page) {
  await page.waitForFunction(() => TSApp.S.vw && TSApp.S.vwTab === 'champ' && TSApp.S.vw.images > 0);
}

/**
 * Runs in the page: the pixels of two PNG screenshots compared. Of the pixels whose colour changed
 * noticeably, how many got darker and lighter, and the mean change of their brightness (0–255).
 */
async function comparerPixels([avant, apres]) {
  const pixels = async (b64) => {
    const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    return g.getImageData(0, 0, c.width, c.height).data;
  };
  const [a, b] = [await pixels(avant), await pixels(apres)];
  let plusSombres = 0, plusClairs = 0, somme = 0;
  for (let i = 0; i < a.length; i += 4) {
    const la = 0.299 * a[i] + 0.587 * a[i + 1] + 0.114 * a[i + 2];
    const lb = 0.299 * b[i] + 0.587 * b[i + 1] + 0.114 * b[i + 2];
    if (Math.abs(lb - la) < 6) continue;
    if (lb < la) plusSombres++;
    else plusClairs++;
    somme += lb - la;
  }
  return { plusSombres, plusClairs, ecart: somme / Math.max(1, plusSombres + plusClairs) };
}

/** A screenshot of the 3D view after the viewer drew `preparer`'s change (a function run in the page). */
async function vueApres(page, preparer, arg) {
  await page.evaluate(preparer, arg);
  await page.evaluate(() => TSApp.S.vw.render());
  return (await page.locator('#vue3d canvas.g3').screenshot()).toString('base64');
}

describe('3D view of the roof and field tab, with software WebGL', () => {
  let ctx, dossier, script;
  before(async () => {
    dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'scene3d-'));
    script = path.join(dossier, 'dialogues.jsonl');
    fs.writeFileSync(script, '');
    ctx = await ouvrir(WEBGL_LOGICIEL, { TESSARO_DIALOGUES_SCRIPT: script });
    await attendreVue(ctx.page);
  });
  after(async () => {
    if (ctx) await ctx.fermer();
    fs.rmSync(dossier, { recursive: true, force: true });
  });

  test('the example project draws building, roof, panels and obstacles on a non-blank canvas', async () => {
    const { page } = ctx;
    const etat = await page.evaluate(() => {
      const vw = TSApp.S.vw;
      vw.render();
      const sortes = [...new Set(vw.objs.map((o) => o.info.kind))];
      const c = document.createElement('canvas');
      c.width = vw.canvas.width;
      c.height = vw.canvas.height;
      const g = c.getContext('2d');
      g.drawImage(vw.canvas, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      let opaques = 0;
      const couleurs = new Set();
      for (let i = 0; i < px.length; i += 4 * 7) {
        if (px[i + 3] > 0) opaques++;
        couleurs.add(((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4));
      }
      return { sortes, panneaux: vw.layout ? vw.layout.panneaux.length : 0, opaques: opaques / (px.length / 28), couleurs: couleurs.size };
    });
    for (const sorte of ['sol', 'batiment', 'toit', 'panneaux', 'cadres', 'obstacle', 'soleil']) {
      assert.ok(etat.sortes.includes(sorte), `${sorte} in ${etat.sortes}`);
    }
    assert.ok(etat.panneaux > 0);
    assert.ok(etat.opaques > 0.9, `covered share ${etat.opaques}`);
    assert.ok(etat.couleurs > 40, `colours ${etat.couleurs}`);
    await page.locator('#vue3d').screenshot({ path: path.join(CAPTURES, 'scene3d-exemple.png') });
    assert.deepEqual(ctx.erreurs, []);
  });

  test("the example's inverter and batteries are drawn at the equipment place, pickable with their tooltips", async () => {
    const { page } = ctx;
    const vise = await page.evaluate(() => {
      const { S } = TSApp, vw = S.vw;
      const E = TSScene.emplacements(S.p);
      const ond = S.R.ond.unite || S.R.ond;
      const centre = (o) => [0, 1, 2].map((k) => (o.min[k] + o.max[k]) / 2);
      const corps = (sorte) => vw.objs.find((o) => o.info.kind === 'equipement' && o.info.sorte === sorte && !o.info.etiquette);
      const [onduleur, batterie] = [corps('onduleur'), corps('batterie')];
      S.camAvantEquipements = structuredClone(vw.cam);
      for (const o of vw.objs) if (o.info.kind === 'obstacle') o.visible = false; // the neighbour's house stands west of the wall
      vw.canvas.scrollIntoView({ block: 'center' });
      const boite = vw.canvas.getBoundingClientRect();
      /** Looks at the device from 3.5 m in front of the wall and a little north, then picks at its centre. */
      const viser = (o) => {
        vw.cam = { ...vw.cam, target: centre(o), dist: 3.5, yaw: Math.atan2(E.dir[0], E.dir[2]) - 0.7, pitch: 0.35, ortho: false };
        vw.render();
        const e = vw.project(centre(o));
        const hit = vw.pick(e[0], e[1]);
        return { x: boite.left + e[0], y: boite.top + e[1], tip: hit && hit.obj.info.tip };
      };
      const r = { batterie: viser(batterie), onduleur: viser(onduleur) };
      return {
        ...r, attendu: { onduleur: `Onduleur ${ond.fab} ${ond.mod}`, batterie: `Batterie ${S.R.bat.fab} ${S.R.bat.mod}` },
        auMur: onduleur.max[0] <= E.base[0] + 1e-6 && onduleur.min[1] >= 1.2 - 1e-6,
      };
    });
    try {
      assert.equal(vise.onduleur.tip, vise.attendu.onduleur);
      assert.ok(String(vise.batterie.tip).startsWith(vise.attendu.batterie), vise.batterie.tip);
      assert.ok(vise.auMur, 'the inverter hangs outside the west wall, from 1.2 m up');
      await page.mouse.move(vise.onduleur.x - 20, vise.onduleur.y - 20);
      await page.mouse.move(vise.onduleur.x, vise.onduleur.y);
      await page.waitForFunction(() => !document.getElementById('infobulle3d').hidden);
      assert.equal(await page.textContent('#infobulle3d'), vise.attendu.onduleur);
      await page.locator('#vue3d').screenshot({ path: path.join(CAPTURES, 'scene3d-equipements.png') });
    } finally {
      await page.mouse.move(1, 1);
      await page.evaluate(() => {
        const vw = TSApp.S.vw;
        for (const o of vw.objs) o.visible = true;
        vw.cam = TSApp.S.camAvantEquipements;
        vw.render();
      });
    }
    assert.deepEqual(ctx.erreurs, []);
  });

  test('the "Câblage 3D" tab draws the technical room of the example and answers a click on a terminal', async () => {
    const { page } = ctx;
    await page.click('button[data-tab="cab3d"]');
    await page.waitForFunction(() => TSApp.S.vw && TSApp.S.vwTab === 'cab3d' && TSApp.S.vw.images > 0);
    const dessin = await page.evaluate(() => {
      const vw = TSApp.S.vw;
      vw.render();
      const c = document.createElement('canvas');
      [c.width, c.height] = [vw.canvas.width, vw.canvas.height];
      const g = c.getContext('2d');
      g.drawImage(vw.canvas, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const couleurs = new Set();
      for (let i = 0; i < px.length; i += 4 * 7) if (px[i + 3]) couleurs.add(((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4));
      return { sortes: [...new Set(vw.objs.map((o) => o.info.kind))], couleurs: couleurs.size };
    });
    for (const sorte of ['local', 'goulotte', 'equip', 'borne', 'cable']) assert.ok(dessin.sortes.includes(sorte), `${sorte} in ${dessin.sortes}`);
    assert.ok(dessin.couleurs > 40, `colours ${dessin.couleurs}`);
    await page.locator('#vue-cab3d').screenshot({ path: path.join(CAPTURES, 'cab3d-propose.png') });
    assert.equal(await page.locator('select[data-bind="cab3d.support"]').count(), 1, 'the battery supports card follows the room');

    await page.click('button[data-act="cabMode"][data-mode="atelier"]');
    await page.waitForFunction(() => TSApp.S.vwTab === 'cab3d' && TSApp.S.vw.images > 0);
    assert.equal(await page.evaluate(() => TSApp.S.p.cab3d.faits.length), 0);
    // the first proposed connection whose two terminals the pick reaches at their own places, on one frame
    const paire = await page.evaluate(() => {
      const vw = TSApp.S.vw;
      vw.canvas.scrollIntoView({ block: 'center' });
      vw.render();
      const boite = vw.canvas.getBoundingClientRect();
      const viser = (ref) => {
        const o = vw.objs.find((x) => x.info.kind === 'borne' && x.info.ref === ref);
        const e = o && vw.project(o.info.bout);
        if (!e || e[0] < 10 || e[1] < 10 || e[0] > boite.width - 240 || e[1] > boite.height - 10) return null;
        const hit = vw.pick(e[0], e[1]);
        return hit && hit.obj === o ? { x: boite.left + e[0], y: boite.top + e[1] } : null;
      };
      for (const l of TSCab3D.modele(TSApp.S.p, TSApp.S.R).liens) {
        const [pa, pb] = [viser(l.a), viser(l.b)];
        if (pa && pb) return { a: l.a, b: l.b, pa, pb };
      }
      return null;
    });
    assert.ok(paire, 'a proposed connection with both terminals in sight');
    await page.mouse.click(paire.pa.x, paire.pa.y);
    await page.waitForFunction(() => /^Borne de départ : /.test(document.getElementById('cab3d-msg').textContent));
    await page.mouse.click(paire.pb.x, paire.pb.y);
    await page.waitForFunction(() => TSApp.S.p.cab3d.faits.length === 1);
    assert.match(await page.textContent('#cab3d-msg'), /^Raccordé : /);
    await page.locator('#vue-cab3d').screenshot({ path: path.join(CAPTURES, 'cab3d-atelier.png') });
    await page.click('button[data-act="cabMode"][data-mode="courant"]');
    await page.waitForFunction(() => TSApp.S.vw.objs.some((o) => o.info.kind === 'particule' && o.visible));
    await page.locator('#vue-cab3d').screenshot({ path: path.join(CAPTURES, 'cab3d-courant.png') });
    await page.evaluate(() => {
      TSApp.S.p.cab3d.faits = [];
      TSApp.S.cab.mode = 'propose';
      TSApp.S.tab = 'champ';
      TSApp.render();
    });
    await attendreVue(page);
    assert.deepEqual(ctx.erreurs, []);
  });

  test('clicking a panel at its projected position selects that panel', async () => {
    const { page } = ctx;
    const cible = await page.evaluate(() => {
      const vw = TSApp.S.vw;
      vw.canvas.scrollIntoView({ block: 'center' });
      const boite = vw.canvas.getBoundingClientRect();
      // the panel nearest to the eye among those the pick at their centre reaches first
      for (const p of vw.layout.panneaux) {
        const e = vw.project(p.centre);
        if (!e || e[0] < 120 || e[1] < 30 || e[0] > boite.width - 240 || e[1] > boite.height - 30) continue;
        const hit = vw.pick(e[0], e[1]);
        if (TSScene.panneauTouche(hit)?.id === p.id) return { id: p.id, x: boite.left + e[0], y: boite.top + e[1] };
      }
      return null;
    });
    assert.ok(cible, 'a visible panel');
    await page.mouse.click(cible.x, cible.y);
    await page.waitForFunction((id) => document.getElementById('vue3d').getAttribute('data-panneau') === id, cible.id);
    const etat = await page.textContent('#etat3d');
    assert.match(etat, new RegExp(`^Panneau ${cible.id} sélectionné`));
  });

  test('user text in the tooltip is shown as text, never as markup', async () => {
    const { page } = ctx;
    const xy = await page.evaluate(() => {
      const S = TSApp.S;
      const layout = TSScene.layoutDe(S.p, S.R);
      for (const p of layout.panneaux) p.pan = { ...p.pan, fab: '<img src=x id=piege>', mod: '&amp;' };
      S.R.calepinage = layout;
      TSVue3D.dessiner();
      S.vw.render();
      S.vw.canvas.scrollIntoView({ block: 'center' });
      const boite = S.vw.canvas.getBoundingClientRect();
      for (const p of layout.panneaux) {
        const e = S.vw.project(p.centre);
        if (e && TSScene.panneauTouche(S.vw.pick(e[0], e[1]))) return { x: boite.left + e[0], y: boite.top + e[1] };
      }
      return null;
    });
    await page.mouse.move(xy.x - 30, xy.y - 30);
    await page.mouse.move(xy.x, xy.y);
    await page.waitForFunction(() => !document.getElementById('infobulle3d').hidden);
    const bulle = await page.evaluate(() => {
      const el = document.getElementById('infobulle3d');
      return { texte: el.textContent, enfants: el.childElementCount, piege: Boolean(document.getElementById('piege')) };
    });
    assert.deepEqual(bulle, { texte: '<img src=x id=piege> &amp;', enfants: 0, piege: false });
  });

  test('editing the roof size and adding an obstacle redraw the view', async () => {
    const { page } = ctx;
    const avant = await page.evaluate(() => ({
      toit: TSApp.S.vw.objs.find((o) => o.info.kind === 'toit').max[0],
      obstacles: new Set(TSApp.S.vw.objs.filter((o) => o.info.kind === 'obstacle').map((o) => o.info.ref)).size,
    }));
    await page.fill('input[data-bind="batiment.L"]', '16');
    await page.dispatchEvent('input[data-bind="batiment.L"]', 'change');
    await attendreVue(page);
    const toit = await page.evaluate(() => TSApp.S.vw.objs.find((o) => o.info.kind === 'toit').max[0]);
    assert.ok(Math.abs(toit - 8.4) < 0.05, `roof reaches x = ${toit} (was ${avant.toit})`);
    await page.click('button[data-act="obsAjout"]');
    await attendreVue(page);
    const obstacles = await page.evaluate(() => new Set(TSApp.S.vw.objs.filter((o) => o.info.kind === 'obstacle').map((o) => o.info.ref)).size);
    assert.equal(obstacles, avant.obstacles + 1);
  });

  test('dragging an obstacle on the ground moves it in the project, to the tenth of a metre', async () => {
    const { page } = ctx;
    const depart = await page.evaluate(() => {
      const S = TSApp.S, vw = S.vw;
      vw.canvas.scrollIntoView({ block: 'center' });
      const boite = vw.canvas.getBoundingClientRect();
      for (const o of vw.objs.filter((x) => x.info.kind === 'obstacle')) {
        const c = [(o.min[0] + o.max[0]) / 2, (o.min[1] + o.max[1]) / 2, (o.min[2] + o.max[2]) / 2];
        const e = vw.project(c);
        const hit = e && vw.pick(e[0], e[1]);
        if (hit && hit.obj.info.kind === 'obstacle' && hit.obj.info.ref === o.info.ref && e[0] > 150 && e[0] < boite.width - 250) {
          const ob = S.p.obstacles[o.info.ref];
          return { ref: o.info.ref, x0: ob.x, z0: ob.z, x: boite.left + e[0], y: boite.top + e[1] };
        }
      }
      return null;
    });
    assert.ok(depart, 'a visible obstacle');
    await page.mouse.move(depart.x, depart.y);
    await page.mouse.down();
    for (let i = 1; i <= 6; i++) await page.mouse.move(depart.x + 10 * i, depart.y + 6 * i);
    await page.mouse.up();
    await attendreVue(page);
    const fin = await page.evaluate((ref) => ({ ob: TSApp.S.p.obstacles[ref], sel: TSApp.S.sel3d }), depart.ref);
    assert.equal(fin.sel, depart.ref);
    assert.ok(fin.ob.x !== depart.x0 || fin.ob.z !== depart.z0, 'moved');
    for (const v of [fin.ob.x, fin.ob.z]) assert.equal(Math.round(v * 10) / 10, v);
    const etat = await page.textContent('#etat3d');
    assert.equal(etat, `x ${String(fin.ob.x).replace('.', ',')} m ; z ${String(fin.ob.z).replace('.', ',')} m`);
  });

  test('ground shadow polygons stand in for GPU shadows only when the viewer makes none', async () => {
    const { page } = ctx;
    const sortes = await page.evaluate(() => {
      const par = {};
      for (const style of ['reel', 'simple']) {
        TSApp.S.heure = 10;
        TSApp.store.set('tsolar_style3d', style);
        TSApp.render();
        par[style] = TSApp.S.vw.objs.map((o) => o.info.kind);
      }
      TSApp.store.set('tsolar_style3d', 'reel');
      TSApp.render();
      return par;
    });
    assert.equal(sortes.reel.includes('ombres-sol'), false);
    assert.equal(sortes.simple.includes('ombres-sol'), true);
  });

  test('shaded panels and ground shadows come out darker than lit ones, in every render style', async () => {
    const { page } = ctx;
    /** Redraws the example at 10 h in July with a given shading per panel (all panels the same). */
    const dessiner = (f) => {
      const { S } = TSApp;
      const s = TSCalc.soleil(S.p.site.lat, TSCalc.JTYPE[6], 10);
      const ombres = Object.fromEntries(TSScene.layoutDe(S.p, S.R).panneaux.map((p) => [p.id, f]));
      TSScene.construire(S.vw, S.p, S.R, { soleil: s, ombres, mode: 'normal' });
    };
    for (const style of ['reel', 'cao', 'simple']) {
      await page.evaluate((st) => {
        TSApp.S.heure = 10;
        TSApp.store.set('tsolar_style3d', st);
        TSApp.render();
      }, style);
      await attendreVue(page);
      const eclaires = await vueApres(page, dessiner, 0);
      const ombres = await vueApres(page, dessiner, 0.9);
      fs.writeFileSync(path.join(CAPTURES, `scene3d-ombres-${style}.png`), Buffer.from(ombres, 'base64'));
      const panneaux = await page.evaluate(comparerPixels, [eclaires, ombres]);
      assert.ok(panneaux.plusSombres > 2000, `${style}: ${JSON.stringify(panneaux)}`);
      assert.ok(panneaux.plusClairs < panneaux.plusSombres / 50, `${style}: ${JSON.stringify(panneaux)}`);
      assert.ok(panneaux.ecart < -20, `${style}: ${JSON.stringify(panneaux)}`);
      if (style !== 'simple') continue; // GPU shadows in "reel"; no ground in "cao"
      const sansOmbre = await vueApres(page, () => {
        for (const o of TSApp.S.vw.objs) if (o.info.kind === 'ombres-sol') o.visible = false;
      });
      const avecOmbre = await vueApres(page, () => {
        for (const o of TSApp.S.vw.objs) o.visible = true;
      });
      const sol = await page.evaluate(comparerPixels, [sansOmbre, avecOmbre]);
      assert.ok(sol.plusSombres > 500 && sol.plusClairs < sol.plusSombres / 50, `${style} ground: ${JSON.stringify(sol)}`);
    }
    await page.evaluate(() => {
      TSApp.store.set('tsolar_style3d', 'reel');
      TSApp.render();
    });
    await attendreVue(page);
  });

  test('the zoom and enlarge pictograms are drawn as vectors, needing no font, and work', async () => {
    const { page } = ctx;
    const boutons = await page.evaluate(() => ['＋', '－', '⛶'].map((t) => {
      const b = document.querySelector(`#vue3d .g3-nav button[aria-label="${t}"]`);
      return b && { texte: b.textContent, traits: b.querySelectorAll('svg path').length, largeur: b.getBoundingClientRect().width };
    }));
    for (const b of boutons) {
      assert.ok(b, 'button found by its label');
      assert.equal(b.texte, '');
      assert.equal(b.traits, 1);
      assert.ok(b.largeur >= 20);
    }
    await page.locator('#vue3d .g3-nav').screenshot({ path: path.join(CAPTURES, 'scene3d-navigation.png') });
    const dist = () => page.evaluate(() => TSApp.S.vw.cam.dist);
    const d0 = await dist();
    await page.click('#vue3d button[aria-label="＋"]');
    assert.ok(Math.abs((await dist()) - d0 * 0.8) < 1e-6);
    await page.click('#vue3d button[aria-label="－"]');
    assert.ok(Math.abs((await dist()) - d0) < 1e-6);
    await page.click('#vue3d button[aria-label="⛶"]');
    assert.equal(await page.evaluate(() => document.getElementById('vue3d').classList.contains('g3-agrandi')), true);
    await page.click('#vue3d button[aria-label="⛶"]');
    assert.equal(await page.evaluate(() => document.getElementById('vue3d').classList.contains('g3-agrandi')), false);
  });

  test('PNG and JPG snapshots are saved through the host save dialog', async () => {
    const { page } = ctx;
    const signatures = { png: '89504e470d0a1a0a', jpg: 'ffd8ff' };
    for (const [bouton, type] of [['PNG', 'png'], ['JPG', 'jpg']]) {
      const fichier = path.join(dossier, `vue.${type}`);
      fs.appendFileSync(script, `${JSON.stringify({ chemin: fichier })}\n`);
      await page.click(`#vue3d .g3-vues button:text-is("${bouton}")`);
      assert.ok(await attendreFichier(fichier, 10000), `${fichier} written`);
      const octets = fs.readFileSync(fichier);
      assert.equal(octets.subarray(0, signatures[type].length / 2).toString('hex'), signatures[type]);
      const demande = fs.readFileSync(`${script}.demandes`, 'utf8').trim().split('\n').map((l) => JSON.parse(l)).at(-1);
      assert.equal(demande.extension, type);
      assert.match(demande.nom, new RegExp(`^vue_3D.*\\.${type}$`));
    }
    assert.deepEqual(ctx.erreurs, []);
  });

  test('a street-lighting project shows its poles, each with its panel, battery box and lamp', async () => {
    const { page } = ctx;
    await page.evaluate(() => {
      const { S } = TSApp;
      const p = TSProjet.nouveau('lampadaire');
      p.site = { ...p.site, lat: S.p.site.lat, lon: S.p.site.lon };
      p.meteo = S.p.meteo;
      TSApp.remplacerProjet(p, { tab: 'champ' });
    });
    await attendreVue(page);
    const etat = await page.evaluate(() => {
      const { S } = TSApp, vw = S.vw;
      vw.render();
      const compte = (sorte) => vw.objs.filter((o) => o.info.kind === sorte).length;
      const panneau = vw.objs.find((o) => o.info.kind === 'lampadaire-panneau');
      // the pole nearest the view's centre, picked at 2 m up
      const { w } = vw.taille();
      const e = TSScene.rue(S.p, S.R).poteaux.map(([x, , z]) => vw.project([x, 2, z])).filter(Boolean)
        .sort((a, b) => Math.abs(a[0] - w / 2) - Math.abs(b[0] - w / 2))[0];
      const hit = vw.pick(e[0], e[1]);
      return {
        lamp: S.R.lamp, nb: S.p.lampadaire.nb, batiment: compte('batiment') + compte('toit'),
        poteaux: compte('lampadaire'), batteries: compte('lampadaire-batterie'), panneaux: compte('lampadaire-panneau'),
        lumieres: compte('lampadaire-lumiere'), tipPanneau: panneau && panneau.info.tip, tipPoteau: hit && hit.obj.info.tip,
      };
    });
    assert.ok(etat.lamp && etat.lamp.wc > 0, 'the street light is sized');
    assert.equal(etat.batiment, 0);
    for (const n of [etat.poteaux, etat.batteries, etat.panneaux]) assert.equal(n, etat.nb);
    assert.equal(etat.lumieres, 1);
    assert.equal(etat.tipPanneau.split(',')[0], `Panneau ${etat.lamp.wc} Wc`);
    assert.match(String(etat.tipPoteau), /^Lampadaire \d+ : mât 7 m, lampe 40 W$/);
    await page.locator('#vue3d').screenshot({ path: path.join(CAPTURES, 'scene3d-lampadaires.png') });
    assert.deepEqual(ctx.erreurs, []);
  });

  test('report images: non-blank 1600 × 1000 JPEG pictures, the roof on the title page; without WebGL the plan stands in', async () => {
    const { page } = ctx;
    // The example, whatever project an earlier case left open (the street lights have no technical room).
    await page.evaluate(() => TSApp.remplacerProjet(TSProjet.exempleOuvert(), { tab: 'champ' }));
    await attendreVue(page);
    const r = await page.evaluate(async () => {
      const S = TSApp.S;
      S.img = S.img3d = S.imgCab = null;
      const debut = performance.now();
      TSApp.capture3d();
      const ms = performance.now() - debut;
      const img = S.img;
      const images = { toit: img.toit, dessus: img.dessus, terre: img.terre };
      if (globalThis.TSCab3D) {
        Object.assign(images, { local: img.local, localCao: img.localCao });
        (img.fonct || []).forEach((f, i) => { images[`fonct${i + 1}`] = f.img; });
      }
      const mesures = {};
      for (const [nom, url] of Object.entries(images)) {
        if (typeof url !== 'string') continue;
        const im = new Image();
        im.src = url;
        await im.decode();
        const c = document.createElement('canvas');
        c.width = im.width;
        c.height = im.height;
        const g = c.getContext('2d');
        g.drawImage(im, 0, 0);
        const d = g.getImageData(0, 0, c.width, c.height).data;
        let s = 0, s2 = 0, n = 0;
        for (let i = 0; i < d.length; i += 4 * 16) {
          const y = 0.3 * d[i] + 0.59 * d[i + 1] + 0.11 * d[i + 2];
          s += y; s2 += y * y; n++;
        }
        mesures[nom] = { l: im.width, h: im.height, jpeg: url.startsWith('data:image/jpeg'), ecart: Math.sqrt(s2 / n - (s / n) ** 2) };
      }
      const html = TSRapport.generer({ S }, {});
      const garde = html.slice(html.indexOf('class="garde'), html.indexOf('</section>', html.indexOf('class="garde')));
      // The same project on a browser without WebGL: only the plan, the roof named as replaced.
      const proto = HTMLCanvasElement.prototype;
      const getContext = proto.getContext;
      proto.getContext = function sansWebgl(type, ...a) { return /webgl/.test(type) ? null : getContext.call(this, type, ...a); };
      const sans = { p: S.p, R: S.R };
      try { TSImg.capturer(sans); } finally { proto.getContext = getContext; }
      return {
        ms, mesures, attendues: Object.keys(images), manque: img.manque, images, plan: img.plan.slice(0, 4),
        gardeToit: garde.includes(`src="${img.toit}"`), sans: { manque: sans.img.manque, plan: sans.img.plan.slice(0, 4), toit: sans.img3d },
        local: Boolean(globalThis.TSCab3D),
      };
    });
    for (const [nom, url] of Object.entries(r.images)) {
      if (url) fs.writeFileSync(path.join(CAPTURES, `images-${nom}.jpg`), Buffer.from(url.split(',')[1], 'base64'));
    }
    for (const nom of r.attendues) {
      const m = r.mesures[nom];
      assert.ok(m, `${nom} missing`);
      assert.deepEqual([m.l, m.h, m.jpeg], [1600, 1000, true], nom);
      assert.ok(m.ecart >= 4, `${nom}: luma deviation ${m.ecart}`);
    }
    assert.equal(r.plan, '<svg');
    assert.ok(r.gardeToit, 'the title page shows the roof picture');
    assert.deepEqual(r.manque, r.local ? [] : ['vue 3D du local technique']);
    assert.deepEqual(r.sans, {
      manque: ['vue 3D de la toiture (remplacée par le plan de calepinage 2D)', 'vue 3D du local technique'], plan: '<svg', toit: null,
    });
    console.log(`report images: ${r.attendues.length} pictures in ${Math.round(r.ms)} ms`);
    assert.deepEqual(ctx.erreurs, []);
  });

  test('every re-render releases the previous WebGL context', async () => {
    const { page } = ctx;
    const etat = await page.evaluate(async () => {
      const perdus = [];
      for (let i = 0; i < 20; i++) {
        const ancien = TSApp.S.vw;
        TSApp.render();
        perdus.push(ancien.gl.isContextLost());
      }
      await new Promise((r) => requestAnimationFrame(r));
      return { perdus, vivant: !TSApp.S.vw.gl.isContextLost() };
    });
    assert.ok(etat.perdus.every(Boolean), JSON.stringify(etat.perdus));
    assert.equal(etat.vivant, true);
    assert.deepEqual(ctx.erreurs, []);
  });
});

describe('3D view without WebGL', () => {
  let ctx;
  before(async () => {
    ctx = await ouvrir(['--disable-webgl', '--disable-3d-apis']);
  });
  after(async () => ctx && ctx.fermer());

  test('the tab shows the fallback text and its fields still work', async () => {
    const { page } = ctx;
    await page.waitForSelector('#vue3d-indisponible');
    assert.equal(await page.textContent('#vue3d-indisponible'), SANS_WEBGL);
    await page.fill('input[data-bind="batiment.L"]', '14');
    await page.dispatchEvent('input[data-bind="batiment.L"]', 'change');
    await page.waitForFunction(() => TSApp.S.p.batiment.L === 14);
    assert.equal(await page.textContent('#vue3d-indisponible'), SANS_WEBGL);
    await page.click('button[data-tab="materiel"]');
    await page.waitForSelector('main[data-onglet="materiel"]');
    assert.deepEqual(ctx.erreurs, []);
  });
});
