'use strict';
/**
 * TSTerre — the page side of the earthing and surge protection. The design itself (`calcul`, `appliquer`,
 * `defauts`, `sols`) is the core's, stored by the recalculation as `R.terre`; this module draws it and
 * prints it:
 *
 * - `svg(P, R, o)`: the A3 earthing diagram in millimetres (420 × 297), its groups named by `data-calque`
 *   for the DXF conversion ("CADRE", "EQUIP", "PE", "TEXTES");
 * - `pageHtml(P, R, o)`: that diagram as one printable A3 landscape page;
 * - `chapitre(P, R)`: the dossier chapter (summary, hypotheses, traced steps, acceptance measurement sheet);
 * - `tableEtapes(etapes)`: the traced steps as HTML;
 * - `plan(P, o)`: the drawing number "VDR-" + project code + "-S" + site + "-TER-01";
 * - the tab "Terre et parafoudres": settings, results, the diagram and its exports (PDF A3, SVG, DXF, PNG).
 *
 * Every text from the project goes through `h`; every number through the French format.
 */
globalThis.TSTerre = (() => {
  const { h, nf } = TSFormat;
  const INCOMPLET = 'Calcul impossible : données incomplètes.';
  const PX_PNG = [3307, 2339];
  const COULEURS = { CADRE: '#555', EQUIP: '#0b3d91', PE: '#1d6b2f', TEXTES: '#111' };

  const appel = (nom, args) => TSEcrans.appelSur(nom, args);
  const calcul = (P, R) => appel('TSTerre.calcul', [P, R || {}]);
  /** Stores the design in R (R.terre, the bill of materials' earthing lines), as the recalculation does. */
  function appliquer(P, R) {
    const r = appel('TSTerre.appliquer', [P, R || {}]);
    if (r && R) Object.assign(R, r);
    return R;
  }
  const defauts = (P) => appel('TSTerre.defauts', [P]);
  const sols = () => appel('TSTerre.sols', []) || [];

  const modele = () => globalThis.TSUniModele;
  function plan(P, o = {}) {
    const m = modele();
    const code = m ? m.codeProjet(P) : 'PRJ';
    const site = m && m.numeroSite ? m.numeroSite(P, o) : '1';
    return `VDR-${code}-S${site}-TER-01`;
  }

  const ohm = (v, d = 1) => `${nf(v, d)} Ω`;
  const marque = (obligatoire) => (obligatoire ? 'obligatoire' : 'conseillé');

  /** The diagram's results table rows [label, value]. */
  function resultats(t) {
    return [
      ['Résistivité du sol', `${nf(t.rho)} Ω·m${t.rhoMes ? ' (mesurée)' : ' (hypothèse)'}`],
      ['Résistance visée', `≤ ${ohm(t.Rmax, 0)}`],
      ['Résistance calculée', `${ohm(t.sol.R)} – ${t.okR ? 'conforme' : 'non conforme'}`],
      ['Conducteur PE', `${nf(t.Spe)} mm²`],
      ['Liaisons équipotentielles', `${nf(t.Seq)} mm²`],
      ['Ng / Lcrit', `${nf(t.Ng, 1)} /km²/an – ${nf(t.Lcrit, 1)} m`],
      ['Parafoudre DC', `${t.typeDC}${t.Ucpv ? `, Ucpv ≥ ${nf(t.Ucpv)} V` : ''} – ${marque(t.oblDC)}`],
      ['Parafoudre AC', `${t.typeAC}, Uc ≥ ${nf(t.Uc)} V – ${marque(t.oblAC)}`],
    ];
  }

  // ---- the A3 diagram --------------------------------------------------------------------------------------

  const txt = (x, y, texte, o = {}) =>
    `<text x="${x}" y="${y}" font-size="${o.t ?? 3}"${o.a ? ` text-anchor="${o.a}"` : ''}${o.g ? ' font-weight="bold"' : ''} fill="${COULEURS.TEXTES}">${h(texte)}</text>`;
  const ligne = (x1, y1, x2, y2, o = {}) =>
    `<line x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" stroke-width="${o.l ?? 0.4}"${o.p ? ' stroke-dasharray="3 2"' : ''}/>`;
  const rect = (x, y, w, hh, o = {}) => `<rect x="${x}" y="${y}" width="${w}" height="${hh}" fill="none" stroke-width="${o.l ?? 0.4}"${o.p ? ' stroke-dasharray="3 2"' : ''}/>`;
  const calque = (nom, contenu) => `<g data-calque="${nom}" stroke="${COULEURS[nom]}">${contenu}</g>`;

  function cadre(P, t) {
    let g = rect(5, 5, 410, 287, { l: 0.7 }) + rect(10, 10, 400, 277, { l: 0.35 });
    let textes = '';
    for (let i = 0; i < 8; i++) {
      if (i) g += ligne(10 + i * 50, 5, 10 + i * 50, 10) + ligne(10 + i * 50, 287, 10 + i * 50, 292);
      textes += txt(35 + i * 50, 8.8, String(i + 1), { a: 'middle', t: 2.6 });
    }
    const pasL = 277 / 6;
    for (let j = 0; j < 6; j++) {
      if (j) g += ligne(5, 10 + j * pasL, 10, 10 + j * pasL) + ligne(410, 10 + j * pasL, 415, 10 + j * pasL);
      textes += txt(7.5, 10 + (j + 0.5) * pasL + 1, 'ABCDEF'[j], { a: 'middle', t: 2.6 });
    }
    const adresse = [P.adresse, P.site && P.site.ville].filter(Boolean).join(' – ');
    textes += txt(210, 20, 'SCHÉMA DE MISE À LA TERRE ET PARAFOUDRES', { a: 'middle', t: 6, g: true })
      + txt(210, 27, `${P.nom || 'Projet'}${adresse ? ` – ${adresse}` : ''}`, { a: 'middle', t: 3.5 })
      + txt(210, 32.5, `Schéma des liaisons à la terre : ${t.T.regime}`, { a: 'middle', t: 3.2 });
    return { g, textes };
  }

  /** Equipment boxes from left to right, each with its PE conductor down to the main earthing bar. */
  function equipements(R, t) {
    const boites = [
      ['Champ PV', 'cadres + structure', t.Seq, false],
      ['Coffret DC', 'parafoudre DC', t.Spe, 'SPD DC'],
      ['Onduleur', '', t.Spe, false],
      ...(R.bat ? [['Batteries', '', t.Spe, false]] : []),
      ['TGBT', 'parafoudre AC', t.Spe, 'SPD AC'],
    ];
    const largeur = 44;
    const pas = 215 / boites.length;
    const yB = 45;
    const yMet = 122;
    let equip = '';
    let pe = '';
    let textes = '';
    boites.forEach(([nom, detail, section, spd], i) => {
      const x = 18 + i * pas;
      equip += rect(x, yB, largeur, 26, { l: 0.5 });
      textes += txt(x + largeur / 2, yB + 8, nom, { a: 'middle', t: 3.4, g: true });
      if (detail) textes += txt(x + largeur / 2, yB + 14, detail, { a: 'middle', t: 2.6 });
      const xc = x + largeur / 2;
      if (spd) {
        // The surge protector: a box with the arrow of a varistor, tied to the PE below.
        equip += rect(xc - 5, yB + 16, 10, 8) + ligne(xc - 3, yB + 23, xc + 3, yB + 17);
        textes += txt(xc + 7, yB + 21, spd, { t: 2.6, g: true });
      }
      pe += ligne(xc, yB + 26, xc, yMet, { l: 0.6 });
      textes += txt(xc + 1.5, yB + 40 + (i % 2) * 6, `PE ${nf(section)} mm²`, { t: 2.6 });
    });
    equip += rect(18, yMet, 215, 6, { l: 0.6 });
    textes += txt(125.5, yMet + 4.3, 'BARRETTE PRINCIPALE DE TERRE (MET)', { a: 'middle', t: 3, g: true });
    return { equip, pe, textes, yMet: yMet + 6 };
  }

  /** The earth conductor with its test joint, the ground line, the foundation loop and the rods. */
  function priseDeTerre(t, yMet) {
    const x = 125.5;
    const yJoint = yMet + 14;
    const ySol = yJoint + 22;
    let pe = ligne(x, yMet, x, yJoint, { l: 0.8 }) + rect(x - 4, yJoint, 8, 5, { l: 0.6 }) + ligne(x, yJoint + 5, x, ySol + 8, { l: 0.8 });
    let textes = txt(x + 6, yJoint + 3.5, 'Barrette de coupure / mesure', { t: 2.6 })
      + txt(x + 6, yJoint - 5, 'Cu nu 25 mm²', { t: 2.6 });
    let cadreSol = ligne(18, ySol, 233, ySol, { l: 0.6 });
    for (let xs = 20; xs < 233; xs += 6) cadreSol += ligne(xs, ySol, xs - 3, ySol + 3, { l: 0.25 });
    const n = Math.max(0, Number(t.sol.n) || 0);
    const yBas = ySol + 8;
    if (t.sol.P > 0) pe += rect(30, yBas - 2, 190, 12, { l: 0.5, p: true });
    if (n > 0) {
      const pasP = Math.min(24, 180 / Math.max(1, n));
      const x0 = x - ((n - 1) * pasP) / 2;
      pe += ligne(x0, yBas, x0 + (n - 1) * pasP, yBas, { l: 0.6 });
      for (let i = 0; i < n; i++) pe += ligne(x0 + i * pasP, yBas, x0 + i * pasP, yBas + 22, { l: 1.2 });
    }
    textes += txt(x, yBas + 30, `${t.sol.txt} – R = ${ohm(t.sol.R)}`, { a: 'middle', t: 3, g: true });
    return { pe, textes, cadreSol };
  }

  function tableResultats(t) {
    const x = 250;
    let y = 45;
    let g = rect(x, y, 155, 8 + 8 * 7.5);
    let textes = txt(x + 77.5, y + 5.5, 'RÉSULTATS DU CALCUL', { a: 'middle', t: 3.4, g: true });
    y += 8;
    for (const [libelle, valeur] of resultats(t)) {
      g += ligne(x, y, x + 155, y, { l: 0.25 });
      textes += txt(x + 2, y + 5, libelle, { t: 2.6 }) + txt(x + 58, y + 5, valeur, { t: 2.6 });
      y += 7.5;
    }
    return { g, textes };
  }

  function notes() {
    const n = [
      'Toutes les masses (cadres, rails, coffrets, onduleur, batteries, TGBT) sont reliées à la barrette principale de terre.',
      'Une seule prise de terre pour tout le bâtiment ; conducteur de terre en cuivre nu 25 mm² enterré.',
      'La barrette de coupure reste accessible pour la mesure de la prise de terre à la réception.',
      'Parafoudres au plus près des équipements protégés, conducteurs de liaison les plus courts possibles (< 0,5 m).',
      'Valeurs à confirmer par mesure sur site (résistivité, résistance de la prise de terre, continuité des PE ≤ 2 Ω).',
    ];
    return txt(250, 125, 'NOTES', { t: 3.2, g: true }) + n.map((t, i) => {
      // Wrapped at about 75 characters per line.
      const mots = `${i + 1}. ${t}`.split(' ');
      const lignes = [''];
      for (const m of mots) {
        if ((lignes[lignes.length - 1] + ' ' + m).length > 75) lignes.push(m);
        else lignes[lignes.length - 1] = `${lignes[lignes.length - 1]} ${m}`.trim();
      }
      return lignes.map((l, k) => txt(250, 131 + i * 11 + k * 3.6, l, { t: 2.5 })).join('');
    }).join('');
  }

  function cartouche(P, o) {
    const x = 250;
    const y = 235;
    const ent = (o.ent && o.ent.nom) || 'Soumissionnaire à renseigner';
    const date = o.date || new Date().toLocaleDateString('fr-FR');
    const lignes = [
      [ent, (o.ent && o.ent.sousTitre) || 'Étude photovoltaïque'],
      [`Projet : ${P.nom || ''}`, ''],
      ['Schéma de mise à la terre et parafoudres', ''],
      [`Format A3 – Échelle : Sans – Date : ${date}`, `Indice ${o.indice || 'A'}`],
      [`Plan n° ${plan(P, o)}`, ''],
    ];
    let g = rect(x, y, 155, 47, { l: 0.5 });
    let textes = '';
    lignes.forEach(([a, b], i) => {
      if (i) g += ligne(x, y + i * 9.4, x + 155, y + i * 9.4, { l: 0.25 });
      textes += txt(x + 2, y + i * 9.4 + 6, a, { t: i === 2 ? 3.2 : 2.8, g: i === 0 || i === 2 }) + (b ? txt(x + 153, y + i * 9.4 + 6, b, { a: 'end', t: 2.6 }) : '');
    });
    return { g, textes };
  }

  /**
   * The A3 earthing diagram (millimetres), or '' without a design.
   * @param {object} P @param {object} R @param {{ent?: object, date?: string, indice?: string, site?: unknown}} [o]
   */
  function svg(P, R, o = {}) {
    const t = R && R.terre;
    if (!t) return '';
    const c = cadre(P, t);
    const e = equipements(R, t);
    const s = priseDeTerre(t, e.yMet);
    const r = tableResultats(t);
    const b = cartouche(P, o);
    return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 420 297" width="420mm" height="297mm" font-family="Liberation Sans, Arial, sans-serif">`
      + `<rect x="0" y="0" width="420" height="297" fill="#fff"/>`
      + calque('CADRE', c.g + r.g + b.g + s.cadreSol)
      + calque('EQUIP', e.equip)
      + calque('PE', e.pe + s.pe)
      + calque('TEXTES', c.textes + e.textes + s.textes + r.textes + notes() + b.textes)
      + '</svg>';
  }

  /** The diagram as one printable A3 landscape page. */
  function pageHtml(P, R, o = {}) {
    return `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>${h(plan(P, o))}</title>`
      + '<style>@page{size:A3 landscape;margin:0}html,body{margin:0;padding:0}svg{display:block;width:420mm;height:297mm}</style>'
      + `</head><body>${svg(P, R, o)}</body></html>`;
  }

  // ---- the dossier chapter ---------------------------------------------------------------------------------

  /** The traced steps: data with their origin, formula, numerical application, result, check, standard. */
  function tableEtapes(etapes) {
    return (Array.isArray(etapes) ? etapes : []).map((e) => {
      const donnees = (Array.isArray(e.donnees) ? e.donnees : []).map((d) =>
        `<tr><td>${h(d[0])}</td><td>${h(d[1])}</td><td>${h(d[2])}</td></tr>`).join('');
      const verif = e.verif ? `<p class="${e.verif.ok ? 'ok' : 'err'}">Vérification : ${h(e.verif.txt)} ${e.verif.ok ? '✔' : '✘'}</p>` : '';
      return `<div class="etape"><h4>${h(e.id)} – ${h(e.titre)}</h4>`
        + (donnees ? `<table><thead><tr><th>Donnée</th><th>Valeur</th><th>Origine</th></tr></thead><tbody>${donnees}</tbody></table>` : '')
        + `<p>Formule : ${h(e.formule)}</p><p>Application numérique : ${h(e.an)}</p><p><b>Résultat : ${h(e.res)}</b></p>${verif}`
        + `<p class="src">Référence : ${h(e.ref)}</p></div>`;
    }).join('');
  }

  function resume(t) {
    return `Prise de terre : ${t.sol.txt}, résistance calculée ${ohm(t.sol.R)} pour une cible de ${ohm(t.Rmax, 0)} `
      + `(schéma ${t.T.regime}) ; conducteur PE ${nf(t.Spe)} mm², liaisons équipotentielles ${nf(t.Seq)} mm² ; `
      + `parafoudre DC ${marque(t.oblDC)}, parafoudre AC ${marque(t.oblAC)}.`;
  }

  function ficheMesures(t) {
    const lignes = [
      ['Prise de terre (barrette de coupure ouverte), méthode des 3 piquets à 62 % ou boucle', `≤ ${ohm(t.Rmax, 0)}`],
      ['Continuité du PE – cadres du champ PV', '≤ 2 Ω'],
      ['Continuité du PE – TGBT', '≤ 2 Ω'],
    ];
    return '<h3>Fiche de mesures à la réception</h3><table><thead><tr><th>Mesure</th><th>Valeur visée</th><th>Valeur mesurée</th><th>Conforme</th></tr></thead><tbody>'
      + lignes.map(([m, v]) => `<tr><td>${h(m)}</td><td>${h(v)}</td><td></td><td></td></tr>`).join('') + '</tbody></table>';
  }

  /** The dossier chapter; without a design, the one sentence that says so. */
  function chapitre(P, R) {
    const t = R && R.terre;
    if (!t) return `<p>${h(INCOMPLET)}</p>`;
    const hyp = [...(t.hyp || []), ...(t.manq || [])];
    return `<p>${h(resume(t))}</p>`
      + (hyp.length ? `<h3>Hypothèses à confirmer</h3><ul>${hyp.map((x) => `<li>${h(x)}</li>`).join('')}</ul>` : '')
      + `<h3>Calcul détaillé</h3>${tableEtapes(t.etapes)}${ficheMesures(t)}`;
  }

  // ---- the tab ---------------------------------------------------------------------------------------------

  const REGIMES = [['TT', 'TT'], ['TN-S', 'TN-S'], ['IT', 'IT']];
  const SOLUTIONS = [['auto', 'Automatique'], ['piquet', '1 piquet'], ['piquets', 'Piquets en ligne'], ['boucle', 'Boucle à fond de fouille']];
  const CLASSES = [['I', 'I'], ['II', 'II'], ['III', 'III'], ['IV', 'IV']];
  const OUI_NON = [['1', 'Oui'], ['', 'Non']];

  function champ(label, chemin, valeur, options) {
    const v = valeur ?? '';
    const saisie = options
      ? `<select data-bind="${h(chemin)}">${options.map(([val, texte]) => `<option value="${h(val)}"${String(val) === String(v) ? ' selected' : ''}>${h(texte)}</option>`).join('')}</select>`
      : `<input type="number" step="any" value="${h(v)}" data-bind="${h(chemin)}">`;
    return `<label class="champ"><span>${h(label)}</span>${saisie}</label>`;
  }

  function reglages(P, T) {
    const v = (k) => (P.terre && P.terre[k] !== undefined ? P.terre[k] : T[k]);
    const oui = (k) => (v(k) ? '1' : '');
    const listeSols = sols().map(([code, libelle, rho]) => [code, `${libelle} (${nf(rho)} Ω·m)`]);
    return `<div class="grille">${[
      champ('Schéma des liaisons à la terre', 'terre.regime', v('regime'), REGIMES),
      champ('Nature du sol', 'terre.sol', v('sol'), listeSols.length ? listeSols : [[v('sol'), v('sol')]]),
      champ('Résistivité mesurée (Ω·m, vide = hypothèse)', 'terre.rho', v('rho')),
      champ('Prise de terre', 'terre.solution', v('solution'), SOLUTIONS),
      champ('Longueur des piquets (m)', 'terre.Lpiquet', v('Lpiquet')),
      champ('Fond de fouille possible (construction neuve)', 'terre.fondFouille', oui('fondFouille'), OUI_NON),
      champ('IΔn du différentiel de tête (mA)', 'terre.idn', v('idn')),
      champ('Distance MET → prise de terre (m)', 'terre.dMET', v('dMET')),
      champ('Paratonnerre', 'terre.paratonnerre', oui('paratonnerre'), OUI_NON),
      champ('Classe du paratonnerre', 'terre.classeLPS', v('classeLPS'), CLASSES),
      champ('Densité de foudroiement Ng (vide = valeur du pays)', 'terre.Ng', v('Ng')),
    ].join('')}</div>`;
  }

  function tableau(lignes) {
    return `<table class="table"><tbody>${lignes.map(([a, b]) => `<tr><th>${h(a)}</th><td>${h(b)}</td></tr>`).join('')}</tbody></table>`;
  }

  const message = (niveau, texte) => `<p class="message ${h(niveau)}">${h(texte)}</p>`;
  const bloc = (titre, html) => `<div class="bloc"><h2>${h(titre)}</h2>${html}</div>`;

  function vue(S) {
    const P = S.p || {};
    const R = S.R || {};
    const t = R.terre;
    const T = (t && t.T) || defauts(P) || {};
    let html = bloc('Réglages de la mise à la terre', reglages(P, T));
    if (!t) {
      html += bloc('Résultats', message('rouge', INCOMPLET));
    } else {
      const avertissements = [...(t.hyp || []).map((x) => message('orange', x)), ...(t.manq || []).map((x) => message('rouge', x))].join('');
      const lignes = (t.nomenclature || []).map((l) => `<tr><td>${h(l.nom)}</td><td>${h(nf(l.q, l.u === 'm' ? 1 : 0))} ${h(l.u)}</td><td>${h(l.dim)}</td></tr>`).join('');
      const boutons = [['pdf', 'PDF A3'], ['svg', 'SVG'], ['dxf', 'DXF'], ['png', 'PNG']]
        .map(([f, x]) => `<button type="button" class="btn" data-act="terreExp" data-format="${f}">${h(x)}</button>`).join(' ');
      html += bloc('Résultats', `<p>${h(resume(t))}</p>${tableau(resultats(t))}${avertissements}`)
        + bloc('Schéma de mise à la terre (A3)', `<div class="schema-terre" style="overflow:auto;border:1px solid #ccc;background:#fff">${svg(P, R).replace(' width="420mm" height="297mm"', ' width="100%"')}</div>`
          + `<p class="exports-schema">${boutons}</p><p class="sous-titre">Plan ${h(plan(P))}</p>`)
        + bloc('Matériel de terre et parafoudres', `<table class="table"><thead><tr><th>Désignation</th><th>Quantité</th><th>Remarque</th></tr></thead><tbody>${lignes}</tbody></table>`)
        + bloc('Note de calcul', tableEtapes(t.etapes));
    }
    return globalThis.TSVues && typeof TSVues.cadre === 'function' ? TSVues.cadre('terre', html) : `<section class="cadre-onglet">${html}</section>`;
  }

  // ---- exports -----------------------------------------------------------------------------------------------

  const MIME = { svg: 'image/svg+xml', dxf: 'application/dxf', png: 'image/png', pdf: 'application/pdf' };

  function enregistrer(nom, contenu, format, base64) {
    const NAT = TSApp.NAT;
    if (NAT) {
      const r = NAT.enregistrerSous(nom, contenu, format, base64);
      if (r && r.chemin) TSApp.toast(`${r.chemin.split(/[\\/]/).pop()} enregistré.`);
      else if (r && r.erreur) TSApp.toast(`Enregistrement impossible : ${r.erreur}`);
      return;
    }
    if (base64) TSApp.blob(nom, new Blob([Uint8Array.from(atob(contenu), (c) => c.charCodeAt(0))], { type: MIME[format] }));
    else TSApp.telecharger(nom, contenu, MIME[format]);
  }

  /** The diagram drawn at 3307 × 2339 pixels on white, as base64 PNG. */
  function png(texte) {
    return TSEcrans.pngDeSvg(texte.replace(' width="420mm" height="297mm"', ` width="${PX_PNG[0]}" height="${PX_PNG[1]}"`), ...PX_PNG);
  }

  async function exporter(format) {
    const { S } = TSApp;
    if (!S.R || !S.R.terre) {
      TSApp.toast(INCOMPLET);
      return;
    }
    const nom = `${TSApp.nomF('Schema_terre')}.${format}`;
    const dessin = svg(S.p, S.R);
    if (format === 'svg') enregistrer(nom, dessin, 'svg', false);
    else if (format === 'dxf') enregistrer(nom, TSSvgDxf.convertir(dessin), 'dxf', false);
    else if (format === 'png') {
      try {
        enregistrer(nom, await png(dessin), 'png', true);
      } catch {
        TSApp.toast('Image PNG impossible sur cet ordinateur : utilisez le PDF ou le SVG.');
      }
    } else if (format === 'pdf') {
      const html = pageHtml(S.p, S.R);
      if (!TSApp.NAT) {
        TSEcrans.imprimerDansFenetre(html);
        return;
      }
      const r = await TSApp.NAT.pdf(html);
      if (r && r.pdf) enregistrer(nom, r.pdf, 'pdf', true);
      else TSApp.toast('Le PDF n\'a pas pu être créé. Utilisez le SVG ou le DXF.');
    }
  }

  if (globalThis.TSApp) {
    TSApp.VUES.terre = vue;
    TSApp.ACT.terreExp = (el) => exporter(el.getAttribute('data-format'));
  }

  return { calcul, appliquer, defauts, sols, svg, pageHtml, chapitre, tableEtapes, plan, vue, INCOMPLET };
})();
