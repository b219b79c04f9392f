// The engine's cost in core.wasm under Node against the same call in the native core: TSMoteur.calculer
// on the example after its recalculation (Monte-Carlo off, cache bypassed), JSON text in and out through
// the export contract on both sides. Prints the median CPU time of each and their ratio.
//   node tools/mesurer-wasm.mjs build/page/core.wasm build/bin/core_bench
import { readFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { chargerCoeur } from '../core/wasm/charger.mjs';

const [cheminWasm, cheminBench] = process.argv.slice(2);
if (!cheminWasm) {
  console.error('usage : node tools/mesurer-wasm.mjs core.wasm [core_bench]');
  process.exit(2);
}
const FOIS = 15;

const appel = await chargerCoeur(cheminWasm);

// The example with the sections its recalculation fixes, and its results: what the engine receives.
const projet = JSON.parse(readFileSync(new URL('../tests/donnees/exemple.tsolar', import.meta.url), 'utf8'));
const { P, R } = JSON.parse(appel('TSApp.recalculer', JSON.stringify([projet, {}])));
const args = JSON.stringify([{ ...projet, ...P }, R, { forcer: true, monteCarlo: false }]);

const mediane = (v) => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];
appel('TSMoteur.calculer', args);
const temps = [];
for (let i = 0; i < FOIS; i++) {
  const debut = process.cpuUsage();
  appel('TSMoteur.calculer', args);
  const d = process.cpuUsage(debut);
  temps.push((d.user + d.system) / 1000);
}
const wasm = mediane(temps);
console.log(`core.wasm (Node)  TSMoteur.calculer : ${wasm.toFixed(1)} ms CPU (médiane de ${FOIS})`);

if (cheminBench) {
  const r = spawnSync(cheminBench, ['--benchmark_filter=^AppelMoteurExemple/', '--benchmark_format=json'],
    { encoding: 'utf8' });
  const ligne = JSON.parse(r.stdout).benchmarks.find((b) => b.aggregate_name === 'median');
  const natif = ligne.cpu_time;
  console.log(`natif             TSMoteur.calculer : ${natif.toFixed(1)} ms CPU (médiane)`);
  console.log(`rapport wasm / natif : ${(wasm / natif).toFixed(2)}`);
}
