'use strict';
/**
 * TSUniDessin — draws the electrical model of TSUniModele on a sheet: production columns (PV field,
 * surge protector, disconnector, converter), storage, busbar and departures, sources with their transfer
 * switches, meter and main breaker, supervision, earthing and the cable table.
 */
globalThis.TSUniDessin = (() => {
  const F = TSFeuille;
  const Y = TSSymboles;
  const { nc } = TSUniModele;
  const DC = 'DC';

  /** Candidate anchors around a point: right, left, below, above. */
  const autour = (x, y, dx = 3) => [[x + dx, y, 'start', 'mid'], [x - dx, y, 'end', 'mid'], [x + dx, y, 'start', 'top'], [x - dx, y, 'end', 'top'],
    [x + dx, y, 'start', 'bottom'], [x - dx, y, 'end', 'bottom']];

  /** Production columns: how many fit, and whether they collapse into one grouped column. */
  function colonnes(f, m) {
    const z = f.zone;
    const x0 = z.x0 + 52;
    const droite = (m.sources.length ? 40 + 34 * Math.max(1, m.sources.length) : 30) + 50;
    // the shed departure of a hybrid or DC-bus system hangs in the sources' column
    const departs = m.departs.length * 30 + (m.a === 'ac' ? Math.min(m.ess.length, 3) * 42 : 0);
    const place = Math.max(60, z.x1 - droite - departs - x0);
    const nMax = Math.max(1, Math.floor(place / 60));
    const n = m.a === 'busdc' ? m.reg.length : Math.max(m.ond.length, m.pv.length);
    // columns that do not fit collapse into ONE grouped column: every device is drawn once
    return { x0, n: n > nMax ? 1 : n, groupe: n > nMax, total: n };
  }

  /** The fields of a grouped column as one: "PV1…PV<n> – <n> × <kWp> kWc" (total when they differ). */
  function champGroupe(m) {
    const avec = m.pv.filter((c) => c.chaines > 0);
    if (!avec.length) return null;
    const egaux = avec.every((c) => c.chaines === avec[0].chaines);
    const total = avec.reduce((s, c) => s + c.kwc, 0);
    return { ...avec[0], titre: egaux ? `PV1…PV${avec.length} – ${avec.length} × ${nc(avec[0].kwc)} kWc` : `PV1…PV${avec.length} – ${nc(total)} kWc`,
      detail: egaux ? `${avec[0].chaines} chaînes × ${avec[0].modules} modules par champ`
        : `${avec.reduce((s, c) => s + c.chaines, 0)} chaînes × ${avec[0].modules} modules en tout`,
      chainesCable: avec.reduce((s, c) => s + c.chaines, 0) };
  }

  /** One production column at cx: field, string cable, DC surge protector, disconnector, converter. */
  function colonne(f, m, cx, y0, champ, conv) {
    const yG = y0 + 6;
    if (champ && champ.chaines > 0) {
      Y.generateurPV(f, cx, yG);
      F.etiquette(f, { lignes: [champ.titre || `${champ.rep} – ${nc(champ.kwc)} kWc`,
        champ.detail || `${champ.chaines} chaînes × ${champ.modules} modules`, champ.panneau], gras: true, taille: 2.4, taille2: 2.1,
      cands: [[cx + 10, yG, 'start', 'top'], [cx - 10, yG, 'end', 'top'], [cx + 10, yG - 2, 'start', 'bottom']] });
      const ySpd = yG + 12 + 13;
      const ySect = ySpd + 9;
      F.ligne(f, [[cx, yG + 12], [cx, ySect]], DC);
      F.etiquette(f, { lignes: [`${champ.chainesCable || champ.chaines} × (2 × ${nc(champ.S)} mm²)`, `H1Z2Z2-K${m.complet ? ` – ${champ.cable}` : ''}`], taille: 2, couleur: '#c00000',
        cands: [[cx - 2, yG + 18.5, 'end', 'mid'], [cx + 2, yG + 18.5, 'start', 'mid']] });
      const xb = Y.parafoudre(f, cx, ySpd, DC);
      F.etiquette(f, { lignes: ['Parafoudre DC T2', m.complet ? m.dcProt.spd : ''], taille: 2,
        cands: [[xb + 3, ySpd + 4, 'start', 'mid'], [xb + 3, ySpd + 10, 'start', 'top'], [cx - 3, ySpd + 3, 'end', 'mid']] });
      Y.sectionneur(f, cx, ySect, ySect + 14, DC);
      F.etiquette(f, { lignes: ['Sect. DC', m.dcProt.tension], taille: 2, cands: autour(cx, ySect + 8, 4.5).reverse() });
      F.ligne(f, [[cx, ySect + 14], [cx, ySect + 22]], DC);
    } else {
      F.etiquette(f, { lignes: ['Sans champ PV', '(onduleur-chargeur : batteries et réseau)'], taille: 2.1, cands: [[cx, y0 + 50, 'middle', 'mid'], [cx, y0 + 40, 'middle', 'mid']] });
    }
    const yC = y0 + 6 + 12 + 13 + 9 + 22;
    Y.convertisseur(f, cx, yC, '=', conv.sortie || '~');
    F.etiquette(f, { lignes: conv.lignes, gras: true, taille: 2.4, taille2: 2.1,
      cands: [[cx + 9, yC + 7.5, 'start', 'mid'], [cx - 9, yC + 7.5, 'end', 'mid'], [cx + 14, yC + 7.5, 'start', 'mid'], [cx + 9, yC, 'start', 'top']] });
    return yC + 15;
  }

  const lignesOnd = (m, o, groupe) => (groupe
    ? [`OND1…OND${groupe}`, `${groupe} × ${o.nom}`, `${nc(o.kw)} kW – ${m.Utexte}`]
    : [o.rep, o.nom, `${nc(o.kw)} kW – ${m.Utexte}`]);

  /**
   * The AC output of an inverter: its breaker, then down to the busbar. The breaker starts `d` mm below the
   * inverter, so that lines crossing under the inverters (battery line, AC input) cross plain wire.
   */
  function sortieAC(f, m, cx, yB, o, yBus, d = 4, groupe = 0) {
    F.ligne(f, [[cx, yB], [cx, yB + d]], 'AC');
    Y.disjoncteur(f, cx, yB + d, yB + d + 14, 'AC');
    F.ligne(f, [[cx, yB + d + 14], [cx, yBus]], 'AC');
    const q = groupe ? `${o.q.rep}…Q${groupe} – ${groupe} × ${o.q.txt}` : `${o.q.rep} – ${o.q.txt}`;
    F.etiquette(f, { lignes: [q, m.complet ? `${o.cable} – ${m.cables.find((c) => c.rep === o.cable).cable}` : ''], taille: 2,
      cands: [[cx + 3, yB + d + 8, 'start', 'mid'], [cx - 4.5, yB + d + 8, 'end', 'mid'], [cx + 3, yB + d + 20, 'start', 'mid']] });
  }

  /** The battery bank at x on a DC line at y. */
  function banc(f, m, x, y) {
    Y.fusible(f, x, y + 5, DC);
    F.ligne(f, [[x, y], [x, y + 2]], DC);
    F.ligne(f, [[x, y + 8], [x, y + 11]], DC);
    Y.batterie(f, x, y + 11, DC);
    const b = m.bat;
    F.etiquette(f, { lignes: [b.rep, `${b.nS} en série × ${b.nP} en parallèle – ${b.nom}`, `${nc(b.u)} V – ${nc(b.kwh)} kWh`,
      b.fusible ? `F – ${b.fusible} A` : '', m.complet ? `${b.cable} – ${m.cables.find((c) => c.rep === b.cable).cable}` : ''],
    gras: true, taille: 2.3, taille2: 2, couleur: '#c00000', cands: [[x, y + 18, 'middle', 'top'], [x + 6, y + 12, 'start', 'top'], [x - 6, y + 12, 'end', 'top']] });
  }

  /** Sources, switches, meter and Q0 on the right; returns the x of the main breaker and the y below it. */
  function sources(f, m, xDroite, y0) {
    const pos = new Map();
    const n = m.sources.length;
    m.sources.forEach((s, i) => {
      const x = xDroite - 34 * (n - 1 - i);
      const y = y0 + 8;
      if (s.type === 'groupe') Y.groupe(f, x, y);
      else Y.reseau(f, x, y);
      F.etiquette(f, { lignes: [`${s.ref} – ${s.nom}`, s.kva ? `${nc(s.kva, 0)} kVA${s.hyp ? ' (hypothèse)' : ''}` : ''], taille: 2.2, gras: true, taille2: 2,
        cands: [[x, y - 6.5, 'middle', 'bottom'], [x + 7, y, 'start', 'mid'], [x - 7, y, 'end', 'mid']] });
      pos.set(s.ref, { x, y: y + 5.5, cable: s.cable });
    });
    let yAts = y0 + 26;
    m.ats.forEach((a) => {
      const entrees = a.e.map((e) => pos.get(e.ref) || pos.get(e.nom)).filter(Boolean);
      const x = entrees.length ? entrees.reduce((s, p) => s + p.x, 0) / entrees.length : xDroite;
      const sw = Y.inverseur(f, x, yAts, Math.max(2, a.e.length));
      a.e.forEach((e, i) => {
        const p = pos.get(e.ref) || pos.get(e.nom);
        if (!p) return;
        const xe = sw.xs[i];
        F.ligne(f, [[p.x, p.y], [p.x, yAts - 4], [xe, yAts - 4], [xe, yAts]], 'AC');
        if (m.complet && p.cable) F.etiquette(f, { lignes: [p.cable], taille: 1.9, cands: autour(p.x, p.y + 4, 1.5) });
      });
      F.etiquette(f, { lignes: [`${a.rep} – ${a.txt}`, a.e.map((e) => `${e.role}`).join(' / ')], taille: 2.1, gras: true, taille2: 1.9,
        cands: [[x + 14, yAts + 5, 'start', 'mid'], [x - 14, yAts + 5, 'end', 'mid'], [x, yAts + 12, 'middle', 'top']] });
      pos.set(a.rep, { x, y: sw.yBas });
      yAts += 24;
    });
    const fin = m.ats.length ? pos.get(m.ats[m.ats.length - 1].rep) : pos.get(m.sources[0].ref);
    let y = fin.y;
    const x = fin.x;
    let compteur = null;
    if (m.compteur) {
      compteur = { x: x - 4, y: y + 6, xCoude: Math.min(...[...pos.values()].map((p) => p.x)) - 9 };
      F.ligne(f, [[x, y], [x, y + 3]], 'AC');
      F.rect(f, x - 4, y + 3, 8, 6, { kind: 'FIN', fill: '#fff' });
      F.texte(f, x, y + 7.2, 'Wh', { taille: 2.4, ancre: 'middle', libre: true });
      F.etiquette(f, { lignes: [m.compteur, '(point de raccordement)'], taille: 2, cands: autour(x, y + 6, 6) });
      y += 9;
    }
    F.ligne(f, [[x, y], [x, y + 3]], 'AC');
    Y.disjoncteur(f, x, y + 3, y + 25, 'AC');
    F.etiquette(f, { lignes: [`Q0 – ${m.q0.txt}`, m.complet && m.q0.cable ? `${m.q0.cable} – ${m.cables.find((c) => c.rep === m.q0.cable).cable}` : ''],
      taille: 2.1, gras: true, taille2: 1.9, cands: [[x + 3, y + 14, 'start', 'mid'], [x - 4.5, y + 14, 'end', 'mid']] });
    return { x, y: y + 25, compteur, xDe: (rep) => (pos.get(rep) || { x }).x };
  }

  /** A departure breaker and its arrow below the busbar. */
  function depart(f, m, x, yBus, d, avant = 0) {
    Y.disjoncteur(f, x, yBus + 4 + avant, yBus + 26 + avant, 'AC');
    F.ligne(f, [[x, yBus], [x, yBus + 4 + avant]], 'AC');
    Y.fleche(f, x, yBus + 26 + avant, yBus + 44 + avant, 'AC');
    F.etiquette(f, { lignes: [`${d.q} – ${d.txt}`, 'DDR 300 mA'], taille: 2, cands: [[x + 3, yBus + 15 + avant, 'start', 'mid'], [x - 4.5, yBus + 15 + avant, 'end', 'mid']] });
    F.etiquette(f, { lignes: [d.d || d.km, d.nom], gras: true, taille: 2.1, taille2: 2,
      cands: [[x, yBus + 45 + avant, 'middle', 'top'], [x + 2, yBus + 38 + avant, 'start', 'mid'], [x - 2, yBus + 38 + avant, 'end', 'mid']] });
  }

  /** Supervision in the left band: portal cloud, router, device; a trunk to every converter. */
  function supervision(f, m, y0, cibles, yTronc) {
    const x = f.zone.x0 + 20;
    // the portal's name inside the cloud: the cloud widens up to 36 mm (the band's width), then the text shrinks
    let tPortail = 2;
    while (tPortail > 1.5 && F.largeur(m.sup.portail, tPortail) > 0.8 * 36) tPortail = Math.round((tPortail - 0.1) * 10) / 10;
    const lNuage = Math.min(36, Math.max(24, F.largeur(m.sup.portail, tPortail) / 0.8));
    Y.nuage(f, x, y0 + 4, lNuage);
    F.texte(f, x, y0 + 4.8, m.sup.portail, { taille: tPortail, ancre: 'middle', couleur: '#1f4e9c', libre: true });
    F.etiquette(f, { lignes: ['Supervision à distance'], taille: 2, couleur: '#1f4e9c', cands: [[x, y0 + 3 - 0.227 * lNuage, 'middle', 'bottom'], [x + lNuage / 2 + 2, y0 + 4, 'start', 'mid'], [x + lNuage / 2 + 2, y0 - 1, 'start', 'bottom']] });
    F.ligne(f, [[x, y0 + 9], [x, y0 + 14]], 'COM');
    F.rect(f, x - 11, y0 + 14, 22, 6, { kind: 'CADRE', fill: '#fff' });
    F.texte(f, x, y0 + 18, 'Routeur 4G / LAN', { taille: 2, ancre: 'middle' });
    F.ligne(f, [[x, y0 + 20], [x, y0 + 26]], 'COM');
    const l = Math.max(30, F.largeur(m.sup.appareil, 2.1, true) + 4);
    F.rect(f, x - l / 2, y0 + 26, l, 9, { kind: 'CADRE', fill: '#fff' });
    F.texte(f, x, y0 + 29.6, m.sup.appareil, { taille: 2.1, gras: true, ancre: 'middle' });
    F.texte(f, x, y0 + 33.2, m.sup.fab || 'Supervision', { taille: 1.9, ancre: 'middle' });
    if (cibles.length) {
      const xFin = Math.max(...cibles);
      F.ligne(f, [[x, y0 + 35], [x, yTronc], [xFin, yTronc]], 'COM');
      for (const c of cibles) F.ligne(f, [[c, yTronc], [c, yTronc + 4]], 'COM');
      F.etiquette(f, { lignes: [m.sup.lien], taille: 2, couleur: '#1f4e9c', cands: [[x + 3, yTronc - 1, 'start', 'bottom'], [x + 3, yTronc + 1, 'start', 'top']] });
    }
    return { x, y: y0 + 35, droite: x + l / 2, yMilieu: y0 + 30.5 };
  }

  /** Communication links of the supervision device to the storage cabinets and to the meter. */
  function liensSupervision(f, m, sup, y0, ess, compteur) {
    if (ess.length) {
      const xE = sup.x - 6;
      const yE = ess[0].y - 2;
      F.ligne(f, [[xE, sup.y], [xE, yE], [ess[ess.length - 1].x, yE]], 'COM');
      for (const e of ess) F.ligne(f, [[e.x, yE], [e.x, e.y]], 'COM');
      F.etiquette(f, { lignes: ['Ethernet / fibre'], taille: 2, couleur: '#1f4e9c',
        cands: [[xE + 3, yE - 1, 'start', 'bottom'], [xE + 3, yE + 1, 'start', 'top'], [xE - 1, yE - 6, 'end', 'bottom']] });
    }
    if (compteur) {
      const yL = Math.min(compteur.y, y0 + 21);
      F.ligne(f, [[sup.droite, sup.yMilieu], [sup.droite + 3, sup.yMilieu], [sup.droite + 3, yL], [compteur.xCoude, yL],
        [compteur.xCoude, compteur.y], [compteur.x, compteur.y]], 'COM');
      F.etiquette(f, { lignes: ['Modbus (compteur)'], taille: 2, couleur: '#1f4e9c',
        cands: [[compteur.xCoude - 1, yL - 1, 'end', 'bottom'], [compteur.xCoude - 1, yL + 1, 'end', 'top'], [compteur.xCoude - 1, (yL + compteur.y) / 2, 'end', 'mid'],
          [compteur.xCoude + 1, compteur.y - 0.8, 'start', 'bottom'], [compteur.xCoude + 1, compteur.y + 0.8, 'start', 'top'], [sup.droite + 5, yL + 1, 'start', 'top']] });
    }
  }

  /** Main earthing bar at the lower left, with its PE line from the busbar. */
  function terre(f, m, xBus, yBus) {
    const x = f.zone.x0 + 4;
    const y = f.zone.y1 - 16;
    F.ligne(f, [[xBus, yBus], [xBus, y + 3], [x + 24, y + 3]], 'PE');
    F.rect(f, x, y, 24, 6, { kind: 'PEs', fill: '#fff' });
    F.texte(f, x + 12, y + 4.1, 'MET', { taille: 2.4, gras: true, ancre: 'middle', couleur: '#1a7f37' });
    F.ligne(f, [[x + 6, y + 6], [x + 6, y + 9]], 'PEs');
    Y.terre(f, x + 6, y + 9);
    F.etiquette(f, { lignes: ['Barrette principale de terre', m.pe.piquet, m.pe.liaison, m.pe.terre], taille: 1.9, couleur: '#1a7f37',
      cands: [[x, y - 1, 'start', 'bottom'], [x + 26, y - 1, 'start', 'bottom'], [x + 10, y + 7, 'start', 'top']] });
  }

  /** The cable table, searched from the zone's lower right corner leftwards then upwards. */
  function tableCables(f, m) {
    const taille = 2.2;
    const lignes = m.cables.map((c) => [c.rep, `${c.de} → ${c.vers}`, c.cable]);
    const l1 = 9;
    const l2 = Math.max(F.largeur('Liaison', taille, true), ...lignes.map((l) => F.largeur(l[1], taille))) + 3;
    const l3 = Math.max(F.largeur('Câble (indicatif)', taille, true), ...lignes.map((l) => F.largeur(l[2], taille))) + 3;
    const w = l1 + l2 + l3;
    const h = 5 + 4.4 * (lignes.length + 1) + 4;
    const z = f.zone;
    let pos = null;
    for (let y = z.y1 - h; y >= z.y0 + 14 && !pos; y -= 4) {
      for (let x = z.x1 - w; x >= z.x0 && !pos; x -= 8) {
        if (F.zoneLibre(f, { x0: x - 1.5, y0: y - 1.5, x1: x + w + 1.5, y1: y + h + 1.5 })) pos = { x, y };
      }
    }
    if (!pos) {
      pos = { x: z.x1 - w, y: z.y1 - h };
      f.conflits.push('tableau des câbles sans place libre');
    }
    const { x, y } = pos;
    F.texte(f, x, y + 3, 'TABLEAU DES CÂBLES – U1000 R2V / H1Z2Z2-K', { taille: 2.3, gras: true });
    const yT = y + 5;
    F.rect(f, x, yT, w, 4.4, { kind: 'CADRE', fill: '#e8e8e8' });
    [['Rep.', x + 1], ['Liaison', x + l1 + 1], ['Câble (indicatif)', x + l1 + l2 + 1]].forEach(([t, xt]) => F.texte(f, xt, yT + 3.2, t, { taille, gras: true }));
    lignes.forEach((l, i) => {
      const yl = yT + 4.4 * (i + 1);
      F.rect(f, x, yl, w, 4.4, { kind: 'CADRE' });
      F.texte(f, x + 1, yl + 3.2, l[0], { taille });
      F.texte(f, x + l1 + 1, yl + 3.2, l[1], { taille });
      F.texte(f, x + l1 + l2 + 1, yl + 3.2, l[2], { taille });
    });
    F.ligne(f, [[x + l1, yT], [x + l1, yT + 4.4 * (lignes.length + 1)]], 'CADRE');
    F.ligne(f, [[x + l1 + l2, yT], [x + l1 + l2, yT + 4.4 * (lignes.length + 1)]], 'CADRE');
    F.texte(f, x, yT + 4.4 * (lignes.length + 1) + 3, 'Sections à confirmer par la note de calcul (ΔU, longueurs, pose).', { taille: 1.9 });
  }

  /** Draws the whole diagram of the model on the sheet (labels still queued). */
  function dessiner(f, m, formatAuto) {
    const z = f.zone;
    const y0 = z.y0 + 18;
    const col = colonnes(f, m);
    if (col.groupe && formatAuto && f.format === 'A3') f.conflits.push('trop de colonnes de production pour le format A3 : format A2 demandé');
    const xs = Array.from({ length: col.n }, (_, i) => col.x0 + 30 + 60 * i);
    const groupe = col.groupe ? col.total : 0;
    const bus = m.a === 'hybride' || m.a === 'busdc';

    // production columns
    let yBas = 0;
    const conv = [];
    xs.forEach((cx, i) => {
      const champ = groupe ? champGroupe(m) : m.pv[i];
      const equip = m.a === 'busdc' ? m.reg[i] : m.ond[i];
      const lignes = m.a === 'busdc' ? [groupe ? `MPPT1…MPPT${groupe}` : equip.rep, equip.nom, `${nc(equip.ich, 0)} A`] : lignesOnd(m, equip, groupe);
      yBas = colonne(f, m, cx, y0, champ, { lignes, sortie: m.a === 'busdc' ? '=' : '~' });
      conv.push(cx);
    });

    // inverters on a DC bus
    let ondX = xs;
    let yOnd = yBas;
    if (m.a === 'busdc') {
      const yBusDC = yBas + 14;
      xs.forEach((cx) => { F.ligne(f, [[cx, yBas], [cx, yBas + 3]], DC); Y.fusible(f, cx, yBas + 6, DC); F.ligne(f, [[cx, yBas + 9], [cx, yBusDC]], DC); });
      const nO = m.ond.length > 3 ? 1 : m.ond.length;
      ondX = Array.from({ length: nO }, (_, i) => xs[0] + 60 * i);
      const xG = z.x0 + 22;
      const xD = Math.max(...xs, ...ondX) + 10;
      F.ligne(f, [[xG, yBusDC], [xD, yBusDC]], 'BUSDC');
      F.etiquette(f, { lignes: [`Bus DC ${nc(m.bat ? m.bat.u : 48)} V`], taille: 2.2, gras: true, couleur: '#c00000', cands: [[xD + 2, yBusDC, 'start', 'mid'], [xG, yBusDC - 1.5, 'start', 'bottom']] });
      if (m.bat) banc(f, m, xG, yBusDC);
      yOnd = yBusDC + 22 + 15;
      ondX.forEach((cx, i) => {
        F.ligne(f, [[cx + 20, yBusDC], [cx + 20, yBusDC + 3]], DC);
        Y.fusible(f, cx + 20, yBusDC + 6, DC);
        F.ligne(f, [[cx + 20, yBusDC + 9], [cx + 20, yBusDC + 22]], DC);
        Y.convertisseur(f, cx + 20, yBusDC + 22, '=', '~');
        F.etiquette(f, { lignes: lignesOnd(m, m.ond[i], m.ond.length > 3 ? m.ond.length : 0), gras: true, taille: 2.4, taille2: 2.1,
          cands: [[cx + 29, yBusDC + 29.5, 'start', 'mid'], [cx + 11, yBusDC + 29.5, 'end', 'mid']] });
      });
      ondX = ondX.map((x) => x + 20);
    }

    // battery of a hybrid inverter
    if (m.a === 'hybride' && m.bat) {
      const yDC = yBas + 4;
      const xG = z.x0 + 22;
      ondX.forEach((cx) => F.ligne(f, [[cx - 5, yBas], [cx - 5, yDC]], DC));
      F.ligne(f, [[xG, yDC], [ondX[ondX.length - 1] - 5, yDC]], ondX.length > 1 ? 'BUSDC' : DC);
      banc(f, m, xG, yDC);
    }

    // sources on the right
    const xSrc = z.x1 - 54;
    let q0 = null;
    if (m.sources.length) q0 = sources(f, m, xSrc, y0);

    // inverter outputs and busbar
    const yBus = yOnd + 4 + 34;
    const groupeOnd = ondX.length < m.ond.length ? m.ond.length : 0;
    ondX.forEach((cx, i) => sortieAC(f, m, cx, yOnd, m.ond[i], yBus, bus ? 12 : 4, groupeOnd));
    const nDep = m.departs.length;
    const xStock = ondX[ondX.length - 1] + 42;
    const nEss = m.ess.length > Math.max(1, Math.floor(((q0 ? q0.x - 30 : z.x1) - xStock) / 42) - nDep) ? 1 : m.ess.length;
    const xDep0 = xStock + (m.a === 'ac' ? nEss * 42 : 0) - (m.a === 'ac' ? 12 : 0);
    const xDeps = m.departs.map((_, i) => xDep0 + 30 * i);
    let xBusFin = Math.max(xDeps[nDep - 1] + 10, ondX[0] - 10 + F.largeur(m.bus.txt, 2.4, true) + 8);
    if (q0 && !bus) xBusFin = Math.max(xBusFin, q0.x);
    if (q0 && bus) xBusFin = Math.min(Math.max(xBusFin, xDeps[nDep - 1] + 6), q0.x - 12);
    const xBus0 = ondX[0] - 10;
    F.ligne(f, [[xBus0, yBus], [xBusFin, yBus]], 'BUS');
    const xApres = ondX[ondX.length - 1] + 3;
    F.etiquette(f, { lignes: [m.bus.l1, m.bus.l2], gras: true, taille: 2.3, taille2: 2.1,
      cands: [[xApres, yBus - 1.2, 'start', 'bottom'], [xBus0 - 1, yBus - 1.2, 'end', 'bottom'], [xApres, yBus + 1.5, 'start', 'top'],
        [xBusFin + 2, yBus, 'start', 'mid'], [xBus0 - 2, yBus, 'end', 'mid']] });

    // storage cabinets with PCS
    const portsEss = [];
    for (let i = 0; i < nEss; i++) {
      const e = m.ess[i];
      const x = xStock + 42 * i;
      const yQ = yBus;
      F.ligne(f, [[x, yQ], [x, yQ + 1]], 'AC');
      Y.disjoncteur(f, x, yQ + 1, yQ + 14, 'AC');
      F.rect(f, x - 11, yQ + 18, 22, 30, { kind: 'GRIS' });
      portsEss.push({ x: x + 6, y: yQ + 18 });
      F.ligne(f, [[x, yQ + 14], [x, yQ + 20]], 'AC');
      Y.convertisseur(f, x, yQ + 20, '~', '=', 10);
      F.ligne(f, [[x, yQ + 30], [x, yQ + 37]], DC);
      Y.batterie(f, x, yQ + 37, DC);
      F.texte(f, x, yQ + 46.5, e.chimie, { taille: 1.8, ancre: 'middle' });
      const groupeEss = nEss < m.ess.length ? m.ess.length : 0;
      const q = groupeEss ? `${e.q.rep}…${m.ess[groupeEss - 1].q.rep} – ${groupeEss} × ${e.q.txt}` : `${e.q.rep} – ${e.q.txt}`;
      F.etiquette(f, { lignes: [q], taille: 1.9, cands: [[x + 2.5, yQ + 8, 'start', 'mid'], [x - 4.5, yQ + 8, 'end', 'mid']] });
      F.etiquette(f, { lignes: [groupeEss ? `ESS1…ESS${groupeEss}` : e.rep, groupeEss ? `${groupeEss} × ${e.nom}` : e.nom, `${nc(e.kwh)} kWh / ${nc(e.kw)} kW`],
        gras: true, taille: 2.2, taille2: 1.9, cands: [[x, yQ + 49, 'middle', 'top'], [x + 12, yQ + 30, 'start', 'mid']] });
    }

    // departures
    m.departs.forEach((d, i) => depart(f, m, xDeps[i], yBus, d));

    // Q0 to the busbar (AC coupling), or to the inverters' AC inputs (hybrid, DC bus)
    if (q0 && !bus) {
      F.ligne(f, [[q0.x, q0.y], [q0.x, yBus]], 'AC');
      Y.parafoudre(f, q0.x, yBus - 13, 'AC');
      F.etiquette(f, { lignes: ['Parafoudre AC', m.spdAC], taille: 2, cands: [[q0.x + 11, yBus - 9, 'start', 'mid'], [q0.x - 3, yBus - 9, 'end', 'mid']] });
    } else if (q0) {
      Y.parafoudre(f, q0.x, q0.y + 4, 'AC');
      F.etiquette(f, { lignes: ['Parafoudre AC', m.spdAC], taille: 2, cands: [[q0.x + 11, q0.y + 8, 'start', 'mid'], [q0.x - 3, q0.y + 8, 'end', 'mid']] });
      const yIn = yOnd + 8;
      F.ligne(f, [[q0.x, q0.y], [q0.x, yIn], [ondX[0] + 5, yIn]], 'AC');
      ondX.forEach((cx) => F.ligne(f, [[cx + 5, yOnd], [cx + 5, yIn]], 'AC'));
      F.etiquette(f, { lignes: [`Entrée AC des onduleurs (sources via ${m.ats.length ? m.ats[m.ats.length - 1].rep : m.sources[0].nom})`], taille: 2,
        cands: [[ondX[ondX.length - 1] + 9, yIn + 1, 'start', 'top'], [q0.x - 3, yIn - 1, 'end', 'bottom'], [q0.x - 3, yIn + 1, 'end', 'top']] });
      if (m.delestage) {
        const x = q0.x;
        const y = yIn;
        F.ligne(f, [[x, y], [x, y + 4]], 'AC');
        F.rect(f, x - 3, y + 4, 6, 6, { kind: 'FIN', fill: '#fff' });
        F.texte(f, x, y + 8, 'KM', { taille: 1.8, ancre: 'middle', libre: true });
        F.etiquette(f, { lignes: ['KMD – contacteur de délestage'], taille: 2, cands: [[x + 4, y + 7, 'start', 'mid'], [x - 4, y + 7, 'end', 'mid']] });
        F.ligne(f, [[x, y + 10], [x, y + 12]], 'AC');
        depart(f, m, x, y + 12, { q: m.delestage.q, txt: m.delestage.txt, d: `D${m.departs.length + 1}`, nom: m.delestage.nom }, -4);
      }
    }

    // supervision and dry contact
    const yTronc = yBas - 19;
    const cibles = (m.a === 'busdc' ? xs : ondX).map((x) => x - 5);
    const sup = supervision(f, m, y0, cibles, yTronc);
    liensSupervision(f, m, sup, y0, portsEss, q0 && q0.compteur);
    if (m.a === 'busdc') {
      // down the sheet's left edge, clear of the battery bank, to the inverters' side
      const yLien = yOnd - 7.5;
      const xLien = f.zone.x0 + 8;
      F.ligne(f, [[xLien, sup.y], [xLien, yLien], [ondX[ondX.length - 1] - 7.5, yLien]], 'COM');
    }
    const estGroupe = (e) => m.sources.some((s) => s.ref === e.ref && s.type === 'groupe');
    const ge = m.ats.find((a) => a.e.some(estGroupe));
    if (ge && q0) {
      const yS = y0 + 26 + 24 * m.ats.indexOf(ge) + 5;
      const xAts = q0.xDe(ge.rep) - (ge.e.length >= 3 ? 13 : 10);
      if (bus) {
        const xDe = ondX[ondX.length - 1] + 7.5;
        const yDe = yOnd - 10;
        F.ligne(f, [[xDe, yDe], [xDe + 4, yDe], [xDe + 4, yS], [xAts, yS]], 'SEC');
        F.etiquette(f, { lignes: ['Contact sec démarrage GE', `(${m.sup.contact})`], taille: 1.9, couleur: '#1f4e9c',
          cands: [[xDe + 6, yS - 1, 'start', 'bottom'], [xDe + 6, yS + 1, 'start', 'top'], [xAts - 2, yS - 1, 'end', 'bottom']] });
      } else {
        // from the device, above the production columns' surge protectors, then down beside the sources
        const yH = y0 + 19.5;
        const xBas = Math.min(q0.x - 30, q0.compteur ? q0.compteur.xCoude - 4 : Infinity);
        F.ligne(f, [[sup.droite, y0 + 27.5], [sup.droite + 6, y0 + 27.5], [sup.droite + 6, yH], [xBas, yH], [xBas, yS], [xAts, yS]], 'SEC');
        F.etiquette(f, { lignes: ['Contact sec démarrage GE'], taille: 1.9, couleur: '#1f4e9c',
          cands: [[xBas - 2, yH - 0.8, 'end', 'bottom'], [xBas + 2, yS - 0.8, 'start', 'bottom'], [xBas - 2, yH + 1, 'end', 'top'], [sup.droite + 8, yH - 0.8, 'start', 'bottom']] });
      }
    }

    if (m.complet) {
      terre(f, m, xBus0 + 2, yBus);
      tableCables(f, m);
    }
  }

  return { dessiner };
})();
