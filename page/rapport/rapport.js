'use strict';
/**
 * TSRapport — the final dossier: one self-contained HTML document (A4 pages, A3 landscape plates) made of
 * a title page, a table of contents and the numbered chapters the user keeps.
 *
 * - `SECTIONS`: the selectable chapters [key, check-box label], in the order of the check boxes;
 * - `generer(o, choix)` → the document as text ("<!doctype html>…"). `o.S` is the page state (`S.p` the
 *   project, `S.R` the results, `S.img` the report images), `o.titreDoc`, `o.pied` (footer, HTML already),
 *   `o.extra` ([{k, titre, html}] appended last); `choix` maps a chapter key to false to leave it out;
 * - `barres(valeurs, libelles, unite, couleur)` → an SVG bar chart;
 * - `nomFichier(nom, extension)` → "Dossier_" + the name reduced to letters, digits, "_" and "-".
 *
 * The document reads the project and the results and never changes them. Every text that comes from the
 * project, a file or a library is escaped; the document carries no script, so the print engine only lays
 * it out. Missing data never stops it: fixed texts, "—" or "sans" take the place of what is missing, and a
 * chapter whose maker fails is left out.
 */
globalThis.TSRapport = (() => {
  const { h, nf } = TSFormat;

  const SECTIONS = [
    ['garde', 'Page de garde'], ['sommaire', 'Sommaire'], ['resume', 'Résumé du projet'],
    ['site', 'Site et données météo'], ['besoins', 'Besoins et profil de charge'],
    ['implantation', 'Implantation 3D et calepinage'], ['ombrage', "Étude d'ombrage"],
    ['dimension', 'Dimensionnement (panneaux, onduleur, batteries, chaînes)'], ['cables', 'Câbles et protections'],
    ['terre', 'Mise à la terre et parafoudres'], ['planTerre', 'Schéma de mise à la terre (A3)'],
    ['cab3dimg', 'Câblage 3D du local technique (image)'], ['schemas', 'Schémas (unifilaire, câblage, commande)'],
    ['planCab', 'Schéma de raccordement borne à borne (A3)'], ['planCmd', 'Schémas de commande (A3)'],
    ['planCom', 'Schéma de communication (A3)'], ['production', 'Production et pertes'],
    ['simulation', 'Simulation jour type et semaine de pluie'], ['simu8760', 'Simulation horaire 8 760 h – production'],
    ['hybride8760', "Stockage et hybride – simulation de l'année"], ['finance', 'Analyse financière et scénarios'],
    ['elec2d', 'Note de calcul électrique'], ['pompage8760', "Pompage solaire – simulation de l'année"],
    ['justif', 'Note de justification du matériel et local technique'], ['validation', 'Méthodes de calcul et validation'],
    ['fonctionnement', "Fonctionnement de l'installation (local technique)"], ['structure', 'Structure et fixation'],
    ['nomenclature', 'Nomenclature complète'], ['economie', 'Économie'], ['vie', 'Durée de vie et remplacements'],
    ['maintenance', 'Plan de maintenance'], ['fiches', 'Fiches des équipements (annexe)'],
    ['modes', 'Modes de fonctionnement et priorités des sources'], ['chargesTGBT', 'Classes de charges au TGBT et délestage'],
    ['autonomie', "Démonstration de l'autonomie"], ['supervision', 'Supervision et cybersécurité'],
    ['incendie', 'Protection incendie du stockage'], ['normes', 'Normes et références applicables'],
    ['calculs', 'Procédure de calcul détaillée'], ['hypotheses', 'Hypothèses, normes et sources'],
  ];

  const MOIS = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];
  const TITRE_DEFAUT = "Étude d'une installation photovoltaïque";
  const A3 = '<div class="a3">';
  // The print engine lays the document out and nothing else: no script, no request outside the document.
  const POLITIQUE = '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; img-src data:; style-src \'unsafe-inline\'">';

  const STYLE = `@page{size:A4 portrait;margin:14mm}@page a3{size:A3 landscape;margin:8mm}
body{font-family:"Segoe UI",Arial,sans-serif;font-size:12px;color:#111;margin:0}
section{break-before:page}section:first-child{break-before:auto}
h2,h3{color:#0b3d91;break-after:avoid}h2{border-bottom:2px solid #c8102e;padding-bottom:3px}
table{width:100%;border-collapse:collapse;margin:6px 0 10px}th,td{border:1px solid #bbb;padding:4px 6px;text-align:left;vertical-align:top}
th{background:#e6edf7}td.n{text-align:right;white-space:nowrap}
.garde{text-align:center;padding-top:60mm}.garde.av-img{padding-top:18mm}.garde .titre{font-size:26px;font-weight:bold;color:#0b3d91}
.garde .projet{font-size:20px;margin:10px 0 18px}.garde .infos{font-size:14px;line-height:1.8}
.garde .photo{width:100%;max-height:118mm;object-fit:cover;margin-top:10mm}.garde .logo{max-height:70px}
.garde .mention{margin-top:14mm;color:#555}
.a3{page:a3}.a3 .planche{width:404mm;height:266mm;overflow:hidden}.a3 .planche svg{width:100%;height:100%}
.pied{position:fixed;bottom:0;left:0;right:0;font-size:8.5px;color:#444;border-top:1px solid #c8102e;padding-top:2px}
body.avec-pied{margin-bottom:18px}
.err{color:#c8102e}.src{font-size:10.5px;color:#555}figure{margin:6px 0}figure img,figure svg{width:100%;height:auto}
ol.sommaire li{margin:3px 0}`;

  // ---- formatting ------------------------------------------------------------------------------------

  const num = (v) => (typeof v === 'number' ? v : Number(v));
  const estNombre = (v) => v !== null && v !== '' && v !== undefined && Number.isFinite(num(v));
  const ou = (v, defaut = '—') => (v === undefined || v === null || v === '' ? defaut : v);

  /** A cell: escaped text, or raw HTML when the value is {raw}. */
  const cellule = (v) => (v && typeof v === 'object' && 'raw' in v ? String(v.raw) : h(v));

  /** A table with one header row; numbers are given already formatted. */
  function tableau(entetes, lignes) {
    const tete = entetes.map((e) => `<th>${h(e)}</th>`).join('');
    const corps = lignes.map((l) => `<tr>${l.map((c) => `<td>${cellule(c)}</td>`).join('')}</tr>`).join('');
    return `<table><thead><tr>${tete}</tr></thead><tbody>${corps}</tbody></table>`;
  }

  const p = (texte) => `<p>${h(texte)}</p>`;
  const legende = (texte) => `<p class="src">${h(texte)}</p>`;

  /**
   * An SVG drawing of the program's own generators, inserted inline. Their texts are escaped already; as a
   * second line of defence scripts, event attributes and script links are stripped.
   */
  function svgSur(svg) {
    if (typeof svg !== 'string' || !/^\s*<svg[\s>]/.test(svg)) return '';
    return svg.replace(/<script[\s\S]*?(<\/script>|$)/gi, '')
      .replace(/\son[a-z]+\s*=\s*("[^"]*"|'[^']*'|[^\s>]+)/gi, '')
      .replace(/(href\s*=\s*["']?)\s*javascript:/gi, '$1#');
  }

  /** An image given as a data URL (anything else is ignored: the dossier must not reach the network). */
  function image(url, texte) {
    if (typeof url !== 'string' || !/^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/=]+$/.test(url)) return '';
    return `<figure><img src="${h(url)}" alt=""></figure>${legende(texte)}`;
  }

  /**
   * Bar chart: 640 wide, bars up to 200 high above 30 for the labels; values above their bar, in thousands
   * with "k" from 10,000; more than 14 bars turn their value texts.
   */
  function barres(valeurs, libelles, unite = '', couleur = '#0b3d91') {
    const W = 640;
    const HB = 200;
    const n = Math.max(1, valeurs.length);
    const max = Math.max(1, ...valeurs.map((v) => (estNombre(v) ? num(v) : 0)));
    const pas = W / n;
    const larg = Math.max(1, pas - 12);
    const serre = valeurs.length > 14;
    const parts = valeurs.map((v, i) => {
      const val = estNombre(v) ? num(v) : 0;
      const haut = Math.max(0, (val / max) * HB);
      const x = i * pas + 6;
      const y = HB - haut + 14;
      const texte = val < 10000 ? nf(val, 0) : `${nf(val / 1000, 1)}k`;
      const cx = x + larg / 2;
      const valeur = serre
        ? `<text x="${cx.toFixed(1)}" y="${(y - 2).toFixed(1)}" font-size="7" text-anchor="start" transform="rotate(-90 ${cx.toFixed(1)} ${(y - 2).toFixed(1)})">${h(texte)}</text>`
        : `<text x="${cx.toFixed(1)}" y="${(y - 3).toFixed(1)}" font-size="10" text-anchor="middle">${h(texte)}</text>`;
      const libelle = `<text x="${cx.toFixed(1)}" y="${HB + 28}" font-size="10" text-anchor="middle">${h(libelles[i] ?? '')}</text>`;
      return `<rect x="${x.toFixed(1)}" y="${y.toFixed(1)}" width="${larg.toFixed(1)}" height="${haut.toFixed(1)}" fill="${h(couleur)}"/>${valeur}${libelle}`;
    }).join('');
    return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W} ${HB + 44}" width="${W}" height="${HB + 44}">${parts}` +
      `<text x="0" y="${HB + 42}" font-size="9" fill="#555">${h(unite)}</text></svg>`;
  }

  /** "Dossier_" + the name in ASCII letters, digits, "_" and "-", runs of anything else as one "_". */
  function nomFichier(nom, extension = 'pdf') {
    const base = String(nom ?? '').normalize('NFD').replace(/[\u0300-\u036f]/g, '')
      .replace(/[^A-Za-z0-9_-]+/g, '_').replace(/^_+|_+$/g, '');
    return `Dossier_${base || 'projet'}.${extension}`;
  }

  // ---- reading the project and the results ----------------------------------------------------------

  /** The records the chapters share. */
  function contexte(S) {
    const P = S.p || {};
    const R = S.R || {};
    const bib = globalThis.TSData || {};
    const id = P.materiel && P.materiel.panneau;
    const pan = R.pan || (Array.isArray(bib.PANNEAUX) && bib.PANNEAUX.find((x) => x && x.id === id)) || null;
    return { S, P, R, pan, ond: R.ond || null, bat: R.bat || null, ch: R.chaines || {}, img: S.img || {} };
  }

  const equipement = (x) => (x ? `${ou(x.fab, '')} ${ou(x.mod, '')}`.trim() || ou(x.id) : '—');

  /** Peak power [kWc], panel count. */
  function champPV(c) {
    const prop = c.R.prop || {};
    const n = num(c.ch.nPan || prop.nPan || (c.P.champ && c.P.champ.n)) || 0;
    const pW = c.pan ? num(c.pan.p) || 0 : 0;
    const kwc = estNombre(prop.kwc) && !n ? num(prop.kwc) : (n * pW) / 1000;
    return { n, kwc };
  }

  /**
   * The yearly production shown everywhere in the dossier: the engine's when present, else the quick study
   * times the inverter efficiency. {valeur kWh, texte, p90} or null.
   */
  function production(c) {
    const prod = c.R.moteur && c.R.moteur.prod;
    if (prod && estNombre(prod.eGrid)) {
      const inc = prod.incertitude || {};
      return {
        valeur: num(prod.eGrid),
        p90: estNombre(inc.p90) ? num(inc.p90) : null,
        libelle: prod.dc ? '(solaire disponible, simulation 8 760 h)' : '(AC, P50, simulation 8 760 h)',
        moteur: true,
      };
    }
    const total = c.R.etude && (c.R.etude.total ?? c.R.etude.totalAC ?? c.R.etude.dc);
    if (estNombre(total)) {
      const rend = c.ond && estNombre(c.ond.rend) ? num(c.ond.rend) / 100 : 0.95;
      return { valeur: num(total) * rend, p90: null, libelle: '(AC, calcul rapide – journée type)', moteur: false };
    }
    return null;
  }

  // ---- chapters -------------------------------------------------------------------------------------

  function garde(c, o) {
    const { P } = c;
    const systemes = (globalThis.TSData && TSData.SYSTEMES) || [];
    const sys = Array.isArray(systemes) ? systemes.find((s) => s && s.id === P.systeme) : systemes[P.systeme];
    const site = P.site || {};
    const lieu = ou(P.adresse || site.ville, '');
    const coord = estNombre(site.lat) && estNombre(site.lon) ? `(${nf(site.lat, 4)} ; ${nf(site.lon, 4)})` : '';
    const rapport = P.rapport || {};
    const choixPhoto = rapport.garde || 'toit';
    let photo = '';
    if (choixPhoto !== 'logo') {
      const url = choixPhoto === 'local' ? c.img.local || c.img.toit : c.img.toit || c.img.local;
      photo = image(url, '') ? `<img class="photo" src="${h(url)}" alt="">` : '';
      if (!photo) photo = svgSur(c.img.plan);
    }
    const logo = image(rapport.logo, '') ? `<img class="logo" src="${h(rapport.logo)}" alt=""><br>` : '';
    const lignes = [
      ['Système : ', sys && sys.titre ? sys.titre : ou(P.systeme)],
      ['Client : ', ou(P.client)],
      ['Lieu : ', `${lieu} ${coord}`.trim() || '—'],
      ['Étude réalisée par : ', ou(P.auteur)],
      ['Date : ', ou(P.date)],
    ].map(([l, v]) => `${h(l)}${h(v)}`).join('<br>');
    return `<section class="garde${photo ? ' av-img' : ''}">${logo}<div class="titre">${h(o.titreDoc || TITRE_DEFAUT)}</div>
<div class="projet">${h(ou(P.nom, ''))}</div><div class="infos">${lignes}</div>${photo}
<div class="mention">Établi avec Tessaro 3D Solar</div></section>`;
  }

  function resume(c) {
    const { n, kwc } = champPV(c);
    const b = c.R.B || {};
    const bat = c.bat;
    const prop = c.R.prop || {};
    const nbBat = (num(prop.nbS || c.P.materiel?.nbS) || 0) * (num(prop.nbP || c.P.materiel?.nbP) || 0);
    const kwhBat = bat && estNombre(bat.kwh) ? nbBat * num(bat.kwh) : estNombre(prop.Ebat) ? num(prop.Ebat) / 1000 : 0;
    const prod = production(c);
    const nOnd = num(prop.nOnd || c.P.materiel?.nOnd) || 1;
    const lignes = [
      ['Puissance crête', `${nf(kwc, 2)} kWc (${nf(n)} × ${equipement(c.pan)})`],
      ['Onduleur', c.ond ? `${nOnd > 1 ? `${nOnd} × ` : ''}${equipement(c.ond)} – ${nf(c.ond.pac ?? c.ond.p ?? 0)} W` : '—'],
      ['Batteries', bat && nbBat ? `${nbBat} × ${equipement(bat)} (${nf(kwhBat, 1)} kWh)` : 'sans'],
      ['Consommation journalière', `${nf((num(b.Ejour) || 0) / 1000, 2)} kWh/j`],
      ['Production annuelle', prod
        ? `${nf(prod.valeur)} kWh/an${prod.p90 !== null ? ` (P90 : ${nf(prod.p90)} kWh)` : ''} ${prod.libelle}` : 'étude à lancer'],
    ];
    const etude = c.R.etude;
    if (etude && estNombre(etude.perteOmbre)) lignes.push(['Pertes d\'ombrage', `${nf(num(etude.perteOmbre) * 100, 1)} %`]);
    if (prod && kwc > 0) lignes.push(['Productible spécifique', `${nf(prod.valeur / kwc)} kWh/kWc/an`]);
    const moteur = c.R.moteur && c.R.moteur.prod;
    if (moteur && moteur.src) {
      lignes.push(['Données météo de la simulation', `${moteur.src}${moteur.srcReconstituee ? ' – ANNÉE TYPE RECONSTITUÉE (secours)' : ''}`]);
    }
    return tableau(['Élément', 'Valeur'], lignes);
  }

  function site(c) {
    const s = c.P.site || {};
    const m = c.P.meteo;
    const intro = p(`Coordonnées : ${nf(s.lat, 4)} ; ${nf(s.lon, 4)}${estNombre(s.alt) ? ` – altitude ${nf(s.alt)} m` : ''}.`);
    if (!m || !Array.isArray(m.ghi)) return `${intro}${p('Données météo non téléchargées.')}`;
    const adresse = typeof m.url === 'string' ? m.url.split('?')[0] : '';
    const source = p(`Source : ${ou(m.nom)} – téléchargée le ${ou(m.date)}${adresse ? ` – ${adresse}` : ''}.`);
    const lignes = [['Rayonnement (kWh/m²/j)', ...m.ghi.map((v) => nf(v, 2))]];
    if (Array.isArray(m.t)) lignes.push(['Température moy. (°C)', ...m.t.map((v) => nf(v, 1))]);
    if (Array.isArray(m.pluie)) lignes.push(['Pluie (mm/j)', ...m.pluie.map((v) => nf(v, 1))]);
    return `${intro}${source}${tableau(['', ...MOIS], lignes)}${barres(m.ghi, MOIS, 'kWh/m²/j', '#e0a100')}`;
  }

  function besoins(c) {
    const lignes = (c.P.besoins || []).map((b) => [
      ou(b.nom, ''), nf(b.w), nf(b.qte), nf(b.h, 1), nf((num(b.w) || 0) * (num(b.h) || 0) * (num(b.qte) || 0)),
      b.prio === false ? 'non (délesté)' : 'oui',
    ]);
    const B = c.R.B || {};
    const phrase = p(`Énergie journalière ${nf(B.Ejour)} Wh/j dont ${nf(B.Enuit)} Wh la nuit ; puissance simultanée ` +
      `${nf(B.Psimult)} W (coefficient ${nf(B.simult, 1)}) ; pointe au démarrage ${nf(B.pic)} W.`);
    const profil = Array.isArray(c.R.profil) ? c.R.profil : Array.isArray(B.profil) ? B.profil : null;
    const heures = Array.from({ length: 24 }, (_, i) => String(i));
    const graphe = profil && profil.length === 24 ? barres(profil, heures, 'W') : '';
    return `${tableau(['Appareil', 'P (W)', 'Qté', 'h/j', 'Énergie (Wh/j)', 'Prioritaire'], lignes)}${phrase}${graphe}`;
  }

  function implantation(c) {
    const { P } = c;
    const cal = c.R.calepinage || {};
    const ch = P.champ || {};
    const bat = P.batiment || {};
    const n = (cal.panneaux && cal.panneaux.length) || champPV(c).n;
    const support = bat.toit === 'sol'
      ? `champ au sol de ${nf(bat.L, 1)} × ${nf(bat.l, 1)} m`
      : `toiture ${ou(bat.toit)} de ${nf(bat.L, 1)} × ${nf(bat.l, 1)} m, pente ${nf(bat.pente)}°`;
    const plan = svgSur(c.img.plan) ? `<figure>${svgSur(c.img.plan)}</figure>${legende('Plan de calepinage')}` : '';
    return `${image(c.img.toit, 'Vue 3D de la toiture et du champ')}${image(c.img.dessus, 'Vue de dessus cotée')}${plan}` +
      p(`${nf(n)} panneaux en ${nf(cal.rangees || 1)} rangée(s), inclinaison ${nf(ch.incl)}°, orientation ${nf(ch.az)}° ` +
        `(0° = nord, 180° = sud), pose ${ou(ch.pose)} ; ${support}.`);
  }

  /** Shading classes of the laid-out panels: loss = 1 − e / e0. */
  function resumeOmbrage(panneaux) {
    const classes = [
      ['sans ombre (< 1 %)', (x) => x < 0.01], ['faible (1 à 3 %)', (x) => x >= 0.01 && x < 0.03],
      ['moyenne (3 à 10 %)', (x) => x >= 0.03 && x < 0.1], ['forte (> 10 %)', (x) => x >= 0.1],
    ];
    const pertes = panneaux.map((q) => ({ nom: ou(q.id || q.nom, ''), e: num(q.e) || 0, ciel: q.ciel,
      perte: num(q.e0) > 0 ? 1 - (num(q.e) || 0) / num(q.e0) : 0 }));
    const lignes = [];
    classes.forEach(([nom, dans], i) => {
      const membres = pertes.filter((q) => dans(q.perte));
      if (!membres.length) return;
      const moyenne = membres.reduce((s, q) => s + q.perte, 0) / membres.length;
      const reperes = i > 0 && membres.length <= 12 ? membres.map((q) => q.nom).join(', ') : '—';
      lignes.push([nom, nf(membres.length), nf(membres.reduce((s, q) => s + q.e, 0)), `${nf(moyenne * 100, 1)} %`, reperes]);
    });
    const pires = pertes.filter((q) => q.perte > 0.01).sort((a, b) => b.perte - a.perte).slice(0, 5);
    const phrase = pires.length
      ? `Panneaux les plus ombragés : ${pires.map((q) => `${q.nom} (${nf(q.perte * 100, 1)} %${estNombre(q.ciel) ? `, ciel visible ${nf(num(q.ciel) * 100)} %` : ''})`).join(', ')}.`
      : 'Aucun panneau ne perd plus de 1 % : le champ est dégagé.';
    return `${tableau(['Ombrage', 'Panneaux', 'Production (kWh/an)', 'Perte moyenne', 'Repères'], lignes)}${p(phrase)}`;
  }

  function ombrage(c) {
    const obstacles = c.P.obstacles || [];
    const etude = c.R.etude;
    if (!etude) return p('Étude non lancée.');
    const perte = (num(etude.perteOmbre) || 0) * 100;
    const methode = p("Méthode : rayons lancés vers le soleil depuis 6 points de chaque panneau (deux moitiés pour les cellules " +
      `demi-coupées), ciel visible sur 48 directions. ${obstacles.length} obstacle(s) ; perte annuelle d'ombrage ${nf(perte, 1)} %.`);
    const lignes = obstacles.map((x) => [ou(x.type), `${nf(x.x, 1)} ; ${nf(x.z, 1)}`, estNombre(x.h) ? `${nf(x.h, 1)} m` : '—']);
    const table = obstacles.length ? tableau(['Type', 'Position x ; z (m)', 'Hauteur'], lignes) : '';
    // The study gives each panel's yearly energy with and without near shading and its visible sky.
    const panneaux = Object.entries(etude.panneaux && typeof etude.panneaux === 'object' ? etude.panneaux : {})
      .map(([id, q]) => ({ id, e: q && q.e, e0: q && q.e0, ciel: q && q.svf }));
    return `${methode}${table}${panneaux.length ? resumeOmbrage(panneaux) : ''}`;
  }

  function dimension(c) {
    const B = c.R.B || {};
    const H = c.R.H || {};
    const { kwc } = champPV(c);
    const parts = [p(`P = E / (Hmin × PR) = ${nf(B.Ejour)} Wh/j / (${nf(H.min, 2)} h × 0,68) → ${nf(kwc, 2)} kWc (PR = 0,68 avec stockage).`)];
    const ch = c.ch;
    if (ch && (ch.ns || ch.nbS || ch.serie)) {
      const lignes = [
        ['Modules en série', nf(ch.ns ?? ch.nbS ?? ch.serie), ''],
        ['Chaînes', nf(ch.np ?? ch.nbChaines ?? ch.chaines), estNombre(ch.parMppt) ? `${nf(ch.parMppt)} par MPPT` : ''],
        ['Voc à Tmin', `${nf(ch.vocMax ?? ch.voc, 1)} V`, estNombre(ch.vmax) ? `≤ ${nf(ch.vmax)} V` : ''],
        ['Vmpp à Tc max', `${nf(ch.vmpMin ?? ch.vmp, 1)} V`, estNombre(ch.vmin) ? `≥ ${nf(ch.vmin)} V` : ''],
      ];
      parts.push(tableau(['Grandeur', 'Valeur', 'Limite'], lignes));
    }
    for (const e of (ch && ch.erreurs) || []) parts.push(`<p class="err">${h(e)}</p>`);
    const bat = c.bat;
    const prop = c.R.prop || {};
    if (bat) {
      const nbS = num(prop.nbS) || 0;
      const nbP = num(prop.nbP) || 0;
      parts.push(p(`Batteries : ${nf(nbS)} en série × ${nf(nbP)} en parallèle, ${nf((num(prop.Ebat) || 0) / 1000, 1)} kWh, ` +
        `${ou(bat.chimie)}, profondeur de décharge ${nf(bat.dod)} %.`));
    }
    if (c.ond) {
      parts.push(p(`Onduleur : ${equipement(c.ond)}, ${nf(c.ond.pac ?? c.ond.p)} W en continu et ${nf(c.ond.pic ?? c.ond.pacMax)} W en pointe, ` +
        `pour ${nf(B.Psimult)} W simultanés et ${nf(B.pic)} W au démarrage.`));
    }
    return parts.join('');
  }

  function repartition(c) {
    const plan = c.ch && (c.ch.plan || c.ch.repartition);
    if (!Array.isArray(plan) || !plan.length) return '';
    const lignes = plan.map((l) => [ou(l.ond ?? l.onduleur), ou(l.mppt), ou(l.chaines), ou(l.modules)]);
    return `<h3>Tableau onduleur / MPPT / chaînes / modules (B8 – source unique du BOQ, des schémas et du devis)</h3>` +
      tableau(['Onduleur', 'MPPT', 'Chaînes', 'Modules'], lignes);
  }

  function cables(c) {
    const cab = c.R.cables;
    const lignes = (cab && (cab.lignes || (Array.isArray(cab) ? cab : []))) || [];
    const table = tableau(['Liaison', 'Câble', 'Longueur', 'Chute de tension', 'Protection'],
      lignes.map((l) => [ou(l.nom ?? l.liaison), ou(l.cable ?? l.section), estNombre(l.L ?? l.longueur) ? `${nf(l.L ?? l.longueur, 1)} m` : '—',
        estNombre(l.du) ? `${nf(l.du, 2)} %` : '—', ou(l.protection ?? l.prot)]));
    const phrase = p('ΔU = 2 × ρ × L × I / S (ρ = 0,023 Ω·mm²/m à 70 °C) ; ≤ 1,5 % en DC (UTE C 15-712), ≤ 1 % côté batteries.');
    const prot = (cab && cab.protections) || c.R.protections || [];
    const tableProt = Array.isArray(prot) && prot.length
      ? tableau(['Protection', 'Nombre', 'Caractéristiques'], prot.map((x) => [ou(x.nom), nf(x.q ?? x.n ?? 1), ou(x.dim ?? x.carac)]))
      : '';
    return `${table}${phrase}${tableProt}`;
  }

  /** The single-line diagram: its A3 plate when the 2D sheet applies, else the illustrated drawing. */
  function schemaUnifilaire(c) {
    const gen = globalThis.TSSchemas;
    if (!gen) return '';
    if (gen.avec2D(c.P)) {
      const svg = svgSur(gen.unifilaire(c.P, c.R));
      return svg ? `${A3}<div class="planche">${svg}</div></div>` : '';
    }
    const svg = svgSur(gen.unifilaire(c.P, c.R));
    return svg ? `<figure>${svg}</figure>${cablageBorneABorne(c)}` : '';
  }

  /** Terminal-by-terminal wiring table. */
  function cablageBorneABorne(c) {
    const gen = globalThis.TSSchemas;
    const lignes = gen && typeof gen.cablage === 'function' ? gen.cablage(c.P, c.R) : [];
    return lignes.length ? `<h3>Câblage borne par borne</h3>${tableau(['De', 'Vers', 'Câble', 'Remarque'], lignes)}` : '';
  }

  const avec2D = (c) => Boolean(globalThis.TSSchemas && TSSchemas.avec2D(c.P));

  function productionMoteur(c, prod) {
    const mois = Array.isArray(prod.mois) ? prod.mois : [];
    const graphe = mois.length === 12 ? barres(mois.map((m) => m.egrid), MOIS, 'kWh', '#1a8f4c') : '';
    const inc = prod.incertitude || {};
    const lignes = [
      ['Irradiation dans le plan', `${nf(prod.poaAn)} kWh/m²`],
      ['Production AC (P50)', `${nf(prod.eGrid)} kWh/an`],
      ['Productible spécifique', `${nf(prod.specifique)} kWh/kWc/an`],
      ['PR (CEI 61724-1)', `${nf((num(prod.pr) || 0) * (num(prod.pr) > 1 ? 1 : 100), 1)} %`],
      // σ is the standard deviation of the yearly energy [kWh], shown relative to the P50.
      ['P90', `${nf(inc.p90)} kWh/an (σ ${nf(num(prod.eGrid) > 0 ? ((num(inc.sigma) || 0) / num(prod.eGrid)) * 100 : 0, 1)} %)`],
    ];
    for (const r of Array.isArray(c.R.moteur.cascade) ? c.R.moteur.cascade : []) {
      if (Array.isArray(r) && r[1] !== null && r[1] !== undefined) lignes.push([ou(r[0]), `${nf(r[1])} ${ou(r[2], '')}`.trim()]);
    }
    return `${graphe}${tableau(['Poste', 'Valeur'], lignes)}`;
  }

  function productionRapide(c, prod) {
    const sal = c.P.site && estNombre(c.P.site.salissure) ? c.P.site.salissure : 2;
    return tableau(['Poste', 'Valeur'], [
      ['Production AC', `${nf(prod.valeur)} kWh/an`],
      ['Pertes', `${nf(sal)} % + 2 % + 1,5 %`],
    ]) + p('P50 = valeur ci-dessus ; P90 ≈ P50 × 0,92 (variabilité inter-annuelle et incertitude des données, estimation)');
  }

  function simulation(c) {
    const j = c.R.sim;
    const pl = c.R.simPluie;
    if (!j) return '';
    const ligne = (nom, cle) => [nom, `${nf(j[cle])} Wh`, pl ? `${nf(pl[cle])} Wh` : '—'];
    return p(`Mois simulé : ${MOIS[(num(c.R.simMois) || 1) - 1] || '—'} ; coupures du réseau : ${ou(c.P.coupures)}.`) +
      tableau(['', 'Jour type', 'Semaine de pluie'], [
        ligne('Consommation', 'conso'), ligne('Solaire utile', 'solaire'), ligne('Réseau', 'reseau'),
        ligne('Groupe', 'groupe'), ligne('Non fourni', 'nonFourni'),
        ['Charge minimale de la batterie', `${nf(j.socMin)} %`, pl ? `${nf(pl.socMin)} %` : '—'],
      ]);
  }

  const lignesNomenclature = (c) => (Array.isArray(c.R.nomenclature) ? c.R.nomenclature : []);

  function structure(c) {
    const lignes = lignesNomenclature(c).filter((l) => l.cat === 'Structure');
    const pan = c.pan || {};
    const aire = ((num(pan.L) || 0) * (num(pan.l) || 0)) / 1e6;
    const masse = aire > 0 && estNombre(pan.kg) ? num(pan.kg) / aire : 12;
    return tableau(['Désignation', 'Quantité', 'Unité', 'Caractéristiques'], lignes.map((l) => [ou(l.nom), nf(l.q), ou(l.u, ''), ou(l.dim, '')])) +
      p(`Poids des panneaux : ${nf(masse, 1)} kg/m². Résistance au vent vérifiée selon l'Eurocode 1.`);
  }

  function nomenclature(c) {
    const lignes = lignesNomenclature(c).map((l) => [ou(l.cat), ou(l.nom), nf(l.q, l.u === 'm' ? 1 : 0), ou(l.u, ''), ou(l.dim, '')]);
    return tableau(['Catégorie', 'Désignation', 'Quantité', 'Unité', 'Caractéristiques'], lignes);
  }

  function economie(c) {
    const e = c.R.eco;
    if (!e) return '';
    const devise = ou(c.P.eco && c.P.eco.devise, 'USD');
    const argent = (v) => (estNombre(v) ? `${nf(v)} ${devise}` : '—');
    // The project's one investment figure, as the economy screen and the engine's analysis show it.
    return tableau(['Poste', 'Valeur'], [
      ['Coût du projet', argent(e.invest)],
      ['Économie annuelle sur la facture réseau', argent(e.gainReseau)],
      ['Carburant évité', argent(e.gainGroupe)],
      ['Retour sur investissement', estNombre(e.retour) ? `${nf(e.retour, 1)} ans` : '—'],
      ['Coût du kWh sur 25 ans', estNombre(e.coutKwh) ? `${nf(e.coutKwh, 3)} ${devise}/kWh` : '—'],
    ]) + (e.src ? p(`Investissement : ${e.src}.`) : '');
  }

  function vie(c) {
    const table = c.R.vie || c.R.dureeVie;
    if (!Array.isArray(table) || !table.length) return '';
    return tableau(['Équipement', 'Durée de vie', 'Remplacements sur 25 ans'],
      table.map((l) => [ou(l.nom ?? l[0]), ou(l.duree ?? l.ans ?? l[1]), ou(l.remplacements ?? l[2])]));
  }

  function maintenance() {
    return tableau(['Fréquence', 'Opérations'], [
      ['Mensuelle en saison sèche', 'Nettoyage des panneaux à l\'eau claire, contrôle visuel du champ.'],
      ['Tous les 3 mois', 'Lecture des journaux de l\'onduleur, contrôle des alarmes et de l\'état de charge.'],
      ['Tous les 6 mois', 'Serrage des connexions, contrôle des protections et des parafoudres.'],
      ['Annuelle', 'Mesure d\'isolement et de la prise de terre, thermographie des coffrets.'],
      ['Selon usure', 'Remplacement des batteries, ventilateurs et parafoudres en fin de vie.'],
    ]);
  }

  const LIBELLES = [
    ['fab', 'Fabricant', ''], ['mod', 'Modèle', ''], ['p', 'Puissance crête', 'W'], ['voc', 'Tension à vide Voc', 'V'],
    ['isc', 'Courant de court-circuit Isc', 'A'], ['vmp', 'Tension au point de puissance maximale Vmp', 'V'],
    ['imp', 'Courant au point de puissance maximale Imp', 'A'], ['gp', 'Coefficient de température (Pmax)', '%/°C'],
    ['gv', 'Coefficient de température (Voc)', '%/°C'], ['gi', 'Coefficient de température (Isc)', '%/°C'],
    ['L', 'Longueur', 'mm'], ['l', 'Largeur', 'mm'], ['e', 'Épaisseur', 'mm'], ['kg', 'Masse', 'kg'], ['cel', 'Cellules', ''],
    ['tech', 'Technologie', ''], ['bif', 'Bifacialité', ''], ['vsys', 'Tension système maximale', 'V'],
    ['fusible', 'Fusible série maximal', 'A'], ['deg1', 'Dégradation la première année', '%'], ['deg', 'Dégradation annuelle', '%'],
    ['gar', 'Garantie', 'ans'], ['kind', 'Type', ''], ['ph', 'Phases', ''], ['pac', 'Puissance AC nominale', 'W'],
    ['pacMax', 'Puissance AC maximale', 'W'], ['pic', 'Puissance de pointe', 'W'], ['ubat', 'Tension batterie', 'V'],
    ['ubatPlage', 'Plage de tension batterie', 'V'], ['vmax', 'Tension DC maximale', 'V'], ['vdem', 'Tension de démarrage', 'V'],
    ['mppt', 'Plage MPPT', 'V'], ['mpptPleine', 'Plage MPPT à pleine puissance', 'V'], ['nmppt', 'Nombre de MPPT', ''],
    ['imppt', 'Courant maximal par MPPT', 'A'], ['chainesParMppt', 'Chaînes par MPPT', ''], ['ppv', 'Puissance PV maximale', 'W'],
    ['ich', 'Courant de charge', 'A'], ['idech', 'Courant de décharge', 'A'], ['ichAC', 'Courant de charge depuis le réseau', 'A'],
    ['rend', 'Rendement maximal', '%'], ['ups', 'Temps de basculement', 'ms'], ['ip', 'Indice de protection', ''],
    ['parallele', 'Mise en parallèle', ''], ['nBat', 'Nombre de batteries', ''], ['chimie', 'Chimie', ''], ['u', 'Tension nominale', 'V'],
    ['ah', 'Capacité', 'Ah'], ['kwh', 'Énergie', 'kWh'], ['dod', 'Profondeur de décharge', '%'], ['cycles', 'Cycles', ''],
    ['pmax', 'Puissance maximale', 'W'], ['ipic', 'Courant de pointe', 'A'], ['montage', 'Montage', ''],
    ['nModules', 'Nombre de modules', ''], ['hv', 'Haute tension', ''], ['vmaxReg', 'Tension PV maximale du régulateur', 'V'],
    ['imax', 'Courant maximal', 'A'],
  ];
  const CODES = {
    hybride: 'hybride', autonome: 'hors réseau (autonome)', reseau: 'injection réseau', sol: 'au sol', mural: 'mural',
    rack: 'en baie (rack)', LFP: 'Lithium fer phosphate (LiFePO4)', verre: 'verre',
  };

  function valeurFiche(cle, v, unite) {
    if (cle === 'ph') return num(v) === 3 ? 'triphasé' : 'monophasé';
    if (cle === 'hv') return 'oui (choix manuel)';
    if (cle === 'ip') return `IP${v}`;
    let t;
    if (Array.isArray(v)) t = v.join(' – ');
    else if (typeof v === 'number') t = nf(v, Math.abs(v) < 10 && !Number.isInteger(v) ? 2 : 0);
    else t = CODES[v] || String(v);
    return unite ? `${t} ${unite}` : t;
  }

  function fiche(x) {
    const lignes = LIBELLES.filter(([k]) => x[k] !== undefined && x[k] !== null && x[k] !== '' && x[k] !== false &&
      !(typeof x[k] === 'object' && !Array.isArray(x[k])))
      .map(([k, libelle, unite]) => [libelle, valeurFiche(k, x[k], unite)]);
    const etat = x.verifie === true ? '' : x.verifie ? ' (partiellement vérifié)' : ' – valeurs à confirmer avec la fiche PDF du fabricant';
    return `<h3>${h(ou(x.fab, ''))} – ${h(ou(x.mod, ''))}</h3>${tableau(['Caractéristique', 'Valeur'], lignes)}` +
      legende(`Source : bibliothèque Tessaro 3D Solar${etat}.`);
  }

  function fiches(c) {
    return [c.pan, c.ond, c.bat, c.R.reg].filter((x) => x && typeof x === 'object').map(fiche).join('');
  }

  function hypotheses() {
    return `<ul>${[
      'Moyennes mensuelles de la source météo retenue ; journée type de Collares-Pereira et Rabl ; fraction diffuse d\'Erbs.',
      "Transposition isotrope avec l'albédo du site (0,2 par défaut) ; température de cellule par la NOCT ; gain bifacial simplifié.",
      'Normes : CEI 60364-7-712 (installations PV), CEI 62548 (champs PV), CEI 61215 / 61730 (panneaux), CEI 62109 (onduleurs), ' +
        'NF C 15-100, guides UTE C 15-712-1 et -2, CEI 62305 (foudre), Eurocode 1 (vent).',
      'Les valeurs de bibliothèque marquées « à confirmer » doivent être vérifiées sur la fiche du fabricant.',
      "Cette étude est une aide à la conception : elle ne remplace pas la vérification de l'installateur sur le site.",
    ].map((t) => `<li>${h(t)}</li>`).join('')}</ul>`;
  }

  /** The chapters in document order: [key, title, maker]; a title may depend on the context. */
  const CHAPITRES = [
    ['resume', 'Résumé du projet', resume],
    ['site', 'Site et données météo', site],
    ['besoins', 'Besoins et profil de charge', besoins],
    ['implantation', 'Implantation 3D et calepinage', implantation],
    ['ombrage', "Étude d'ombrage", ombrage],
    ['dimension', 'Dimensionnement', dimension],
    ['repartition', 'Onduleurs, MPPT et chaînes', repartition],
    ['cables', 'Câbles et protections', cables],
    ['schemas', (c) => (avec2D(c) ? 'Schéma unifilaire' : 'Schémas'), schemaUnifilaire],
    ['schemas', 'Câblage et commande', (c) => (avec2D(c) ? cablageBorneABorne(c) : '')],
    ['production', (c) => (production(c)?.moteur ? 'Production et pertes' : 'Production et pertes (calcul rapide – journée type)'),
      (c) => {
        const prod = production(c);
        if (!prod) return '';
        return prod.moteur ? productionMoteur(c, c.R.moteur.prod) : productionRapide(c, prod);
      }],
    ['simulation', 'Simulation jour type et semaine de pluie', simulation],
    ['structure', 'Structure et fixation', structure],
    ['nomenclature', 'Nomenclature complète', nomenclature],
    ['economie', 'Économie', economie],
    ['vie', 'Durée de vie et remplacements', vie],
    ['maintenance', 'Plan de maintenance', maintenance],
    ['fiches', 'Fiches des équipements', fiches],
    ['hypotheses', 'Hypothèses, normes et sources', hypotheses],
  ];

  /** A chapter's body, or '' when its maker fails or has nothing to say. */
  function corps(fabrique, c) {
    try {
      return fabrique(c) || '';
    } catch (e) {
      console.warn('dossier : chapitre omis', e);
      return '';
    }
  }

  function generer(o = {}, choix = {}) {
    const S = o.S || {};
    const c = contexte(S);
    const garde_ = choix.garde !== false;
    const sommaire = choix.sommaire !== false;
    const sorties = [];
    const titres = [];
    let numero = 0;

    // The string plan and the extra chapters are not in the choices: produced whenever they have content.
    const toujours = (cle) => cle === 'repartition' || cle === null;
    const ajouter = (cle, titre, html) => {
      if ((!toujours(cle) && choix[cle] === false) || !html) return;
      numero += 1;
      titres.push(titre);
      const tete = `<h2>${numero}. ${h(titre)}</h2>`;
      sorties.push(html.startsWith(A3)
        ? `<section class="a3">${tete}${html.slice(A3.length, html.lastIndexOf('</div>'))}</section>`
        : `<section>${tete}${html}</section>`);
    };

    for (const [cle, titre, fabrique] of CHAPITRES) {
      if (!toujours(cle) && choix[cle] === false) continue;
      ajouter(cle, typeof titre === 'function' ? titre(c) : titre, corps(fabrique, c));
    }
    for (const x of Array.isArray(o.extra) ? o.extra : []) {
      if (x) ajouter(null, String(x.titre ?? ''), x.html);
    }

    const debut = garde_ ? [garde(c, o)] : [];
    if (sommaire) {
      debut.push(`<section><h2>Sommaire</h2><ol class="sommaire">${titres.map((t) => `<li>${h(t)}</li>`).join('')}</ol></section>`);
    }
    const pied = o.pied ? `<div class="pied">${o.pied}</div>` : '';
    const titreDoc = `${ou(c.P.nom, 'Projet')} – dossier Tessaro 3D Solar`;
    return `<!doctype html><html lang="fr"><head><meta charset="utf-8">${POLITIQUE}<title>${h(titreDoc)}</title><style>${STYLE}</style></head>` +
      `<body${pied ? ' class="avec-pied"' : ''}>${pied}${debut.join('')}${sorties.join('')}</body></html>`;
  }

  return { SECTIONS, generer, barres, nomFichier, resumeOmbrage, production };
})();
