'use strict';
/** The English interface: whole-text matches only, spaces kept, and the interface's reference pairs. */
const test = require('node:test');
const assert = require('node:assert/strict');
require('./anglais.js');

const { texte, EN } = globalThis.TSAnglais;

test('a text translates only when its whole trimmed text is a key', () => {
  const cas = [
    ['Besoins', 'Loads'],
    ['  Besoins ', '  Loads '],
    ['\n  Dossier final\n', '\n  Final file\n'],
    ['Besoins du client', 'Besoins du client'],
    ['Valider', 'OK'],
    ['Toiture et champ 3D', 'Roof & 3D array'],
    ['Atelier : je câble', 'Workshop: I wire'],
    ['⚡ Besoins', '⚡ Besoins'],
    ['', ''],
    ['12,5 kWh', '12,5 kWh'],
    ['constructor', 'constructor'],
  ];
  for (const [fr, en] of cas) assert.equal(texte(fr), en, JSON.stringify(fr));
});

test('every English text differs from its key or is a shared word, and no key is empty', () => {
  const partages = new Set(['Simulation', 'Import / Export', 'Mode', 'Architecture', 'Protections', 'Batteries', 'Total', 'Obstacle',
    'Logo', 'E-mail', 'Latitude (°)', 'Longitude (°)', 'Altitude (m)', 'Phases', 'Orientation', 'Justifications', 'x (m)', 'z (m)',
    'Rotation (°)', 'Centre']);
  for (const [fr, en] of Object.entries(EN)) {
    assert.ok(fr.trim() === fr && fr, `key ${JSON.stringify(fr)}`);
    assert.ok(en && (en !== fr || partages.has(fr)), `${fr} → ${en}`);
  }
});
