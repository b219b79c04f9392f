'use strict';
/**
 * TSIllustre — the illustrated single-line block diagram (1000 × 520 px SVG of labelled boxes, used for
 * pumping and street lights and on request) and the terminal-by-terminal wiring list.
 *
 * Boxes have a 5 px corner radius, a 1.4 px dark outline, a bold 11 px title and 9 px sub-lines; DC "+"
 * links are red, DC "−" dark, AC blue, PE green and dashed. Every text is escaped before it enters the SVG.
 */
globalThis.TSIllustre = (() => {
  const { h } = TSFormat;
  const { nc } = TSUniModele;
  const C = { plus: '#c8102e', moins: '#222', ac: '#1450b4', pe: '#1a8f4c', trait: '#333' };
  const NOMS_SYSTEMES = { reseau: 'raccordé au réseau', hybride: 'hybride', autonome: 'autonome', ups: 'de secours (UPS)', telecom: 'télécom –48 V',
    pompage: 'de pompage solaire', lampadaire: "d'éclairage solaire", centrale: 'centrale' };

  /** Architecture of the illustrated diagram from the system: "centrale" without battery draws as "reseau", "secours" as "ups". */
  function archi(P) {
    const s = P.systeme || 'hybride';
    if (s === 'centrale' && !(P.materiel && P.materiel.batterie)) return 'reseau';
    if (s === 'secours') return 'ups';
    return NOMS_SYSTEMES[s] ? s : 'hybride';
  }

  /**
   * A text that fits a width (measured with the diagrams' font): its size lowered step by step down to
   * `min`, then shortened with an ellipsis. @returns {[string, number]} the text and its size
   */
  function ajuste(t, largeurMax, taille, min, gras) {
    let tl = taille;
    while (tl > min && TSFeuille.largeur(t, tl, gras) > largeurMax) tl = Math.round((tl - 0.5) * 10) / 10;
    let texte = String(t);
    while (texte.length > 2 && TSFeuille.largeur(texte, tl, gras) > largeurMax) texte = `${texte.slice(0, -2).trimEnd()}…`;
    return [texte, tl];
  }

  const MARGE_BOITE = 8;

  /** A labelled box: every text stays inside it (6 px from the outline on each side at most). */
  function boite(x, y, l, titre, lignes = [], o = {}) {
    const hBoite = 22 + 12 * lignes.length;
    const [t0, s0] = ajuste(titre, l - 2 * MARGE_BOITE, 11, 8, true);
    return `<g><rect x="${x}" y="${y}" width="${l}" height="${hBoite}" rx="5" fill="${o.fond || '#fff'}" stroke="${C.trait}" stroke-width="1.4"/>`
      + `<text x="${x + l / 2}" y="${y + 16}" font-size="${s0}" font-weight="bold" text-anchor="middle" fill="#111">${h(t0)}</text>`
      + lignes.map((t, i) => {
        const [ti, si] = ajuste(t, l - 2 * MARGE_BOITE, 9, 7);
        return `<text x="${x + l / 2}" y="${y + 30 + 12 * i}" font-size="${si}" text-anchor="middle" fill="#333">${h(ti)}</text>`;
      }).join('')
      + '</g>';
  }

  /** The PE line along the bottom, from the earth bar, with a drop from each frame at x (from its box bottom y). */
  function terre(masses) {
    const yPE = 440;
    let t = `<rect x="20" y="${yPE - 8}" width="90" height="16" rx="3" fill="#fff" stroke="${C.pe}" stroke-width="1.4"/>`
      + texte(65, yPE + 3.5, 'Barrette de terre', { taille: 8, gras: true, couleur: C.pe })
      + ligne(65, yPE + 8, 65, yPE + 16, C.pe, { l: 1.4 })
      + [14, 9, 4].map((d, i) => ligne(65 - d, yPE + 16 + 3 * i, 65 + d, yPE + 16 + 3 * i, C.pe, { l: 1.4 })).join('');
    const xFin = Math.max(980, ...masses.map(([x]) => x));
    t += ligne(110, yPE, xFin, yPE, C.pe, { tirets: '8 4' });
    for (const [x, y] of masses) t += ligne(x, y, x, yPE, C.pe, { tirets: '8 4', l: 1.2 }) + `<circle cx="${x}" cy="${yPE}" r="2.2" fill="${C.pe}"/>`;
    return t;
  }

  const ligne = (x1, y1, x2, y2, couleur, o = {}) =>
    `<line x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" stroke="${couleur}" stroke-width="${o.l || 2}"${o.tirets ? ` stroke-dasharray="${o.tirets}"` : ''}/>`;
  /** A DC link: "+" above, "−" below. */
  const dc = (x1, x2, y) => ligne(x1, y - 3, x2, y - 3, C.plus) + ligne(x1, y + 3, x2, y + 3, C.moins);
  /** A free text; it keeps within the 1000 px width (10 px from each side). */
  function texte(x, y, t, o = {}) {
    const ancre = o.ancre || 'middle';
    const place = ancre === 'middle' ? 2 * Math.min(x - 10, 990 - x) : ancre === 'end' ? x - 10 : 990 - x;
    const [tt, taille] = ajuste(t, place, o.taille || 9, 7, o.gras);
    return `<text x="${x}" y="${y}" font-size="${taille}"${o.gras ? ' font-weight="bold"' : ''} text-anchor="${ancre}" fill="${o.couleur || '#333'}">${h(tt)}</text>`;
  }

  function tensionSectionneur(R) {
    const voc = Number(R.chaines && R.chaines.voc) || 0;
    return voc ? `${Math.ceil(voc / 100) * 100} V DC` : '1000 V DC';
  }

  function titreOnduleur(a, R) {
    if (a === 'reseau') return 'Onduleur réseau';
    if (a === 'telecom') return 'Redresseur / onduleur −48 V';
    const kind = R.ond && (R.ond.kind || (R.ond.unite && R.ond.unite.kind));
    return `Onduleur ${kind === 'chargeur' ? 'chargeur' : kind === 'autonome' || a === 'autonome' ? 'autonome' : 'hybride'}`;
  }

  /** The illustrated diagram. @returns {string} SVG */
  function svg(P, R = {}) {
    const a = archi(P);
    const ch = R.chaines || {};
    const parMppt = Number(ch.parMppt) || 1;
    const nom = (x) => (x ? [x.fab, x.mod].filter(Boolean).join(' ') : '');
    const parts = [];
    const y = 150;
    const sansPanneaux = a === 'ups' && P.avecPV === false;
    let x = 20;
    const masses = [];
    if (a !== 'pompage' && a !== 'lampadaire' && R.cables && R.cables.ess) return svgCouplageAC(P, R);
    if (!sansPanneaux) {
      masses.push([x + 118, y + 46], [x + 172, y + 58]); // the field's drop clear of the earth bar
      parts.push(boite(x, y, 130, 'Champ PV', [`${ch.nPan || 0} × ${nom(R.pan) || 'panneau'}`, `${ch.nStr || 0} chaîne(s) de ${ch.ns || 0}`]));
      parts.push(dc(x + 130, x + 160, y + 28));
      x += 160;
      parts.push(boite(x, y, 130, 'Coffret DC', [`sectionneur ${tensionSectionneur(R)}`, 'parafoudre DC T2',
        parMppt >= 3 ? 'fusibles gPV' : 'sans fusibles (≤ 2 chaînes)']));
      parts.push(dc(x + 130, x + 160, y + 28));
      x += 160;
    }
    if (a === 'pompage') {
      masses.push([x + 12, y + 34]);
      parts.push(boite(x, y, 130, 'Variateur solaire', [nom(R.ond)]));
      parts.push(ligne(x + 130, y + 28, x + 170, y + 28, C.ac));
      parts.push(boite(x + 170, y, 130, 'Pompe immergée', [R.pompe ? String(R.pompe.nom || '') : '']));
      parts.push(boite(x + 170, y + 90, 130, 'Flotteur / capteur niveau'));
      parts.push(ligne(x + 235, y + 46, x + 235, y + 90, C.trait, { tirets: '4 3', l: 1.2 }));
    } else if (a === 'lampadaire') {
      parts.push(boite(x, y, 130, 'Contrôleur MPPT'));
      parts.push(dc(x + 130, x + 170, y + 28));
      parts.push(boite(x + 170, y, 130, 'Lampe LED', [`${(P.lampadaire && P.lampadaire.w) || 0} W`]));
      parts.push(dc(x + 65, x + 65, y + 46) + ligne(x + 62, y + 46, x + 62, y + 110, C.plus) + ligne(x + 68, y + 46, x + 68, y + 110, C.moins));
      parts.push(boite(x, y + 110, 130, 'Batterie LiFePO4 12,8 V'));
      masses.push([x + 12, y + 132]);
    } else {
      if (R.reg) {
        parts.push(boite(x, y, 130, 'Régulateur MPPT', [nom(R.reg)]));
        masses.push([x + 12, y + 34]);
        parts.push(dc(x + 130, x + 160, y + 28));
        x += 160;
      }
      parts.push(boite(x, y, 150, titreOnduleur(a, R), [nom(R.ond), R.ond ? `${nc((Number(R.ond.pac) || 0) / 1000)} kW` : '']));
      const xo = x;
      if (R.bat && a !== 'reseau') {
        const bc = (R.cables && R.cables.bat) || {};
        parts.push(ligne(xo + 70, y + 46, xo + 70, y + 120, C.plus) + ligne(xo + 80, y + 46, xo + 80, y + 120, C.moins));
        parts.push(boite(xo, y + 120, 150, 'Parc batteries', [nom(R.bat), `fusible ${bc.fusible || '—'} A – ${bc.S || '—'} mm²`]));
        // the inverter's frame joins the PE through the battery rack's
        parts.push(ligne(xo + 12, y + 46, xo + 12, y + 120, C.pe, { tirets: '8 4', l: 1.2 }));
        masses.push([xo + 12, y + 166]);
      } else masses.push([xo + 12, y + 46]);
      const xAC = xo + 150;
      if (a === 'reseau') {
        parts.push(ligne(xAC, y + 28, xAC + 40, y + 28, C.ac));
        parts.push(boite(xAC + 40, y, 130, 'Tableau (TGBT)', ['disjoncteur, différentiel']));
        parts.push(ligne(xAC + 170, y + 28, xAC + 210, y + 28, C.ac));
        parts.push(boite(xAC + 210, y, 120, 'Compteur SNEL'));
        masses.push([xAC + 52, y + 34]);
      } else {
        parts.push(boite(xAC + 60, 40, 120, a === 'telecom' ? 'Groupe électrogène' : 'Réseau SNEL'));
        if (a !== 'telecom' && Number(P.groupe && P.groupe.kva) > 0) {
          parts.push(boite(xAC + 200, 30, 120, 'Groupe électrogène', [`${P.groupe.kva} kVA`]));
          parts.push(ligne(xAC + 260, 64, xAC + 260, 100, C.ac), ligne(xAC + 260, 100, xAC + 220, 100, C.ac));
        }
        parts.push(boite(xAC + 60, 90, 160, 'Inverseur de source (ATS)', [a === 'ups' ? 'bascule sans coupure' : '']));
        parts.push(ligne(xAC + 120, 62, xAC + 120, 90, C.ac));
        parts.push(ligne(xAC + 140, 124, xAC + 140, y + 14, C.ac), ligne(xAC + 140, y + 14, xAC, y + 14, C.ac), texte(xAC + 8, y + 10, 'AC IN', { ancre: 'start', couleur: C.ac }));
        parts.push(ligne(xAC, y + 38, xAC + 60, y + 38, C.ac), texte(xAC + 8, y + 50, 'AC OUT', { ancre: 'start', couleur: C.ac }));
        parts.push(boite(xAC + 60, y + 20, 130, 'Tableau secouru', ['circuits prioritaires']));
        masses.push([xAC + 72, y + 54]);
        if (P.archi && P.archi.delestage) {
          parts.push(ligne(xAC + 220, 116, xAC + 285, 116, C.ac), boite(xAC + 220, y + 20, 130, 'Circuits délestés', ['contacteur KMD']));
          parts.push(ligne(xAC + 285, 116, xAC + 285, y + 20, C.ac));
          parts.push(texte(xAC + 285, y + 86, 'Délestage commandé par le contact sec de l\'onduleur (seuil de SOC)', { couleur: '#b00' }));
        }
        parts.push(texte(xAC + 4, y - 6, 'ne jamais relier AC IN et AC OUT', { taille: 8, couleur: '#b00', ancre: 'start' }));
      }
    }
    return habiller(`Schéma unifilaire – système ${NOMS_SYSTEMES[a] || a}`, parts, masses);
  }

  /** Title, PE line with the earth bar, standards line, around the drawn parts. */
  function habiller(titre, parts, masses) {
    parts.push(terre(masses));
    parts.push(texte(120, 468, 'PE : toutes les masses (cadres, rails, coffrets, onduleurs) reliées à la barrette de terre – 6 / 16 mm² vert-jaune', { ancre: 'start', couleur: C.pe }));
    parts.push(texte(500, 505, 'Réf. : CEI 60364-7-712, NF C 15-100 – schéma indicatif', { taille: 9 }));
    return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 520" width="1000" height="520" ${TSPolice.ATTRIBUTS}>`
      + `<rect x="0" y="0" width="1000" height="520" fill="#fff"/>${texte(500, 24, titre, { taille: 14, gras: true, couleur: '#111' })}${parts.join('')}</svg>`;
  }

  /**
   * The AC-coupling drawing: PV field, DC junction boxes and grid inverters on one side, storage cabinets
   * with their own converter on the other, both on the main board's busbar; main breaker, grid and
   * generators through the transfer switch; the supervision linked to inverters and cabinets.
   */
  function svgCouplageAC(P, R) {
    const ch = R.chaines || {};
    const cab = R.cables || {};
    const nom = (x) => (x ? [x.fab, x.mod].filter(Boolean).join(' ') : '');
    const nOnd = Math.max(1, Number(cab.nOnd) || Number(P.materiel && P.materiel.nOnd) || 1);
    const nEss = Math.max(1, Number(cab.ess && cab.ess.n) || 1);
    const unite = (R.ond && R.ond.unite) || R.ond || {};
    const pcs = (R.bat && R.bat.pcs) || {};
    const parts = [];
    const masses = [];
    const y = 150;
    const yBus = 300;
    parts.push(boite(20, y, 130, 'Champ PV', [`${ch.nPan || 0} × ${nom(R.pan) || 'panneau'}`, `${ch.nStr || 0} chaîne(s) de ${ch.ns || 0}`]));
    parts.push(dc(150, 180, y + 28));
    parts.push(boite(180, y, 130, 'Boîtes de jonction DC', [`sectionneur ${tensionSectionneur(R)}`, 'parafoudre DC T2']));
    parts.push(dc(310, 340, y + 28));
    parts.push(boite(340, y, 150, `${nOnd} × onduleur PV réseau`, [nom(unite), `${nc((Number(unite.pac) || 0) / 1000)} kW chacun`]));
    masses.push([138, y + 46], [192, y + 46], [352, y + 46]);
    parts.push(ligne(415, y + 46, 415, yBus, C.ac));
    parts.push(ligne(330, yBus, 900, yBus, C.ac, { l: 5 }), texte(335, yBus - 8, 'Jeu de barres TGBT', { ancre: 'start', gras: true, couleur: C.ac }));
    parts.push(ligne(560, yBus, 560, yBus + 50, C.ac));
    parts.push(boite(480, yBus + 50, 160, `${nEss} × armoire de stockage`, [nom(R.bat), `${nc(Number(R.bat && R.bat.kwh) || 0)} kWh / ${nc((Number(pcs.pac) || 0) / 1000)} kW (PCS)`]));
    masses.push([492, yBus + 96]);
    parts.push(ligne(760, yBus, 760, yBus + 50, C.ac));
    parts.push(boite(690, yBus + 50, 140, 'Distribution du site', ['départs DDR 300 mA']));
    masses.push([702, yBus + 84]);
    // sources: grid (and generator) → transfer switch → main breaker → busbar
    const ge = Number(P.groupe && P.groupe.kva) > 0;
    parts.push(boite(600, 40, 120, 'Réseau SNEL'));
    if (ge) {
      parts.push(boite(860, 40, 120, 'Groupe électrogène', [`${P.groupe.kva} kVA`]));
      parts.push(boite(730, 96, 160, 'Inverseur de source (ATS)'));
      parts.push(ligne(660, 62, 660, 112, C.ac), ligne(660, 112, 730, 112, C.ac), ligne(920, 86, 920, 112, C.ac), ligne(920, 112, 890, 112, C.ac));
      parts.push(ligne(810, 118, 810, 170, C.ac));
    } else parts.push(ligne(660, 62, 660, 150, C.ac), ligne(660, 150, 810, 150, C.ac), ligne(810, 150, 810, 170, C.ac));
    parts.push(boite(745, 170, 130, 'Disjoncteur général', ['Q0']));
    parts.push(ligne(810, 204, 810, yBus, C.ac));
    // supervision, dashed communication to the inverters and the cabinets
    parts.push(boite(200, 360, 125, 'Supervision', ['passerelle + portail']));
    const com = { tirets: '4 3', l: 1.2 };
    parts.push(ligne(325, 377, 333, 377, C.trait, com), ligne(333, 377, 333, y + 40, C.trait, com), ligne(333, y + 40, 340, y + 40, C.trait, com));
    parts.push(ligne(262, 394, 262, 416, C.trait, com), ligne(262, 416, 470, 416, C.trait, com), ligne(470, 416, 470, 370, C.trait, com), ligne(470, 370, 480, 370, C.trait, com));
    return habiller('Schéma unifilaire – système couplage AC (PV + stockage)', parts, masses);
  }

  /** Terminal-by-terminal wiring rows [from, to, cable, remark]. */
  function cablage(P, R = {}) {
    const ch = R.chaines || {};
    const n = Number(ch.nStr) || 0;
    const parMppt = Math.max(1, Number(ch.parMppt) || 1);
    const S = Number(R.cables && R.cables.dc && R.cables.dc.S) || 4;
    const lignes = [];
    for (let i = 0; i < n; i++) {
      const mppt = Math.floor(i / parMppt) + 1;
      lignes.push([`Chaîne ${i + 1} +`, `Coffret DC – fusible/sectionneur MPPT ${mppt} +`, `${nc(S)} mm² rouge`, 'MC4']);
      lignes.push([`Chaîne ${i + 1} −`, `Coffret DC – MPPT ${mppt} −`, `${nc(S)} mm² noir`, 'MC4']);
    }
    if (n) lignes.push(['Coffret DC (sortie)', R.reg ? 'Régulateur MPPT (entrée PV)' : 'Onduleur (entrées PV)', `${nc(S)} mm²`, 'respecter + / −']);
    if (R.reg) lignes.push(['Régulateur MPPT (sortie batterie)', 'Barre de distribution batteries', '', `fusible ${Math.ceil(1.25 * (Number(R.reg.ich) || 0))} A`]);
    const bc = (R.cables && R.cables.bat) || {};
    if (R.bat) {
      lignes.push(['Batteries', 'Batteries', 'liaisons fournies', 'série puis parallèle, départs croisés (+ de la première, − de la dernière)']);
      lignes.push(['Parc batteries +', 'BAT+ onduleur', `${bc.S || '—'} mm²`, `via fusible ${bc.fusible || '—'} A`]);
      lignes.push(['Parc batteries −', 'BAT− onduleur', `${bc.S || '—'} mm²`, 'via shunt']);
      lignes.push(['BMS batteries', 'Onduleur (port BMS)', 'câble de communication', 'liaison BMS']);
    }
    const ac = (R.cables && R.cables.ac) || {};
    if (R.ond && archi(P) !== 'reseau' && archi(P) !== 'pompage') {
      lignes.push(['Inverseur de source (ATS)', 'Onduleur AC IN', `${ac.S || '—'} mm²`, 'ne jamais relier AC IN et AC OUT']);
      lignes.push(['Onduleur AC OUT', 'Tableau secouru', `${ac.S || '—'} mm²`, '']);
    } else if (R.ond) lignes.push(['Onduleur (sortie AC)', 'Tableau (TGBT)', `${ac.S || '—'} mm²`, '']);
    lignes.push(['Masses (cadres, rails, coffrets)', 'Barrette de terre', '6 / 16 mm² vert-jaune', 'liaison équipotentielle']);
    return lignes;
  }

  return { svg, cablage, archi };
})();
