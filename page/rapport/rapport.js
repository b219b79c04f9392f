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
 * The document reads the project, the results `R` under the names the core writes (core/coquille/schema-R.json)
 * and, for the load profile and the lifetimes, the engine's own calls; it never changes them. One figure is
 * printed throughout for each key quantity: the engine's simulated field, production and reference economic
 * scenario when they exist. Missing mandatory protections are listed in red on the title page, and the
 * layout plan (the engine's, through TSImg) stands in for the roof picture when there is none. Every text that comes from the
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
    ['sources', "Sources d'énergie, inverseur de sources et TGBT"],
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
.garde .manquantes{text-align:left;margin:8mm auto 0;max-width:150mm;font-size:13px}.garde .plan-garde svg{width:100%;height:auto;max-height:118mm;margin-top:8mm}
.err{color:#c8102e}.src{font-size:10.5px;color:#555}figure{margin:6px 0}figure img,figure svg{width:100%;height:auto}
ol.sommaire li{margin:3px 0}
.nc-et{margin:6px 0 12px;break-inside:avoid-page}.nc-et h4{margin:8px 0 4px;color:#0b3d91}.nc-f,.nc-an,.nc-r,.nc-v,.nc-ref{margin:2px 0}
.nc-v.ok{color:#1a7f37}.nc-v.ko{color:#c8102e;font-weight:bold}.nc-ref{font-size:10.5px;color:#555}`;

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

  const liste = (v) => (Array.isArray(v) ? v : []);
  const MOIS_LONGS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre'];

  /** "2026-12-16" → "16 décembre 2026"; any other text is kept as written. */
  function dateFr(texte) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(texte ?? ''));
    if (!m || Number(m[2]) < 1 || Number(m[2]) > 12) return ou(texte);
    return `${Number(m[3])} ${MOIS_LONGS[Number(m[2]) - 1]} ${m[1]}`;
  }

  /** An engine call whose refusal or absence gives null. */
  const appelMoteur = (nom, args) => TSEcrans.appelSur(nom, args);

  /** The records the chapters share. */
  function contexte(S) {
    const P = S.p || {};
    const R = globalThis.TSEcrans ? TSEcrans.avecSeries(S.R || {}) : S.R || {};
    const img = { ...(S.img || {}) };
    // The layout plan needs no 3D: drawn here when the report images did not bring one.
    if (!svgSur(img.plan) && globalThis.TSImg) img.plan = TSImg.planCalepinage(P, R);
    return { S, P, R, pan: R.pan || null, ond: R.ond || null, bat: R.bat || null, ch: R.chaines || {}, img };
  }

  const equipement = (x) => (x ? `${ou(x.fab, '')} ${ou(x.mod, '')}`.trim() || ou(x.id) : '—');

  /**
   * The installed field: panel count (the wired panels, else the laid-out ones, else the proposal) and
   * peak power [kWc] (the engine's simulated field when it ran, else count × panel power).
   */
  function champPV(c) {
    const cal = c.R.calepinage;
    const poses = cal && Array.isArray(cal.panneaux) ? cal.panneaux.length : 0;
    const n = estNombre(c.ch.nPan) ? num(c.ch.nPan) : poses || num(c.R.prop && c.R.prop.nPan) || 0;
    const moteur = c.R.moteur && c.R.moteur.prod;
    if (moteur && estNombre(moteur.kwc)) return { n, kwc: num(moteur.kwc) };
    const pW = c.pan && estNombre(c.pan.p) ? num(c.pan.p) : 0;
    return { n, kwc: n && pW ? (n * pW) / 1000 : num(c.R.prop && c.R.prop.kwc) || 0 };
  }

  /** Installed storage: {n batteries, kwh nominal} from series × parallel × the battery's energy. */
  function stockage(c) {
    const prop = c.R.prop || {};
    const n = (num(prop.nbS) || 0) * (num(prop.nbP) || 0);
    const kwh = c.bat && estNombre(c.bat.kwh) ? n * num(c.bat.kwh) : 0;
    return { n, kwh };
  }

  /** The inverter line: the record's model already names an assembly ("7 × …"); else n × model. */
  function texteOnduleur(c) {
    if (!c.ond) return '—';
    const n = num(c.R.prop && c.R.prop.nOnd) || 1;
    const assemble = estNombre(c.ond.nUnites);
    return `${!assemble && n > 1 ? `${n} × ` : ''}${equipement(c.ond)}`;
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
    const total = c.R.etude && c.R.etude.total;
    if (estNombre(total)) {
      const rend = c.ond && estNombre(c.ond.rend) ? num(c.ond.rend) / 100 : 0.95;
      return { valeur: num(total) * rend, p90: null, libelle: '(AC, calcul rapide – journée type)', moteur: false };
    }
    return null;
  }

  /**
   * The economic figures of the dossier: the engine's reference scenario over the study's life when it
   * ran, else the quick economy of the priced bill of materials.
   */
  function chiffresEco(c) {
    const fin = c.R.moteur && c.R.moteur.fin;
    const scenarios = fin ? liste(fin.scenarios) : [];
    const ref = scenarios.find((s) => s.id === fin.reference) || scenarios[0];
    const devise = (fin && fin.param && fin.param.devise) || ou(c.P.eco && c.P.eco.devise, 'USD');
    if (ref && ref.eco) {
      const duree = fin.param && estNombre(fin.param.duree) ? num(fin.param.duree) : 25;
      return {
        moteur: true, devise, nom: ref.nom, invest: ref.capex, gain: ref.eco.gain1, retour: ref.eco.retour,
        retourTxt: estNombre(ref.eco.retour) ? `${nf(ref.eco.retour, 1)} ans` : `> ${nf(duree)} ans`,
        coutKwh: ref.eco.coe, van: ref.eco.van, tri: ref.eco.tri, duree, src: fin.capex && fin.capex.src,
      };
    }
    const e = c.R.eco;
    if (!e) return null;
    return {
      moteur: false, devise, invest: e.invest, gain: e.gain, retour: e.retour,
      retourTxt: estNombre(e.retour) ? `${nf(e.retour, 1)} ans` : ou(e.retourTxt), coutKwh: e.coutKwh, duree: 25,
    };
  }

  /**
   * Mandatory protections of the installation that are not provided (project map `protect`): the core's
   * rule (`TSU12.protections`), on the results it reads (strings, bill of materials, board).
   */
  function protectionsManquantes(P, R) {
    const chaines = R.chaines ? { nStr: R.chaines.nStr } : null;
    const ond = R.ond ? { spdDC: R.ond.spdDC } : null;
    const lus = { chaines, ond, nomenclature: R.nomenclature, coffret: R.coffret };
    const dues = globalThis.TSCore ? TSCore.appel('TSU12.protections', [P, lus]) : null;
    return (Array.isArray(dues) ? dues : []).filter((p) => !p.fournie).map((p) => p.texte);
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
      if (!photo && svgSur(c.img.plan)) photo = `<div class="plan-garde">${svgSur(c.img.plan)}</div>`;
    }
    const logo = image(rapport.logo, '') ? `<img class="logo" src="${h(rapport.logo)}" alt=""><br>` : '';
    const lignes = [
      ['Système : ', sys && sys.titre ? sys.titre : ou(P.systeme)],
      ['Client : ', ou(P.client)],
      ['Lieu : ', `${lieu} ${coord}`.trim() || '—'],
      ['Étude réalisée par : ', ou(P.auteur)],
      ['Date : ', dateFr(P.date)],
    ].map(([l, v]) => `${h(l)}${h(v)}`).join('<br>');
    const manquantes = protectionsManquantes(P, c.R);
    const alerte = manquantes.length
      ? `<div class="err manquantes"><b>Protections obligatoires manquantes :</b><ul>${manquantes.map((t) => `<li>${h(t)}</li>`).join('')}</ul></div>`
      : '';
    return `<section class="garde${photo ? ' av-img' : ''}">${logo}<div class="titre">${h(o.titreDoc || TITRE_DEFAUT)}</div>
<div class="projet">${h(ou(P.nom, ''))}</div><div class="infos">${lignes}</div>${alerte}${photo}
<div class="mention">Établi avec Tessaro 3D Solar</div></section>`;
  }

  function resume(c) {
    const { n, kwc } = champPV(c);
    const b = c.R.B || {};
    const bat = stockage(c);
    const prod = production(c);
    const lignes = [
      ['Puissance crête', `${nf(kwc, 2)} kWc (${nf(n)} × ${equipement(c.pan)})`],
      ['Chaînes', estNombre(c.ch.nStr) ? `${nf(c.ch.nStr)} chaîne(s) de ${nf(c.ch.ns)} panneaux` : '—'],
      ['Onduleur', c.ond ? `${texteOnduleur(c)} – ${nf(c.ond.pac ?? 0)} W` : '—'],
      ['Batteries', c.bat && bat.n ? `${nf(bat.n)} × ${equipement(c.bat)} (${nf(bat.kwh, 1)} kWh)` : 'sans'],
      ['Consommation journalière', `${nf((num(b.Ejour) || 0) / 1000, 2)} kWh/j`],
      ['Production annuelle', prod
        ? `${nf(prod.valeur)} kWh/an${prod.p90 !== null ? ` (P90 : ${nf(prod.p90)} kWh)` : ''} ${prod.libelle}` : 'étude à lancer'],
    ];
    const etude = c.R.etude;
    if (etude && estNombre(etude.perteOmbre)) lignes.push(['Pertes d\'ombrage', `${nf(num(etude.perteOmbre) * 100, 1)} %`]);
    if (prod && kwc > 0) lignes.push(['Productible spécifique', `${nf(prod.valeur / kwc)} kWh/kWc/an`]);
    const eco = chiffresEco(c);
    if (eco) {
      lignes.push(['Investissement', estNombre(eco.invest) ? `${nf(eco.invest)} ${eco.devise}` : '—']);
      lignes.push(['Retour sur investissement', eco.retourTxt]);
    }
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
    const profil = appelMoteur('TSDim.profilCharge', [c.P]);
    const heures = Array.from({ length: 24 }, (_, i) => String(i));
    const graphe = Array.isArray(profil) && profil.length === 24
      ? `<figure>${barres(profil, heures, 'W')}</figure>${legende('Profil de charge sur 24 h (puissance moyenne de chaque heure)')}` : '';
    return `${tableau(['Appareil', 'P (W)', 'Qté', 'h/j', 'Énergie (Wh/j)', 'Prioritaire'], lignes)}${phrase}${graphe}`;
  }

  function implantation(c) {
    const { P } = c;
    const cal = c.R.calepinage || {};
    const bat = P.batiment || {};
    const n = (cal.panneaux && cal.panneaux.length) || champPV(c).n;
    // The layout's own tilt and orientation: the field's settings may say "automatic" (0).
    const incl = estNombre(cal.incl) ? cal.incl : P.champ && P.champ.incl;
    const az = estNombre(cal.az) ? cal.az : P.champ && P.champ.az;
    const support = bat.toit === 'sol'
      ? `champ au sol de ${nf(bat.L, 1)} × ${nf(bat.l, 1)} m`
      : `toiture ${ou(bat.toit)} de ${nf(bat.L, 1)} × ${nf(bat.l, 1)} m, pente ${nf(bat.pente)}°`;
    const plan = svgSur(c.img.plan) ? `<figure>${svgSur(c.img.plan)}</figure>${legende('Plan de calepinage')}` : '';
    return `${image(c.img.toit, 'Vue 3D de la toiture et du champ')}${image(c.img.dessus, 'Vue de dessus cotée')}${plan}` +
      p(`${nf(n)} panneaux en ${nf(cal.rangees || 1)} rangée(s), inclinaison ${nf(incl)}°, orientation ${nf(az)}° ` +
        `(0° = nord, 180° = sud), pose ${ou(P.champ && P.champ.pose)} ; ${support}.`);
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
    // An obstacle without its own height has its type's (the library of obstacles).
    const types = globalThis.TSData && Array.isArray(TSData.OBSTACLES) ? TSData.OBSTACLES : [];
    const lignes = obstacles.map((x) => {
      const type = types.find((t) => t && t.id === x.type) || {};
      const haut = estNombre(x.h) ? x.h : type.h;
      return [ou(type.nom || x.type), `${nf(x.x, 1)} ; ${nf(x.z, 1)}`, estNombre(haut) ? `${nf(haut, 1)} m` : '—'];
    });
    const table = obstacles.length ? tableau(['Type', 'Position x ; z (m)', 'Hauteur'], lignes) : '';
    // The study gives each panel's yearly energy with and without near shading and its visible sky.
    const panneaux = Object.entries(etude.panneaux && typeof etude.panneaux === 'object' ? etude.panneaux : {})
      .map(([id, q]) => ({ id, e: q && q.e, e0: q && q.e0, ciel: q && q.svf }));
    return `${methode}${table}${panneaux.length ? resumeOmbrage(panneaux) : ''}`;
  }

  /**
   * The field sizing formula with the figures the sizing used: E / (H × PR), H the sun hours of the design
   * month (grid-tied: 60 % of the energy on the mean month at PR 0,8). Printed only when its arithmetic
   * gives the proposal; otherwise the proposal is given with the sizing's own notes.
   */
  function formuleChamp(c) {
    const B = c.R.B || {};
    const H = c.R.H || {};
    const prop = c.R.prop || {};
    if (!estNombre(prop.kwc)) return '';
    const systemes = (globalThis.TSData && Array.isArray(TSData.SYSTEMES)) ? TSData.SYSTEMES : [];
    const sys = systemes.find((s) => s && s.id === c.P.systeme) || {};
    const E = num(B.Ejour) || 0;
    let texte;
    let valeur;
    if (c.P.systeme === 'reseau') {
      valeur = (E * 0.6) / ((num(H.moy) || 1) * 0.8) / 1000;
      texte = `P = 0,6 × E / (Hmoy × PR) = 0,6 × ${nf(E)} Wh/j / (${nf(H.moy, 2)} h × 0,8)`;
    } else {
      const hybride = c.P.systeme === 'hybride';
      const hs = hybride ? Math.max(num(H.min) || 0, 0.6 * (num(H.moy) || 0)) : num(H.min) || 0;
      const pr = sys.batterie ? 0.68 : 0.8;
      valeur = hs > 0 ? E / (hs * pr) / 1000 : 0;
      texte = `P = E / (${hybride ? 'max(Hmin ; 0,6 × Hmoy)' : 'Hmin'} × PR) = ${nf(E)} Wh/j / (${nf(hs, 2)} h × ${nf(pr, 2)})` +
        `${pr === 0.68 ? ' (PR = 0,68 avec stockage)' : ''}`;
    }
    const egal = Math.abs(valeur - num(prop.kwc)) <= 0.01 * Math.max(0.01, num(prop.kwc));
    return egal ? p(`${texte} = ${nf(prop.kwc, 2)} kWc.`) : p(`Puissance crête proposée : ${nf(prop.kwc, 2)} kWc.`);
  }

  /** The string check table: series count, strings, voltages and currents against the MPPT's limits. */
  function verificationChaines(c) {
    const ch = c.ch;
    if (!estNombre(ch.ns) || !estNombre(ch.nStr)) return '';
    const m = ch.mppt || {};
    const parMppt = num(ch.parMppt) || 1;
    const serie = ch.serieB || {};
    const vocChaine = estNombre(serie.vocChaine) ? serie.vocChaine : ch.voc;
    const lim = ch.lim || {};
    const limIsc = estNombre(lim.isc) ? num(lim.isc) : num(m.i) * 1.25;
    const lignes = [
      ['Modules en série', nf(ch.ns), estNombre(serie.nmin) ? `${nf(serie.nmin)} à ${nf(serie.nmax)}` : ''],
      ['Chaînes', nf(ch.nStr), `${nf(parMppt)} par MPPT, ${nf(m.n)} MPPT`],
      [`Voc de la chaîne à Tmin (${nf(ch.tmin, 1)} °C)`, `${nf(vocChaine, 1)} V`, estNombre(m.vmax) ? `≤ ${nf(m.vmax)} V` : ''],
      [`Vmpp de la chaîne à Tc max (${nf(ch.tcmax, 1)} °C)`, `${nf(ch.vmpMin, 1)} V`, estNombre(m.min) ? `≥ ${nf(m.min)} V` : ''],
      ['Isc par MPPT', `${nf(num(ch.isc) * parMppt, 1)} A`, limIsc ? `≤ ${nf(limIsc, 1)} A (${ou(lim.lib, '1,25 × courant MPPT')})` : ''],
      ['Courant de fonctionnement par MPPT', `${nf(num(ch.imp) * parMppt, 1)} A`, estNombre(m.i) ? `≤ ${nf(m.i, 1)} A` : ''],
    ];
    return tableau(['Grandeur', 'Valeur', 'Limite'], lignes);
  }

  function dimension(c) {
    const B = c.R.B || {};
    const prop = c.R.prop || {};
    const { n, kwc } = champPV(c);
    const parts = [formuleChamp(c)];
    if (n && c.pan) {
      parts.push(p(`Champ installé : ${nf(n)} panneaux de ${nf(c.pan.p)} Wc = ${nf(kwc, 2)} kWc` +
        `${estNombre(c.ch.nStr) ? ` (${nf(c.ch.nStr)} chaîne(s) de ${nf(c.ch.ns)})` : ''}.`));
    }
    for (const note of liste(prop.notes)) parts.push(p(note));
    parts.push(verificationChaines(c));
    for (const e of liste(c.ch.erreurs)) parts.push(`<p class="err">${h(typeof e === 'string' ? e : JSON.stringify(e))}</p>`);
    const bat = c.bat;
    if (bat) {
      const s = stockage(c);
      parts.push(p(`Batteries : ${nf(prop.nbS)} en série × ${nf(prop.nbP)} en parallèle = ${nf(s.n)} × ${nf(bat.kwh, 2)} kWh, ` +
        `soit ${nf(s.kwh, 1)} kWh installés${estNombre(prop.Ebat) ? ` (besoin calculé ${nf(num(prop.Ebat) / 1000, 1)} kWh)` : ''}, ` +
        `${ou(bat.chimie)}, profondeur de décharge ${nf(bat.dod)} %.`));
    }
    if (c.ond) {
      parts.push(p(`Onduleur : ${texteOnduleur(c)}, ${nf(c.ond.pac)} W en continu et ${nf(c.ond.pic ?? c.ond.pacMax)} W en pointe, ` +
        `pour ${nf(B.Psimult)} W simultanés et ${nf(B.pic)} W au démarrage.`));
    }
    return parts.join('');
  }

  /** Row B7: the inverters retained and how (the grid chooser's record, else the inverter-charger rule). */
  function choixOnduleur(c) {
    const prop = c.R.prop || {};
    const choix = prop.choixOnd;
    const B = c.R.B || {};
    if (choix && choix.retenu) {
      const r = choix.retenu;
      return {
        ligne: ['B7', 'Choix de l\'onduleur', `cible ${nf(choix.cible, 1)} kW AC, rapport DC/AC ${nf(choix.rMin, 2)} à ${nf(choix.rMax, 2)}, ` +
          `écrêtage ≤ ${nf(choix.ecrMax, 1)} %`, `${nf(r.n)} × ${ou(r.mod)} = ${nf(r.kwac, 1)} kW AC (DC/AC ${nf(r.ratio, 2)}, écrêtage ${nf(r.ecr, 1)} %)`],
        autres: liste(choix.autres), rejets: liste(choix.rejets),
      };
    }
    if (!c.ond) return null;
    const kTemp = num(prop.kTemp) || 1;
    const pointe = (num(B.Psimult) || 0) / 1000;
    return {
      ligne: ['B7', 'Choix de l\'onduleur', `cible = 1,25 × ${nf(pointe, 2)} kW / ${nf(kTemp, 2)} (local à ${nf(prop.tLocal)} °C) = ` +
        `${nf((1.25 * pointe) / kTemp, 2)} kW ; pointe ${nf(B.pic)} W`, `${texteOnduleur(c)} – ${nf(c.ond.pac)} W, pointe ${nf(c.ond.pic)} W`],
      autres: [], rejets: [],
    };
  }

  /** "Onduleurs, MPPT et chaînes": the string method B1–B7, the other solutions, the string plan (B8). */
  function repartition(c) {
    const ch = c.ch;
    const plan = ch.plan && liste(ch.plan.lignes);
    if (!plan || !plan.length) return '';
    const s = ch.serieB || {};
    const f = ch.ficheOnd || {};
    const par = ch.parB || {};
    const etapes = [];
    if (estNombre(s.nmax)) {
      etapes.push(['B1', 'Nombre maximal en série', `0,98 × ${nf(f.vdc)} V / Voc(Tmin) ${nf(s.vocTmin, 2)} V`, nf(s.nmax)]);
      etapes.push(['B2', 'Nombre minimal en série', `max(1,05 × ${nf(f.mpptMin)} V ; ${nf(f.vstart)} V) / Vmp(Tc max) ${nf(s.vmpTc, 2)} V`, nf(s.nmin)]);
      etapes.push(['B4', 'Longueur retenue', `tension nominale ${nf(f.vnom, 1)} V / Vmp à 45 °C ${nf(s.vmp45, 2)} V = ${nf(s.cible, 2)}`,
        `${nf(s.n)} modules : Voc(Tmin) ${nf(s.vocChaine, 1)} V, Vmp à 45 °C ${nf(s.v45, 1)} V`]);
    }
    if (estNombre(par.np)) {
      etapes.push(['B5', 'Chaînes par MPPT', liste(par.limites).map((l) => `${ou(l.lib)} : ${nf(l.n)}`).join(' ; '),
        `${nf(par.np)} (limité par ${ou(par.limite)})`]);
    }
    if (ch.fusibles) etapes.push(['B6', 'Fusibles de chaîne', 'à partir de 3 chaînes en parallèle', ou(ch.fusibles.texte)]);
    const choix = choixOnduleur(c);
    if (choix) etapes.push(choix.ligne);
    const parts = [];
    if (etapes.length) {
      parts.push('<h3>Méthode CEI 62548</h3>', tableau(['Étape', 'Grandeur', 'Calcul', 'Résultat'], etapes));
    }
    if (choix && choix.autres.length) {
      parts.push('<h3>Autres solutions étudiées</h3>', tableau(['Onduleur', 'Nombre', 'kW AC', 'DC/AC', 'Écrêtage'],
        choix.autres.slice(0, 6).map((a) => [ou(a.mod), nf(a.n), nf(a.kwac, 1), nf(a.ratio, 2), `${nf(a.ecr, 1)} %`])));
    }
    if (choix && choix.rejets.length) parts.push(`<h3>Solutions écartées</h3><ul>${choix.rejets.map((r) => `<li>${h(r)}</li>`).join('')}</ul>`);
    parts.push('<h3>Tableau onduleur / MPPT / chaînes / modules (B8 – source unique du BOQ, des schémas et du devis)</h3>',
      tableau(['Onduleur', 'MPPT', 'Chaînes', 'Modules'], plan.map((l) => [ou(l.ond), ou(l.mppt), nf(l.chaines), nf(l.modules)])));
    const prod = c.R.moteur && c.R.moteur.prod;
    if (prod && estNombre(prod.eGrid)) {
      parts.push(p(`Contrôle par la simulation 8 760 h : ${nf(prod.eGrid)} kWh/an, ` +
        `${prod.dc ? 'limite PV du chargeur' : 'écrêtage'} ${nf(prod.ecretagePct, 1)} %, température de cellule maximale ${nf(prod.tcMax, 1)} °C.`));
    }
    return parts.join('');
  }

  /** The battery rules of the libraries and the battery cable check. */
  function reglesBatterie(c) {
    const bat = c.bat;
    const regles = globalThis.TSData && TSData.REGLES;
    if (!bat || !regles) return '';
    const parts = ['<h3>Batteries : règles de mise en œuvre</h3>'];
    if (bat.armoire || bat.pourESS || bat.hv) {
      parts.push(p(`${equipement(bat)} : BMS et protections intégrés par le fabricant (coupure, surveillance des cellules) ; ` +
        "raccorder selon sa notice, sans coffret batterie séparé."));
      const site = TSData.BESS_SITE;
      if (bat.armoire && site && Array.isArray(site.regles)) {
        parts.push(tableau(['Point', 'Exigence du fabricant'], site.regles.map((r) => [ou(r[0]), ou(r[1])])), legende(`Source : ${ou(site.src)}.`));
      }
    } else if (bat.chimie === 'LFP' && regles.lfp) {
      const l = regles.lfp;
      parts.push(`<ul>${liste(l.regles).map((r) => `<li>${h(r)}</li>`).join('')}</ul>`,
        p(`Rendement aller-retour : ${nf(l.rendement)} % en lithium fer phosphate contre ${nf(l.rendementPlomb)} % en plomb.`));
    } else if (regles.plomb) {
      const pl = regles.plomb;
      parts.push(`<ul>${[
        `Floating : ${nf(pl.floating, 2)} V par élément (${nf(pl.floatingUPS, 2)} V en secours).`,
        `Absorption : ${liste(pl.absorption).map((v) => nf(v, 2)).join(' à ')} V par élément ; égalisation ${nf(pl.egalisation, 2)} V.`,
        `Compensation en température : ${nf(num(pl.compTemp) * 1000, 1)} mV/°C par élément.`,
        `Fin de décharge : ${nf(pl.finDecharge, 2)} V par élément ; profondeur de décharge ≤ ${nf(pl.dodMax)} %.`,
      ].map((t) => `<li>${h(t)}</li>`).join('')}</ul>`);
      if (Array.isArray(regles.cyclesPlomb)) {
        parts.push(tableau(['Famille', 'Cycles à 80 %', 'Cycles à 60 %', 'Vie en floating'],
          regles.cyclesPlomb.map((x) => [ou(x.famille), nf(x.cycles80), nf(x.cycles60), `${nf(x.flottementAns)} ans`])));
      }
      parts.push(legende(`Source : ${ou(pl.src)}.`));
    }
    const cb = c.R.cables && c.R.cables.bat;
    const table = regles.cablesBat;
    if (cb && table && Array.isArray(table.lignes) && estNombre(cb.L) && estNombre(cb.S)) {
      const lt = 2 * num(cb.L);
      const colonne = lt <= 5 ? 1 : lt <= 10 ? 2 : lt <= 15 ? 3 : 4;
      const ligne = table.lignes.find((l) => num(l[0]) >= num(cb.S)) || table.lignes[table.lignes.length - 1];
      const admis = num(ligne[colonne]);
      const ok = admis >= num(cb.I) / 1.25;
      parts.push(p(`Câble batterie : ${nf(cb.S)} mm², longueur totale Lt = 2 × ${nf(cb.L, 1)} m = ${nf(lt, 1)} m ; ` +
        `courant admissible ${nf(admis, 1)} A pour ${nf(cb.I, 1)} A demandés / 1,25 : ${ok ? 'correct.' : 'section à augmenter'}`),
      legende(`Source : ${ou(table.src)}.`));
    }
    return parts.join('');
  }

  function cables(c) {
    const cab = c.R.cables;
    // Each link: [link, cable, length, voltage drop, protection] as the cabling stage writes them.
    const lignes = cab ? liste(cab.lignes).filter(Array.isArray) : [];
    const table = lignes.length
      ? tableau(['Liaison', 'Câble', 'Longueur', 'Chute de tension', 'Protection'], lignes.map((l) => [0, 1, 2, 3, 4].map((i) => ou(l[i], ''))))
      : '';
    const alertes = cab ? liste(cab.alertes).map((a) => `<p class="err">${h(typeof a === 'string' ? a : a && a.txt)}</p>`).join('') : '';
    const phrase = p('ΔU = 2 × ρ × L × I / S (ρ = 0,023 Ω·mm²/m à 70 °C) ; ≤ 1,5 % en DC (UTE C 15-712), ≤ 1 % côté batteries.');
    const prot = lignesNomenclature(c).filter((l) => l.cat === 'Protections');
    const tableProt = prot.length
      ? `<h3>Protections</h3>${tableau(['Protection', 'Nombre', 'Caractéristiques'], prot.map((x) => [ou(x.nom), nf(x.q), ou(x.dim)]))}`
      : '';
    if (!table && !tableProt) return '';
    return `${table}${alertes}${phrase}${tableProt}${reglesBatterie(c)}`;
  }

  /** The A3 earthing plate, when the earthing was designed. */
  function planTerre(c) {
    const svg = globalThis.TSTerre ? svgSur(TSTerre.svg(c.P, c.R)) : '';
    return svg ? `${A3}<div class="planche">${svg}</div></div>` : '';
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
      [prod.dc ? 'Énergie solaire disponible (P50)' : 'Production AC (P50)', `${nf(prod.eGrid)} kWh/an`],
      ['Productible spécifique', `${nf(prod.specifique)} kWh/kWc/an`],
      ['PR (CEI 61724-1)', `${nf((num(prod.pr) || 0) * (num(prod.pr) > 1 ? 1 : 100), 1)} %`],
      // σ: the combined uncertainty of the yearly energy, in % of the P50.
      ['P90', `${nf(inc.p90)} kWh/an (σ ${nf(inc.sigma, 1)} %)`],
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

  /** Typical day and rainy week of the battery bank: energies over each simulated period [Wh]. */
  function simulation(c) {
    const j = c.R.sim;
    const pl = c.R.simPluie;
    if (!j || !liste(j.heures).length) return '';
    const tj = j.totaux || {};
    const tp = (pl && pl.totaux) || null;
    const wh = (v) => `${nf(v)} Wh`;
    const ligne = (nom, cle) => [nom, wh(tj[cle]), tp ? wh(tp[cle]) : '—'];
    const pct = (v) => `${nf((num(v) || 0) * 100)} %`;
    return p(`Mois simulé : ${MOIS[num(j.m)] || '—'} ; coupures du réseau : ${ou(c.P.coupures)}.`) +
      tableau(['', 'Jour type', 'Semaine de pluie'], [
        ligne('Consommation', 'conso'), ligne('Production solaire', 'pv'), ligne('dont perdue (batterie pleine)', 'perdu'),
        ligne('Réseau', 'reseau'), ligne('Groupe', 'groupe'), ligne('Non fourni', 'nonServi'),
        ['Charge minimale de la batterie', pct(j.socMin), pl ? pct(pl.socMin) : '—'],
      ]);
  }

  const lignesNomenclature = (c) => (Array.isArray(c.R.nomenclature) ? c.R.nomenclature : []);

  function structure(c) {
    const lignes = lignesNomenclature(c).filter((l) => l.cat === 'Structure');
    const pan = c.pan || {};
    const aire = ((num(pan.L) || 0) * (num(pan.l) || 0)) / 1e6;
    const masse = aire > 0 && estNombre(pan.kg) ? num(pan.kg) / aire : 12;
    const sol = globalThis.TSStructureSol ? TSStructureSol.fiche(c.P, c.R, true) : '';
    return tableau(['Désignation', 'Quantité', 'Unité', 'Caractéristiques'], lignes.map((l) => [ou(l.nom), nf(l.q), ou(l.u, ''), ou(l.dim, '')])) +
      p(`Poids des panneaux : ${nf(masse, 1)} kg/m². Résistance au vent vérifiée selon l'Eurocode 1.`) + sol;
  }

  function nomenclature(c) {
    const lignes = lignesNomenclature(c).map((l) => [ou(l.cat), ou(l.nom), nf(l.q, l.u === 'm' ? 1 : 0), ou(l.u, ''), ou(l.dim, '')]);
    return tableau(['Catégorie', 'Désignation', 'Quantité', 'Unité', 'Caractéristiques'], lignes);
  }

  function economie(c) {
    const e = chiffresEco(c);
    if (!e) return '';
    const argent = (v, d = 0) => (estNombre(v) ? `${nf(v, d)} ${e.devise}` : '—');
    const q = c.R.eco || {};
    const lignes = [
      ['Coût du projet', argent(e.invest)],
      [e.moteur ? 'Économie la première année' : 'Économie annuelle', argent(e.gain)],
      ['dont facture réseau (estimation rapide)', argent(q.gainReseau)],
      ['Carburant évité (estimation rapide)', estNombre(q.litres) ? `${nf(q.litres)} L/an, soit ${argent(q.gainGroupe)}` : '—'],
      ['Retour sur investissement', e.retourTxt],
      [`Coût du kWh sur ${nf(e.duree)} ans`, estNombre(e.coutKwh) ? `${nf(e.coutKwh, 3)} ${e.devise}/kWh` : '—'],
    ];
    if (e.moteur) {
      lignes.push(['Valeur actuelle nette (VAN)', argent(e.van)]);
      lignes.push(['Taux de rendement interne (TRI)', estNombre(e.tri) ? `${nf(num(e.tri) * 100, 1)} %` : '—']);
    }
    const source = e.moteur
      ? legende(`Scénario de référence de l'analyse sur ${nf(e.duree)} ans : ${ou(e.nom)}.${e.src ? ` Investissement : ${e.src}.` : ''}`)
      : legende('Estimation rapide à partir de la nomenclature chiffrée.');
    return `${tableau(['Poste', 'Valeur'], lignes)}${source}`;
  }

  /** Lifetimes of the equipment (the engine's table from the typical day and the equipment). */
  function vie(c) {
    const table = appelMoteur('TSDim.dureeVie', [c.P, c.R.sim || {}, { pan: c.pan, bat: c.bat }]);
    if (!Array.isArray(table) || !table.length) return '';
    return tableau(['Équipement', 'Durée de vie', 'Remplacement et remarques'], table.map((l) => [ou(l.nom), ou(l.duree), ou(l.txt, '')]));
  }

  /** The three moments of the typical day (the engine's choice), each with its hourly record `r`. */
  function moments(c) {
    const heures = liste(c.R.sim && c.R.sim.heures);
    const liste_ = globalThis.TSImg ? TSImg.moments(c.P, c.R) : [];
    return liste_.filter((m) => heures[m.h]).map((m) => ({ ...m, r: heures[m.h] }));
  }

  function fonctionnement(c) {
    if (!c.ond || !c.bat || c.P.systeme === 'lampadaire') return '';
    const images = liste(c.img.fonct);
    const liste_ = moments(c);
    if (!liste_.length) return '';
    const intro = p("L'installation à trois moments de la journée type : d'où vient l'énergie des appareils et où va le surplus " +
      '(sur les vues du local : points jaunes = courant des panneaux, verts = charge de la batterie, orange = décharge, bleus = courant alternatif).');
    const blocs = liste_.map((m) => {
      const vue = images.find((x) => x && num(x.h) === m.h);
      const r = m.r;
      const valeurs = `PV ${nf(r.pv)} W, consommation ${nf(r.conso)} W, batterie à ${nf((num(r.soc) || 0) * 100)} %` +
        `${num(r.reseau) > 0 ? `, réseau ${nf(r.reseau)} W` : ''}${num(r.groupe) > 0 ? `, groupe ${nf(r.groupe)} W` : ''}.`;
      const figure = vue && image(vue.img, '') ? `<figure><img src="${h(vue.img)}" alt=""></figure>` : '';
      return `${figure}<p class="src">${h(`${String(m.h).padStart(2, '0')} h – `)}<b>${h(m.titre)}</b>${h(` : ${m.txt} ${valeurs}`)}</p>`;
    });
    return `${intro}${blocs.join('')}`;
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
    if (cle === 'ip') return /^IP/i.test(String(v)) ? String(v) : `IP${v}`;
    let t;
    if (Array.isArray(v)) t = v.map((x) => (typeof x === 'number' ? nf(x, Math.abs(x) < 10 && !Number.isInteger(x) ? 2 : 0) : String(x))).join(' – ');
    else if (typeof v === 'number') t = nf(v, Math.abs(v) < 10 && !Number.isInteger(v) ? 2 : 0);
    else t = CODES[v] || String(v);
    return unite ? `${t} ${unite}` : t;
  }

  const INSTALLATION = [['disjBat', 'Disjoncteur batterie recommandé'], ['cableBat', 'Câble batterie recommandé'],
    ['disjAC', 'Disjoncteur AC recommandé'], ['cableAC', 'Câble AC recommandé']];

  /** An equipment sheet: only the fields the record holds (its own members), in the label table's order. */
  function fiche(x) {
    const a = (k) => Object.hasOwn(x, k);
    const lignes = LIBELLES.filter(([k]) => a(k) && x[k] !== undefined && x[k] !== null && x[k] !== '' && x[k] !== false &&
      !(typeof x[k] === 'object' && !Array.isArray(x[k])))
      .map(([k, libelle, unite]) => [libelle, valeurFiche(k, x[k], unite)]);
    if (a('nUnites') && a('unite') && x.unite) lignes.push(['Assemblage', `${nf(x.nUnites)} × ${equipement(x.unite)}`]);
    const install = a('install') && x.install;
    if (install) for (const [k, libelle] of INSTALLATION) if (install[k]) lignes.push([libelle, String(install[k])]);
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

  /** Marks the place of the engine's chapters (TSMoteurDoc.sections) among the chapters. */
  const MOTEUR = 'moteur';

  /** The engine's chapters [key, title, html], or one "Moteur de calcul" chapter saying why they are missing. */
  function chapitresMoteur(c) {
    if (!globalThis.TSMoteurDoc) return [];
    try {
      return TSMoteurDoc.sections(c.P, c.R);
    } catch (e) {
      return [['validation', 'Moteur de calcul', p(`Chapitre indisponible : ${e && e.message ? e.message : String(e)}`)]];
    }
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
    ['sources', "Sources d'énergie, inverseur de sources et TGBT", (c) => (globalThis.TSSources ? TSSources.chapitre(c.P, c.R) : '')],
    ['terre', 'Mise à la terre et parafoudres', (c) => (globalThis.TSTerre ? TSTerre.chapitre(c.P, c.R) : '')],
    ['planTerre', 'Schéma de mise à la terre (A3)', planTerre],
    ['schemas', (c) => (avec2D(c) ? 'Schéma unifilaire' : 'Schémas'), schemaUnifilaire],
    ['schemas', 'Câblage et commande', (c) => (avec2D(c) ? cablageBorneABorne(c) : '')],
    ['production', (c) => (production(c)?.moteur ? 'Production et pertes' : 'Production et pertes (calcul rapide – journée type)'),
      (c) => {
        const prod = production(c);
        if (!prod) return '';
        return prod.moteur ? productionMoteur(c, c.R.moteur.prod) : productionRapide(c, prod);
      }],
    ['simulation', 'Simulation jour type et semaine de pluie', simulation],
    [MOTEUR, null, null],
    ['fonctionnement', "Fonctionnement de l'installation (local technique)", fonctionnement],
    ['structure', 'Structure et fixation', structure],
    ['nomenclature', 'Nomenclature complète', nomenclature],
    ['economie', 'Économie', economie],
    ['vie', 'Durée de vie et remplacements', vie],
    ['maintenance', 'Plan de maintenance', maintenance],
    ['fiches', 'Fiches des équipements', fiches],
    ['calculs', 'Procédure de calcul détaillée', (c) => (globalThis.TSNote ? TSNote.chapitreRapport(c.P, c.R) : '')],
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
      if (cle === MOTEUR) {
        for (const [k, t, html] of chapitresMoteur(c)) ajouter(k, t, html);
        continue;
      }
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

  return { SECTIONS, generer, barres, nomFichier, resumeOmbrage, production, protectionsManquantes, dateFr };
})();
