'use strict';
/**
 * The exchange files as the page hands them to the save dialog, written by the engine (answered by the
 * build's CLI) and read back by independent readers: Debian's python3-ezdxf for the DXF plan, the Khronos
 * glTF validator (npm) for the GLB, a small OBJ reader, the engine's own zip and XLSX readers.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const { spawnSync } = require('node:child_process');
const validateur = require('gltf-validator');
const { chargerScripts } = require('../shell/charger-essai.js');
const { NOMS, etatEssai, coeurNatif } = require('../shell/contrat-essai.js');

globalThis.TSCore = coeurNatif;
chargerScripts('format.js');
const executer = (f) => vm.runInThisContext(fs.readFileSync(path.join(__dirname, '..', f), 'utf8'), { filename: f });
['schema/dxf.js', 'g3/math.js', 'g3/maillage.js', 'scene/batiment3d.js', 'scene/obstacles3d.js', 'scene/panneaux3d.js',
  'scene/equipements3d.js', 'scene/lampadaires3d.js', 'scene/scene.js', 'ecrans/echanges.js'].forEach(executer);
const { TSEchanges, TSScene, TSPanneaux3D, G3 } = globalThis;
G3.labelCanvas = (lignes) => ({ lignes });
TSPanneaux3D.texPanneau = () => null; // a canvas texture: the exports carry colours, not textures

const octetsDe = async (blob) => new Uint8Array(await blob.arrayBuffer());

/** The scene of a project as a viewer would hold it: every mesh the scene adds, visible. */
function scene(P, R) {
  const vw = {
    objs: [],
    clear() { this.objs = []; },
    add(mb, info = {}) {
      const o = { visible: true, info, off: [0, 0, 0], export: info.noExport ? null : { pos: mb.pos, nor: mb.nor, col: mb.col } };
      this.objs.push(o);
      return o;
    },
  };
  return TSScene.construire(vw, P, R);
}

test('the panel plan of every test project loads in ezdxf with its five layers, one outline per panel', () => {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'plan-dxf-'));
  const attendus = {};
  for (const nom of NOMS) {
    const { P, R } = etatEssai(nom);
    const texte = TSEchanges.dxf(P, R);
    assert.doesNotMatch(texte, /NaN|undefined|\$INSUNITS/, nom);
    assert.match(texte, /\$DWGCODEPAGE\r\n {2}3\r\nANSI_1252\r\n/, nom);
    fs.writeFileSync(path.join(dossier, `${nom}.dxf`), texte, 'latin1');
    attendus[nom] = (R.calepinage?.panneaux || []).length;
  }
  const lecteur = `
import ezdxf, json, sys, os
sortie = {}
for f in sorted(os.listdir(sys.argv[1])):
    d = ezdxf.readfile(os.path.join(sys.argv[1], f))
    m = d.modelspace()
    sortie[f[:-4]] = {'version': d.dxfversion, 'calques': sorted(l.dxf.name for l in d.layers),
        'panneaux': len(m.query('POLYLINE[layer=="PANNEAUX"]')), 'reperes': len(m.query('TEXT[layer=="REPERES"]')),
        'cartouche': [t.dxf.text for t in m.query('TEXT[layer=="CARTOUCHE"]')]}
print(json.dumps(sortie))`;
  const r = spawnSync('/usr/bin/python3', ['-c', lecteur, dossier], { encoding: 'utf8', maxBuffer: 64 << 20 });
  fs.rmSync(dossier, { recursive: true, force: true });
  assert.equal(r.status, 0, r.stderr);
  const lus = JSON.parse(r.stdout);
  for (const nom of NOMS) {
    const lu = lus[nom];
    assert.equal(lu.version, 'AC1009', nom);
    for (const calque of ['BATIMENT', 'PANNEAUX', 'REPERES', 'OBSTACLES', 'CARTOUCHE']) assert.ok(lu.calques.includes(calque), `${nom} : ${calque}`);
    assert.equal(lu.panneaux, attendus[nom], nom);
    assert.equal(lu.reperes, attendus[nom], nom);
    assert.match(lu.cartouche[0], /implantation des panneaux \\U\+2013 Tessaro 3D Solar \(VELDORA GROUP\)$/, nom);
    assert.match(lu.cartouche[1], new RegExp(`^${attendus[nom]} panneaux .* unit\\\\U\\+00E9s : m\\\\U\\+00E8tres`), nom);
  }
});

test('the example scene: GLB valid for the glTF validator, STL of 84 + 50 bytes per triangle, OBJ and MTL that agree', async () => {
  const { P, R } = etatEssai('exemple');
  const vw = scene(P, R);
  const maillages = TSEchanges.maillages(vw);
  assert.ok(maillages.length > 5);
  const triangles = maillages.reduce((n, m) => n + Math.floor(m.pos.length / 9), 0);

  const glb = await octetsDe(TSEchanges.glb(vw));
  const rapport = await validateur.validateBytes(glb);
  assert.equal(rapport.issues.numErrors, 0, JSON.stringify(rapport.issues.messages.slice(0, 5)));
  assert.equal(rapport.info.totalVertexCount, triangles * 3);

  const stl = await octetsDe(TSEchanges.stl(vw));
  assert.equal(stl.length, 84 + 50 * triangles);
  assert.equal(new DataView(stl.buffer).getUint32(80, true), triangles);

  const membres = await TSEchanges.zipLire(await octetsDe(TSEchanges.obj(vw, 'scene')));
  assert.deepEqual(Object.keys(membres).sort(), ['scene.mtl', 'scene.obj']);
  const obj = new TextDecoder().decode(membres['scene.obj']);
  const mtl = new TextDecoder().decode(membres['scene.mtl']);
  assert.match(obj, /^mtllib scene\.mtl$/m);
  const definis = new Set([...mtl.matchAll(/^newmtl (\S+)$/gm)].map((m) => m[1]));
  const utilises = [...obj.matchAll(/^usemtl (\S+)$/gm)].map((m) => m[1]);
  assert.ok(utilises.length > 0 && utilises.every((m) => definis.has(m)));
  const sommets = (obj.match(/^v /gm) || []).length;
  const faces = [...obj.matchAll(/^f (\d+) (\d+) (\d+)$/gm)];
  assert.equal(faces.length, triangles);
  assert.ok(faces.every((f) => f.slice(1).every((i) => Number(i) >= 1 && Number(i) <= sommets)));
});

test('workbooks and zips handed to the save dialog read back the same', async () => {
  const lignes = [['Heure', 'Production (kWh)', 'Cumul'], [0, 1.5, { f: 'B2', v: 1.5 }], [1, 2, { f: 'C2+B3', v: 3.5 }]];
  const classeur = TSEchanges.xlsx([{ nom: 'Production', lignes }], 'Essai');
  assert.equal(classeur.type, 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet');
  assert.deepEqual(await TSEchanges.lireXlsx(await octetsDe(classeur)), [lignes[0], [0, 1.5, 1.5], [1, 2, 3.5]]);
  const image = Uint8Array.from({ length: 3000 }, (_, i) => (i * 7919) % 256);
  const zip = TSEchanges.zipEcrire([{ nom: 'notes/é.txt', data: 'Bonjour ' }, { nom: 'image.bin', data: image }]);
  assert.equal(zip.type, 'application/zip');
  const membres = await TSEchanges.zipLire(await octetsDe(zip));
  assert.equal(new TextDecoder().decode(membres['notes/é.txt']), 'Bonjour ');
  assert.deepEqual(membres['image.bin'], image);
  await assert.rejects(TSEchanges.zipLire(new Uint8Array(40)), /Fichier ZIP \/ XLSX illisible/);
});
