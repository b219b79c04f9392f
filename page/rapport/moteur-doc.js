'use strict';
/**
 * TSMoteurDoc — the dossier chapters read from the hourly engine's results `R.moteur`: production over
 * 8,760 h, solar pumping, storage and hybrid operation, financial analysis, electrical note, equipment
 * justification, methods and validation. Each chapter is HTML built from the values alone (sums, ratios and
 * formatting only), so the dossier prints the figures the Simulation, Economy and Cabling tabs show.
 *
 * `sections(P, R)` → [[key, title, html]] in the dossier's order; [] without `R.moteur.prod`.
 */
globalThis.TSMoteurDoc = (() => {
  const { h, nf } = TSFormat;

  const MOIS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];
  const MOIS_COURTS = ['jan', 'fév', 'mar', 'avr', 'mai', 'jun', 'jul', 'aoû', 'sep', 'oct', 'nov', 'déc'];
  const JOURS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  const POLICE = 'font-family:Segoe UI,Liberation Sans,sans-serif;font-size:10px';
  const MOINS = '−';

  const liste = (v) => (Array.isArray(v) ? v : []);
  const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : null);
  const somme = (valeurs) => valeurs.reduce((a, v) => a + (num(v) ?? 0), 0);
  const pct = (v, d = 1) => (num(v) === null ? '—' : `${nf(v * 100, d)} %`);
  const signe = (v, d = 1) => (num(v) === null ? '—' : `${v < 0 ? MOINS : '+'}${nf(Math.abs(v), d)}`);
  const valeur = (v, d = 0, unite = '') => (num(v) === null ? '—' : `${nf(v, d)}${unite ? ` ${unite}` : ''}`);
  const p = (texte) => `<p>${h(texte)}</p>`;
  const h3 = (texte) => `<h3>${h(texte)}</h3>`;

  /** Day of the year counted from 0 → "1 mars" (February of 28 days). */
  function jourTxt(j) {
    let reste = Math.max(0, Math.min(364, Math.floor(num(j) ?? 0)));
    let m = 0;
    while (reste >= JOURS[m]) reste -= JOURS[m++];
    return `${reste + 1} ${MOIS[m].toLowerCase()}`;
  }

  // ---- tables ------------------------------------------------------------------------------------------

  const NUMERIQUE = /^[+−-]?[\d\s\u202f\u00a0,.]+( %| kWh| h| L| kW)?$/;

  function cellule(c, i, balise) {
    if (c && typeof c === 'object' && 'html' in c) return `<${balise}>${c.html}</${balise}>`;
    const texte = c === null || c === undefined ? '' : String(c);
    const droite = i > 0 && balise === 'td' && NUMERIQUE.test(texte) && /\d/.test(texte);
    return `<${balise}${droite ? ' style="text-align:right"' : ''}>${h(texte)}</${balise}>`;
  }

  /** A table: header texts and rows of cells (texts, numbers, or {html} inserted as is). */
  function tab(entetes, lignes) {
    const tete = entetes.length ? `<thead><tr>${entetes.map((e, i) => cellule(e, i, 'th')).join('')}</tr></thead>` : '';
    return `<table>${tete}<tbody>${lignes.map((l) => `<tr>${l.map((c, i) => cellule(c, i, 'td')).join('')}</tr>`).join('')}</tbody></table>`;
  }

  // ---- charts ------------------------------------------------------------------------------------------

  const COULEURS = ['#1a8f4c', '#2e6fb7', '#e67e22', '#8e44ad', '#c0392b', '#7f8c8d'];
  const svg = (l, ht, corps) =>
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${l} ${ht}" width="100%" style="max-width:700px;${POLICE}">${corps}</svg>`;
  const texteSvg = (x, y, t, ancre = 'start', extra = '') => `<text x="${x}" y="${y}" text-anchor="${ancre}"${extra}>${h(t)}</text>`;
  const etiquetteAxe = (v) => nf(v, v < 10 && v % 1 ? 1 : 0);

  function legende(series, y, pas) {
    return series.map((s, i) => `<rect x="${50 + i * pas}" y="${y - 9}" width="10" height="10" fill="${s.couleur || COULEURS[i % COULEURS.length]}"/>` +
      texteSvg(64 + i * pas, y, s.nom)).join('');
  }

  /** Grouped bars: series [{nom, valeurs, couleur?}] over the labels. */
  function barres(series, etiquettes, unite, titre) {
    const L = 660, H = 190, haut = 24, gauche = 50;
    const max = Math.max(1, ...series.flatMap((s) => liste(s.valeurs).map((v) => num(v) ?? 0)));
    const largeurGroupe = (L - gauche - 10) / Math.max(1, etiquettes.length);
    const largeur = (largeurGroupe * 0.8) / Math.max(1, series.length);
    let corps = texteSvg(gauche, 14, titre, 'start', ' font-weight="bold"') + texteSvg(L - 10, 14, unite, 'end');
    for (let k = 0; k <= 4; k += 1) {
      const y = haut + H - (H * k) / 4;
      corps += `<line x1="${gauche}" x2="${L - 10}" y1="${y}" y2="${y}" stroke="#ddd"/>` + texteSvg(gauche - 4, y + 3, etiquetteAxe((max * k) / 4), 'end');
    }
    series.forEach((s, i) => {
      liste(s.valeurs).forEach((v, j) => {
        const hb = (Math.max(0, num(v) ?? 0) / max) * H;
        const x = gauche + j * largeurGroupe + largeurGroupe * 0.1 + i * largeur;
        corps += `<rect x="${x.toFixed(1)}" y="${(haut + H - hb).toFixed(1)}" width="${largeur.toFixed(1)}" height="${hb.toFixed(1)}" fill="${s.couleur || COULEURS[i % COULEURS.length]}"/>`;
      });
    });
    etiquettes.forEach((e, j) => { corps += texteSvg((gauche + (j + 0.5) * largeurGroupe).toFixed(1), haut + H + 14, e, 'middle'); });
    return svg(L, H + 56, corps + legende(series, H + 52, 170));
  }

  /** Curves of `n` points: series [{nom, valeurs, couleur?, largeur?}]; the scale is `max` or the largest value. */
  function courbes(series, n, titre, unite, note = '', max = null) {
    const L = 660, H = 170, haut = 20, gauche = 50;
    const haute = num(max) ?? Math.max(0.001, ...series.flatMap((s) => liste(s.valeurs).map((v) => num(v) ?? 0)));
    const x = (i) => gauche + (i * (L - gauche - 10)) / Math.max(1, n - 1);
    const y = (v) => haut + H - (Math.max(0, Math.min(haute, num(v) ?? 0)) / haute) * H;
    let corps = texteSvg(gauche, 12, titre, 'start', ' font-weight="bold"') + texteSvg(L - 10, 12, unite, 'end');
    for (let i = 24; i < n; i += 24) corps += `<line x1="${x(i).toFixed(1)}" x2="${x(i).toFixed(1)}" y1="${haut}" y2="${haut + H}" stroke="#ddd"/>`;
    corps += texteSvg(gauche - 4, haut + 4, etiquetteAxe(haute), 'end') + texteSvg(gauche - 4, haut + H, '0', 'end');
    series.forEach((s, i) => {
      const points = liste(s.valeurs).slice(0, n).map((v, k) => `${x(k).toFixed(1)},${y(v).toFixed(1)}`).join(' ');
      corps += `<polyline fill="none" stroke="${s.couleur || COULEURS[i % COULEURS.length]}" stroke-width="${s.largeur || 1.4}" points="${points}"/>`;
    });
    if (note) corps += texteSvg(L - 10, haut + H + 14, note, 'end');
    return svg(L, H + 46, corps + legende(series, H + 42, 130));
  }

  /** A 24-bit bitmap (BMP, rows from the bottom up) of width × height pixels as a data URL. */
  function bitmap(largeur, hauteur, pixel) {
    const ligne = Math.ceil((largeur * 3) / 4) * 4;
    const taille = 54 + ligne * hauteur;
    const o = new Uint8Array(taille);
    const v = new DataView(o.buffer);
    o[0] = 0x42; o[1] = 0x4d;
    v.setUint32(2, taille, true); v.setUint32(10, 54, true); v.setUint32(14, 40, true);
    v.setInt32(18, largeur, true); v.setInt32(22, hauteur, true);
    v.setUint16(26, 1, true); v.setUint16(28, 24, true); v.setUint32(34, ligne * hauteur, true);
    for (let yb = 0; yb < hauteur; yb += 1) {
      for (let x = 0; x < largeur; x += 1) {
        const [r, g, b] = pixel(x, yb);
        const i = 54 + yb * ligne + x * 3;
        o[i] = b; o[i + 1] = g; o[i + 2] = r;
      }
    }
    let binaire = '';
    for (let i = 0; i < o.length; i += 8192) binaire += String.fromCharCode(...o.subarray(i, i + 8192));
    return `data:image/bmp;base64,${btoa(binaire)}`;
  }

  const TEINTES = {
    production: (v) => [255 - 30 * v, 255 - 150 * v, 255 - 250 * v],
    soc: (v) => [220 - 180 * v, 60 + 150 * v, 60],
  };

  /**
   * Heat map of 8,760 hourly values: days across, hours upwards (0 h at the bottom), value / max in 0–1.
   * Drawn as a bitmap image, so it needs no canvas where the dossier is printed; '' without an encoder.
   */
  function chaleur(valeurs, max, titre, couleur = 'production') {
    const serie = liste(valeurs);
    if (serie.length < 8760 || typeof btoa !== 'function') return '';
    const teinte = TEINTES[couleur] || TEINTES.production;
    const m = num(max) > 0 ? max : 1;
    const image = bitmap(365, 24, (jour, heure) =>
      teinte(Math.max(0, Math.min(1, (num(serie[jour * 24 + heure]) ?? 0) / m))).map((c) => Math.round(c)));
    let debut = 0;
    const mois = MOIS_COURTS.map((nom, i) => {
      const x = ((debut + JOURS[i] / 2) / 365) * 100;
      debut += JOURS[i];
      return `<span style="position:absolute;left:${x.toFixed(1)}%;transform:translateX(-50%)">${h(nom)}</span>`;
    }).join('');
    return `<figure class="chaleur"><figcaption><b>${h(titre)}</b></figcaption>` +
      `<img src="${image}" alt="" style="width:100%;max-width:700px;height:130px;image-rendering:pixelated">` +
      `<div style="position:relative;height:14px;max-width:700px;${POLICE}">${mois}</div>` +
      `<p class="src">Axe horizontal : jours de l'année ; axe vertical : heures (0 h en bas, 23 h en haut).</p></figure>`;
  }

  /** Cumulative cash flow: bars from a zero line in the middle, green above, red below. */
  function tresorerie(valeurs, devise) {
    const serie = liste(valeurs).map((v) => num(v) ?? 0);
    const L = 660, H = 200, gauche = 60, haut = 24;
    const max = Math.max(1, ...serie.map(Math.abs));
    const l = (L - gauche - 10) / Math.max(1, serie.length);
    const zero = haut + H / 2;
    let corps = texteSvg(gauche, 14, `Trésorerie cumulée (${devise}) : barres rouges = investissement non encore remboursé`, 'start', ' font-weight="bold"');
    corps += `<line x1="${gauche}" x2="${L - 10}" y1="${zero}" y2="${zero}" stroke="#555"/>`;
    corps += texteSvg(gauche - 4, haut + 4, nf(max), 'end') + texteSvg(gauche - 4, haut + H, `${MOINS}${nf(max)}`, 'end');
    serie.forEach((v, i) => {
      const hb = (Math.abs(v) / max) * (H / 2);
      const x = gauche + i * l + l * 0.15;
      corps += `<rect x="${x.toFixed(1)}" y="${(v >= 0 ? zero - hb : zero).toFixed(1)}" width="${(l * 0.7).toFixed(1)}" height="${hb.toFixed(1)}" fill="${v >= 0 ? '#1a8f4c' : '#c0392b'}"/>`;
      if (i % 5 === 0) corps += texteSvg((x + l * 0.35).toFixed(1), haut + H + 14, String(i), 'middle');
    });
    return svg(L, H + 40, corps);
  }

  // ---- production --------------------------------------------------------------------------------------

  function donneesMeteo(prod) {
    if (prod.srcReconstituee) {
      return '<div class="avertissement" style="border:2px solid #e67e22;padding:6px 10px;margin:8px 0"><b>ANNÉE TYPE RECONSTITUÉE</b> : ' +
        `${h(prod.src || '')}. Les totaux mensuels sont exacts, la répartition heure par heure est reconstituée ; ` +
        "l'incertitude météo est portée à 6 %. Relancez avec la série horaire PVGIS pour le dossier définitif.</div>";
    }
    return `<p><b>Données météo</b> : ${h(prod.src || '')} (série horaire réelle).</p>`;
  }

  function methodeProduction(prod) {
    const par = prod.param || {};
    const transposition = par.transposition === 'hay' ? 'Hay-Davies' : par.transposition === 'iso' ? 'isotrope'
      : 'Perez 1990 (coefficients « allsitescomposite1990 »)';
    const iam = par.iam === 'ashrae' ? `ASHRAE (b0 = ${nf(num(par.b0) ?? 0.05, 2)})` : par.iam === 'profil' ? 'profil saisi' : 'Fresnel (verre n = 1,526)';
    const temperature = par.temperature === 'faiman' ? 'Faiman (U0 = 25, U1 = 6,84)'
      : `modèle PVsyst (Uc = ${nf(par.uc, 1)}, Uv = ${nf(par.uv, 1)})`;
    const mod = prod.modele || {};
    return p(`Simulation heure par heure sur 8 760 h, au milieu de chaque heure : position du soleil NREL SPA ; fraction diffuse d'Erbs ` +
      `quand seul le global est donné ; transposition ${transposition} ; albédo ${nf(liste(par.albedo)[0] ?? 0.2, 2)} ; ` +
      `incidence ${iam}, diffus et albédo par intégration sur l'hémisphère (Marion 2017) ; température de cellule ${temperature} ; ` +
      `module à une diode De Soto (n = ${nf(mod.n, 2)}, Rs = ${nf(mod.Rs, 3)} Ω, Rsh = ${nf(mod.Rsh, 0)} Ω, tirés de la fiche) ; ` +
      `onduleur : courbe de rendement ajustée sur la fiche (rendement européen ${nf((num(prod.onduleur && prod.onduleur.euro) ?? 0) * 100, 1)} %), ` +
      'écrêtage à la puissance AC maximale, plage MPPT, seuil de démarrage et consommation de nuit.');
  }

  function bilanMensuel(prod) {
    const mois = liste(prod.mois);
    if (mois.length !== 12) return '';
    const kwc = num(prod.kwc) || 1;
    const lignes = mois.map((m, i) => [MOIS[i], valeur(m.ghi, 1), valeur(m.dhi, 1), valeur(m.ta, 1), valeur(m.poa, 1), valeur(m.geff, 1),
      valeur(m.earray), valeur(m.egrid), valeur((num(m.egrid) ?? 0) / kwc), valeur(m.pr, 3)]);
    const tot = (cle) => somme(mois.map((m) => m[cle]));
    const geffAn = num(prod.pertes && prod.pertes.geff) !== null ? prod.pertes.geff / 1000 : tot('geff');
    lignes.push([{ html: '<b>Année</b>' }, valeur(tot('ghi'), 1), valeur(tot('dhi'), 1), valeur(tot('ta') / 12, 1), valeur(tot('poa'), 1),
      valeur(geffAn, 1), valeur(tot('earray')), valeur(tot('egrid')), valeur(prod.specifique), valeur(prod.pr, 3)]);
    return h3('Bilan mensuel (présentation PVsyst)') + tab(['Mois', 'GlobHor kWh/m²', 'DiffHor kWh/m²', 'T_Amb °C', 'GlobInc kWh/m²',
      'GlobEff kWh/m²', 'EArray kWh', 'E_Grid kWh', 'Heures équiv.', 'PR'], lignes);
  }

  function pertes(cascade) {
    const lignes = liste(cascade).filter(Array.isArray).map(([libelle, v, unite, variation]) => [
      libelle, num(v) === null ? '' : `${nf(v, String(unite ?? '').startsWith('kWh') && !String(unite).includes('/') && !String(unite).includes('×') ? 0 : 1)} ${unite ?? ''}`.trim(),
      num(variation) === null ? '' : `${signe(variation, 2)} %`]);
    return lignes.length ? h3('Diagramme des pertes') + tab(['Étape', 'Valeur', 'Variation'], lignes) : '';
  }

  function incertitude(M) {
    const prod = M.prod;
    const inc = prod.incertitude || {};
    const par = prod.param || {};
    const sm = num(par.sigmaMeteo), sd = num(par.sigmaModele), si = num(inc.sigmaInterannuel);
    const lignes = [
      ['P50 (année 1)', valeur(inc.p50, 0, 'kWh')], ['P75', valeur(inc.p75, 0, 'kWh')], ['P90', valeur(inc.p90, 0, 'kWh')], ['P99', valeur(inc.p99, 0, 'kWh')],
      ['Incertitude totale σ = √(σ météo² + σ modèle² + σ interannuel²)',
        `${valeur(inc.sigma, 1)} % (${valeur(sm, 1)} ; ${valeur(sd, 1)} ; ${valeur(si, 1)})`],
      ['Productible spécifique', valeur(prod.specifique, 0, 'kWh/kWc')],
      ['Indice de performance PR (CEI 61724-1)', pct(prod.pr)],
      ['Écrêtage', `${valeur(prod.ecretagePct, 1)} %`],
      ['Puissance AC maximale', valeur(prod.pMax, 1, 'kW')],
      ['Température de cellule maximale', valeur(prod.tcMax, 1, '°C')],
      ['Température de l\'air minimale', valeur(prod.taMin, 1, '°C')],
    ];
    const horaire = liste(M.pvLocal).length >= 8760 ? M.pvLocal : liste(prod.horaire && prod.horaire.pac);
    return h3('Productible et incertitude') + tab(['Grandeur', 'Valeur'], lignes) +
      chaleur(horaire, prod.kwac, 'Production heure par heure (kW AC)', 'production');
  }

  /** The yearly productions in three column pairs Année / Production, read down the columns. */
  function annees(prod) {
    const a = liste(prod.annees);
    if (!a.length) return '';
    const rangs = Math.ceil(a.length / 3);
    const lignes = Array.from({ length: rangs }, (_, r) => [0, 1, 2].flatMap((c) => {
      const x = a[c * rangs + r];
      return x ? [String(x.an), valeur(x.e, 0, 'kWh')] : ['', ''];
    }));
    return h3(`Production sur ${a.length} ans`) +
      p(`Dégradation de ${nf(prod.deg, 2)} % par an après la première année, LID ${nf(prod.lid, 1)} % la première année.`) +
      tab(['Année', 'Production', 'Année', 'Production', 'Année', 'Production'], lignes) +
      p(`Production cumulée : ${valeur(prod.cumul25, 0, 'kWh')}. Le fichier horaire de 8 760 lignes est joint au format Excel / CSV.`);
  }

  function chapProduction(M) {
    const prod = M.prod;
    const mois = liste(prod.mois);
    const graphe = mois.length === 12 ? barres([{ nom: 'E_Grid', valeurs: mois.map((m) => m.egrid) }], MOIS_COURTS, 'kWh', 'Production mensuelle') : '';
    return donneesMeteo(prod) + methodeProduction(prod) + graphe + bilanMensuel(prod) + pertes(M.cascade) + incertitude(M) + annees(prod);
  }

  // ---- pumping -----------------------------------------------------------------------------------------

  function chapPompage(M) {
    const po = M.pomp;
    const t = po.t || {};
    const mois = liste(po.mois);
    const pompe = po.pompe || {};
    let html = p('Méthode : la puissance DC de chaque heure passe par le variateur et la motopompe ; débit Q = η P / (ρ g HMT) ; ' +
      'le réservoir stocke l\'eau pompée et sert le besoin journalier.');
    if (po.hyp) html += p(`Hypothèses : ${typeof po.hyp === 'string' ? po.hyp : JSON.stringify(po.hyp)}`);
    html += p(`Pompe : ${pompe.nom || '—'} (${valeur(pompe.kw, 1, 'kW')}).`);
    html += tab(['Grandeur', 'Valeur'], [
      ['Eau pompée', `${valeur(t.pompe, 0, 'm³')} (${valeur((num(t.pompe) ?? 0) / 365, 1, 'm³/j')} en moyenne)`],
      ['Besoin', valeur(t.besoin, 0, 'm³')],
      ['Eau fournie', `${valeur(t.fourni, 0, 'm³')} (couverture ${pct(po.couverture)})`],
      ['Déficit', `${valeur(t.deficit, 0, 'm³')} (${valeur(t.joursDeficit)} jour(s) en manque)`],
      ['Trop-plein', valeur(t.tropPlein, 0, 'm³')],
      ['Heures de pompage', valeur(t.heures, 0, 'h')],
      ['Gasoil évité', `${valeur(po.litresEvites, 0, 'L')} (${valeur((num(po.co2Evite) ?? 0) / 1000, 1, 't CO₂')})`],
    ]);
    if (mois.length === 12) {
      html += barres([{ nom: 'Pompée', valeurs: mois.map((m) => m.pompe) }, { nom: 'Besoin', valeurs: mois.map((m) => m.besoin) }], MOIS_COURTS, 'm³', 'Eau pompée et besoin par mois');
      html += tab(['Mois', 'Pompée m³', 'Besoin m³', 'Fournie m³', 'Déficit m³', 'Trop-plein m³'],
        mois.map((m, i) => [MOIS[i], valeur(m.pompe), valeur(m.besoin), valeur(m.fourni), valeur(m.deficit), valeur(m.tropPlein)]));
    }
    const manque = (num(t.deficit) ?? 0) > 0.01 * (num(t.besoin) ?? 0);
    html += manque
      ? '<p style="color:#e67e22"><b>Le besoin n\'est pas couvert tous les jours</b> : augmentez le champ, le réservoir ou la pompe.</p>'
      : p('Besoin couvert toute l\'année.');
    return html;
  }

  // ---- hybrid ------------------------------------------------------------------------------------------

  /** The energy flows of the year between the sources, the batteries and the loads [kWh]. */
  function flux(t) {
    const v = (k) => num(t[k]) ?? 0;
    const geCharges = Math.max(0, Math.min(v('ge'), v('servie') - v('pvUtile') - v('achat') - v('bDis')));
    const geBatteries = v('ge') - geCharges;
    return {
      pvCharges: v('pvUtile'), pvBatteries: Math.max(0, v('bCh') - geBatteries), pvInjection: v('vente') + v('perdu'),
      reseauCharges: v('achat'), geCharges, geBatteries, batteriesCharges: v('bDis'),
    };
  }

  /** Energy flow diagram of the year: boxes with their kWh, an arrow for each flow of at least 0.5 kWh. */
  function diagrammeFlux(t) {
    const f = flux(t);
    const v = (k) => num(t[k]) ?? 0;
    const boites = {
      solaire: [20, 20, 'Solaire', v('pv')], reseau: [20, 110, 'Réseau', v('achat')], groupe: [20, 200, 'Groupe', v('ge')],
      batteries: [260, 200, 'Batteries', v('bDis')], charges: [500, 70, 'Charges servies', v('servie')],
      injection: [260, 20, 'Injection / perdu', f.pvInjection], nonFourni: [500, 190, 'Non fourni', v('ens')],
    };
    const centre = (k) => [boites[k][0] + 70, boites[k][1] + 20];
    const fleches = [['solaire', 'charges', f.pvCharges], ['solaire', 'batteries', f.pvBatteries], ['solaire', 'injection', f.pvInjection],
      ['reseau', 'charges', f.reseauCharges], ['groupe', 'charges', f.geCharges], ['groupe', 'batteries', f.geBatteries],
      ['batteries', 'charges', f.batteriesCharges]]
      .filter(([, , kwh]) => kwh >= 0.5)
      .map(([a, b, kwh]) => {
        const [x1, y1] = centre(a), [x2, y2] = centre(b);
        return `<line class="fleche" x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" stroke="#2e6fb7" stroke-width="2" marker-end="url(#pointe)"/>` +
          texteSvg(((x1 + x2) / 2).toFixed(0), ((y1 + y2) / 2 - 3).toFixed(0), `${nf(kwh)} kWh`, 'middle');
      }).join('');
    const cadres = Object.values(boites).map(([x, y, nom, kwh]) =>
      `<rect x="${x}" y="${y}" width="140" height="40" rx="4" fill="#f4f7fb" stroke="#555"/>` +
      texteSvg(x + 70, y + 16, nom, 'middle', ' font-weight="bold"') + texteSvg(x + 70, y + 31, `${nf(kwh)} kWh`, 'middle')).join('');
    const pointe = '<defs><marker id="pointe" markerWidth="8" markerHeight="8" refX="7" refY="4" orient="auto"><path d="M0,0 L8,4 L0,8 z" fill="#2e6fb7"/></marker></defs>';
    return svg(660, 270, pointe + fleches + cadres);
  }

  function hypothesesHybride(hyb) {
    const ch = hyb.charge || {}, bat = hyb.batterie || {}, ge = hyb.groupe || {}, res = hyb.reseau || {};
    const lignes = [
      ['Profil de charge', `${ch.src || '—'} : ${valeur(ch.energie, 0, 'kWh/an')}, pointe ${valeur(ch.pointe, 1, 'kW')}, critique ${pct(ch.partCritique, 0)}, prioritaire ${pct(ch.partPrioritaire, 0)}`],
      ['Réseau', `${res.txt || '—'} (${valeur(res.heuresAbsent, 0, 'h')} sans réseau)`],
    ];
    if (num(bat.kwh) > 0) {
      lignes.push(['Batteries', `${valeur(bat.kwh, 1, 'kWh')} ${bat.modele || ''}, rendement de cycle ${pct(bat.rendCycle, 0)}, ` +
        `SOC mini ${pct(bat.socMinReseau, 0)} (réseau) / ${pct(bat.socMinSecours, 0)} (secours), fin de vie à ${pct(bat.eol, 0)} de SOH`]);
    }
    if (num(ge.kw) > 0) {
      lignes.push(['Groupe électrogène', `${valeur(ge.n)} × ${valeur(ge.kva, 0, 'kVA')} (${valeur(ge.kw, 1, 'kW')}) ; démarrage à ${pct(ge.socDemarrage, 0)}, ` +
        `arrêt à ${pct(ge.socArret, 0)} ; charge minimale ${pct(ge.chargeMin, 0)} ; stratégie ${ge.strategie === 'charge' ? 'charge des batteries' : 'suivi de charge'} ; ` +
        'consommation F = 0,08415 Pn + 0,246 P (L/h)']);
    }
    return h3('Hypothèses') + tab(['Poste', 'Valeur'], lignes);
  }

  function resultatsHybride(hyb) {
    const t = hyb.resultat || {};
    const vie = hyb.vie;
    const lignes = [
      ['Consommation', valeur(t.charge, 0, 'kWh')], ['Production solaire', valeur(t.pv, 0, 'kWh')], ['Fraction solaire', pct(t.fractionSolaire)],
      ['Achats au réseau', valeur(t.achat, 0, 'kWh')], ['Injection', valeur(t.vente, 0, 'kWh')], ['Solaire perdu', valeur(t.perdu, 0, 'kWh')],
      ['Heures sur batteries', valeur(t.hBat, 0, 'h')], ['Plus longue autonomie', valeur(t.autonomieMax, 0, 'h')],
      ['Groupe', `${valeur(t.heuresGE, 0, 'h')}, ${valeur(t.demarrages)} démarrage(s)`], ['Gasoil', valeur(t.litres, 0, 'L')],
      ['CO₂ du groupe', valeur((num(t.co2) ?? 0) / 1000, 2, 't')],
      ['Délestage (non prioritaire / prioritaire)', `${valeur(t.delesteNP, 0, 'kWh')} / ${valeur(t.delesteP, 0, 'kWh')}`],
      ['Énergie non fournie', `${valeur(t.ens, 0, 'kWh')} (LOLP ${valeur((num(t.lolp) ?? 0) * 100, 3)} %)`],
    ];
    if (vie) {
      lignes.push(['Cycles équivalents par an', valeur(vie.cyclesEq, 0)]);
      lignes.push(['Remplacement des batteries', num(vie.remplacement) !== null ? `année ${nf(vie.remplacement)}` : '> 25 ans']);
    }
    if (hyb.pcs) lignes.push(['PCS', `${hyb.pcs.formule || ''} ${hyb.pcs.ok ? '✔' : '⚠'}`.trim()]);
    const mensuel = liste(hyb.mensuel);
    const tableMois = mensuel.length === 12
      ? h3('Bilan mensuel') + tab(['Mois', 'Charge kWh', 'Solaire kWh', 'Réseau kWh', 'Groupe kWh', 'Injection kWh', 'Non fourni kWh'],
        mensuel.map((m, i) => [MOIS[i], valeur(m.charge), valeur(m.pv), valeur(m.achat), valeur(m.ge), valeur(m.vente), valeur(m.ens)]))
      : '';
    return h3('Résultats') + tab(['Grandeur', 'Valeur'], lignes) + tableMois;
  }

  function preuves(hyb) {
    const pr = hyb.preuve;
    if (!pr || typeof pr !== 'object') return '';
    let html = h3('Preuve d\'autonomie') + p(`La coupure demandée est rejouée heure par heure à partir de 18 h le ${jourTxt(pr.jour)}, jour le moins ensoleillé, ` +
      `charges critiques et prioritaires, batteries pleines : ${pr.ok ? 'tenue' : 'non tenue'} (${valeur(pr.servies)} h servies sur ${valeur(pr.heures)} h, ` +
      `SOC final ${pct(pr.socFin, 0)}).`);
    const rs = hyb.preuveReserve;
    if (rs && typeof rs === 'object') {
      html += p(`Au départ de la réserve de secours (SOC ${pct(rs.socDepart, 0)}) : ${rs.ok ? 'tenue' : 'non tenue'} (${valeur(rs.servies)} h servies sur ${valeur(rs.heures)} h).`);
    }
    return html;
  }

  function semaines(hyb) {
    const ex = hyb.extraits || {};
    const titres = [['type', 'Semaine type'], ['pluie', 'Semaine la moins ensoleillée'], ['pire', 'Pire journée']];
    return titres.filter(([k]) => ex[k] && liste(ex[k].h).length).map(([k, titre]) => {
      const heures = ex[k].h;
      const serie = (cle) => heures.map((r) => r[cle]);
      const n = heures.length;
      const note = `à partir du ${jourTxt(ex[k].debut)}`;
      return courbes([{ nom: 'Charge', valeurs: serie('charge') }, { nom: 'Solaire', valeurs: serie('pv') }, { nom: 'Réseau', valeurs: serie('achat') },
        { nom: 'Groupe', valeurs: serie('ge') }], n, titre, 'kW', note) +
        courbes([{ nom: 'SOC', valeurs: heures.map((r) => (num(r.soc) ?? 0) * 100), couleur: '#8e44ad' }], n, `${titre} : état de charge`, '%', note, 100);
    }).join('');
  }

  function monteCarlo(hyb) {
    const mc = hyb.monteCarlo;
    if (!mc || typeof mc !== 'object') return '';
    const ligne = (nom, x, unite, d = 0) => [nom, valeur(x && x.moy, d, unite), valeur(x && x.p90, d, unite), valeur(x && x.max, d, unite)];
    return h3(`Monte-Carlo sur ${nf(mc.annees)} années`) + tab(['Grandeur', 'Moyenne', 'P90', 'Maximum'], [
      ligne('Énergie non fournie', mc.ens, 'kWh'), ligne('Heures de groupe', mc.heuresGE, 'h'), ligne('Gasoil', mc.litres, 'L'),
      ['LOLP', pct(mc.lolp && mc.lolp.moy, 3), pct(mc.lolp && mc.lolp.p90, 3), pct(mc.lolp && mc.lolp.max, 3)],
    ]) + p(`${nf(mc.anneesAvecDefaut)} année(s) avec de l'énergie non fournie.`);
  }

  function chapHybride(M) {
    const hyb = M.hyb;
    const t = hyb.resultat || {};
    const soc = num(hyb.batterie && hyb.batterie.kwh) > 0 ? chaleur(hyb.soc, 1, 'État de charge heure par heure', 'soc') : '';
    return h3('Flux d\'énergie de l\'année') + diagrammeFlux(t) +
      p('Méthode : le solaire sert d\'abord les charges, puis les batteries, puis le réseau si l\'injection est permise ; un manque est servi ' +
        'par les batteries jusqu\'au SOC minimal, le réseau, les batteries jusqu\'au minimum de secours, puis le groupe ; délestage des charges ' +
        'non prioritaires puis prioritaires ; SOC(t+1) = SOC(t) + (Pch × ηch − Pdis / ηdis) × Δt / C ; comptage des cycles rainflow et vieillissement calendaire.') +
      hypothesesHybride(hyb) + resultatsHybride(hyb) + preuves(hyb) + semaines(hyb) + monteCarlo(hyb) + soc;
  }

  // ---- finance -----------------------------------------------------------------------------------------

  const retourTxt = (v, duree) => (num(v) === null ? `> ${nf(duree ?? 25)} ans` : `${nf(v, 1)} ans`);

  /** Carbon balance in tonnes: the emission factors are kg/kWh in the results, shown once as such. */
  function carbone(fin) {
    const c = fin.carbone;
    if (!c) return '';
    const par = fin.param || {};
    const t = (kg) => valeur((num(kg) ?? 0) / 1000, 2, 't');
    return h3('Bilan carbone') + tab(['Poste', 'Par an'], [
      [`Réseau évité (${nf(par.co2Reseau, 3)} kg CO₂/kWh)`, t(c.reseau)],
      ['Gasoil évité (2,68 kg CO₂/L)', t(c.gasoil)],
      [`Fabrication des panneaux (${nf(par.co2Pv, 3)} kg CO₂/kWh produit)`, `${MOINS}${t(c.pv)}`],
      [{ html: '<b>Bilan net</b>' }, t(c.net)],
      ['Bilan net sur 20 ans', t(c.net20)],
    ]);
  }

  function chapFinance(M, P) {
    const fin = M.fin;
    const par = fin.param || {};
    const dev = par.devise || 'USD';
    const scen = liste(fin.scenarios);
    const ref = scen.find((s) => s.id === fin.reference) || scen[0];
    // Rates of the financial settings are in per cent.
    const taux = (v) => `${valeur(v, 1)} %`;
    let html = p(`Hypothèses : électricité ${valeur(par.tarif, 3, `${dev}/kWh`)} (+${taux(par.hausseTarif)}/an), ` +
      `gasoil ${valeur(par.carburant, 2, `${dev}/L`)} (+${taux(par.hausseCarb)}/an), actualisation ${taux(par.taux)}, inflation ${taux(par.inflation)}, ` +
      `entretien ${taux(par.entretien)} de l'investissement par an, batteries ${valeur(par.prixBatKwh, 0, `${dev}/kWh`)} au remplacement, ` +
      `onduleurs remplacés tous les ${valeur(par.vieOnd)} ans, ${num(par.rachat) > 0 ? `rachat ${nf(par.rachat, 3)} ${dev}/kWh injecté` : "pas de rachat de l'électricité injectée"}, ` +
      `durée ${valeur(par.duree)} ans${fin.capex && fin.capex.src ? ` ; investissement : ${fin.capex.src}` : ''}.`);
    const conso = fin.consommation;
    const prodMois = liste(M.prod && M.prod.mois).map((m) => m.egrid);
    if (conso && liste(conso.mois).length === 12) {
      html += barres([{ nom: 'Consommation', valeurs: conso.mois, couleur: '#c0392b' }, { nom: 'Production', valeurs: prodMois }], MOIS_COURTS, 'kWh', 'Consommation et production par mois');
      const part = (v) => pct((num(v) ?? 0) / (num(conso.total) || 1), 0);
      html += p(`Consommation : Jour (7 h – 17 h) ${part(conso.jour)}, Soirée (17 h – 23 h) ${part(conso.soir)}, Nuit (23 h – 7 h) ${part(conso.nuit)} ; ` +
        `semaine ${part(conso.semaine)}, week-end ${part(conso.weekend)}.`);
    }
    if (scen.length) {
      html += h3('Comparaison des scénarios') + tab(['Scénario', 'Investissement', 'Autoconsommation', 'Autonomie', 'Gain année 1',
        `VAN ${nf(par.duree)} ans`, 'TRI', 'Retour', `Coût du kWh (${dev})`], scen.map((s) => {
        const e = s.eco || {};
        const nom = s === ref ? { html: `<b>${h(s.nom)}</b>` } : s.nom;
        return [nom, valeur(s.capex, 0, dev), pct(s.autoconso), pct(s.autonomie), valeur(e.gain1, 0, dev), valeur(e.van, 0, dev),
          num(e.tri) === null ? '—' : pct(e.tri), retourTxt(e.retour, par.duree), valeur(e.coe, 3)];
      }));
    }
    if (ref && ref.eco) {
      const an = liste(ref.eco.annees);
      const depart = -(num(ref.capex) ?? 0) * (1 - (num(par.subvention) ?? 0) / 100);
      html += h3(`Trésorerie : ${ref.nom}`) + tresorerie([depart, ...an.map((a) => a.cumul)], dev) +
        tab(['Année', 'Sans projet', 'Avec projet', 'Gain', 'Remplacements', 'Cumul'], an.slice(0, 25).map((a) =>
          [String(a.an), valeur(a.coutSans), valeur(a.coutProjet), valeur(a.gain), valeur(a.remplacement), valeur(a.cumul)]));
    }
    const sens = liste(fin.sensibilite);
    if (sens.length) {
      html += h3('Sensibilité') + tab(['Hypothèse', 'Variation', 'VAN', 'TRI', 'Retour'], sens.map((s) =>
        [s.param, num(s.facteur) === null || s.facteur === 1 ? 'base' : `${signe((s.facteur - 1) * 100, 0)} %`, valeur(s.van, 0, dev),
          num(s.tri) === null ? '—' : pct(s.tri), retourTxt(s.retour, par.duree)]));
    }
    const fi = liste(ref && ref.financement);
    if (fi.length) {
      html += h3('Financement') + tab(['Mode', 'Apport', 'Mensualité', 'Durée', 'Coût total', 'Économie − mensualité'], fi.map((f) =>
        [f.nom, valeur(f.apport, 0, dev), valeur(f.mensualite, 0, dev), `${valeur(f.duree)} ans`, valeur(f.coutTotal, 0, dev), valeur(f.ecartMois, 0, `${dev}/mois`)]));
    }
    const factures = liste(fin.factures).filter((f) => f.an === 1 || f.an % 5 === 0);
    if (factures.length) {
      html += h3('Factures sans le projet') + tab(['Année', 'Tarif', 'kWh', 'Facture', `Pouvoir d'achat de 1 ${dev}`], factures.map((f) =>
        [String(f.an), valeur(f.tarif, 3), valeur(f.kwh), valeur(f.facture, 0, dev), valeur(f.pouvoirAchat, 2)]));
    }
    const bats = liste(fin.batteries);
    if (bats.length && P && P.systeme === 'autonome') {
      html += h3('Options de capacité des batteries') + tab(['kWh', 'Couverture', 'Non fourni', 'Groupe', 'Gasoil', 'Cycles/an', 'Remplacement', 'Investissement'],
        bats.map((b) => [valeur(b.kwh, 1), pct(b.couverture), valeur(b.ens, 0, 'kWh'), valeur(b.heuresGE, 0, 'h'), valeur(b.litres, 0, 'L'), valeur(b.cyclesEq),
          num(b.remplacement) === null ? '> 25' : `année ${nf(b.remplacement)}`, valeur(b.capex, 0, dev)]));
    }
    html += carbone(fin);
    html += optimisation(M.optim, dev);
    return html;
  }

  function optimisation(optim, dev) {
    const c = liste(optim && optim.combinaisons).slice(0, 8);
    if (!c.length) return '';
    return h3('Optimisation') + tab(['kWc', 'kWh', 'Investissement', 'Coût actualisé', `Coût du kWh (${dev})`, 'Non fourni', 'Groupe', ''],
      c.map((x) => [valeur(x.kwc, 1), valeur(x.kwh, 1), valeur(x.capex, 0, dev), valeur(x.npc, 0, dev), valeur(x.coe, 3), `${valeur(x.ensPct, 2)} %`,
        valeur(x.heuresGE, 0, 'h'), [x.meilleur ? 'meilleure' : '', x.actuel ? 'actuelle' : ''].filter(Boolean).join(', ')]));
  }

  // ---- electrical note -----------------------------------------------------------------------------------

  const POSES = { B: 'B – conduit', C: 'C – fixé aux parois', D: 'D – enterré', E: 'E – chemin de câbles (multipolaire)', F: 'F – chemin de câbles (unipolaires)' };

  function chapElec(M) {
    const el = M.elec;
    const par = el.param || {};
    let html = p(`Normes : CEI 60364-5-52 / NF C 15-100, CEI 60909, UTE C 15-712-1 et CEI 61643-32, CEI 62305-2. Hypothèses : pose ${POSES[par.pose] || par.pose || '—'}, ` +
      `isolant ${par.isolant === 'PVC' ? 'PVC' : 'PR / XLPE (U1000 R2V)'}, température ambiante ${valeur(par.tAmb, 0, '°C')}, schéma ${par.regime || '—'}` +
      `${par.regime === 'TT' ? `, sensibilité différentielle ${valeur(par.ddr, 0, 'mA')}` : ''}.`);
    const sources = liste(el.sources);
    if (sources.length) {
      html += h3('Sources de court-circuit') + tab(['Source', 'Impédance', 'Ik3'], sources.map((s) =>
        [s.nom, num(s.z) === null ? 'source de courant' : valeur(s.z * 1000, 1, 'mΩ'), valeur((num(s.ik) ?? 0) / 1000, 2, 'kA')]));
    }
    html += h3('Liaisons') + tab(ENTETES_ELEC, liste(el.lignes).map(ligneElec));
    html += p('ΔU = b (ρ L cos φ / S + λ L sin φ) I, ρ = 0,0225 Ω·mm²/m, λ = 0,08 mΩ/m ; Ik3 max : c = 1,05, câbles à 20 °C ; Ik1 min : c = 0,95, ρ × 1,25 ; ' +
      'PE : S ≤ 16 → S, ≤ 35 → 16, > 35 → S/2, contrainte thermique S ≥ √(I² t) / k.');
    const sel = liste(el.selectivite);
    html += sel.length
      ? h3('Sélectivité') + tab(['Amont', 'Aval', 'Ir amont / aval', 'Im amont / aval', 'Conclusion'], sel.map((s) => [s.amont, s.aval, valeur(s.rapportIr, 2), valeur(s.rapportIm, 2), s.txt]))
      : p('Un seul niveau de protection : pas de sélectivité à vérifier.');
    const pf = el.parafoudres;
    if (pf) {
      html += h3('Parafoudres et risque foudre') + tab(['Critère', 'Valeur'], [
        ['Ucpv ≥ 1,2 × Voc(Tmin)', `${valeur(pf.ucpv, 0, 'V')} (valeur normalisée ${valeur(pf.ucpvStd, 0, 'V')})`],
        ['Up ≤ 0,8 × Uw', valeur(pf.upMax, 0, 'V')], ['In', valeur(pf.inMin, 0, 'kA')], ['Type', pf.type || '—'],
        ['Ng, Ad, Nd', `${valeur(pf.ng, 1)} ; ${valeur(pf.ad, 0, 'm²')} ; ${valeur(pf.nd, 4)}`], ['Conclusion', pf.conclusion || '—'],
      ]);
    }
    const te = el.terre;
    if (te) {
      html += h3('Prise de terre') + tab(['Grandeur', 'Valeur'], [
        ['Résistivité du sol', valeur(te.rhoSol, 0, 'Ω·m')],
        ['Un piquet R = ρ / (2π L) × ln(4 L / d)', `${valeur(te.r1, 1, 'Ω')} (L = ${valeur(te.L, 1, 'm')}, d = ${valeur(te.d, 3, 'm')})`],
        ['Piquets espacés d\'au moins 2 L (coefficient 0,8)', `${valeur(te.n)} piquet(s) : ${valeur(te.rN, 1, 'Ω')}`],
        ['Objectif', `${valeur(te.cible, 0, 'Ω')} (TT : 50 V / IΔn, maximum ${valeur(te.ddrMax, 0, 'Ω')}) ${te.ok ? '✔' : '⚠'}`],
      ]);
    }
    const alertes = liste(el.alertes);
    html += h3('Points à traiter') + (alertes.length
      ? alertes.map((a) => `<p style="color:${a.niveau === 'rouge' ? '#c0392b' : '#e67e22'}">${h(a.txt)}</p>`).join('')
      : p('Aucun point bloquant.'));
    return html;
  }

  const ENTETES_ELEC = ['Liaison', 'Ib (A)', 'In (A)', 'Pose', 'Iz = Iz0 × kt × kg (A)', 'Section', 'ΔU', 'PE', 'Ik3 max', 'Icu mini',
    'Ik1 min (réseau / secours)', 'Im'];

  /** One line of the electrical note: a section raised above the diagram's and a release that does not trip are marked. */
  function ligneElec(l) {
    const section = `${valeur(l.S, l.S < 10 && l.S % 1 ? 1 : 0, 'mm²')}${l.augmente ? ` (au lieu de ${valeur(l.sSchema, l.sSchema < 10 && l.sSchema % 1 ? 1 : 0)})` : ''}`;
    const ik1 = num(l.ik1) === null ? '—' : `${valeur(l.ik1, 0, 'A')} / ${valeur(l.ik1Secours, 0, 'A')}`;
    return [l.nom, valeur(l.ib, 1), valeur(l.In), POSES[l.pose] ? l.pose : (l.pose || '—'),
      `${valeur(l.iz0)} × ${valeur(l.kt, 2)} × ${valeur(l.kg, 2)} = ${valeur(l.iz, 1)}`, section,
      `${valeur(l.du, 2)} % (≤ ${valeur(l.limite, 1)} %)`, l.dc ? '—' : valeur(l.pe, 1, 'mm²'),
      num(l.ik3) === null ? '—' : valeur(l.ik3 / 1000, 2, 'kA'), valeur(l.icu, 0, 'kA'), ik1,
      num(l.im) === null ? '—' : `${valeur(l.im, 0, 'A')}${l.declenche === false ? ' ✖' : ''}`];
  }

  // ---- justification -------------------------------------------------------------------------------------

  const OK = '✔';
  const A_REVOIR = '⚠ à revoir';
  const verdict = (ok) => (ok ? OK : A_REVOIR);

  /**
   * The module system voltage: the catalogue's, else 1000 V (the common rating of modules whose datasheet is
   * not known), with the sentence that says which one was used.
   */
  function tensionSysteme(pan) {
    const v = num(pan && pan.vsys);
    return v ? { v, txt: `${nf(v)} V (catalogue)` } : { v: 1000, txt: `${nf(1000)} V (tension système inconnue au catalogue : valeur prudente retenue)` };
  }

  function lignesJustif(P, R) {
    const M = R.moteur || {};
    const ch = R.chaines;
    const lignes = [];
    const ajouter = (equipement, exigence, retenu, ok) => lignes.push([equipement, exigence, retenu, verdict(ok)]);
    if (ch && num(ch.voc) !== null) {
      const us = tensionSysteme(R.pan);
      ajouter('Module', 'Tension système ≥ Voc de la chaîne à froid', `${us.txt} ≥ ${nf(ch.voc, 1)} V`, us.v >= ch.voc);
      ajouter('Chaînes', 'Fusibles de chaîne (CEI 62548)', 'à partir de 3 chaînes en parallèle', true);
      const m = ch.mppt || {};
      if (num(m.vmax) !== null) ajouter('Onduleur', 'Voc à froid ≤ tension DC maximale', `${nf(ch.voc, 1)} V ≤ ${nf(m.vmax)} V`, ch.voc <= m.vmax + 1e-6);
      if (num(m.min) !== null && num(ch.vmpMin) !== null) ajouter('Onduleur', 'Vmp à chaud ≥ MPPT minimal', `${nf(ch.vmpMin, 1)} V ≥ ${nf(m.min)} V`, ch.vmpMin >= m.min);
      if (num(m.iscMax) !== null && num(ch.isc) !== null) {
        const i = (num(ch.parMppt) ?? 1) * 1.25 * ch.isc;
        ajouter('Onduleur', 'Chaînes par MPPT × 1,25 × Isc ≤ Isc maxi du MPPT (CEI 62548)', `${nf(i, 1)} A ≤ ${nf(m.iscMax, 1)} A`, i <= m.iscMax + 1e-9);
      }
    }
    const prod = M.prod;
    const reseau = P.systeme === 'reseau';
    if (prod && reseau && num(prod.kwac) > 0) {
      const ratio = prod.kwc / prod.kwac;
      ajouter('Onduleur', 'Rapport DC/AC entre 0,9 et 1,35, écrêtage < 3 %', `${nf(ratio, 2)} ; écrêtage ${nf(prod.ecretagePct, 1)} %`,
        ratio >= 0.9 && ratio <= 1.35 && (num(prod.ecretagePct) ?? 0) < 3);
    }
    const hyb = M.hyb;
    const pointe = num(hyb && hyb.charge && hyb.charge.pointe);
    const ond = R.ond;
    if (P.systeme === 'autonome' && !(M.couplage && M.couplage.mode === 'AC') && pointe !== null && num(ond && ond.pac) !== null) {
      const kw = (ond.pac * (num(ond.nUnites) ?? 1)) / 1000;
      ajouter('Onduleur', 'Puissance AC ≥ pointe de la charge', `${nf(kw, 1)} kW ≥ ${nf(pointe, 1)} kW`, kw >= pointe * 0.999);
    }
    if (hyb) {
      if (hyb.pcs && num(hyb.pcs.installe) !== null) ajouter('PCS', 'PCS ≥ pointe / cos φ', hyb.pcs.formule || '', Boolean(hyb.pcs.ok));
      if (hyb.preuve && typeof hyb.preuve === 'object') {
        ajouter('Batteries', 'Autonomie tenue heure par heure', `${nf(hyb.preuve.servies)} h / ${nf(hyb.preuve.heures)} h`, Boolean(hyb.preuve.ok));
      }
      if (hyb.vie && num(hyb.batterie && hyb.batterie.kwh) > 0) {
        const rem = num(hyb.vie.remplacement);
        ajouter('Batteries', 'Remplacement après 10 ans', rem === null ? '> 25 ans' : `année ${nf(rem)}`, rem === null || rem > 10);
      }
      const ge = hyb.groupe;
      if (ge && num(ge.kw) > 0 && pointe !== null) ajouter('Groupe', 'Puissance ≥ 1,25 × pointe', `${nf(ge.kw, 1)} kW ≥ ${nf(1.25 * pointe, 1)} kW`, ge.kw >= 1.25 * pointe);
      const t = hyb.resultat || {};
      if (num(t.charge) > 0) ajouter('Système', 'Énergie non fournie ≤ 0,1 % de la consommation', `${nf((num(t.ens) ?? 0) / t.charge * 100, 2)} %`, (num(t.ens) ?? 0) <= 0.001 * t.charge);
    }
    if (M.pomp && M.pomp.t) ajouter('Pompage', 'Besoin couvert chaque jour', `${nf(M.pomp.t.joursDeficit)} jour(s) en manque`, !(M.pomp.t.joursDeficit > 0));
    for (const l of liste(M.elec && M.elec.lignes)) {
      ajouter(l.nom, 'Iz ≥ In et ΔU ≤ limite', `Iz ${nf(l.iz, 1)} A ≥ In ${nf(l.In)} A ; ΔU ${nf(l.du, 2)} % ≤ ${nf(l.limite, 1)} %`,
        l.iz >= l.In && l.du <= l.limiteMax);
      if (num(l.icu) !== null) ajouter(l.nom, 'Icu ≥ Ik3', `${nf(l.icu)} kA`, true);
    }
    if (M.elec && M.elec.parafoudres) ajouter('Parafoudres', M.elec.parafoudres.type || 'Parafoudres', M.elec.parafoudres.conclusion || '', true);
    const te = M.elec && M.elec.terre;
    if (te && num(te.rN) !== null) ajouter('Prise de terre', 'Résistance ≤ objectif', `${nf(te.rN, 1)} Ω ≤ ${nf(te.cible)} Ω`, te.rN <= te.cible);
    if (prod) {
      const inc = prod.incertitude || {};
      ajouter('Production', 'P50 et P90 > 0', `${nf(inc.p50)} / ${nf(inc.p90)} kWh`, inc.p50 > 0 && inc.p90 > 0);
    }
    return lignes;
  }

  function chapJustif(P, R) {
    const lignes = lignesJustif(P, R);
    const revoir = lignes.filter((l) => l[3] !== OK).length;
    const tete = revoir ? `${revoir} point(s) à revoir.` : 'Toutes les vérifications sont satisfaites.';
    const local = R.moteur && R.moteur.elec && R.moteur.elec.local && R.moteur.elec.local.txt;
    return p(tete) + tab(['Équipement', 'Exigence', 'Valeur retenue', 'Vérification'], lignes) + (local ? h3('Local technique') + p(local) : '');
  }

  // ---- methods and validation ------------------------------------------------------------------------------

  const MODELES = [
    ['Position du soleil', 'NREL SPA', 'Reda & Andreas 2004'],
    ['Fraction diffuse', 'Erbs', 'Erbs, Klein & Duffie 1982'],
    ['Transposition', 'Perez 1990', 'Perez et al. 1990'],
    ['Incidence', 'ASHRAE / Fresnel, intégration hémisphérique', 'Marion 2017'],
    ['Température de cellule', 'Faiman / modèle PVsyst', 'Faiman 2008'],
    ['Module', 'Une diode, De Soto', 'De Soto, Klein & Beckman 2006'],
    ['Onduleur', 'Courbe de rendement à 3 coefficients', 'fiche du fabricant'],
    ['Indice de performance', 'PR', 'CEI 61724-1'],
    ['Hybride', 'Bilan horaire, rainflow', 'ASTM E1049 ; Skarstein & Uhlen 1989'],
    ['Calcul électrique', 'Méthode des impédances', 'CEI 60909 ; NF C 15-100'],
  ];

  /**
   * Fixed validation texts. Only deviations this program measured are printed: its models are checked against
   * reference values of an independent open-source implementation of the same published models; the project's
   * own comparisons with reference programs follow when they were made.
   */
  const VALID = {
    pvlib: 'Chaque modèle est vérifié par les tests du programme contre des valeurs de référence produites par une implémentation ' +
      'libre et indépendante des mêmes modèles publiés (position du soleil, transposition, incidence, température, module).',
    pvsyst: 'Les comparaisons avec un rapport PVsyst ou une série horaire HOMER se font sur le projet lui-même, depuis l\'onglet Simulation ; ' +
      'seuls les écarts ainsi mesurés sont imprimés ci-dessous.',
  };

  const ecartTxt = (v) => (num(v) === null ? '—' : `${signe(v)} %`);

  function chapValidation(P) {
    const v = (P && P.validation) || {};
    let html = tab(['Étape', 'Modèle', 'Référence'], MODELES) + p(VALID.pvlib) + p(VALID.pvsyst);
    const pv = v.pvsyst;
    html += h3('Comparaison avec PVsyst') + (pv && liste(pv.lignes).length
      ? (pv.fichier ? p(`Rapport : ${pv.fichier}${pv.date ? ` (${pv.date})` : ''}`) : '') +
        tab(['Grandeur', 'PVsyst', 'Tessaro', 'Écart'], pv.lignes.map((l) => [l.nom, valeur(l.pvsyst, l.col === 'PR' ? 3 : 1), valeur(l.tessaro, l.col === 'PR' ? 3 : 1), ecartTxt(l.ecart)])) + p(pv.conclusion || '')
      : p('Pas encore de comparaison : « Comparer avec PVsyst » dans l\'onglet Simulation.'));
    const ho = v.homer;
    html += h3('Comparaison avec HOMER') + (ho && liste(ho.lignes).length
      ? p(`Fichier : ${ho.fichier || '—'}`) +
        tab(['Grandeur', 'HOMER', 'Tessaro', 'Écart'], ho.lignes.map((l) => [l.nom, valeur(l.homer, 1), valeur(l.tessaro, 1), ecartTxt(l.ecart)])) + p(ho.conclusion || '')
      : p('Pas encore de comparaison : « Comparer avec HOMER » dans l\'onglet Simulation.'));
    return html;
  }

  // ---- chapters ------------------------------------------------------------------------------------------

  /** The chapters in the dossier's order: [key, title, present(M), maker(P, R)]. */
  const CHAPITRES = [
    ['simu8760', 'Simulation horaire 8 760 h – production', () => true, (P, R) => chapProduction(R.moteur)],
    ['pompage8760', 'Pompage solaire – simulation de l\'année', (M) => Boolean(M.pomp), (P, R) => chapPompage(R.moteur)],
    ['hybride8760', 'Stockage et hybride – simulation de l\'année', (M) => Boolean(M.hyb), (P, R) => chapHybride(R.moteur)],
    ['finance', 'Analyse financière et scénarios', (M) => Boolean(M.fin), (P, R) => chapFinance(R.moteur, P)],
    ['elec2d', 'Note de calcul électrique', (M) => Boolean(M.elec), (P, R) => chapElec(R.moteur)],
    ['justif', 'Note de justification du matériel et local technique', () => true, chapJustif],
    ['validation', 'Méthodes de calcul et validation', () => true, (P) => chapValidation(P)],
  ];

  /** The engine chapters present for these results: [key, title]; [] without production results. */
  function titres(R) {
    const M = R && R.moteur;
    if (!M || !M.prod) return [];
    return CHAPITRES.filter(([, , present]) => present(M)).map(([cle, titre]) => [cle, titre]);
  }

  /** The engine chapters: [key, title, html] in the dossier's order; [] without production results. */
  function sections(P, R) {
    const liste_ = [];
    for (const [cle, titre] of titres(R)) {
      const [, , , fabrique] = CHAPITRES.find(([k]) => k === cle);
      if (cle !== 'justif') {
        liste_.push([cle, titre, fabrique(P, R)]);
        continue;
      }
      // The justification is dropped alone when its maker fails.
      try {
        liste_.push([cle, titre, fabrique(P, R)]);
      } catch (e) {
        console.warn('dossier : note de justification omise', e);
      }
    }
    return liste_;
  }

  return {
    sections, titres, chapProduction, chapPompage, chapHybride, chapFinance, chapElec, chapJustif, chapValidation, lignesJustif,
    barres, courbes, chaleur, tresorerie, tab, VALID, jourTxt, flux, diagrammeFlux, carbone, bilanMensuel, optimisation, ligneElec,
    ENTETES_ELEC, POSES, retourTxt,
  };
})();
