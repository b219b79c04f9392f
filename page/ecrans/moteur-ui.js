'use strict';
/**
 * TSMoteurUI — the hourly engine on the result tabs: the weather card of the Simulation tab and its actions,
 * the P50/P90 section, the pumping card, the comparisons with a PVsyst report (PDF or text) and a HOMER hourly
 * export (CSV), the Economy tab's financing, carbon and optimisation, the Cabling tab's electrical note and the
 * Dossier tab's annex card. Everything shown is read from `R.moteur`; the comparisons are the engine's
 * (`TSValidation.*`), stored in the project's `validation` record, so the dossier prints the same rows.
 *
 * The page only extracts the text items of a PDF report with pdf.js (bundled, script evaluation off, its worker
 * code run in the page).
 */
globalThis.TSMoteurUI = (() => {
  const { h, nf } = TSFormat;
  const E = TSEcrans;
  const D = TSMoteurDoc;

  const SANS_SITE = "Choisissez d'abord le lieu (onglet Site et météo).";
  const MAX_PAGES = 12;
  const liste = (v) => (Array.isArray(v) ? v : []);
  const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : null);
  const bouton = (act, texte, classe = 'btn') => `<button type="button" class="${classe}" data-act="${h(act)}">${h(texte)}</button>`;
  const fichier = (act, texte, accept) =>
    `<label class="btn">${h(texte)} <input type="file" accept="${h(accept)}" hidden data-act-ch="${h(act)}"></label>`;
  const aujourdhui = () => new Date().toISOString().slice(0, 10);
  const detail = (e) => (e && e.message ? e.message : String(e));

  // ---- comparisons ------------------------------------------------------------------------------------------

  /** The text items of the first 12 pages of a PDF: {str, x, y, page} (PDF coordinates, y upwards). */
  async function itemsDuPdf(octets) {
    const tache = pdfjsLib.getDocument({ data: octets, isEvalSupported: false, useWorkerFetch: false, disableFontFace: true });
    const doc = await tache.promise;
    const items = [];
    try {
      for (let n = 1; n <= Math.min(MAX_PAGES, doc.numPages); n += 1) {
        const contenu = await (await doc.getPage(n)).getTextContent();
        for (const it of contenu.items) if (it.str && it.str.trim()) items.push({ str: it.str, x: it.transform[4], y: it.transform[5], page: n });
      }
    } finally {
      await doc.destroy();
    }
    return items;
  }

  /** A refusal of the engine as an Error carrying its French text. */
  function resultat(r) {
    if (!r || r.erreur) throw new Error(r ? r.erreur : 'réponse vide du moteur');
    return r;
  }

  /**
   * Compares a PVsyst report (text, or the text items of its PDF) with the engine's production and stores it.
   * @param {object} P @param {object} R @param {string|object[]} source @param {string} nom
   */
  function enregistrerPVsyst(P, R, source, nom) {
    const prod = R.moteur && R.moteur.prod;
    if (!prod) throw new Error("Lancez d'abord la simulation 8 760 h (projet dimensionné).");
    // Only what the comparison reads crosses to the engine, not the hourly series.
    const r = resultat(TSCore.appel('TSValidation.pvsyst', [source, { kwc: prod.kwc, pr: prod.pr, mois: prod.mois }]));
    P.validation = { ...(P.validation || {}), pvsyst: { fichier: nom, date: aujourdhui(), lignes: r.lignes, mois: r.mois, conclusion: r.conclusion } };
    return 'Comparaison avec PVsyst terminée.';
  }

  /** Compares a HOMER hourly export with the engine's results and stores it. */
  function enregistrerHOMER(P, R, csv, nom) {
    if (!R.moteur || !R.moteur.prod) throw new Error("Lancez d'abord la simulation 8 760 h.");
    const M = E.avecSeries(R).moteur;
    const hyb = M.hyb && { resultat: M.hyb.resultat, soc: M.hyb.soc };
    const r = resultat(TSCore.appel('TSValidation.homer', [csv, { prod: { eGrid: M.prod.eGrid }, ...(hyb ? { hyb } : {}) }]));
    P.validation = { ...(P.validation || {}), homer: { fichier: nom, date: aujourdhui(), lignes: r.lignes, conclusion: r.conclusion } };
    return 'Comparaison avec HOMER terminée.';
  }

  /** Replaces the monthly weather by the compared report's and drops the hourly series (one undoable step). */
  function meteoDuRapport(P) {
    const m = resultat(TSCore.appel('TSValidation.meteoPVsyst', [(P.validation && P.validation.pvsyst) || {}]));
    const meteo = { ...(P.meteo || {}), source: m.source, nom: m.nom, date: aujourdhui(), ghi: m.ghi };
    for (const cle of ['t', 'tmin', 'tmax']) if (m[cle]) meteo[cle] = m[cle];
    delete meteo.horaire;
    meteo.serieAuto = false;
    P.meteo = meteo;
    return 'Météo du rapport PVsyst appliquée : relancez la comparaison avec le même rapport.';
  }

  const ecartHtml = (v) => {
    if (num(v) === null) return E.TIRET;
    const texte = `${v < 0 ? '−' : '+'}${nf(Math.abs(v), 1)} %`;
    return { html: `<span class="${Math.abs(v) <= 3 ? 'ok' : 'alerte'}">${h(texte)}</span>` };
  };

  function cartePVsyst(P) {
    const c = P.validation && P.validation.pvsyst;
    const entree = fichier('m8PVsyst', c ? 'Comparer un autre rapport…' : 'Comparer avec PVsyst…', '.pdf,.txt,application/pdf,text/plain');
    if (!c) return E.bloc('Comparaison avec PVsyst', `<p class="aide">Rapport de simulation PVsyst (PDF ou texte) avec le tableau « Balances and main results ».</p><p>${entree}</p>`);
    const lignes = liste(c.lignes).map((l) => [l.nom, E.fmt(l.pvsyst, l.col === 'PR' ? 3 : 1), E.fmt(l.tessaro, l.col === 'PR' ? 3 : 1), ecartHtml(l.ecart),
      l.ecartMois === null || l.ecartMois === undefined ? E.TIRET : ecartHtml(l.ecartMois)]);
    return E.bloc('Comparaison avec PVsyst', `<p class="sous-titre">${h(`${c.fichier || ''} – ${c.date || ''}`)}</p>` +
      E.tableau(['Grandeur', 'PVsyst', 'Tessaro', 'Écart annuel', 'Plus grand écart mensuel'], lignes, { classe: 'validation' }) +
      `<p>${h(c.conclusion || '')}</p><p>${entree} ${bouton('m8MeteoPVsyst', 'Prendre la météo mensuelle du rapport')} ${bouton('m8PVsystSuppr', 'Supprimer la comparaison')}</p>`);
  }

  function carteHOMER(P) {
    const c = P.validation && P.validation.homer;
    const entree = fichier('m8HOMER', c ? 'Comparer un autre export…' : 'Comparer avec HOMER…', '.csv,.txt,text/csv');
    if (!c) return E.bloc('Comparaison avec HOMER', `<p class="aide">Série horaire exportée de HOMER (Results → Time Series → Export), 8 760 lignes.</p><p>${entree}</p>`);
    const lignes = liste(c.lignes).map((l) => [l.nom, E.fmt(l.homer, 1), E.fmt(l.tessaro, 1), ecartHtml(l.ecart)]);
    return E.bloc('Comparaison avec HOMER', `<p class="sous-titre">${h(`${c.fichier || ''} – ${c.date || ''}`)}</p>` +
      E.tableau(['Grandeur', 'HOMER', 'Tessaro', 'Écart'], lignes, { classe: 'validation' }) +
      `<p>${h(c.conclusion || '')}</p><p>${entree} ${bouton('m8HOMERSuppr', 'Supprimer la comparaison')}</p>`);
  }

  // ---- Simulation tab ------------------------------------------------------------------------------------

  const CONVENTIONS = [['', 'automatique'], ['debut', "début d'intervalle"], ['milieu', "milieu d'intervalle"], ['fin', "fin d'intervalle"]];

  /** The hourly CSV import settings of the simulation (`simu.*`), the plane defaulting to the array's. */
  function reglagesCSV(P) {
    const simu = P.simu || {};
    const champ = P.champ || {};
    const nombre = (cle, libelle, defaut) =>
      `<label class="champ en-ligne"><span>${h(libelle)}</span><input type="number" step="any" data-bind="simu.${cle}" value="${h(simu[cle] ?? '')}" placeholder="${h(defaut ?? '')}"></label>`;
    const options = CONVENTIONS.map(([v, t]) => `<option value="${v}"${(simu.csvConvention ?? '') === v ? ' selected' : ''}>${h(t)}</option>`).join('');
    return `<div class="reglages">${nombre('csvDecalage', 'Décalage sur UTC (h)', 0)}
<label class="champ en-ligne"><span>Horodatage</span><select data-bind="simu.csvConvention">${options}</select></label>
${nombre('csvFacteur', 'Facteur des valeurs', 1)}${nombre('planIncl', 'Inclinaison du plan mesuré (°)', champ.incl)}${nombre('planAz', 'Azimut du plan mesuré (°)', champ.az)}</div>`;
  }

  /** Weather card: the data used, horizon and variability, the weather actions and the CSV import. */
  function carteMeteo(P, M) {
    const prod = M && M.prod;
    const meteo = P.meteo || {};
    const horaire = meteo.horaire;
    const donnees = horaire && horaire.src
      ? `${horaire.src}${horaire.date ? ` (téléchargée le ${horaire.date})` : ''}`
      : 'année type construite à partir des moyennes mensuelles';
    const lignes = [`<p><b>Données utilisées</b> : ${h(donnees)}</p>`];
    if (meteo.horizon) lignes.push('<p>Horizon lointain PVGIS pris en compte.</p>');
    if (num(meteo.sigmaInterannuel) !== null) lignes.push(`<p>Variabilité interannuelle : ${h(nf(meteo.sigmaInterannuel, 1))} %</p>`);
    if (prod && prod.srcReconstituee) {
      lignes.push(E.message('orange', "Année reconstituée à partir des moyennes mensuelles : l'incertitude météo est portée à 6 %. " +
        'Chargez une série horaire (PVGIS ou NASA POWER) pour le dossier définitif.'));
    }
    const boutons = [bouton('m8TMY', "Charger l'année type PVGIS"), bouton('m8NASA', 'Charger NASA POWER horaire'),
      bouton('m8Hor', 'Horizon PVGIS'), bouton('m8Var', 'Variabilité PVGIS'), horaire ? bouton('m8Mens', 'Revenir aux moyennes mensuelles') : '',
      fichier('m8CSV', 'Importer une série horaire (CSV)…', '.csv,.txt,.tsv')].join(' ');
    return E.bloc('Météo de la simulation', `${lignes.join('')}<p>${boutons}</p>${reglagesCSV(P)}`);
  }

  /** The weather check, open when the series is not plausible. */
  function controleMeteo(M) {
    const q = M.qualiteMeteo;
    if (!q || !q.texte) return '';
    return `<details class="controle-meteo"${q.ok ? '' : ' open'}><summary>${q.ok ? '✔' : '⚠'} Contrôle de la météo</summary><p>${h(q.texte)}</p></details>`;
  }

  /** P50 / P90: the combined uncertainty, the exceedance levels and the production over the years. */
  function p50p90(prod) {
    const inc = prod.incertitude || {};
    const par = prod.param || {};
    const tete = E.chiffres([['P50', E.fmt(inc.p50, 0, 'kWh')], ['P75', E.fmt(inc.p75, 0, 'kWh')], ['P90', E.fmt(inc.p90, 0, 'kWh')], ['P99', E.fmt(inc.p99, 0, 'kWh')]]);
    const sigma = `<p>${h(`σ = √(σ météo² + σ modèle² + σ interannuel²) = √(${E.fmt(par.sigmaMeteo, 1)}² + ${E.fmt(par.sigmaModele, 1)}² + ` +
      `${E.fmt(inc.sigmaInterannuel, 1)}²) = ${E.fmt(inc.sigma, 1)} %`)}</p>`;
    const annees = liste(prod.annees);
    const cumul = annees.length
      ? `<p>${h(`Sur ${annees.length} ans : ${E.fmt(prod.cumul25, 0, 'kWh')} cumulés, dégradation ${nf(prod.deg, 2)} % par an après la première année (LID ${nf(prod.lid, 1)} %).`)}</p>`
      : '';
    return E.bloc('Productible P50 / P90', `${tete}${sigma}${cumul}`);
  }

  /** The calculation settings the engine ran with (read from its results). */
  function reglagesCalcul(prod) {
    const par = prod.param || {};
    const lignes = [
      ['Transposition', par.transposition === 'hay' ? 'Hay-Davies' : par.transposition === 'iso' ? 'isotrope' : 'Perez 1990'],
      ['Température de cellule', par.temperature === 'faiman' ? 'Faiman' : `PVsyst (Uc ${E.fmt(par.uc, 1)}, Uv ${E.fmt(par.uv, 1)})`],
      ['Incidence', par.iam === 'ashrae' ? 'ASHRAE' : par.iam === 'profil' ? 'profil saisi' : 'Fresnel'],
      ['Albédo', E.fmt(liste(par.albedo)[0], 2)], ['Qualité des modules', `${E.fmt(par.qualite, 1)} %`], ['LID', `${E.fmt(par.lid, 1)} %`],
      ['Désadaptation', `${E.fmt(par.desadapt, 1)} %`], ['Câbles DC / AC', `${E.fmt(par.cablesDC, 1)} % / ${E.fmt(par.cablesAC, 1)} %`],
      ['Disponibilité', `${E.fmt(par.dispo, 1)} %`], ['Incertitudes météo / modèle', `${E.fmt(par.sigmaMeteo, 1)} % / ${E.fmt(par.sigmaModele, 1)} %`],
    ];
    return E.bloc('Réglages du calcul', E.tableau(['Réglage', 'Valeur'], lignes));
  }

  function cartePompage(S, M) {
    const po = M.pomp;
    if (!po || !po.t) return '';
    const t = po.t;
    const mois = liste(po.mois);
    const tete = E.chiffres([
      ['Eau pompée par jour', E.fmt((num(t.pompe) ?? 0) / 365, 1, 'm³/j')], ['Couverture du besoin', E.pct(po.couverture)],
      ['Jours en manque', E.fmt(t.joursDeficit)], ['Heures de pompage', E.fmt(t.heures, 0, 'h/an')], ['Gasoil évité', E.fmt(po.litresEvites, 0, 'L/an')],
    ]);
    const barres = mois.length === 12
      ? D.barres([{ nom: 'Pompée', valeurs: mois.map((m) => m.pompe) }, { nom: 'Besoin', valeurs: mois.map((m) => m.besoin) }],
        ['jan', 'fév', 'mar', 'avr', 'mai', 'jun', 'jul', 'aoû', 'sep', 'oct', 'nov', 'déc'], 'm³', 'Eau pompée et besoin par mois')
      : '';
    const hyp = po.hyp ? `<p class="aide">${h(typeof po.hyp === 'string' ? po.hyp : JSON.stringify(po.hyp))}</p>` : '';
    const pompage = S.p.pompage || {};
    const reglages = reglagesNum('pompage', [['reservoir', 'Réservoir (m³)', pompage.reservoir],
      ['rendement', 'Rendement maximal de la motopompe (%)', pompage.rendement]]);
    const puisage = `<label class="case"><input type="checkbox" data-act-ch="pompJour24"${pompage.jour24 === true ? ' checked' : ''}> ` +
      'Besoin puisé sur 24 h (sinon de 6 h à 18 h)</label>';
    return E.bloc('Pompage solaire', `${tete}${barres}${hyp}${reglages}${puisage}`);
  }

  /** Number inputs bound to `chemin.cle`, each with the value in use as its placeholder. */
  function reglagesNum(chemin, champs) {
    return `<div class="reglages">${champs.map(([cle, libelle, courant]) =>
      `<label class="champ en-ligne"><span>${h(libelle)}</span><input type="number" step="any" data-bind="${h(`${chemin}.${cle}`)}" placeholder="${h(enClair(courant))}"></label>`).join('')}</div>`;
  }
  const centieme = (v) => (num(v) === null ? null : Math.round(v * 1000) / 10);

  /** The storage and generator settings (per cent in the project, fractions in the results). */
  function reglagesHybride(hyb) {
    const b = hyb.batterie || {};
    const g = hyb.groupe || {};
    return reglagesNum('hybride', [['rendCycle', 'Rendement de cycle des batteries (%)', centieme(b.rendCycle)],
      ['socMinSecours', 'SOC minimal en secours (%)', centieme(b.socMinSecours)], ['eol', 'Fin de vie des batteries (% de SOH)', centieme(b.eol)],
      ['geSocDemarrage', 'Démarrage du groupe sous le SOC (%)', centieme(g.socDemarrage)], ['geSocArret', 'Arrêt du groupe au SOC (%)', centieme(g.socArret)],
      ['geChargeMin', 'Charge minimale du groupe (%)', centieme(g.chargeMin)]]);
  }

  /** The hybrid card's additions: load and grid, autonomy proof, Monte-Carlo summary, PCS, rainy week. */
  function complementsHybride(M) {
    const hyb = M.hyb;
    if (!hyb) return '';
    const parts = [];
    const ch = hyb.charge || {};
    parts.push(`<p>${h(`Charge : ${ch.src || E.TIRET} (${E.fmt(ch.energie, 0, 'kWh/an')}, pointe ${E.fmt(ch.pointe, 1, 'kW')}) ; réseau : ${(hyb.reseau && hyb.reseau.txt) || E.TIRET}.`)}</p>`);
    const pr = hyb.preuve;
    if (pr && typeof pr === 'object') {
      const rs = hyb.preuveReserve;
      parts.push(`<p>${h(`Preuve d'autonomie : coupure rejouée à 18 h le ${D.jourTxt(pr.jour)} : ${pr.ok ? 'tenue' : 'non tenue'} (${nf(pr.servies)} h / ${nf(pr.heures)} h)` +
        `${rs && typeof rs === 'object' ? ` ; au départ de la réserve : ${rs.ok ? 'tenue' : 'non tenue'} (${nf(rs.servies)} h / ${nf(rs.heures)} h)` : ''}.`)}</p>`);
    }
    const mc = hyb.monteCarlo;
    if (mc && typeof mc === 'object' && mc.ens) {
      parts.push(`<p>${h(`Monte-Carlo sur ${nf(mc.annees)} années : énergie non fournie ${E.fmt(mc.ens.moy, 0, 'kWh')} en moyenne, P90 ${E.fmt(mc.ens.p90, 0, 'kWh')} ; ` +
        `groupe ${E.fmt(mc.heuresGE && mc.heuresGE.moy, 0, 'h')} en moyenne ; ${nf(mc.anneesAvecDefaut)} année(s) avec un manque.`)}</p>`);
    }
    if (hyb.pcs && hyb.pcs.ok === false) parts.push(E.message('orange', `PCS insuffisant : ${hyb.pcs.formule || ''}`));
    const pluie = hyb.extraits && hyb.extraits.pluie;
    const heures = pluie ? liste(pluie.h) : [];
    if (heures.length) {
      const serie = (cle) => heures.map((r) => r[cle]);
      const etiquettes = heures.map((_, i) => (i % 24 === 12 ? `jour ${(i - 12) / 24 + 1}` : ''));
      parts.push(E.courbes(etiquettes, [{ nom: 'Charge (kW)', valeurs: serie('charge') }, { nom: 'Solaire (kW)', valeurs: serie('pv') },
        { nom: 'Réseau (kW)', valeurs: serie('achat') }, { nom: 'Groupe (kW)', valeurs: serie('ge') }],
      `Semaine la moins ensoleillée, à partir du ${D.jourTxt(pluie.debut)}`));
    }
    parts.push(`<p>${fichier('m8Profil', 'Importer un profil de charge mesuré (CSV)…', '.csv,.txt')}${ch.src && /import/i.test(ch.src) ? ` ${bouton('m8ProfilSuppr', 'Retirer le profil importé')}` : ''}</p>`);
    parts.push(reglagesHybride(hyb));
    return E.bloc('Hybride : autonomie et semaine de pluie', parts.join(''));
  }

  /** The Simulation tab's engine blocks placed around the existing ones. */
  function avant(S) {
    return carteMeteo(S.p, S.R && S.R.moteur);
  }

  function apres(S) {
    const M = S.R && S.R.moteur;
    if (!M || !M.prod) {
      const rapide = S.p.simu && S.p.simu.mode && S.p.simu.mode !== '8760';
      return rapide ? `<p>${bouton('m8Mode8760', 'Revenir à la simulation 8 760 h')}</p>` : '';
    }
    return `${controleMeteo(M)}${E.bloc('Bilan mensuel', D.bilanMensuel(M.prod).replace(/^<h3>[^<]*<\/h3>/, ''))}${p50p90(M.prod)}${complementsHybride(M)}${cartePompage(S, M)}` +
      `${reglagesCalcul(M.prod)}${cartePVsyst(S.p)}${carteHOMER(S.p)}`;
  }

  // ---- Economy, Cabling, Dossier ------------------------------------------------------------------------------

  const CLES_FIN = [['tarif', 'Tarif du réseau'], ['hausseTarif', 'Hausse du tarif par an'], ['carburant', 'Prix du gasoil'], ['hausseCarb', 'Hausse du gasoil par an'],
    ['taux', "Taux d'actualisation"], ['inflation', 'Inflation'], ['entretien', 'Entretien (part de l\'investissement)'], ['duree', 'Durée (ans)'],
    ['rachat', "Prix de rachat de l'injection"], ['subvention', 'Subvention (%)'], ['prixBatKwh', 'Prix des batteries au remplacement (par kWh)'],
    ['vieOnd', 'Durée de vie des onduleurs (ans)'], ['co2Reseau', 'CO₂ du réseau (kg/kWh)'], ['co2Pv', 'CO₂ de fabrication (kg/kWh produit)']];

  /** A setting in the French format with its own decimals (at most 3). */
  const enClair = (v) => (num(v) === null ? '' : nf(v, Math.min(3, (String(v).split('.')[1] || '').length)));

  /** The financial hypotheses: each `eco.fin` key with the value in use as its placeholder. */
  function hypotheses(fin) {
    const par = fin.param || {};
    const champs = CLES_FIN.map(([cle, libelle]) =>
      `<label class="champ en-ligne"><span>${h(libelle)}</span><input type="number" step="any" data-bind="eco.fin.${cle}" placeholder="${h(enClair(par[cle]))}"></label>`).join('');
    return E.bloc('Hypothèses financières', `<div class="reglages">${champs}</div>`);
  }

  function financement(fin) {
    const ref = liste(fin.scenarios).find((s) => s.id === fin.reference) || liste(fin.scenarios)[0];
    const fi = liste(ref && ref.financement);
    if (!fi.length) return '';
    const dev = (fin.param && fin.param.devise) || '';
    return E.bloc(`Financement : ${ref.nom || ''}`, E.tableau(['Mode', 'Apport', 'Mensualité', 'Durée', 'Économie − mensualité', 'Coût total'], fi.map((f) => [
      f.nom, E.fmt(f.apport, 0, dev), E.fmt(f.mensualite, 0, dev), E.fmt(f.duree, 0, 'ans'),
      { html: `<span class="${num(f.ecartMois) !== null && f.ecartMois >= 0 ? 'ok' : 'alerte'}">${h(E.fmt(f.ecartMois, 0, `${dev}/mois`))}</span>` },
      E.fmt(f.coutTotal, 0, dev)])));
  }

  function economie(S) {
    const M = S.R && S.R.moteur;
    const fin = M && M.fin;
    if (!fin) return '';
    const dev = (fin.param && fin.param.devise) || '';
    const optim = D.optimisation(M.optim, dev);
    const carteOptim = E.bloc('Optimisation du champ et des batteries', optim
      ? `${optim.replace(/^<h3>[^<]*<\/h3>/, '')}`
      : `<p>${bouton('m8Optim', 'Rechercher la meilleure combinaison')}</p>`);
    return `${hypotheses(fin)}${financement(fin)}${E.bloc('Bilan carbone', D.carbone(fin).replace(/^<h3>[^<]*<\/h3>/, ''))}${carteOptim}`;
  }

  const ISOLANTS = [['PR', 'PR / XLPE (U1000 R2V)'], ['PVC', 'PVC']];
  const REGIMES = [['TT', 'TT'], ['TN-S', 'TN-S'], ['IT', 'IT']];

  function reglagesElec(P, par) {
    const choix = (cle, options, courant) => `<select data-bind="elec.${cle}">${options.map(([v, t]) =>
      `<option value="${h(v)}"${String(courant) === v ? ' selected' : ''}>${h(t)}</option>`).join('')}</select>`;
    const e = P.elec || {};
    return `<div class="reglages"><label class="champ en-ligne"><span>Mode de pose</span>${choix('pose', Object.entries(D.POSES), e.pose ?? par.pose)}</label>
<label class="champ en-ligne"><span>Isolant</span>${choix('isolant', ISOLANTS, e.isolant ?? par.isolant)}</label>
<label class="champ en-ligne"><span>Schéma des liaisons à la terre</span>${choix('regime', REGIMES, e.regime ?? par.regime)}</label>
<label class="champ en-ligne"><span>Température ambiante (°C)</span><input type="number" step="any" data-bind="elec.tAmb" placeholder="${h(enClair(par.tAmb))}"></label>
<label class="champ en-ligne"><span>Sensibilité différentielle (mA)</span><input type="number" step="any" data-bind="elec.ddr" placeholder="${h(enClair(par.ddr))}"></label></div>`;
  }

  /** The electrical note: lines, alerts or "✔ Aucun point bloquant.", surge protection, earth, settings. */
  function noteElectrique(S) {
    const el = S.R && S.R.moteur && S.R.moteur.elec;
    if (!el) return '';
    const alertes = liste(el.alertes);
    const messages = alertes.length
      ? alertes.map((a) => E.message(a.niveau === 'rouge' ? 'rouge' : 'orange', a.txt)).join('')
      : E.message('vert', '✔ Aucun point bloquant.');
    const lignes = liste(el.lignes).map((l) => D.ligneElec(l).map((c, i) => (i === 5 && l.augmente ? `⚠ ${c}` : c)));
    const pf = el.parafoudres;
    const te = el.terre;
    const resume = [pf && pf.conclusion ? `<p><b>Parafoudres</b> : ${h(pf.conclusion)}</p>` : '',
      te ? `<p><b>Prise de terre</b> : ${h(`${nf(te.n)} piquet(s), ${nf(te.rN, 1)} Ω pour un objectif de ${nf(te.cible)} Ω`)} ${te.ok ? '✔' : '⚠'}</p>` : ''].join('');
    return E.bloc('Note de calcul électrique', `${E.tableau(D.ENTETES_ELEC, lignes, { classe: 'note-elec' })}${messages}${resume}${reglagesElec(S.p, el.param || {})}`);
  }

  function annexes(S) {
    const titres = D.titres(S.R || {}).map(([, titre]) => `<li>${h(titre)}</li>`).join('');
    if (!titres) return '';
    return `<div class="bloc"><h2>Annexes du moteur de calcul</h2><ul>${titres}</ul><p>${bouton('m8CSVexp', 'Télécharger la série horaire (CSV)')}</p></div>`;
  }

  // ---- actions --------------------------------------------------------------------------------------------

  function installer(app) {
    const { S, ACT } = app;
    const recalculer = (message) => {
      app.recalc(Boolean(S.R && S.R.etude));
      app.render();
      if (message) app.toast(message);
    };
    const refus = (e) => app.toast(`Import impossible : ${detail(e)}`);
    const avecSite = (action) => async () => {
      if (!S.p.site || !TSMeteo8760.aDesCoordonnees(S.p.site)) {
        app.toast(SANS_SITE);
        return;
      }
      try {
        const message = await action();
        recalculer(message);
      } catch (e) {
        app.toast(detail(e));
      }
    };
    const A = globalThis.TSEcranMeteo ? TSEcranMeteo.ACTIONS : {};
    const lireFichier = (el, suite) => {
      const f = el.files && el.files[0];
      if (!f) return;
      el.value = '';
      suite(f).catch(refus);
    };
    Object.assign(ACT, {
      m8TMY: avecSite(async () => { await A.anneePvgis(S.p); return "Année type PVGIS chargée : la simulation 8 760 h l'utilise."; }),
      m8NASA: avecSite(async () => { await A.anneeNasa(S.p); return 'Série horaire NASA POWER chargée.'; }),
      m8Hor: avecSite(async () => { await A.horizon(S.p); return 'Horizon lointain PVGIS pris en compte.'; }),
      m8Var: avecSite(() => A.variabilite(S.p)),
      m8Mens: avecSite(() => A.retourMensuel(S.p)),
      m8Mode8760: () => {
        S.p.simu = { ...(S.p.simu || {}), mode: '8760' };
        recalculer('');
      },
      m8CSVexp: () => {
        const csv = TSCore.appel('TSMoteur.csv', [S.p, E.avecSeries(S.R)]);
        if (typeof csv !== 'string') {
          app.toast("Export impossible : lancez d'abord la simulation 8 760 h.");
          return;
        }
        app.telecharger(TSCore.appel('TSMoteur.nomCsv', [S.p]), csv, 'text/csv;charset=utf-8');
      },
      m8Optim: () => {
        app.toast('Recherche de la meilleure combinaison…');
        setTimeout(() => {
          const M = E.avecSeries(S.R).moteur || {};
          const r = TSCore.appel('TSFinance.optimiser', [S.p, S.R, M.pvLocal || [], (M.hyb && M.hyb.charge) || {}]);
          if (!r || r.erreur) app.toast(`Optimisation impossible : ${r ? r.erreur : 'réponse vide du moteur'}`);
          else {
            S.R.moteur.optim = r;
            app.render();
          }
        }, 30);
      },
      pompJour24: (el) => {
        S.p.pompage = { ...(S.p.pompage || {}), jour24: Boolean(el.checked) };
        recalculer('');
      },
      m8ProfilSuppr: () => {
        if (S.p.hybride) delete S.p.hybride.profilImporte;
        recalculer('');
      },
      m8Profil: (el) => lireFichier(el, async (f) => {
        const r = resultat(TSCore.appel('TSHybride.importerProfil', [await f.text()]));
        S.p.hybride = { ...(S.p.hybride || {}), profilImporte: r.kw.map((v) => Math.round(v * 1000) / 1000) };
        recalculer('Profil de charge importé.');
      }),
      m8PVsystSuppr: () => {
        if (S.p.validation) delete S.p.validation.pvsyst;
        recalculer('');
      },
      m8HOMERSuppr: () => {
        if (S.p.validation) delete S.p.validation.homer;
        recalculer('');
      },
      m8MeteoPVsyst: () => {
        if (!S.p.site || !TSMeteo8760.aDesCoordonnees(S.p.site)) {
          app.toast(SANS_SITE);
          return;
        }
        // One step of the undo history: the state before is recorded, then the whole replacement.
        globalThis.TSErgo?.enregistrer();
        let message;
        try {
          message = meteoDuRapport(S.p);
        } catch (e) {
          app.toast(detail(e));
          return;
        }
        recalculer(message);
        globalThis.TSErgo?.enregistrer();
      },
      m8CSV: (el) => lireFichier(el, async (f) => {
        if (!S.p.site || !TSMeteo8760.aDesCoordonnees(S.p.site)) throw new Error(SANS_SITE);
        const message = await A.importer(S.p, f);
        recalculer(message);
      }),
      m8PVsyst: (el) => lireFichier(el, async (f) => {
        const pdf = /\.pdf$/i.test(f.name) || f.type === 'application/pdf';
        const source = pdf ? await itemsDuPdf(new Uint8Array(await f.arrayBuffer())) : await f.text();
        recalculer(enregistrerPVsyst(S.p, S.R, source, f.name));
      }),
      m8HOMER: (el) => lireFichier(el, async (f) => recalculer(enregistrerHOMER(S.p, S.R, await f.text(), f.name))),
    });
  }

  /**
   * Whether opening the Simulation tab starts the site's hourly download: a single-site project (a multi-site
   * document downloads the series of its sites itself) with monthly weather, no hourly series and no refusal of
   * the automatic series, whose site has coordinates and whose series is not cached yet.
   * @param {object} P project @param {(lat: number, lon: number) => object|null} enCache the cached series
   */
  function telechargementAttendu(P, enCache) {
    const meteo = P && P.meteo;
    if (!meteo || meteo.horaire || meteo.serieAuto === false || !Array.isArray(meteo.ghi)) return false;
    if (TSNom.estMultiSite(P)) return false;
    if (!TSMeteo8760.aDesCoordonnees(P.site)) return false;
    return !enCache(P.site.lat, P.site.lon);
  }

  /** Starts the automatic download when it is due; the series is kept when it arrives for the same project. */
  function telechargementAuto(app, S) {
    const P = S.p;
    if (!telechargementAttendu(P, TSMeteo8760.enCache)) return;
    TSMeteo8760.auto(P.site.lat, P.site.lon, (serie) => {
      if (S.p !== P || !P.meteo || P.meteo.horaire) return;
      P.meteo.horaire = serie;
      app.recalc(Boolean(S.R && S.R.etude));
      app.render();
      app.toast(`Série horaire chargée : ${serie.src || 'PVGIS'}.`);
    });
  }

  if (globalThis.TSApp) {
    installer(globalThis.TSApp);
    const apres = TSApp.APRES.simulation;
    TSApp.APRES.simulation = (S) => {
      apres?.(S);
      telechargementAuto(TSApp, S);
    };
  }

  return { avant, apres, economie, noteElectrique, annexes, telechargementAttendu, telechargementAuto, itemsDuPdf, enregistrerPVsyst, enregistrerHOMER, meteoDuRapport, cartePVsyst, carteHOMER };
})();
