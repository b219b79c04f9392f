'use strict';
/**
 * TSEcranSimulation — the "Simulation" tab: the engine's year (`R.moteur`: production, performance
 * ratio, monthly bars, loss cascade; with storage the state of charge over the rainy week and the
 * generator's fuel), the typical day of the battery bank (`R.sim`) and the appliance test.
 *
 * The typical day is read as {m, heures: [{h, pv, conso, soc, reseau, groupe, nonServi, perdu}] (W and
 * fraction of charge), totaux, socMin, profondeur, cyclesAn, autonomieH}.
 */
globalThis.TSEcranSimulation = (() => {
  const { h } = TSFormat;
  const E = TSEcrans;
  const MOIS = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];
  const ATTENTE = 'Le calcul se fait dès que le champ et l\'onduleur sont dimensionnés.';

  const liste = (v) => (Array.isArray(v) ? v : []);

  // ---- engine year -----------------------------------------------------------------------------------

  function production(M) {
    const p = M.prod;
    const dc = Boolean(p.dc || (M.couplage && M.couplage.mode === 'DC'));
    const inc = p.incertitude || {};
    const tete = E.chiffres([
      [dc ? 'Énergie solaire disponible (P50)' : 'Production AC (P50)', E.fmt(p.eGrid, 0, 'kWh/an')],
      ['Productible spécifique', E.fmt(p.specifique, 0, 'kWh/kWc')],
      ['Indice de performance (PR)', E.pct(p.pr)],
      ['P90', E.fmt(inc.p90, 0, 'kWh/an')],
      [dc ? 'Limite PV du chargeur' : 'Écrêtage', E.fmt(p.ecretagePct, 1, '%')],
      ['Température de cellule maxi', E.fmt(p.tcMax, 1, '°C')],
    ]);
    const mois = liste(p.mois);
    const barres = mois.length === 12
      ? E.barres(MOIS, [{ nom: 'E_Grid (kWh)', valeurs: mois.map((m) => m && m.egrid) }], 'Production mensuelle')
      : '';
    const couplage = M.couplage && M.couplage.txt ? `<p class="sous-titre">${h(M.couplage.txt)}</p>` : '';
    return E.bloc("Production sur l'année", `${couplage}${tete}${barres}`);
  }

  /** The loss cascade: [label, value or null, unit, relative % or null] rows; losses as bars. */
  function cascade(M) {
    const lignes = liste(M.cascade).filter(Array.isArray);
    if (!lignes.length) return '';
    const corps = lignes.map(([libelle, valeur, unite, relatif]) => {
      const r = E.nombre(relatif);
      const classe = r === null ? 'etape' : r < 0 ? 'perte' : 'gain';
      return [
        r === null ? { html: `<b>${h(libelle)}</b>` } : libelle,
        E.nombre(valeur) === null ? '' : `${E.fmt(valeur, 0)} ${unite ?? ''}`.trim(),
        r === null ? '' : `${r > 0 ? '+' : ''}${E.fmt(r, 1)} %`,
        { html: r === null ? '' : E.jauge(r / 20, classe) },
      ];
    });
    return E.bloc('Pertes sur l\'année', E.tableau(['Étape', 'Valeur', 'Écart', ''], corps, { classe: 'cascade' }));
  }

  /** Storage and generator over the year, and the state of charge of the rainy week. */
  function stockage(M) {
    const hyb = M.hyb;
    if (!hyb || !hyb.resultat) return '';
    const t = hyb.resultat;
    const vie = hyb.vie || {};
    const tete = E.chiffres([
      ['Fraction solaire', E.pct(t.fractionSolaire)],
      ['Achats au réseau', E.fmt(t.achat, 0, 'kWh/an')],
      ['Groupe électrogène', E.fmt(t.heuresGE, 0, 'h/an')],
      ['Carburant', E.fmt(t.litres, 0, 'L/an')],
      ['Énergie non fournie', E.fmt(t.ens, 0, 'kWh/an')],
      ['Cycles équivalents par an', E.fmt(vie.cyclesEq, 0)],
      ['Remplacement des batteries', typeof vie.remplacement === 'number' ? `année ${E.fmt(vie.remplacement)}` : String(vie.remplacement ?? E.TIRET)],
    ]);
    const semaine = hyb.extraits && hyb.extraits.pluie && liste(hyb.extraits.pluie.h);
    const soc = semaine && semaine.length
      ? E.courbes(semaine.map((_, i) => (i % 24 === 12 ? `jour ${(i - 12) / 24 + 1}` : '')), [
        { nom: 'État de charge (%)', valeurs: semaine.map((r) => (E.nombre(r && r.soc) === null ? null : r.soc * 100)) },
      ], 'État de charge pendant la semaine de pluie')
      : '';
    const mensuel = liste(hyb.mensuel);
    const groupe = mensuel.length === 12 && mensuel.some((m) => E.nombre(m && m.ge) > 0)
      ? E.barres(MOIS, [{ nom: 'Groupe (kWh)', valeurs: mensuel.map((m) => m && m.ge) }], 'Énergie du groupe par mois')
      : '';
    return E.bloc('Stockage, réseau et groupe', `${tete}${soc ? `<h3>Semaine de pluie</h3>${soc}` : ''}${groupe ? `<h3>Groupe électrogène par mois</h3>${groupe}` : ''}`);
  }

  function moteur(R) {
    const M = R.moteur;
    const erreurs = liste(M && M.erreurs).map((e) => E.message('rouge', `Moteur de calcul : ${e}`)).join('');
    if (!M || !M.prod) return E.bloc("Production sur l'année", `${erreurs}${E.vide(ATTENTE)}`);
    return `${erreurs}${production(M)}${cascade(M)}${stockage(M)}`;
  }

  // ---- typical day and appliance test ---------------------------------------------------------------

  function selecteurMois(S) {
    const choisi = S.simMois ?? '';
    const options = [['', 'Mois le moins ensoleillé'], ...MOIS.map((m, i) => [String(i), m])]
      .map(([v, t]) => `<option value="${v}"${String(choisi) === v ? ' selected' : ''}>${h(t)}</option>`).join('');
    return `<label class="champ en-ligne"><span>Mois</span><select data-act-ch="simMois">${options}</select></label>`;
  }

  function journeeType(S, R) {
    const sim = R.sim;
    const heures = sim && liste(sim.heures);
    if (!heures || !heures.length) return E.bloc('Journée type', `${selecteurMois(S)}${E.vide(ATTENTE)}`);
    const etiquettes = heures.map((r, i) => `${E.nombre(r && r.h) ?? i} h`);
    // Once the engine ran, its year gives the production shown everywhere: the typical day keeps its battery.
    const avecMoteur = Boolean(R.moteur && R.moteur.prod);
    const puissances = avecMoteur ? '' : E.courbes(etiquettes, [
      { nom: 'Production PV (W)', valeurs: heures.map((r) => r && r.pv) },
      { nom: 'Consommation (W)', valeurs: heures.map((r) => r && r.conso) },
    ], 'Journée type : production et consommation');
    const charge = E.courbes(etiquettes, [
      { nom: 'État de charge (%)', valeurs: heures.map((r) => (E.nombre(r && r.soc) === null ? null : r.soc * 100)) },
    ], 'Journée type : état de charge');
    const t = sim.totaux || {};
    const mois = E.nombre(sim.m);
    const tete = E.chiffres([
      ['Mois simulé', mois === null ? E.TIRET : MOIS[mois] || E.TIRET],
      ...(avecMoteur ? [] : [['Production PV', E.fmt(t.pv, 0, 'Wh')]]),
      ['Consommation', E.fmt(t.conso, 0, 'Wh')],
      ['Réseau', E.fmt(t.reseau, 0, 'Wh')],
      ['Groupe', E.fmt(t.groupe, 0, 'Wh')],
      ['Non fourni', E.fmt(t.nonServi, 0, 'Wh')],
      ['Perdu (batterie pleine)', E.fmt(t.perdu, 0, 'Wh')],
      ['Charge mini', E.pct(sim.socMin, 0)],
      ['Cycles par an', E.fmt(sim.cyclesAn, 0)],
      ['Autonomie', E.fmt(sim.autonomieH, 1, 'h')],
    ]);
    return E.bloc('Journée type', `${selecteurMois(S)}${tete}${puissances}${charge}`);
  }

  /** The PV power of the typical day at an hour, W. */
  function pvA(R, heure) {
    const ligne = liste(R.sim && R.sim.heures).find((r) => E.nombre(r && r.h) === Math.floor(heure));
    return E.nombre(ligne && ligne.pv) ?? 0;
  }

  /** A message of the appliance test: {niveau, txt} or [niveau, txt]. */
  function messageEssai(m) {
    const [niveau, texte] = Array.isArray(m) ? m : [m && m.niveau, m && m.txt];
    return E.message(['rouge', 'orange', 'vert'].includes(niveau) ? niveau : 'info', texte);
  }

  /** The hour of the day the appliances are tried at (the 3D view's hour, 6 h to 18 h). */
  function selecteurHeure(S) {
    const courante = E.nombre(S.heure) ?? 12;
    const options = Array.from({ length: 25 }, (_, i) => 6 + i / 2)
      .map((v) => `<option value="${v}"${v === courante ? ' selected' : ''}>${h(`${Math.floor(v)} h ${v % 1 ? '30' : '00'}`)}</option>`).join('');
    return `<label class="champ en-ligne"><span>Heure de l'essai</span><select data-act-ch="heureSim">${options}</select></label>`;
  }

  function essai(S) {
    const charges = liste(S.p.besoins);
    if (!charges.length) return E.bloc('Brancher des appareils (essai)', E.vide('Ajoutez des appareils dans l\'onglet Besoins pour les essayer.'));
    const cases = charges.map((c, i) =>
      `<label class="case"><input type="checkbox" data-essai="${i}"${S.essai && S.essai[i] ? ' checked' : ''}> ${h(c.nom)} <small>${h(`${E.fmt(c.w)} W × ${E.fmt(c.qte)}`)}</small></label>`).join('');
    const allumees = charges.filter((_, i) => S.essai && S.essai[i]);
    let messages = '';
    if (allumees.length) {
      const heure = E.nombre(S.heure) ?? 12;
      const reponse = E.appelSur('TSDim.essaiAppareils', [S.p, allumees, heure, pvA(S.R || {}, heure)]);
      messages = Array.isArray(reponse) ? reponse.map(messageEssai).join('') : E.vide("Le test des appareils n'est pas disponible pour ce projet.");
    }
    return E.bloc('Brancher des appareils (essai)', `${selecteurHeure(S)}<div class="cases">${cases}</div>${messages}`);
  }

  // ---- Monte-Carlo years of a random grid ------------------------------------------------------------

  /** Summary of the random years drawn, or the button that draws them. */
  function monteCarlo(S) {
    const M = S.R && S.R.moteur;
    if (!M || !M.hyb) return '';
    const mc = S.monteCarlo;
    let corps;
    if (mc && mc.enCours) corps = `<p class="vide">Tirage de 100 années de coupures aléatoires…</p>`;
    else if (mc && mc.resume) {
      const r = mc.resume;
      const ligne = (nom, x, unite, d = 0) => [nom, E.fmt(x && x.moyenne, d, unite), E.fmt(x && x.p90, d, unite), E.fmt(x && x.max, d, unite)];
      corps = `${E.tableau(['Sur ' + E.fmt(r.n) + ' années', 'Moyenne', 'P90', 'Pire année'], [
        ligne('Énergie non fournie', r.ens, 'kWh'), ligne('Heures de groupe', r.heuresGE, 'h'),
        ligne('Carburant', r.litres, 'L'), ligne('Probabilité de défaillance (LOLP)', r.lolp, '', 3),
      ])}<p class="aide">${h(E.fmt(r.anneesAvecEns))} année(s) avec de l'énergie non fournie ; calcul en ${h(E.fmt(mc.ms))} ms.</p>`;
    } else if (mc && mc.message) corps = `<p class="vide">${h(mc.message)}</p>`;
    else corps = '<p class="aide">Tire au sort 100 années de coupures du réseau pour voir la dispersion de l\'énergie non fournie et du carburant.</p>';
    const bouton = `<button type="button" class="btn" data-act="monteCarlo"${mc && mc.enCours ? ' disabled' : ''}>Lancer 100 années aléatoires</button>`;
    return E.bloc('Années aléatoires (Monte-Carlo)', `${corps}<p>${bouton}</p>`);
  }

  /**
   * Runs the engine with the Monte-Carlo years once the page has shown that it is working (the years are
   * bounded to 100, a fraction of a second in the engine), then shows their summary.
   */
  function lancerMonteCarlo() {
    const S = TSApp.S;
    S.monteCarlo = { enCours: true };
    TSApp.render();
    setTimeout(() => {
      const debut = performance.now();
      const m = E.appelSur('TSMoteur.calculer', [S.p, S.R, { monteCarlo: true, series: false }]);
      const resume = m && m.hyb && m.hyb.monteCarlo;
      S.monteCarlo = resume
        ? { resume, ms: Math.round(performance.now() - debut) }
        : { message: "Le réseau de ce projet n'a pas de coupures aléatoires : il n'y a rien à tirer au sort." };
      TSApp.render();
    }, 30);
  }

  /** @returns {string} the tab's content */
  function vue(S) {
    const R = S.R || {};
    const ui = globalThis.TSMoteurUI;
    // Pumping is read from the engine's year alone: no typical-day card beside it.
    const pompage = Boolean(R.moteur && R.moteur.pomp);
    return `${ui ? ui.avant(S) : ''}${moteur(R)}${ui ? ui.apres(S) : ''}${monteCarlo(S)}${pompage ? '' : journeeType(S, R)}${essai(S)}`;
  }

  if (globalThis.TSApp) TSApp.ACT.monteCarlo = lancerMonteCarlo;

  if (globalThis.TSApp) {
    TSApp.VUES.simulation = (S) => E.cadre('simulation', vue(S));
    TSApp.ACT.heureSim = (el) => {
      const v = Number(el.value);
      if (!Number.isFinite(v)) return;
      TSApp.S.heure = Math.min(18, Math.max(6, v));
      TSApp.render();
    };
  }

  return { vue, cascade, pvA };
})();
