'use strict';
/**
 * TSEcranMateriel — the "Matériel" tab's results: the proposal and the notes that justify it, the
 * equipment chosen (panels, inverters, regulator, batteries with the storage balance), the choice of
 * inverters, and the strings with their distribution over the inverters' trackers (`R.chaines.plan`,
 * the one table every document also reads).
 */
globalThis.TSEcranMateriel = (() => {
  const { h } = TSFormat;
  const E = TSEcrans;

  const nomDe = (f) => (f && typeof f === 'object' ? [f.fab, f.mod].filter(Boolean).join(' ') : '');

  /** The proposal in one table: what, model, quantity, rating. */
  function proposition(R) {
    const p = R.prop;
    if (!p || E.nombre(p.kwc) === null) return E.bloc('Proposition', E.vide('La proposition apparaît dès que les besoins et la météo sont connus.'));
    const lignes = [];
    const pan = R.pan || {};
    lignes.push(['Panneaux', nomDe(R.pan) || p.panneau || E.TIRET, E.fmt(p.nPan), `${E.fmt(p.kwc, 2)} kWc${E.nombre(pan.p) ? ` (${E.fmt(pan.p)} Wc l'unité)` : ''}`]);
    const ond = R.ond && (R.ond.unite || R.ond);
    if (ond || p.onduleur) lignes.push(['Onduleurs', nomDe(ond) || p.onduleur, E.fmt(p.nOnd), E.nombre(ond && ond.pac) !== null ? `${E.fmt(ond.pac / 1000, 1)} kW AC l'unité` : '']);
    if (R.reg || p.regulateur) lignes.push(['Régulateur solaire', nomDe(R.reg) || p.regulateur, E.fmt(p.nReg), R.reg && E.nombre(R.reg.ich) !== null ? `${E.fmt(R.reg.ich)} A` : '']);
    if (R.bat || p.batterie) {
      const n = (E.nombre(p.nbS) ?? 1) * (E.nombre(p.nbP) ?? 1);
      lignes.push(['Batteries', nomDe(R.bat) || p.batterie, E.fmt(n), `${E.fmt(p.nbS)} en série × ${E.fmt(p.nbP)} en parallèle, ${E.fmt((E.nombre(p.Ebat) ?? 0) / 1000, 1)} kWh`]);
    }
    const tension = p.ubat === 'AC' ? 'couplage AC (armoires de stockage)' : p.ubat === 'HV' ? 'haute tension' : `${E.fmt(p.ubat)} V`;
    const tete = E.chiffres([
      ['Puissance crête', E.fmt(p.kwc, 2, 'kWc')],
      ['Panneaux', E.fmt(p.nPan)],
      ['Tension du parc', tension],
      ['Stockage', E.nombre(p.Ebat) ? E.fmt(p.Ebat / 1000, 1, 'kWh') : E.TIRET],
    ]);
    const notes = Array.isArray(p.notes) && p.notes.length
      ? `<h3>Justifications</h3><ul class="notes">${p.notes.map((n) => `<li>${h(n)}</li>`).join('')}</ul>`
      : '';
    return E.bloc('Proposition', `${tete}${E.tableau(['Matériel', 'Modèle', 'Quantité', 'Caractéristiques'], lignes, { classe: 'proposition' })}${notes}`);
  }

  /** The inverter choice report: the solution kept, the next ones, the models set aside. */
  function choixOnduleurs(R) {
    const c = R.prop && R.prop.choixOnd;
    if (!c || !c.retenu) return '';
    const ligne = (s, marque) => [{ html: `${marque ? '<b>' : ''}${h(`${E.fmt(s.n)} × ${s.mod ?? ''}`)}${marque ? '</b>' : ''}` },
      E.fmt(s.kwac, 1, 'kW'), E.fmt(s.ratio, 2), E.fmt(s.ecr, 1, '%')];
    const lignes = [ligne(c.retenu, true), ...(Array.isArray(c.autres) ? c.autres : []).map((s) => ligne(s, false))];
    const rejets = Array.isArray(c.rejets) && c.rejets.length ? `<ul class="notes discret">${c.rejets.map((r) => `<li>${h(r)}</li>`).join('')}</ul>` : '';
    const cible = `Cible ${E.fmt(c.cible, 1)} kW AC, rapport DC/AC entre ${E.fmt(c.rMin, 2)} et ${E.fmt(c.rMax, 2)}, écrêtage ${E.fmt(c.ecrMax, 1)} % au plus.`;
    return E.bloc("Choix des onduleurs", `<p class="sous-titre">${h(cible)}</p>${E.tableau(['Solution', 'Puissance AC', 'Rapport DC/AC', 'Écrêtage estimé'], lignes)}${rejets}`);
  }

  /** The storage balance of the engine's single storage rule. */
  function stockage(P, R) {
    if (!R.bat) return '';
    const s = E.appelSur('TSDim.stockageBilan', [P, R]);
    if (!s || E.nombre(s.Edem) === null) return '';
    const etat = s.ok ? E.message('vert', `Marge de ${E.fmt(s.marge, 1)} % sur l'énergie à fournir.`)
      : E.message('rouge', `Stockage insuffisant : il manque ${E.fmt((E.nombre(s.Edem) - (E.nombre(s.Eutile) ?? 0)) / 1000, 1)} kWh utiles.`);
    return E.bloc('Batteries', `${E.chiffres([
      ['Énergie à fournir', E.fmt(s.Edem / 1000, 2, 'kWh')],
      ['Capacité minimale', E.fmt(s.Cmin / 1000, 2, 'kWh')],
      ['Capacité installée', E.fmt(s.inst / 1000, 2, 'kWh')],
      ['Énergie utile', E.fmt(s.Eutile / 1000, 2, 'kWh')],
    ])}<p class="sous-titre">${h(`${s.srcE ?? ''} — ${s.formule ?? ''}`)}</p>${etat}`);
  }

  /** Strings: lengths, voltages and currents, then their distribution over inverters and trackers. */
  function chaines(R) {
    const c = R.chaines;
    if (!c || E.nombre(c.ns) === null) return E.bloc('Chaînes (strings)', E.vide("Les chaînes apparaissent dès qu'un panneau et un onduleur (ou un régulateur) sont choisis."));
    const m = c.mppt || {};
    const tete = E.chiffres([
      ['Modules par chaîne', E.fmt(c.ns)],
      ['Chaînes', E.fmt(c.nStr)],
      ['Panneaux', E.fmt(c.nPan)],
      ['Chaînes par MPPT', E.fmt(c.parMppt)],
      ['Voc à froid', E.fmt(c.voc, 0, 'V')],
      ['Vmp à chaud', E.fmt(c.vmpMin, 0, 'V')],
      ['Isc par MPPT', E.fmt(c.isc, 1, 'A')],
      ['Puissance PV', E.fmt((E.nombre(c.ppv) ?? 0) / 1000, 2, 'kWc')],
    ]);
    const plage = `${m.nom ? `${m.nom} : ` : ''}plage MPPT ${E.fmt(m.min)}–${E.fmt(m.max)} V, ${E.fmt(m.vmax)} V maxi, ${E.fmt(m.n)} MPPT. Températures de calcul : ${E.fmt(c.tmin, 1)} °C mini, ${E.fmt(c.tcmax ?? c.tmax, 1)} °C cellule maxi${c.tsrc ? ` (${c.tsrc})` : ''}.`;
    const lignes = (c.plan && Array.isArray(c.plan.lignes)) ? c.plan.lignes : [];
    const plan = lignes.length
      ? E.tableau(['Onduleur', 'Entrée MPPT', 'Chaînes', 'Modules'], lignes.map((l) => [l.ond, l.mppt, E.fmt(l.chaines), E.fmt(l.modules)]), { classe: 'plan-chaines' })
      : '';
    const fusibles = c.fusibles && c.fusibles.texte ? `<p class="sous-titre">${h(c.fusibles.texte)}</p>` : '';
    const erreurs = (Array.isArray(c.erreurs) ? c.erreurs : []).map((t) => E.message('rouge', t)).join('');
    const notes = (Array.isArray(c.notes) ? c.notes : []).map((t) => E.message('info', t)).join('');
    return E.bloc('Chaînes (strings)', `${tete}<p class="sous-titre">${h(plage)}</p>${plan}${fusibles}${erreurs}${notes}`);
  }

  /** @returns {string} the results part of the tab */
  function resultats(P, R) {
    return `${proposition(R)}${choixOnduleurs(R)}${stockage(P, R)}${chaines(R)}`;
  }

  if (globalThis.TSApp) {
    const { VUES } = TSApp;
    const precedente = VUES.materiel || (() => '');
    VUES.materiel = (S) => E.remplacerBloc(precedente(S), 'Proposition', resultats(S.p, S.R || {}));
  }

  return { resultats, proposition, chaines };
})();
