'use strict';
/**
 * Test helper (Node only): loads the result screens into this process beside a small stand-in of the
 * shell (views with the shell's waiting blocks, actions, state) and of the engine (a table of answers
 * by entry name), and gives the example results object of the tests.
 */
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const { etatEssai } = require('../shell/contrat-essai.js');

const RACINE = path.join(__dirname, '..');
const SCRIPTS = ['commun.js', 'besoins.js', 'materiel.js', 'cablage.js', 'simulation.js', 'nomenclature.js', 'economie.js'];

function executer(fichier) {
  vm.runInThisContext(fs.readFileSync(fichier, 'utf8'), { filename: fichier });
}

/** The results of a test project as the core computed them (default the example), a fresh copy each time. */
function exempleR(nom = 'exemple') {
  return etatEssai(nom).R;
}

/** Engine answers by entry name: a function of the arguments, or a value; unknown entries are refused. */
const reponses = {};

/**
 * Installs the stand-ins and loads the screens once.
 * @returns {{TSApp: any, reponses: Record<string, any>}}
 */
function charger() {
  if (globalThis.TSEcrans) return { TSApp: globalThis.TSApp, reponses };
  executer(path.join(RACINE, 'shell', 'format.js'));
  const { h } = globalThis.TSFormat;
  globalThis.TSCore = {
    appel(nom, args) {
      if (!(nom in reponses)) return { erreur: `appel inconnu : ${nom}` };
      const r = reponses[nom];
      return typeof r === 'function' ? r(...args) : r;
    },
  };
  globalThis.TSData = {
    APPAREILS: [
      { id: 'a4', cat: 'Froid', nom: 'Réfrigérateur <A+>', w: 150, pic: 5, h: 10, nuit: 0.5, dc: false },
      { id: 'a3', cat: 'Éclairage', nom: 'Lampe LED 12 V DC 5 W', w: 5, pic: 1, h: 6, nuit: 0.8, dc: true },
    ],
  };
  // The engine's price rule, on a tiny indicative table: typed price, else the record the line names,
  // else the indicative price.
  reponses['TSDim.prixLigne'] = (P, R, ligne) => {
    const saisi = Number(P.eco && P.eco.prix && P.eco.prix[ligne.nom]) || 0;
    if (saisi) return { prix: saisi, source: 'saisi' };
    const aUnPrix = (f) => f && Object.keys(f).includes('prix') && Number(f.prix) > 0;
    const fiche = [R.pan, R.ond && (R.ond.unite || R.ond), R.bat, R.reg]
      .find((f) => aUnPrix(f) && ligne.nom.includes(f.mod));
    if (fiche) return { prix: Number(fiche.prix), source: 'fiche' };
    return /disjoncteur/i.test(ligne.nom) ? { prix: 91, source: 'indicatif' } : { prix: 0, source: 'aucun' };
  };
  const attente = (titre) => `<div class="bloc"><h2>${h(titre)}</h2><p class="vide">…</p></div>`;
  const cadre = (id, contenu) => `<section class="cadre-onglet"><h1>${h(id)}</h1>${contenu}</section>`;
  globalThis.TSVues = { cadre };
  const telechargements = [];
  globalThis.TSApp = {
    S: { p: {}, R: {}, essai: {}, heure: 12, simMois: null },
    VUES: {
      besoins: () => cadre('besoins', '<table class="table charges"></table>'),
      materiel: () => cadre('materiel', `<div class="bloc"><h2>Choix du matériel</h2></div>${attente('Proposition')}`),
      cablage: () => cadre('cablage', `<div class="bloc"><h2>Longueurs de câbles</h2></div>${attente('Câbles, protections et schémas')}`),
      economie: () => cadre('economie', `<div class="bloc"><h2>Prix et coûts</h2></div>${attente('Bilan économique')}`),
    },
    ACT: {},
    recalcs: 0,
    recalc() { this.recalcs += 1; },
    render() {},
    nomF: (prefixe) => `${prefixe}_projet`,
    telecharger: (nom, texte, type) => telechargements.push({ nom, texte, type }),
    telechargements,
  };
  for (const nom of SCRIPTS) executer(path.join(__dirname, nom));
  return { TSApp: globalThis.TSApp, reponses };
}

module.exports = { charger, exempleR };
