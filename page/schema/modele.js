'use strict';
/**
 * TSUniModele — the electrical model of the single-line diagram, read from the project `P` and the
 * results `R` (inverter, battery, regulator, strings, cables with the source cascade, protections):
 * the architecture, the missing data, the numbered cables C1…Cn, the PV fields, inverters, storage,
 * sources and transfer switches, main breaker, busbar, departures, earthing, supervision and titles.
 *
 * Ratings and sections follow the indicative NF C 15-100 tables below; the supervision drawing follows
 * the maker's ecosystem (`ECO`).
 */
globalThis.TSUniModele = (() => {
  const SECTIONS = [1.5, 2.5, 4, 6, 10, 16, 25, 35, 50, 70, 95, 120, 150, 185, 240, 300];
  const CAPACITES = [19, 26, 35, 45, 62, 83, 110, 135, 165, 210, 255, 295, 335, 380, 445, 510];
  const CALIBRES = [6, 10, 16, 20, 25, 32, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3200, 4000];
  const GE_KVA = [10, 15, 20, 30, 40, 50, 60, 80, 100, 125, 150, 200, 250, 300, 400, 500, 630, 800, 1000];

  const INTERDITS_AUTRES = ['SmartLogger', 'FusionSolar', 'Cerbo', 'VRM'];
  const ECO = [
    ['Huawei', 'SmartLogger3000', 'FusionSolar', 'RS485', 'liaison PCS (armoire LUNA)', 'Compteur intelligent DTSU666-H + TC', 'SmartLogger (sortie DO)',
      ['Cerbo', 'VRM', 'VE.Bus', 'VE.Can', 'Solarman', 'iSolarCloud', 'SEMS']],
    ['Victron Energy', 'Cerbo GX', 'VRM', 'VE.Bus / VE.Can', 'BMS-Can', 'Energy Meter (Victron)', 'relais du Cerbo GX',
      ['SmartLogger', 'FusionSolar', 'Solarman', 'iSolarCloud', 'SEMS'], ['victron', 'smartsolar mppt']],
    ['Deye', 'Enregistreur Wi-Fi (logger)', 'Solarman', 'RS485', 'CAN / RS485 BMS', 'Compteur Modbus (CT)', "contact sec GEN de l'onduleur", null, ['deye', 'cooli (deye)']],
    ['SMA', 'Data Manager M', 'Sunny Portal', 'Speedwire (Ethernet)', 'liaison BMS (Sunny Island)', 'SMA Energy Meter', 'relais multifonction'],
    ['Felicity Solar', 'Module Wi-Fi / GPRS', 'application Felicity', 'RS485', 'CAN / RS485 BMS', 'Compteur Modbus (CT)', "contact sec de l'onduleur", null, ['felicity solar', 'felicity']],
    ['Growatt', 'ShineLAN / ShineWiFi', 'ShineServer', 'RS485', 'CAN / RS485 BMS', 'Smart Meter (Modbus)', "contact sec de l'onduleur"],
    ['GoodWe', 'EzLogger Pro', 'SEMS Portal', 'RS485', 'CAN BMS', 'Smart Meter GoodWe', "contact sec de l'onduleur"],
    ['Sungrow', 'Logger1000', 'iSolarCloud', 'RS485', 'CAN BMS', 'Compteur DTSU666', 'contact sec DO'],
    ['Fronius', 'Fronius Datamanager', 'Solar.web', 'Modbus / Ethernet', 'liaison BMS', 'Fronius Smart Meter', 'sortie numérique'],
    ['NEWVEW', 'Module Wi-Fi', 'application du fabricant', 'RS485', 'RS485 BMS', '', "contact sec de l'onduleur"],
    ['Cooli', 'Module Wi-Fi', 'application du fabricant', 'RS485', 'CAN / RS485 BMS', 'Compteur Modbus (CT)', "contact sec de l'onduleur"],
  ].map(([fab, sup, portail, lienOnd, lienBat, compteur, contact, interdits, alias]) => ({
    fab, sup, portail, lienOnd, lienBat, compteur, contact, interdits: interdits || INTERDITS_AUTRES, alias: alias || [fab.toLowerCase()],
  }));
  const ECO_GENERIQUE = { fab: '', sup: 'Passerelle de communication', portail: 'Supervision à distance', lienOnd: 'RS485',
    lienBat: 'liaison BMS', compteur: 'Compteur intelligent + TC', contact: 'contact sec', interdits: [], alias: [] };

  /** The ecosystem of a maker: matched by name or alias (case ignored), an alias also as a prefix. */
  function eco(fab) {
    const n = String(fab ?? '').trim().toLowerCase();
    if (!n) return ECO_GENERIQUE;
    return ECO.find((e) => e.fab.toLowerCase() === n || e.alias.some((a) => n === a || n.startsWith(a))) || ECO_GENERIQUE;
  }

  // ---- numbers and ratings ------------------------------------------------------------------------------

  /** A number with a decimal comma and without trailing zeros (one decimal at most unless asked). */
  const nc = (v, d = 1) => String(Math.round((Number(v) || 0) * 10 ** d) / 10 ** d).replace('.', ',');
  const premierAuMoins = (liste, x) => liste.find((v) => v >= x) ?? liste[liste.length - 1];
  const calibre = (I) => premierAuMoins(CALIBRES, I);

  /** PE section: the phase section up to 16 mm², 16 mm² up to 35, else the standard section ≥ half. */
  function sPE(S) {
    if (S <= 16) return S;
    if (S <= 35) return 16;
    return premierAuMoins(SECTIONS, S / 2);
  }

  /** Conductors for a current: n from 1 to 6 in parallel (parallel only from 70 mm²), capacity × n × 0.85 ≥ I. */
  function sectionPour(I) {
    for (let n = 1; n <= 6; n++) {
      for (let i = 1; i < SECTIONS.length && SECTIONS[i] <= 185; i++) {
        if (n > 1 && SECTIONS[i] < 70) continue;
        if (CAPACITES[i] * n * 0.85 >= I) return { S: SECTIONS[i], n };
      }
    }
    return { S: 185, n: 6 };
  }

  /** "Cu 4×16 + PE 16", or "Cu 2×(4×95 + PE 50)" for parallel runs. */
  function texteCable(S, n, tri) {
    const base = `${tri ? 4 : 2}×${nc(S)} + PE ${nc(sPE(S))}`;
    return n > 1 ? `Cu ${n}×(${base})` : `Cu ${base}`;
  }

  const geStandard = (kva) => (kva > GE_KVA[GE_KVA.length - 1] ? Math.ceil(kva / 100) * 100 : premierAuMoins(GE_KVA, kva));

  // ---- architecture ----------------------------------------------------------------------------------------

  const aMppt = (o) => Boolean(o && ((Array.isArray(o.mppt) && o.mppt.length) || Number(o.nmppt) > 0));
  const genre = (o) => (o ? o.kind || (o.unite && o.unite.kind) || '' : '');
  const nomEquipement = (x) => (x ? [x.fab, x.mod].filter(Boolean).join(' ') : '');

  /** The architecture from the equipment, with its notes and (problem, remedy) errors. */
  function architecture(P, R) {
    const o = R.ond || null;
    const b = R.bat || null;
    const reg = R.reg || null;
    const notes = [];
    const erreurs = [];
    const kind = genre(o);
    let a;
    if (P.systeme === 'pompage' || P.systeme === 'lampadaire') a = 'simple';
    else if (b && b.pcs && ((P.materiel && P.materiel.couplage === 'ac') || kind === 'reseau')) a = 'ac';
    else if (kind === 'reseau' && !b) a = 'reseau';
    else if (kind === 'reseau' && b) {
      a = 'ac';
      notes.push('Onduleur réseau à MPPT intégrés avec batteries : couplage AC proposé (les batteries doivent avoir leur propre convertisseur / PCS).');
      if (!b.pcs) erreurs.push(['Batteries sans convertisseur (PCS) avec un onduleur réseau', 'Choisir une armoire de stockage avec PCS (ex. LUNA2000) ou un onduleur hybride']);
    } else if ((kind === 'chargeur' || (o && !aMppt(o))) && reg) a = 'busdc';
    else if (['hybride', 'autonome', 'chargeur'].includes(kind)) a = 'hybride';
    else a = b ? 'hybride' : 'reseau';

    const ecoOnd = eco(o && o.fab);
    if (a === 'ac' && b && o) {
      const ecoBat = eco(b.fab);
      if (ecoOnd.fab && ecoBat.fab && ecoOnd.fab !== ecoBat.fab) {
        erreurs.push([`Onduleurs ${ecoOnd.fab} et stockage ${ecoBat.fab} : deux écosystèmes`,
          'Une seule supervision par site : prendre le stockage de la même marque que les onduleurs, ou prévoir un contrôleur de site tiers validé par les deux fabricants']);
      }
    }
    if (a === 'busdc' && reg && o) {
      const ecoReg = eco(reg.fab);
      if (ecoReg.fab !== ecoOnd.fab) notes.push(`Régulateurs ${reg.fab || '?'} et onduleur ${o.fab || '?'} : supervisions séparées.`);
    }
    const sup = String((P.uni && P.uni.supervision) || '');
    const interdit = sup && ecoOnd.interdits.find((m) => sup.toLowerCase().includes(m.toLowerCase()));
    if (interdit) erreurs.push([`Supervision « ${sup} » incompatible avec les onduleurs ${ecoOnd.fab}`, `choisir la supervision ${ecoOnd.sup}`]);
    return { a, notes, erreurs, eco: ecoOnd };
  }

  const DESCRIPTIONS = {
    ac: 'couplage AC (onduleurs réseau et armoires de stockage avec PCS)', reseau: 'onduleurs réseau à MPPT intégrés, sans stockage',
    hybride: 'onduleur hybride, PV et batteries en couplage DC', busdc: 'onduleur-chargeur et régulateurs MPPT sur bus DC',
    simple: 'pompage ou éclairage autonome',
  };

  /** Missing-data messages: each stops the drawing. */
  function manquants(P, R, arch) {
    const m = [];
    if (arch.a === 'simple') m.push('Schéma 2D non prévu pour le pompage et le lampadaire : utilisez la présentation « illustré ».');
    if (!R.ond) m.push('Onduleur : aucun modèle choisi (onglet Matériel).');
    const ch = R.chaines || {};
    if (!(Number(ch.nPan) > 0 && Number(ch.nStr) > 0)) m.push('Champ PV : nombre de panneaux et de chaînes non calculé (onglet Matériel).');
    if (!R.pan) m.push('Panneau : aucun modèle choisi (onglet Matériel).');
    if (!(R.cables && R.cables.ac)) m.push('Câbles AC : non calculés (onglet Câblage et schémas).');
    if ((arch.a === 'hybride' || arch.a === 'busdc') && !R.bat && P.systeme !== 'reseau') m.push('Batteries : aucun modèle choisi (onglet Matériel).');
    if (arch.a === 'busdc' && !R.reg && genre(R.ond) !== 'chargeur') m.push("Régulateurs MPPT : aucun modèle choisi pour l'onduleur sans MPPT intégré.");
    for (const [probleme, remede] of arch.erreurs) m.push(`${probleme} – ${remede}`);
    return m;
  }

  // ---- project code and drawing number ------------------------------------------------------------------

  const PETITS_MOTS = new Set(['de', 'du', 'des', 'la', 'le', 'les', 'et', 'en', 'au', 'aux', 'a', 'à', 'd', 'l', 'pour', 'projet', 'site', 'ao',
    'système', 'systeme', 'installation']);
  const sansAccents = (t) => String(t ?? '').normalize('NFD').replace(/\p{M}+/gu, '');
  const consonnesApres = (mot, n) => mot.slice(1).replace(/[^bcdfghjklmnpqrstvwxz]/gi, '').slice(0, n);

  /** The project code of the drawing number. */
  function codeProjet(P) {
    const impose = P.uni && P.uni.code;
    if (impose) return String(impose).toUpperCase().replace(/[^A-Z0-9]/g, '').slice(0, 6) || 'PRJ';
    const nom = (P.multiP && P.multiP.nom) || P.nom;
    const mots = sansAccents(nom).toLowerCase().split(/[^a-z0-9]+/)
      .filter((m) => m && !/^\d+$/.test(m) && !PETITS_MOTS.has(m));
    let code = '';
    if (mots.length >= 3) code = mots.slice(0, 3).map((m) => m[0]).join('');
    else if (mots.length === 2) code = mots[0][0] + consonnesApres(mots[0], 1) + mots[1][0];
    else if (mots.length === 1) code = mots[0][0] + consonnesApres(mots[0], 2);
    return code.toUpperCase() || 'PRJ';
  }

  function numeroSite(P, o) {
    const choix = [o.site, P.uni && P.uni.site, P.msNcdc].find((v) => v !== undefined && v !== null && String(v).trim() !== '');
    if (choix !== undefined) return String(choix).replace(/[^A-Za-z0-9]/g, '') || '1';
    const chiffres = /\d+/.exec(String((P.site && (P.site.nom || P.site.ville)) || ''));
    return chiffres ? chiffres[0] : '1';
  }

  const plan = (P, o = {}) => `VDR-${codeProjet(P)}-S${numeroSite(P, o)}-UNI-01`;

  // ---- grid voltages and loads ----------------------------------------------------------------------------

  const positif = (...v) => v.map(Number).find((x) => x > 0);

  /**
   * The low-voltage grid of the project: single-phase from the project's `reseauBT`, else its country's
   * record, else 230 V; three-phase likewise, else round(mono × √3 ÷ 10) × 10; frequency 50 Hz by default.
   */
  function reseauU(P) {
    const bt = P.reseauBT || {};
    const pays = P.pays && typeof P.pays === 'object' ? P.pays : {};
    const mono = positif(bt.mono, pays.mono, pays.tension) || 230;
    const tri = positif(bt.tri, pays.tri, pays.tensionTri) || Math.round((mono * Math.sqrt(3)) / 10) * 10;
    const f = positif(bt.f, pays.f, pays.frequence) || 50;
    return { mono, tri, f };
  }

  /** Current of a power (W) on the grid: P ÷ (U × √3) three-phase, P ÷ U single-phase. */
  const courant = (W, m) => W / (m.tri ? m.reseau.tri * Math.sqrt(3) : m.reseau.mono);

  /** Departure ratings: the standard breaker list from 16 to 630 A (315 A, as every rating of the project). */
  const DEPART_CALIBRES = CALIBRES.filter((c) => c >= 16 && c <= 630);
  const CLASSES = [['critique', 'Charges critiques'], ['prioritaire', 'Charges prioritaires'], ['non', 'Charges non prioritaires (délestables)']];
  const CRITIQUE = /\b(dab|atm|serveur|rack|onduleur informatique|vid[ée]o|cam[ée]ra|alarme|s[ée]curit[ée]|contr[ôo]le d'acc[èe]s)/i;

  /** The load class of a load line: its `classe`, else "non" when not a priority, else critical by its name, else priority. */
  function classe(l) {
    if (l.classe) return l.classe;
    if (l.prio === false) return 'non';
    return CRITIQUE.test(String(l.nom || '')) ? 'critique' : 'prioritaire';
  }

  /**
   * Departures of the main board per load class with power: rating the first of the departure ratings
   * reaching max(16, kW ÷ 0.8 ÷ U), never above Q0; the non-priority class behind the shedding contactor.
   */
  function departsParClasse(P, m, calQ0) {
    const lignes = Array.isArray(P.besoins) ? P.besoins : [];
    return CLASSES.map(([cle, nom]) => {
      const w = lignes.filter((l) => l && classe(l) === cle).reduce((s, l) => s + (Number(l.w) || 0) * (Number(l.qte) || 1), 0);
      if (!(w > 0)) return null;
      const cal = Math.min(calQ0, premierAuMoins(DEPART_CALIBRES, Math.max(16, courant(w / 0.8, m))));
      return { nom, cal, km: cle === 'non' ? 'KMD' : '' };
    }).filter(Boolean);
  }

  // ---- sources and transfer switches ---------------------------------------------------------------------

  const AVEC_RESEAU = (s) => !['autonome', 'telecom', 'lampadaire', 'pompage'].includes(s);

  /** Sources and switches: the cascade of the results when there is one, else the project's own sources. */
  function sourcesEtInverseurs(P, R, notes) {
    const cascade = R.cables && R.cables.cascade;
    if (cascade && Array.isArray(cascade.sources)) {
      let nGE = 0;
      const sources = cascade.sources.map((s) => ({
        ref: s.ref, type: s.type === 'groupe' ? 'groupe' : 'reseau', kva: Number(s.kva) || 0, I: Number(s.I) || 0,
        nom: s.type === 'groupe' ? `GE${++nGE}` : (String(s.nom || '').startsWith('Réseau') ? s.nom : `Réseau ${s.nom || 'SNEL'}`),
        hyp: Boolean(s.hyp), defaut: Boolean(s.defaut),
      }));
      const ats = (cascade.ats || []).map((x) => ({ rep: x.rep, cal: x.cal, e: (x.e || []).map((e) => ({ ref: e.ref, nom: e.nom, role: e.role })) }));
      for (const n of cascade.notes || []) notes.push(n);
      for (const e of cascade.erreurs || []) notes.push(e);
      return { sources, ats, q0: Number(cascade.q0) || 0 };
    }
    const liste = [];
    if (AVEC_RESEAU(P.systeme)) liste.push({ type: 'reseau', nom: 'Réseau SNEL', kva: 0 });
    const kvaGE = Number(P.groupe && P.groupe.kva) || 0;
    if (kvaGE > 0 || (Array.isArray(P.sources) && P.sources.some((s) => s.type === 'groupe'))) liste.push({ type: 'groupe', kva: kvaGE });
    const charge = Number(R.B && (R.B.Psimult || R.B.Pmax)) || 3000;
    let nGE = 0;
    const sources = liste.map((s, i) => {
      const src = { ref: `S${i + 1}`, type: s.type, nom: s.type === 'groupe' ? `GE${++nGE}` : s.nom, kva: s.kva, hyp: false };
      if (s.type === 'groupe' && !src.kva) {
        src.kva = geStandard(Math.max((charge / 800) * 1.25, 10));
        src.hyp = true;
        notes.push(`Hypothèse : groupe électrogène « ${src.nom} » de ${src.kva} kVA (puissance non renseignée : 1,25 × charge du site à cos φ 0,8, taille normalisée supérieure) – à confirmer.`);
      }
      return src;
    });
    const ats = [];
    if (sources.length >= 2) {
      const roles = sources.map((s, i) => ({ ref: s.ref, nom: s.nom, role: i === 0 ? 'Normal' : 'Secours' }));
      ats.push({ rep: 'ATS1', cal: 0, e: roles });
    }
    return { sources, ats, q0: 0 };
  }

  // ---- protections --------------------------------------------------------------------------------------

  /** Protection rows [designation, quantity, characteristic]: the bill of materials' "Protections" lines. */
  function protections(R) {
    return (R.nomenclature || []).filter((l) => l && l.cat === 'Protections').map((l) => [l.nom, l.q, l.dim]);
  }

  function protection(R, motif) {
    const l = protections(R).find((p) => motif.test(String(p[0] || '')));
    return l ? String(l[2] || '') : '';
  }

  // ---- the model -----------------------------------------------------------------------------------------

  /** Strings shared out over n fields as evenly as possible, the first fields getting one more. */
  function repartir(total, n) {
    return Array.from({ length: n }, (_, i) => Math.floor(total / n) + (i < total % n ? 1 : 0));
  }

  /** @param {object} P @param {object} R @param {{modele?: string, site?: string}} [options] */
  function modele(P, R, options = {}) {
    R = R || {};
    const arch = architecture(P, R);
    const { a } = arch;
    const m = {
      a, eco: arch.eco, description: DESCRIPTIONS[a], manquants: manquants(P, R, arch), notes: [...arch.notes], cables: [],
      pv: [], ond: [], reg: [], ess: [], bat: null, sources: [], ats: [], departs: [],
      complet: (options.modele || (P.uni && P.uni.modele) || 'complet') !== 'principe',
    };
    const o = R.ond || {};
    const unite = o.unite || o;
    const cables = R.cables || {};
    const ac = cables.ac || {};
    m.tri = Number(P.materiel && P.materiel.phases) === 3 || Number(unite.ph) === 3 || Boolean(ac.tri);
    m.poles = m.tri ? '4P' : '2P';
    m.reseau = reseauU(P);
    m.Utexte = `${m.tri ? m.reseau.tri : m.reseau.mono} V`;
    m.U = `${m.Utexte} ${m.tri ? '3P+N' : '1P+N'}`;
    const nOnd = Math.max(1, Number(P.materiel && P.materiel.nOnd) || Number(ac.nOnd) || Number(o.nUnites) || 1);
    const cable = (de, vers, texte) => {
      const rep = `C${m.cables.length + 1}`;
      m.cables.push({ rep, de, vers, cable: texte });
      return rep;
    };

    // protections of the DC side
    const sect = protection(R, /sectionneur DC/i);
    const volts = /(\d[\d\s]*)\s*V/.exec(sect);
    const vocChaine = Number(R.chaines && R.chaines.voc) || 0;
    m.dcProt = {
      tension: volts ? `${volts[1].replace(/\s/g, '')} V DC` : vocChaine ? `${Math.ceil(vocChaine / 100) * 100} V DC` : '1000 V DC',
      spd: protection(R, /Parafoudre DC/i) || 'type 2, Ucpv adapté',
    };
    m.spdAC = protection(R, /Parafoudre AC/i) || `type 2 ${m.poles} ${m.Utexte}`;

    // PV fields and string cables
    const ch = R.chaines || {};
    const nChamps = a === 'busdc' ? Math.max(1, Number(P.materiel && P.materiel.nReg) || 1) : nOnd;
    // the strings per inverter of the string plan, else shared out evenly
    const parOnd = ch.plan && Array.isArray(ch.plan.parOnd) ? ch.plan.parOnd.map(Number) : [];
    const parts = a !== 'busdc' && parOnd.length === nChamps && parOnd.reduce((x, y) => x + y, 0) === Number(ch.nStr)
      ? parOnd : repartir(Number(ch.nStr) || 0, nChamps);
    const pW = Number(R.pan && R.pan.p) || 0;
    const sDC = Number(cables.dc && cables.dc.S) || 4;
    const cPV = cable('Chaînes PV', a === 'busdc' ? 'MPPT' : 'OND', `2 × ${nc(sDC)} mm² H1Z2Z2-K par chaîne`);
    m.pv = parts.map((n, i) => ({
      rep: `PV${i + 1}`, chaines: n, modules: Number(ch.ns) || 0, kwc: (n * (Number(ch.ns) || 0) * pW) / 1000,
      panneau: nomEquipement(R.pan), cable: cPV, S: sDC,
    }));

    // inverters (and regulators on a DC bus)
    const pacUnite = Number(unite.pac) || (Number(o.pac) || 0) / nOnd;
    const calQ = Number(cables.cascade && cables.cascade.calInv) || Number(ac.calibre) || calibre(Math.max(10, 1.1 * courant(pacUnite, m)));
    const cOnd = cable('OND', a === 'hybride' || a === 'busdc' ? 'TGBT secouru' : 'TGBT',
      texteCable(Number(ac.S) || sectionPour(calQ).S, Number(ac.n) || 1, m.tri));
    let nQ = 0;
    const nomOnd = nomEquipement(unite) || nomEquipement(o);
    for (let i = 0; i < nOnd; i++) {
      m.ond.push({ rep: `OND${i + 1}`, nom: nomOnd, kw: pacUnite / 1000, q: { rep: `Q${++nQ}`, txt: `${m.poles} ${calQ} A courbe C` }, cable: cOnd });
    }
    if (a === 'busdc') {
      for (let i = 0; i < nChamps; i++) m.reg.push({ rep: `MPPT${i + 1}`, nom: nomEquipement(R.reg), ich: Number(R.reg && R.reg.ich) || 0 });
    }

    // storage
    const b = R.bat;
    if (a === 'ac' && b) {
      const ess = cables.ess || {};
      const n = Math.max(1, Number(ess.n) || Number(P.materiel && P.materiel.nbP) || 1);
      const cEss = cable(n > 1 ? `ESS1…${n}` : 'ESS1', 'TGBT', texteCable(Number(ess.S) || 16, Number(ess.nc) || 1, true));
      const pcs = (b.pcs && Number(b.pcs.pac)) || 0;
      for (let i = 0; i < n; i++) {
        m.ess.push({ rep: `ESS${i + 1}`, nom: nomEquipement(b), kwh: Number(b.kwh) || 0, kw: pcs / 1000, chimie: b.chimie || 'LFP',
          q: { rep: `Q${++nQ}`, txt: `4P ${Number(ess.calibre) || calibre(1.1 * (Number(b.pcs && b.pcs.iac) || courant(pcs, { ...m, tri: true })))} A` }, cable: cEss });
      }
    } else if ((a === 'hybride' || a === 'busdc') && b) {
      const bc = cables.bat || {};
      const nS = Math.max(1, Number(P.materiel && P.materiel.nbS) || 1);
      const nP = Math.max(1, Number(P.materiel && P.materiel.nbP) || 1);
      const S = Number(bc.S) || 35;
      m.bat = {
        rep: 'BAT1', nom: nomEquipement(b), nS, nP, kwh: (Number(b.kwh) || 0) * nS * nP, u: (Number(b.u) || 0) * nS,
        fusible: Number(bc.fusible) || 0,
        cable: cable('BAT1', a === 'busdc' ? 'Bus DC' : 'OND (port batterie)', `2 × ${nc(S)} mm² souple (+ / −)${Number(bc.n) > 1 ? ` × ${bc.n}` : ''}`),
      };
    }

    // sources, transfer switches, main breaker
    const se = sourcesEtInverseurs(P, R, m.notes);
    m.sources = se.sources;
    m.ats = se.ats;
    // Q0, the busbar and the grid cable carry the larger of the plant's output (inverters and storage
    // cabinets) and the site's load (1.25 × simultaneous power), rated as the cabling stage does: the
    // first breaker at least 1.1 × that current, 16 A at least.
    const Iess = m.ess.reduce((s, e) => s + courant(e.kw * 1000, { ...m, tri: true }), 0);
    const Itot = Math.max(Number(ac.Itot) || 0, nOnd * courant(pacUnite, m) + Iess);
    const Isite = courant(1.25 * (Number(R.B && (R.B.Psimult || R.B.Pmax)) || 0), m);
    const calQ0 = Math.max(se.q0, calibre(Math.max(16, 1.1 * Math.max(Itot, Isite))));
    const sQ0 = sectionPour(calQ0);
    m.q0 = { rep: 'Q0', cal: calQ0, txt: `Général ${m.poles} ${calQ0} A${calQ0 >= 250 ? ' Ir réglable' : ''}`, S: sQ0 };
    const arrivee = a === 'hybride' || a === 'busdc' ? 'OND (entrée AC)' : 'TGBT';
    if (m.sources.length) {
      const depuis = m.ats.length ? m.ats[m.ats.length - 1].rep : m.sources[0].nom;
      m.q0.cable = cable(`${depuis} → Q0`, arrivee, texteCable(sQ0.S, sQ0.n, m.tri));
      for (const s of m.sources) {
        const versAts = m.ats.find((x) => x.e.some((e) => e.ref === s.ref));
        if (s.type === 'reseau' && !versAts) continue;
        // a grid carries what Q0 carries; a generator its own rating
        const I = s.I || (s.kva ? courant(s.kva * 1000, m) : 0);
        const sc = sectionPour(s.type === 'reseau' ? Math.max(calQ0, calibre(I)) : calibre(Math.max(I, 1)));
        s.cable = cable(s.nom, versAts ? versAts.rep : 'Q0', texteCable(sc.S, sc.n, m.tri));
      }
    }
    for (const x of m.ats) {
      if (!x.cal) x.cal = calibre(Math.max(calQ0, 40));
      x.txt = `${m.poles} ${x.cal} A`;
    }

    // meter and busbar
    const reseau = m.sources.find((s) => s.type === 'reseau');
    m.compteur = (a === 'ac' || a === 'reseau') && reseau ? (arch.eco.compteur || 'Compteur intelligent + TC') : '';
    const calBus = Math.max(calQ0, Number(cables.cascade && cables.cascade.bus) || Number(ac.barre) || calibre(1.25 * Itot));
    const debutBus = a === 'ac' || a === 'reseau' ? 'TGBT – jeu de barres ' : 'TGBT secouru – jeu de barres ';
    m.bus = { cal: calBus, txt: `${debutBus}${m.U} – ${calBus} A`, l1: debutBus.replace(/ – jeu de barres $/, ''), l2: `jeu de barres ${m.U} – ${calBus} A` };

    // departures
    const tgbt = a === 'ac' || a === 'reseau';
    const parClasse = tgbt ? departsParClasse(P, m, calQ0) : [];
    const departs = Array.isArray(P.uni && P.uni.departs) && P.uni.departs.length ? P.uni.departs
      : parClasse.length ? parClasse : [{ nom: tgbt ? 'Distribution du site' : 'Circuits prioritaires (secourus)', cal: 0 }];
    departs.forEach((d, i) => {
      const cal = Number(d.cal) || calQ0;
      const nom = String(d.nom || `Départ ${i + 1}`) + (d.km ? ` – contacteur de délestage ${d.km} (supervision)` : '');
      m.departs.push({ q: `QD${i + 1}`, txt: `${m.poles} ${cal} A`, d: `D${i + 1}`, nom });
    });
    const delestage = Boolean(P.archi && P.archi.delestage);
    if ((a === 'hybride' || a === 'busdc') && delestage && m.sources.length) {
      m.delestage = { q: `QD${m.departs.length + 1}`, txt: `${m.poles} ${calQ0} A`, km: 'KMD', nom: 'Circuits délestés (non secourus)' };
    }

    // earthing
    const sPEmax = sPE(Math.max(Number(ac.S) || 0, sQ0.S));
    const sLiaison = Math.min(25, Math.max(6, premierAuMoins(SECTIONS, sPEmax / 2)));
    m.pe = { barre: 'MET', piquet: 'Piquet(s) – R ≤ 10 Ω', liaison: `Cu ${nc(sLiaison)} mm² (liaison principale)`, terre: 'Cu nu 25 mm² (conducteur de terre)' };
    if (m.complet) m.pe.cable = cable('MET', 'TGBT', `Cu ${nc(sLiaison)} mm² vert-jaune`);

    // supervision
    m.sup = { appareil: (P.uni && P.uni.supervision) || arch.eco.sup, portail: arch.eco.portail, lien: arch.eco.lienOnd, fab: arch.eco.fab, contact: arch.eco.contact };

    // titles
    const NOMS = { ac: 'INSTALLATION PV + STOCKAGE EN COUPLAGE AC', reseau: 'INSTALLATION PV RACCORDÉE AU RÉSEAU',
      hybride: 'INSTALLATION HYBRIDE PV + BATTERIES', busdc: 'INSTALLATION PV + BATTERIES SUR BUS DC' };
    const SOUS = { ac: 'Couplage AC', reseau: 'Raccordement au réseau', hybride: 'Couplage DC (onduleur hybride)', busdc: 'Bus DC (onduleur-chargeur et régulateurs MPPT)' };
    const reseaux = m.sources.filter((s) => s.type === 'reseau');
    const nGE = m.sources.filter((s) => s.type === 'groupe').length;
    m.titre = `SCHÉMA UNIFILAIRE ${m.complet ? '' : 'DE PRINCIPE '}– ${NOMS[a] || 'INSTALLATION PHOTOVOLTAÏQUE'}`
      + reseaux.map((s) => ` + ${s.nom.toUpperCase()}`).join('') + (nGE ? ` + ${nGE} GROUPE(S)` : '');
    m.sousTitre = `${SOUS[a] || 'Installation photovoltaïque'} – ${P.nom || ''}`;
    const kwc = m.pv.reduce((s, c) => s + c.kwc, 0);
    const kwh = m.ess.length ? m.ess.reduce((s, e) => s + e.kwh, 0) : m.bat ? m.bat.kwh : 0;
    const parties = [`PV ${nc(kwc)} kWc`];
    if (kwh) parties.push(`${m.ess.length ? 'ESS' : 'batteries'} ${nc(kwh)} kWh`);
    const src = [reseaux.map((s) => s.nom).join(' + '), nGE ? `${nGE} GE` : ''].filter(Boolean).join(' + ');
    if (src) parties.push(src);
    m.resume = parties.join(' / ');
    m.plan = plan(P, options);
    return m;
  }

  return { modele, architecture, reseauU, classe, codeProjet, numeroSite, plan, sPE, sectionPour, texteCable, calibre, eco, nc, ECO, SECTIONS, CALIBRES, DESCRIPTIONS, geStandard };
})();
