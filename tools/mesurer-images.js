'use strict';
/**
 * The report images of the example project in headless chromium with software WebGL (SwiftShader): the
 * time of each complete capture, the 3D contexts it opened and released, the hidden elements left behind,
 * and the memory after each capture (page JS heap after a garbage collection, resident memory of the
 * browser's processes), so that a run over many sites can be seen not to grow.
 * Usage: TESSARO_BUILD=build node tools/mesurer-images.js [captures, default 6]
 */
const fs = require('node:fs');
const P = require('../tests/outils/programme');

const CAPTURES = Number(process.argv[2]) || 6;

/** Resident memory (MiB) of the chromium processes started by this script. */
function memoireNavigateur() {
  const parents = new Map();
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const champs = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(pid), { ppid: Number(champs[1]), nom: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) });
    } catch {
      // gone meanwhile
    }
  }
  const descend = (pid) => {
    for (let p = pid; p > 1; p = (parents.get(p) || { ppid: 0 }).ppid) if (p === process.pid) return true;
    return false;
  };
  let ko = 0;
  for (const [pid, { nom }] of parents) {
    if (!/chrom/i.test(nom) || !descend(pid)) continue;
    try {
      const m = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (m) ko += Number(m[1]);
    } catch {
      // gone meanwhile
    }
  }
  return ko / 1024;
}

async function main() {
  const { chromium } = require('playwright-core');
  const prog = await P.demarrer({});
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const navigateur = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
  try {
    const page = await navigateur.newPage({ viewport: { width: 1400, height: 1000 } });
    await page.goto(`http://127.0.0.1:${prog.port}/`);
    await page.evaluate(() => TSApp.pret);
    await page.evaluate(() => TSApp.ACT.exemple());
    await page.evaluate(() => {
      // Counts the viewers made and the contexts released by their destruction.
      const { Viewer } = G3;
      const destroy = Viewer.prototype.destroy;
      globalThis.compteVues = { crees: 0, liberes: 0, vivants: [] };
      G3.Viewer = class extends Viewer {
        constructor(...a) {
          super(...a);
          compteVues.crees++;
          compteVues.vivants.push(this);
        }
      };
      Viewer.prototype.destroy = function detruire() {
        destroy.call(this);
        if (this.gl.isContextLost()) compteVues.liberes++;
      };
    });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const tas = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      const { metrics } = await cdp.send('Performance.getMetrics');
      return metrics.find((m) => m.name === 'JSHeapUsedSize').value / 2 ** 20;
    };
    console.log(`avant : tas JS ${(await tas()).toFixed(1)} Mio, navigateur ${memoireNavigateur().toFixed(0)} Mio`);
    for (let i = 1; i <= CAPTURES; i++) {
      const r = await page.evaluate(() => {
        const S = TSApp.S;
        const avant = { crees: compteVues.crees, liberes: compteVues.liberes, noeuds: document.querySelectorAll('*').length };
        compteVues.vivants = [];
        S.img = S.img3d = null;
        const debut = performance.now();
        TSImg.capturer(S);
        const ms = performance.now() - debut;
        const images = ['toit', 'dessus', 'terre', 'local', 'localCao'].filter((k) => S.img[k]).length +
          (S.img.fonct || []).filter((f) => f.img).length;
        return {
          ms, images, crees: compteVues.crees - avant.crees, liberes: compteVues.liberes - avant.liberes,
          encoreVivants: compteVues.vivants.filter((v) => !v.gl.isContextLost()).length,
          noeudsEnPlus: document.querySelectorAll('*').length - avant.noeuds,
        };
      });
      console.log(`capture ${i} : ${r.images} images en ${(r.ms / 1000).toFixed(2)} s ; vues créées ${r.crees}, ` +
        `contextes libérés ${r.liberes}, encore vivants ${r.encoreVivants}, éléments en plus ${r.noeudsEnPlus} ; ` +
        `tas JS ${(await tas()).toFixed(1)} Mio, navigateur ${memoireNavigateur().toFixed(0)} Mio`);
    }
  } finally {
    await navigateur.close();
    await P.arreter(prog);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
