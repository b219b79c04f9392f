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

  function boite(x, y, l, titre, lignes = [], o = {}) {
    const hBoite = 22 + 12 * lignes.length;
    return `<g><rect x="${x}" y="${y}" width="${l}" height="${hBoite}" rx="5" fill="${o.fond || '#fff'}" stroke="${C.trait}" stroke-width="1.4"/>`
      + `<text x="${x + l / 2}" y="${y + 16}" font-size="11" font-weight="bold" text-anchor="middle" fill="#111">${h(titre)}</text>`
      + lignes.map((t, i) => `<text x="${x + l / 2}" y="${y + 30 + 12 * i}" font-size="9" text-anchor="middle" fill="#333">${h(t)}</text>`).join('')
      + '</g>';
  }

  const ligne = (x1, y1, x2, y2, couleur, o = {}) =>
    `<line x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" stroke="${couleur}" stroke-width="${o.l || 2}"${o.tirets ? ` stroke-dasharray="${o.tirets}"` : ''}/>`;
  /** A DC link: "+" above, "−" below. */
  const dc = (x1, x2, y) => ligne(x1, y - 3, x2, y - 3, C.plus) + ligne(x1, y + 3, x2, y + 3, C.moins);
  const texte = (x, y, t, o = {}) => `<text x="${x}" y="${y}" font-size="${o.taille || 9}"${o.gras ? ' font-weight="bold"' : ''} text-anchor="${o.ancre || 'middle'}" fill="${o.couleur || '#333'}">${h(t)}</text>`;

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
    if (!sansPanneaux) {
      parts.push(boite(x, y, 130, 'Champ PV', [`${ch.nPan || 0} × ${nom(R.pan) || 'panneau'}`, `${ch.nStr || 0} chaîne(s) de ${ch.ns || 0}`]));
      parts.push(dc(x + 130, x + 160, y + 28));
      x += 160;
      parts.push(boite(x, y, 130, 'Coffret DC', [`sectionneur ${tensionSectionneur(R)}`, 'parafoudre DC T2',
        parMppt >= 3 ? 'fusibles gPV' : 'sans fusibles (≤ 2 chaînes)']));
      parts.push(dc(x + 130, x + 160, y + 28));
      x += 160;
    }
    if (a === 'pompage') {
      parts.push(boite(x, y, 130, 'Variateur solaire', [nom(R.ond)]));
      parts.push(ligne(x + 130, y + 28, x + 170, y + 28, C.ac));
      parts.push(boite(x + 170, y, 130, 'Pompe immergée', [R.pompe ? nom(R.pompe) : '']));
      parts.push(boite(x + 170, y + 90, 130, 'Flotteur / capteur niveau'));
      parts.push(ligne(x + 235, y + 46, x + 235, y + 90, C.trait, { tirets: '4 3', l: 1.2 }));
    } else if (a === 'lampadaire') {
      parts.push(boite(x, y, 130, 'Contrôleur MPPT'));
      parts.push(dc(x + 130, x + 170, y + 28));
      parts.push(boite(x + 170, y, 130, 'Lampe LED', [`${(P.lampadaire && P.lampadaire.w) || 0} W`]));
      parts.push(dc(x + 65, x + 65, y + 46) + ligne(x + 62, y + 46, x + 62, y + 110, C.plus) + ligne(x + 68, y + 46, x + 68, y + 110, C.moins));
      parts.push(boite(x, y + 110, 130, 'Batterie LiFePO4 12,8 V'));
    } else {
      if (R.reg) {
        parts.push(boite(x, y, 130, 'Régulateur MPPT', [nom(R.reg)]));
        parts.push(dc(x + 130, x + 160, y + 28));
        x += 160;
      }
      parts.push(boite(x, y, 150, titreOnduleur(a, R), [nom(R.ond), R.ond ? `${nc((Number(R.ond.pac) || 0) / 1000)} kW` : '']));
      const xo = x;
      if (R.bat && a !== 'reseau') {
        const bc = (R.cables && R.cables.bat) || {};
        parts.push(ligne(xo + 70, y + 46, xo + 70, y + 120, C.plus) + ligne(xo + 80, y + 46, xo + 80, y + 120, C.moins));
        parts.push(boite(xo, y + 120, 150, 'Parc batteries', [nom(R.bat), `fusible ${bc.fusible || '—'} A – ${bc.S || '—'} mm²`]));
      }
      const xAC = xo + 150;
      if (a === 'reseau') {
        parts.push(ligne(xAC, y + 28, xAC + 40, y + 28, C.ac));
        parts.push(boite(xAC + 40, y, 130, 'Tableau (TGBT)', ['disjoncteur, différentiel']));
        parts.push(ligne(xAC + 170, y + 28, xAC + 210, y + 28, C.ac));
        parts.push(boite(xAC + 210, y, 120, 'Compteur SNEL'));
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
        if (P.archi && P.archi.delestage) {
          parts.push(ligne(xAC + 220, 116, xAC + 285, 116, C.ac), boite(xAC + 220, y + 20, 130, 'Circuits délestés', ['contacteur KMD']));
          parts.push(ligne(xAC + 285, 116, xAC + 285, y + 20, C.ac));
          parts.push(texte(xAC + 285, y + 86, 'Délestage commandé par le contact sec de l\'onduleur (seuil de SOC)', { couleur: '#b00' }));
        }
        parts.push(texte(xAC + 4, y + 66, 'ne jamais relier AC IN et AC OUT', { taille: 8, couleur: '#b00', ancre: 'start' }));
      }
    }
    parts.push(ligne(20, 440, 980, 440, C.pe, { tirets: '8 4' }));
    parts.push(texte(24, 455, 'PE : toutes les masses (cadres, rails, coffrets, onduleurs) reliées à la barrette de terre – 6 / 16 mm² vert-jaune', { ancre: 'start', couleur: C.pe }));
    parts.push(texte(500, 505, 'Réf. : CEI 60364-7-712, NF C 15-100 – schéma indicatif', { taille: 9 }));
    const titre = `Schéma unifilaire – système ${NOMS_SYSTEMES[a] || a}`;
    return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 520" width="1000" height="520" font-family="Arial, Helvetica, sans-serif">`
      + `<rect x="0" y="0" width="1000" height="520" fill="#fff"/>${texte(500, 24, titre, { taille: 14, gras: true, couleur: '#111' })}${parts.join('')}</svg>`;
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
