'use strict';
/**
 * TSSources — the page side of the sources, transfer switches and main low-voltage board. The figures
 * (`R.sources`, and the switch cascade `R.cables.cascade`) are the core's; this module shows and draws them:
 *
 * - `vueFace(res)`: the board's front view to scale (SVG, millimetres), one box per device in its column;
 * - `vue3d(res, azimut, elevation)`: the enclosure turned in space (SVG 1320 × 840), doors and devices;
 * - `chapitre(P, R)`: the dossier chapter (sources, switches, logic, exchanges, board, enclosure, views);
 * - the tab "Sources et TGBT": the source table and its edits, the switch card, the arrangement, the
 *   generator card, the exchanges, the board and its views with their PNG and SVG exports.
 *
 * Every text from the project goes through `h`; every number through the French format.
 */
globalThis.TSSources = (() => {
  const { h, nf } = TSFormat;
  const PX_3D = [1320, 840];
  const TYPES = [['reseau', 'Réseau public'], ['groupe', 'Groupe électrogène'], ['solaire', 'Solaire (onduleurs)']];
  const PRIOS = [['principale', 'Principale'], ['secondaire', 'Secondaire'], ['secours', 'Secours']];
  const MONTAGES = [['cascade', 'En cascade (un ATS par source en plus)'], ['unique3', 'Un ATS à 3 entrées (3 sources)'],
    ['trois', '3 sources sur 3 ATS'], ['libre', 'Montage libre']];
  const PRESETS = [['trois-quarts', 'Trois-quarts', 35, 20], ['face', 'Face', 0, 0], ['cote', 'Côté', 90, 0]];
  const COULEUR = { ats: '#c0392b', arrivee: '#0b3d91', depart: '#1d6b2f', autre: '#666' };

  const appel = (nom, args) => TSEcrans.appelSur(nom, args);
  const calcul = (P, R) => appel('TSSources.calcul', [P, R || {}]);
  const sources = (P) => appel('TSSources.sources', [P]) || [];
  const defaut = (P) => appel('TSSources.defaut', [P]) || [];
  const ordonnees = (P) => appel('TSSources.ordonnees', [P]) || [];
  const libelle = (liste, v) => (liste.find(([k]) => k === v) || [v, v])[1];
  const A = (v) => `${nf(v)} A`;

  // ---- the board's devices in columns -----------------------------------------------------------------------

  /** Devices placed column by column from the top, 150 mm below the roof, 150 mm kept at the foot. */
  function placer(res) {
    const a = res.armoire;
    const utile = Math.max(100, a.h - 300);
    const places = [];
    let col = 0;
    let y = 0;
    for (const d of res.contenu) {
      if (y > 0 && y + d.h > utile && col < a.colonnes - 1) {
        col += 1;
        y = 0;
      }
      places.push({ ...d, col, y: 150 + y });
      y += d.h;
    }
    return places;
  }

  /** The front view to scale, in millimetres, with its overall dimensions. */
  function vueFace(res) {
    const a = res.armoire;
    const W = a.largeur;
    const m = 120;
    let g = `<rect x="${m}" y="${m}" width="${W}" height="${a.h}" fill="#eef1f4" stroke="#333" stroke-width="6"/>`;
    for (let c = 1; c < a.colonnes; c++) g += `<line x1="${m + c * a.l}" y1="${m}" x2="${m + c * a.l}" y2="${m + a.h}" stroke="#333" stroke-width="4"/>`;
    for (const d of placer(res)) {
      const x = m + d.col * a.l + 50;
      const y = m + d.y;
      g += `<g data-rep="${h(d.rep)}"><rect x="${x}" y="${y + 8}" width="${a.l - 100}" height="${d.h - 16}" fill="#fff" stroke="${COULEUR[d.sorte] || '#666'}" stroke-width="5"/>`
        + `<text x="${x + 20}" y="${y + d.h / 2 + 14}" font-size="40" fill="#111">${h(d.rep)}${d.cal ? ` – ${h(A(d.cal))}` : ''}</text></g>`;
    }
    g += `<text x="${m + W / 2}" y="${m + a.h + 80}" font-size="44" text-anchor="middle" fill="#111">${h(`${nf(W)} mm`)}</text>`
      + `<text x="${m + W + 30}" y="${m + a.h / 2}" font-size="44" fill="#111">${h(`${nf(a.h)} mm`)}</text>`;
    return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W + 2 * m + 260} ${a.h + 2 * m + 40}" width="100%" role="img" aria-label="Vue de face du TGBT">${g}</svg>`;
  }

  // ---- the rotatable view ---------------------------------------------------------------------------------

  /** Orthographic view of a point (x east along the front, y up, z depth) for an azimuth and elevation [°]. */
  function projeter([x, y, z], az, el) {
    const a = (az * Math.PI) / 180;
    const e = (el * Math.PI) / 180;
    const xr = x * Math.cos(a) + z * Math.sin(a);
    const zr = -x * Math.sin(a) + z * Math.cos(a);
    // seen from above: the far side rises on the screen; p is the depth away from the viewer
    return { u: xr, v: y * Math.cos(e) + zr * Math.sin(e), p: zr * Math.cos(e) - y * Math.sin(e) };
  }

  /** The enclosure turned by `azimut` and seen from `elevation` degrees, fitted in 1320 × 840. */
  function vue3d(res, azimut = 35, elevation = 20) {
    const a = res.armoire;
    const [W, H, D] = [a.largeur, a.h, a.p];
    const c = (x, y, z) => [x - W / 2, y, z - D / 2];
    const faces = [
      { n: [0, 0, -1], pts: [c(0, 0, 0), c(W, 0, 0), c(W, H, 0), c(0, H, 0)], teinte: 225, avant: true },
      { n: [0, 0, 1], pts: [c(0, 0, D), c(W, 0, D), c(W, H, D), c(0, H, D)], teinte: 170 },
      { n: [-1, 0, 0], pts: [c(0, 0, 0), c(0, 0, D), c(0, H, D), c(0, H, 0)], teinte: 190 },
      { n: [1, 0, 0], pts: [c(W, 0, 0), c(W, 0, D), c(W, H, D), c(W, H, 0)], teinte: 190 },
      { n: [0, 1, 0], pts: [c(0, H, 0), c(W, H, 0), c(W, H, D), c(0, H, D)], teinte: 245 },
    ];
    const tous = faces.flatMap((f) => f.pts.map((p) => projeter(p, azimut, elevation)));
    const [umin, umax] = [Math.min(...tous.map((q) => q.u)), Math.max(...tous.map((q) => q.u))];
    const [vmin, vmax] = [Math.min(...tous.map((q) => q.v)), Math.max(...tous.map((q) => q.v))];
    const k = Math.min((PX_3D[0] - 160) / Math.max(1, umax - umin), (PX_3D[1] - 160) / Math.max(1, vmax - vmin));
    // centred in the picture
    const du = (PX_3D[0] - (umax - umin) * k) / 2;
    const dv = (PX_3D[1] - (vmax - vmin) * k) / 2;
    const ecran = (p) => {
      const q = projeter(p, azimut, elevation);
      return [du + (q.u - umin) * k, PX_3D[1] - dv - (q.v - vmin) * k];
    };
    const poly = (pts, attr) => `<polygon points="${pts.map((p) => ecran(p).map((v) => v.toFixed(1)).join(',')).join(' ')}" ${attr}/>`;
    // a face is seen when its normal points to the viewer; the box is convex, so seen faces never overlap
    const vue = (f) => projeter(f.n, azimut, elevation).p < -1e-9;
    let g = '';
    for (const f of faces.filter(vue)) {
      g += poly(f.pts, `fill="rgb(${f.teinte},${f.teinte + 4},${f.teinte + 10})" stroke="#333" stroke-width="2"`);
      if (!f.avant) continue;
      for (let col = 1; col < a.colonnes; col++) g += poly([c(col * a.l, 0, 0), c(col * a.l, H, 0)], 'fill="none" stroke="#333" stroke-width="2"');
      for (const d of placer(res)) {
        const x0 = d.col * a.l + 50;
        const y0 = H - d.y - 8;
        const y1 = H - d.y - d.h + 8;
        g += poly([c(x0, y1, 0), c(x0 + a.l - 100, y1, 0), c(x0 + a.l - 100, y0, 0), c(x0, y0, 0)],
          `fill="#fff" stroke="${COULEUR[d.sorte] || '#666'}" stroke-width="2"`);
      }
    }
    const titre = `${a.nom} – ${nf(W)} × ${nf(H)} × ${nf(D)} mm`;
    return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${PX_3D[0]} ${PX_3D[1]}" width="${PX_3D[0]}" height="${PX_3D[1]}" role="img" aria-label="Vue 3D du TGBT">`
      + `<rect width="100%" height="100%" fill="#fff"/>${g}<text x="20" y="40" font-size="26" fill="#111">${h(titre)}</text></svg>`;
  }

  // ---- tables ------------------------------------------------------------------------------------------------

  const table = (tetes, lignes) => `<table class="table"><thead><tr>${tetes.map((t) => `<th>${h(t)}</th>`).join('')}</tr></thead><tbody>`
    + `${lignes.map((l) => `<tr>${l.map((c) => `<td>${h(c)}</td>`).join('')}</tr>`).join('')}</tbody></table>`;

  const tableSources = (res) => table(['Repère', 'Source', 'Type', 'Puissance', 'Priorité', 'Courant', 'Disjoncteur d\'arrivée'],
    res.lignes.map((l) => [l.ref, l.nom, libelle(TYPES, l.type), `${nf(l.kva)} kVA${l.kvaSaisi ? '' : ' (estimée)'}`,
      libelle(PRIOS, l.prio), `${nf(l.I, 1)} A`, A(l.cal)]));

  const tableAts = (R) => {
    const ats = (R.cables && R.cables.cascade && R.cables.cascade.ats) || [];
    return ats.length ? table(['Inverseur', 'Calibre', 'Entrées'], ats.map((x) => [x.rep, A(x.cal), x.e.map((e) => `${e.nom} [${e.role}]`).join(' / ')])) : '';
  };

  const tableContenu = (res) => table(['Repère', 'Désignation', 'Caractéristiques'], res.contenu.map((d) => [d.rep, d.des, d.car]));

  const tableEchanges = (res) => (res.echanges.length
    ? table(['Source', 'kWh/jour', 'MWh/an', '% de la charge'], res.echanges.map((e) => [e.nom, nf(e.kwhJ, 1), nf(e.mwhAn, 1), `${nf(e.pct, 0)} %`]))
    : '');

  const carburant = (res) => (res.carburant
    ? `<p>${h(`Groupe « ${res.carburant.nom} » : ${nf(res.carburant.cs, 3)} L/kWh, environ ${nf(res.carburant.litresAn)} L/an `
      + `et au plus ${nf(res.carburant.heuresAn)} h de marche par an.`)}</p>`
    : '');

  const resumeArmoire = (res) => {
    const a = res.armoire;
    return `${a.nom} : ${a.colonnes} colonne(s), ${nf(a.largeur)} × ${nf(a.h)} × ${nf(a.p)} mm (hauteur utile demandée ${nf(a.hRequise)} mm), `
      + `${a.ip} ; masse ≈ ${nf(res.masse)} kg ; pertes ≈ ${nf(res.pertes)} W pour ${nf(res.dissipation)} W dissipés naturellement.`;
  };

  const liste = (textes) => (textes.length ? `<ul>${textes.map((t) => `<li>${h(t)}</li>`).join('')}</ul>` : '');

  /** Whether the dossier gets the chapter: two non-solar sources or more, or a generator. */
  const aChapitre = (res) => Boolean(res && (res.lignes.length >= 2 || res.lignes.some((l) => l.type === 'groupe')));

  function chapitre(P, R) {
    const res = R && R.sources;
    if (!aChapitre(res)) return '';
    return `<h3>Sources et priorités</h3>${tableSources(res)}`
      + `<h3>Inverseurs de sources</h3><p>${h(res.archiTxt)}</p>${tableAts(R)}${liste(res.logique)}`
      + (res.echanges.length ? `<h3>Échanges d'énergie (jour type)</h3>${tableEchanges(res)}${carburant(res)}` : '')
      + `<h3>Tableau général basse tension (TGBT)</h3>${tableContenu(res)}<p>${h(resumeArmoire(res))}</p>`
      + `${liste(res.alertes)}<div class="figure">${vueFace(res)}</div><div class="figure">${vue3d(res).replace(/ width="1320" height="840"/, ' width="100%"')}</div>`;
  }

  // ---- the tab ---------------------------------------------------------------------------------------------

  const choix = (options, valeur, attr) => `<select ${attr}>${options.map(([v, t]) => `<option value="${h(v)}"${String(v) === String(valeur) ? ' selected' : ''}>${h(t)}</option>`).join('')}</select>`;
  const bouton = (act, texte, attr = '') => `<button type="button" class="btn" data-act="${h(act)}"${attr}>${h(texte)}</button>`;
  const bloc = (titre, html) => `<div class="bloc"><h2>${h(titre)}</h2>${html}</div>`;
  const message = (niveau, texte) => `<p class="message ${h(niveau)}">${h(texte)}</p>`;

  function editeurSources(P, res) {
    const liste_ = ordonnees(P);
    let n = 0;
    const lignes = liste_.map((s, i) => {
      const rep = s.type === 'solaire' ? '—' : `S${++n}`;
      const attente = s.type === 'reseau' ? 'abonnement' : s.type === 'groupe' ? String(res ? res.geRec : '') : '';
      const attr = (cle) => `data-act-ch="srcModif" data-i="${i}" data-cle="${cle}"`;
      return `<tr><td>${h(rep)}</td><td><input value="${h(s.nom)}" ${attr('nom')}></td><td>${choix(TYPES, s.type, attr('type'))}</td>`
        + `<td><input type="number" min="0" value="${s.kva ? h(s.kva) : ''}" placeholder="${h(attente)}" ${attr('kva')}></td>`
        + `<td>${choix(PRIOS, s.prio, attr('prio'))}</td><td>${bouton('srcSuppr', 'Supprimer', ` data-i="${i}"`)}</td></tr>`;
    }).join('');
    const avert = [];
    if (liste_.length && !liste_.some((s) => s.prio === 'principale')) avert.push(message('orange', 'Aucune source « Principale » : la première est prise comme source principale.'));
    if (liste_.some((s) => s.type === 'groupe' && !s.kva)) avert.push(message('orange', 'Groupe électrogène sans puissance : la taille conseillée est retenue en hypothèse.'));
    return `<table class="table"><thead><tr><th>Repère</th><th>Nom</th><th>Type</th><th>kVA</th><th>Priorité</th><th></th></tr></thead><tbody>${lignes}</tbody></table>`
      + `<p>${bouton('srcAjout', '+ Réseau', ' data-type="reseau"')} ${bouton('srcAjout', '+ Groupe électrogène', ' data-type="groupe"')} ${bouton('srcAuto', 'Revenir au choix automatique')}</p>${avert.join('')}`;
  }

  function carteInverseur(P, R, res) {
    if (res.calATS === null || res.calATS === undefined) return `<p>${h(res.texte)}</p>`;
    const lignes = [
      ['Charge du site', `${nf(res.kw, 1)} kW – ${nf(res.kva, 1)} kVA – ${nf(res.I, 1)} A`],
      ['Courant maximal des sources', `${nf(res.Imax, 1)} A`],
      ['Calibre de l\'inverseur', `${A(res.calATS)} (≥ 1,25 × courant maximal, ou calibre de la cascade)`],
      ['Pôles', res.poles], ['Norme', 'CEI 60947-6-1, classe PC, catégorie AC-33B (charges mixtes, moteurs)'],
      ['Architecture', res.archiTxt],
      ['Modèles possibles', res.modeles.map((m) => `${m.fab} ${m.gamme}`).join(' ; ') || 'aucune gamme de la bibliothèque'],
    ];
    const mode = (P.atsMontage && P.atsMontage.mode) || 'cascade';
    return `<table class="table"><tbody>${lignes.map(([a, b]) => `<tr><th>${h(a)}</th><td>${h(b)}</td></tr>`).join('')}</tbody></table>`
      + `<label class="champ"><span>Montage des inverseurs</span>${choix(MONTAGES, mode, 'data-bind="atsMontage.mode"')}</label>`
      + (mode === 'libre' ? `<label class="champ"><span>Montage libre (ex. ATS1 = S2 + S3 ; ATS2 = S1 + ATS1)</span><input value="${h((P.atsMontage && P.atsMontage.texte) || '')}" data-bind="atsMontage.texte"></label>` : '')
      + tableAts(R);
  }

  /** The view preset the page state keeps (three-quarter by default). */
  const presetDe = (S) => PRESETS.find(([k]) => k === (S.vueTgbt && S.vueTgbt.preset)) || PRESETS[0];

  function carteGroupe(res) {
    const modeles = res.geModeles.map((g) => `${g.fab} ${g.modele} (${nf(g.kva)} kVA)`).join(' ; ');
    return `<p>${h(`Taille conseillée : ${nf(res.geRec)} kVA (1,25 × ${nf(res.kva, 1)} kVA de charge, taille normalisée supérieure). Modèles : ${modeles}.`)}</p>`
      + `<p>${bouton('srcGERec', `Prendre ${nf(res.geRec)} kVA pour chaque groupe`)}</p>`;
  }

  function carteTableau(S, res) {
    const P = S.p || {};
    const arm = (appel('TSSources.ARM', []) || []).map((g, i) => [String(i), `${g.fab} ${g.gamme} (≤ ${nf(g.imax)} A)`]);
    const choisi = P.tgbt && P.tgbt.armoire !== undefined && P.tgbt.armoire !== '' ? String(P.tgbt.armoire) : '';
    const [, , az, el] = presetDe(S);
    return tableContenu(res)
      + `<label class="champ"><span>Armoire</span>${choix([['', 'Automatique'], ...arm, ['gen', 'Estimation générique']], choisi, 'data-bind="tgbt.armoire"')}</label>`
      + `<p>${h(resumeArmoire(res))}</p>${res.alertes.map((a) => message('orange', a)).join('')}`
      + `<div class="tgbt-vues" style="display:flex;gap:1em;flex-wrap:wrap"><div class="tgbt-face" style="flex:1;min-width:280px;max-width:480px">${vueFace(res)}</div>`
      + `<div class="tgbt-3d" style="flex:2;min-width:320px">${vue3d(res, az, el).replace(/ width="1320" height="840"/, ' width="100%"')}`
      + `<p>${PRESETS.map(([k, t]) => bouton('tgbtVue', t, ` data-vue="${k}"`)).join(' ')} ${bouton('tgbtExp', 'PNG', ' data-format="png"')} ${bouton('tgbtExp', 'SVG', ' data-format="svg"')}</p></div></div>`;
  }

  function contenu(S) {
    const P = S.p || {};
    const res = S.R && S.R.sources;
    let html = bloc("Sources d'énergie", editeurSources(P, res));
    if (!res) return html + bloc('Inverseur de sources', message('rouge', 'Calcul impossible : données incomplètes.'));
    html += bloc('Inverseur de sources', carteInverseur(P, S.R, res) + liste(res.notes));
    if (res.logique.length) html += bloc('Logique de bascule', liste(res.logique));
    if (res.lignes.some((l) => l.type === 'groupe')) html += bloc('Groupe électrogène', carteGroupe(res));
    if (res.echanges.length) html += bloc("Échanges d'énergie (jour type du mois le moins ensoleillé)", tableEchanges(res) + carburant(res));
    return html + bloc('Tableau général basse tension (TGBT)', carteTableau(S, res));
  }

  // ---- edits and exports ------------------------------------------------------------------------------------

  /** The project's own list, copied from the default one on the first edit. */
  function listeEditable(P) {
    if (!Array.isArray(P.sources) || !P.sources.length) P.sources = defaut(P).map((s) => ({ ...s }));
    return P.sources;
  }

  /** With two non-solar sources or more, the architecture gets a transfer switch. */
  function accorderArchi(P) {
    const liste = Array.isArray(P.sources) ? P.sources : [];
    if (liste.filter((s) => s.type !== 'solaire').length >= 2) P.archi = { ...(P.archi || {}), ats: true };
  }

  function apresEdition() {
    accorderArchi(TSApp.S.p);
    TSApp.recalc(Boolean(TSApp.S.R.etude));
    TSApp.render();
  }

  function modifier(el) {
    const P = TSApp.S.p;
    // the table shows the ordered list; find the same record in the project's own order
    const vue = ordonnees(P)[Number(el.getAttribute('data-i'))];
    const l = listeEditable(P);
    const s = l.find((x) => x.nom === vue?.nom && x.type === vue?.type && x.prio === vue?.prio);
    if (!s) return;
    const cle = el.getAttribute('data-cle');
    s[cle] = cle === 'kva' ? Math.max(0, Number(String(el.value).replace(',', '.')) || 0) : el.value;
    apresEdition();
  }

  function supprimer(el) {
    const P = TSApp.S.p;
    const vue = ordonnees(P)[Number(el.getAttribute('data-i'))];
    const l = listeEditable(P);
    const i = l.findIndex((x) => x.nom === vue?.nom && x.type === vue?.type && x.prio === vue?.prio);
    if (i >= 0) l.splice(i, 1);
    apresEdition();
  }

  function ajouter(el) {
    const type = el.getAttribute('data-type');
    listeEditable(TSApp.S.p).push({ type, nom: type === 'groupe' ? 'Groupe électrogène' : 'Réseau', kva: 0, prio: 'secours' });
    apresEdition();
  }

  function exporter(format) {
    const { S } = TSApp;
    const res = S.R && S.R.sources;
    if (!res) return;
    const [, , az, el] = presetDe(S);
    const dessin = vue3d(res, az, el);
    const nom = `${TSApp.nomF('TGBT_3D')}.${format}`;
    if (format === 'svg') {
      TSApp.telecharger(nom, dessin, 'image/svg+xml');
      return;
    }
    TSEcrans.pngDeSvg(dessin, ...PX_3D).then((b64) => {
      TSApp.blob(nom, new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type: 'image/png' }));
    }).catch(() => TSApp.toast('Image PNG impossible sur cet ordinateur : utilisez le SVG.'));
  }

  if (globalThis.TSApp) {
    const { VUES, ACT } = TSApp;
    const precedente = VUES.sources || (() => '');
    VUES.sources = (S) => TSEcrans.remplacerBloc(precedente(S), 'Sources et TGBT', contenu(S));
    ACT.srcModif = modifier;
    ACT.srcSuppr = supprimer;
    ACT.srcAjout = ajouter;
    ACT.srcAuto = () => {
      delete TSApp.S.p.sources;
      apresEdition();
    };
    ACT.srcGERec = () => {
      const res = TSApp.S.R.sources;
      for (const s of listeEditable(TSApp.S.p)) if (s.type === 'groupe') s.kva = res.geRec;
      apresEdition();
    };
    ACT.tgbtVue = (el) => {
      TSApp.S.vueTgbt = { preset: el.getAttribute('data-vue') };
      TSApp.render();
    };
    ACT.tgbtExp = (el) => exporter(el.getAttribute('data-format'));
  }

  return { calcul, sources, defaut, ordonnees, vueFace, vue3d, chapitre, aChapitre, placer, contenu, PX_3D };
})();
