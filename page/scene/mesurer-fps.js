#!/usr/bin/env node
'use strict';
/**
 * Prints the frame rate of the 3D view of a 1,000-panel ground field (50 columns × 20 rows, tilt 10°,
 * with obstacles) in headless chromium with software WebGL (SwiftShader), for each render style: the
 * time of one complete frame while the camera turns (`render()` then a one-pixel read that waits for the
 * drawing) and the frames per second it gives; and the time to build the scene with its shading at the hour.
 *
 *   node page/scene/mesurer-fps.js [page.html]     (default: $TESSARO_BUILD/page/index.html, else build/)
 */
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const RACINE = path.resolve(__dirname, '..', '..');
const PAGE = process.argv[2] || path.join(process.env.TESSARO_BUILD || path.join(RACINE, 'build'), 'page', 'index.html');
const IMAGES = 5;

/** Runs in the page: a ground field of `n` panels in rows, set as the results' layout. */
function preparerChamp(n) {
  const { V } = G3;
  const S = TSApp.S;
  const colonnes = 50, pw = 1.134, ph = 2.278, g = 0.02, pitch = 3.2, t = (10 * Math.PI) / 180;
  const pan = TSData.PANNEAUX[1];
  const v = [0, Math.sin(t), -Math.cos(t)];
  const nrm = V.norm(V.cross([1, 0, 0], v));
  const panneaux = [];
  for (let i = 0; i < n; i++) {
    const c = i % colonnes, r = Math.floor(i / colonnes);
    const a = [-(colonnes * (pw + g)) / 2 + c * (pw + g), 0.8, -30 + r * pitch];
    const pts = [a, V.add(a, [pw, 0, 0]), V.add(V.add(a, [pw, 0, 0]), V.mul(v, ph)), V.add(a, V.mul(v, ph))];
    panneaux.push({ id: `P${i + 1}`, pts, centre: V.mul(V.add(pts[0], pts[2]), 0.5), n: nrm, incl: 10, az: 180, pan, haut: 0.8, rangee: r });
  }
  S.p.batiment = { ...S.p.batiment, toit: 'sol', L: 62, l: 66 };
  S.p.champ = { ...S.p.champ, pose: 'sol' };
  S.p.obstacles = Array.from({ length: 20 }, (_, i) => ({ type: i % 2 ? 'manguier' : 'maison1', x: -60 + i * 6, z: 45 + (i % 3) * 6, rot: 0 }));
  S.camReset = true;
  TSApp.render();
  S.R.calepinage = { panneaux, capacite: n, rangees: 20, rangeesInfo: [], faces: [] };
  const t0 = performance.now();
  TSVue3D.dessiner();
  const construction = performance.now() - t0;
  return { panneaux: n, objets: S.vw.objs.length, sommets: S.vw.objs.reduce((s, o) => s + o.n, 0), construction };
}

/**
 * Runs in the page: the mean time of `n` complete frames, each drawn with `render()` and waited for with a
 * one-pixel read (software WebGL queues work; without the read a frame rate counts frames not yet drawn).
 */
async function mesurer({ style, n }) {
  const S = TSApp.S;
  TSApp.store.set('tsolar_style3d', style);
  TSApp.render();
  TSVue3D.dessiner();
  const vw = S.vw;
  const gl = vw.gl;
  const px = new Uint8Array(4);
  const image = () => {
    vw.tourner(0.01);
    vw.render();
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  };
  image(); // first frame: shaders, buffers and the shadow map are set up
  const t0 = performance.now();
  for (let i = 0; i < n; i++) image();
  const ms = (performance.now() - t0) / n;
  return { style, ms, fps: 1000 / ms, largeur: vw.canvas.width, hauteur: vw.canvas.height };
}

(async () => {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const navigateur = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
  try {
    const page = await navigateur.newPage({ viewport: { width: 1280, height: 900 } });
    await page.goto(pathToFileURL(PAGE).href);
    await page.evaluate(() => TSApp.pret);
    await page.evaluate(() => TSApp.ouvrirOnglet('champ'));
    const champ = await page.evaluate(preparerChamp, 1000);
    console.log(`champ : ${champ.panneaux} panneaux, ${champ.objets} objets, ${champ.sommets} sommets ; ` +
      `scène construite (ombres à l'heure comprises) en ${champ.construction.toFixed(0)} ms`);
    for (const style of ['reel', 'simple', 'cao']) {
      const r = await page.evaluate(mesurer, { style, n: IMAGES });
      console.log(`${r.style.padEnd(6)} ${r.largeur} × ${r.hauteur} px : ${r.ms.toFixed(0)} ms par image, ${r.fps.toFixed(2)} images/s`);
    }
  } finally {
    await navigateur.close();
  }
})().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
