'use strict';
/**
 * TSEcranEconomie — the results of the "Économie" tab: the investment from the priced bill of
 * materials, the quick economy (`R.eco`: yearly saving, payback, cost per kWh), and the engine's
 * economic analysis (`R.moteur.fin`): the scenarios with their net present value, internal rate of
 * return and payback, and the cumulative cash flow of the reference scenario.
 *
 * The quick economy is read as {invest, gainReseau, gainGroupe, gain, retour (years), coutKwh}; a
 * missing or non-numeric figure shows "—".
 */
globalThis.TSEcranEconomie = (() => {
  const { h, nf } = TSFormat;
  const E = TSEcrans;

  const devise = (P, fin) => (fin && fin.param && fin.param.devise) || (P.eco && P.eco.devise) || 'USD';
  const argent = (v, dev) => E.fmt(v, 0, dev);

  /** Investment: the priced bill of materials plus installation, transport and other costs. */
  function investissement(P, R) {
    const chiffrage = E.chiffrer(P, R);
    const eco = P.eco || {};
    const frais = ['pose', 'transport', 'autres'].map((k) => E.nombre(eco[k]) ?? 0);
    return { materiel: chiffrage.total, frais, total: chiffrage.total + frais.reduce((a, b) => a + b, 0) };
  }

  function couts(P, R) {
    const dev = devise(P, R.moteur && R.moteur.fin);
    const inv = investissement(P, R);
    const q = R.eco || {};
    const retour = E.nombre(q.retour);
    return E.bloc('Coûts et retour sur investissement', E.chiffres([
      ['Matériel (nomenclature)', argent(inv.materiel, dev)],
      ['Pose, transport et autres', argent(inv.frais.reduce((a, b) => a + b, 0), dev)],
      ['Investissement', argent(E.nombre(q.invest) ?? inv.total, dev)],
      ['Économie par an', argent(q.gain, dev)],
      ['Temps de retour', retour === null ? E.TIRET : `${nf(retour, 1)} ans`],
      ['Coût du kWh sur 25 ans', E.fmt(q.coutKwh, 3, dev)],
    ]));
  }

  /** Payback text: years with one decimal, "> n ans" when the study never pays back. */
  function texteRetour(v, duree) {
    const n = E.nombre(v);
    return n === null ? `> ${E.fmt(duree ?? 25)} ans` : `${nf(n, 1)} ans`;
  }

  function scenarios(P, fin) {
    const liste = Array.isArray(fin.scenarios) ? fin.scenarios : [];
    if (!liste.length) return '';
    const dev = devise(P, fin);
    const duree = fin.param && fin.param.duree;
    const lignes = liste.map((s) => {
      const f = s.eco || {};
      const gras = (t) => (s.id === fin.reference ? { html: `<b>${h(t)}</b>` } : t);
      return [gras(s.nom), argent(s.capex, dev), E.pct(s.autoconso, 0), E.pct(s.autonomie, 0),
        argent(f.gain1, dev), argent(f.van, dev), E.nombre(f.tri) === null ? E.TIRET : E.pct(f.tri, 1),
        texteRetour(f.retour, duree), E.fmt(f.coe, 3)];
    });
    // Each scenario's investment is a sum; the study's cost estimate (with its source) is `fin.capex`.
    const source = fin.capex && fin.capex.src ? `<p class="sous-titre">${h(`Investissement : ${fin.capex.src}. Montants en ${dev}.`)}</p>` : '';
    return E.bloc('Scénarios', `${source}${E.tableau(['Scénario', 'Investissement', 'Autoconsommation', 'Autonomie', 'Gain 1re année',
      'VAN', 'TRI', 'Retour', `Coût du kWh (${dev})`], lignes, { classe: 'scenarios' })}`);
  }

  /** The reference scenario's key figures and cumulative cash flow, year by year. */
  function flux(P, fin) {
    const ref = (Array.isArray(fin.scenarios) ? fin.scenarios : []).find((s) => s.id === fin.reference) || (fin.scenarios || [])[0];
    const f = ref && ref.eco;
    if (!f) return '';
    const dev = devise(P, fin);
    const annees = Array.isArray(f.annees) ? f.annees : [];
    const tete = E.chiffres([
      ['Valeur actuelle nette (VAN)', argent(f.van, dev)],
      ['Taux de rendement interne (TRI)', E.nombre(f.tri) === null ? E.TIRET : E.pct(f.tri, 1)],
      ['Temps de retour', texteRetour(f.retour, fin.param && fin.param.duree)],
      ['Retour actualisé', texteRetour(f.retourActualise, fin.param && fin.param.duree)],
    ]);
    const graphe = annees.length
      ? E.barres(annees.map((a) => String(a.an)), [{ nom: `Flux cumulé (${dev})`, valeurs: annees.map((a) => a.cumul) }], 'Flux de trésorerie cumulés')
      : '';
    return E.bloc(`Flux de trésorerie : ${ref.nom || ''}`, `${tete}${graphe}`);
  }

  function analyse(P, R) {
    const fin = R.moteur && R.moteur.fin;
    if (!fin) return E.bloc('Analyse sur la durée de vie', E.vide("L'analyse économique apparaît dès que la simulation 8 760 h a tourné."));
    return `${flux(P, fin)}${scenarios(P, fin)}`;
  }

  /** @returns {string} the results part of the tab */
  function resultats(P, R) {
    return `${couts(P, R)}${analyse(P, R)}`;
  }

  if (globalThis.TSApp) {
    const { VUES } = TSApp;
    const precedente = VUES.economie || (() => '');
    VUES.economie = (S) => E.remplacerBloc(precedente(S), 'Bilan économique',
      `${resultats(S.p, S.R || {})}${globalThis.TSMoteurUI ? TSMoteurUI.economie(S) : ''}`);
  }

  return { resultats, investissement, texteRetour };
})();
