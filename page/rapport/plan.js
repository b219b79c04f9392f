'use strict';
/**
 * TSPlanCalepinage — the layout plan of the panel field seen from above, as SVG text (1000 × 640, white,
 * Arial): the roof outline, the near obstacles, every laid-out panel outlined in the colour of its string
 * with the string marks, the north symbol, a scale bar, a legend and the tilt / orientation line.
 *
 * `svg(P, R)` → the SVG text, "" when the layout holds no panel. It needs no 3D: the dossier uses it on
 * its title page and in the layout chapter when no picture of the roof exists.
 *
 * Coordinates are those of the scene: x towards the east, z towards the south (the plan is drawn with
 * the north up), the building centred on the origin, L along x and l along z, turned by its rotation
 * about the vertical (x' = x cos r − z sin r, z' = x sin r + z cos r).
 */
globalThis.TSPlanCalepinage = (() => {
  const { h, nf } = TSFormat;

  const LARGEUR = 1000;
  const HAUTEUR = 640;
  const COULEURS = ['#1f4e79', '#8a3b12', '#2e6b3a', '#6b4c9a', '#9a7b0a', '#11707f', '#7a2048', '#4d5b1f'];
  const PAS_ECHELLE = [1, 2, 5, 10, 20, 50];

  const num = (v, defaut = 0) => (typeof v === 'number' && Number.isFinite(v) ? v : defaut);
  const f1 = (v) => (Math.round(v * 10) / 10).toString();

  /** The four corners of the building's footprint [[x, z]…], turned by its rotation. */
  function coinsBatiment(bat) {
    const L = num(bat.L, 12) / 2;
    const l = num(bat.l, 9) / 2;
    const r = (num(bat.rot) * Math.PI) / 180;
    const c = Math.cos(r);
    const s = Math.sin(r);
    return [[-L, -l], [L, -l], [L, l], [-L, l]].map(([x, z]) => [x * c - z * s, x * s + z * c]);
  }

  /** The panels' corners in the plan [[x, z]…] each, the panels without four corners left out. */
  function panneaux(R) {
    const liste = R.calepinage && Array.isArray(R.calepinage.panneaux) ? R.calepinage.panneaux : [];
    return liste.map((q) => (Array.isArray(q.pts) ? q.pts.map((pt) => [num(pt[0]), num(pt[2])]) : []))
      .filter((coins) => coins.length >= 3);
  }

  const boite = (points) => {
    const xs = points.map((pt) => pt[0]);
    const zs = points.map((pt) => pt[1]);
    return { x0: Math.min(...xs), x1: Math.max(...xs), z0: Math.min(...zs), z1: Math.max(...zs) };
  };

  /** Obstacles near the drawing with their radius (own, else their type's half width, else 1 m). */
  function obstaclesProches(P, etendue) {
    const types = (globalThis.TSData && Array.isArray(TSData.OBSTACLES)) ? TSData.OBSTACLES : [];
    const cote = Math.max(etendue.x1 - etendue.x0, etendue.z1 - etendue.z0);
    const cx = (etendue.x0 + etendue.x1) / 2;
    const cz = (etendue.z0 + etendue.z1) / 2;
    return (Array.isArray(P.obstacles) ? P.obstacles : []).map((o) => {
      const type = types.find((t) => t && t.id === o.type) || {};
      const rayon = num(o.r, num(type.r, type.l ? num(type.l) / 2 : 1));
      return { x: num(o.x), z: num(o.z), rayon, boite: type.forme === 'boite' };
    }).filter((o) => Math.hypot(o.x - cx, o.z - cz) <= 0.75 * cote);
  }

  /** @returns {string} the layout plan, "" without panels */
  function svg(P = {}, R = {}) {
    const champs = panneaux(R);
    if (!champs.length) return '';
    const bat = P.batiment || {};
    const sol = bat.toit === 'sol';
    const toit = sol ? [] : coinsBatiment(bat);
    let etendue = boite([...champs.flat(), ...toit]);
    const obstacles = obstaclesProches(P, etendue);
    for (const o of obstacles) {
      etendue = boite([[etendue.x0, etendue.z0], [etendue.x1, etendue.z1], [o.x - o.rayon, o.z - o.rayon], [o.x + o.rayon, o.z + o.rayon]]);
    }
    const k = Math.min((LARGEUR - 160 - 180) / Math.max(1, etendue.x1 - etendue.x0), (HAUTEUR - 160) / Math.max(1, etendue.z1 - etendue.z0));
    const X = (x) => f1(80 + (x - etendue.x0) * k);
    const Z = (z) => f1(80 + (z - etendue.z0) * k);
    const polygone = (coins) => coins.map(([x, z]) => `${X(x)},${Z(z)}`).join(' ');

    const ch = R.chaines || {};
    const ns = num(ch.ns);
    const nStr = num(ch.nStr);
    const chaine = (i) => (ns > 0 && Math.floor(i / ns) < nStr ? Math.floor(i / ns) : -1);
    const parts = [`<rect x="1" y="1" width="${LARGEUR - 2}" height="${HAUTEUR - 2}" fill="#fff" stroke="#333"/>`];
    if (toit.length) parts.push(`<polygon points="${polygone(toit)}" fill="#eef0f2" stroke="#333" stroke-width="1.6"/>`);
    for (const o of obstacles) {
      const r = o.rayon * k;
      parts.push(o.boite
        ? `<rect x="${f1(Number(X(o.x)) - r)}" y="${f1(Number(Z(o.z)) - r)}" width="${f1(2 * r)}" height="${f1(2 * r)}" fill="#e4e4e4" stroke="#888" stroke-dasharray="4 3"/>`
        : `<circle cx="${X(o.x)}" cy="${Z(o.z)}" r="${f1(r)}" fill="none" stroke="#888" stroke-dasharray="4 3"/>`);
    }
    champs.forEach((coins, i) => {
      const s = chaine(i);
      const couleur = s < 0 ? '#555' : COULEURS[s % COULEURS.length];
      parts.push(`<polygon points="${polygone(coins)}" fill="#2b3a4f" fill-opacity="0.85" stroke="${couleur}" stroke-width="2"/>`);
    });
    for (let s = 0; ns > 0 && s < nStr && s * ns < champs.length; s += 1) {
      const b = boite(champs[s * ns]);
      parts.push(`<text x="${X((b.x0 + b.x1) / 2)}" y="${f1(Number(Z((b.z0 + b.z1) / 2)) + 4)}" font-size="11" font-weight="bold" fill="#fff" text-anchor="middle">C${s + 1}</text>`);
    }
    parts.push(nord(), echelle(k), legende(champs.length, ns, nStr, obstacles.length > 0));
    const cal = R.calepinage || {};
    parts.push(`<text x="80" y="624" font-size="11" fill="#333">${h(`Inclinaison ${nf(cal.incl, 1)}° · orientation ${nf(cal.az)}° (0° = nord) · ${nf(cal.rangees)} rangée(s)`)}</text>`);
    return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${LARGEUR} ${HAUTEUR}" width="100%" font-family="Arial, sans-serif">${parts.join('')}</svg>`;
  }

  function nord() {
    return '<g transform="translate(940 62)"><circle r="24" fill="#fff" stroke="#1b1b1b" stroke-width="2"/>' +
      '<path d="M0 -20 L8 9 L0 3 L-8 9 Z" fill="#1b1b1b"/><text y="-30" font-size="15" font-weight="bold" text-anchor="middle">N</text></g>';
  }

  function echelle(k) {
    const pas = PAS_ECHELLE.find((m) => m * k >= 60) || 50;
    const l = f1(pas * k);
    return `<g transform="translate(800 606)"><rect width="${l}" height="6" fill="#000"/>` +
      `<text y="-3" font-size="11">0</text><text x="${l}" y="-3" font-size="11" text-anchor="end">${pas} m</text></g>`;
  }

  function legende(n, ns, nStr, avecObstacles) {
    const lignes = [`<text font-size="13" font-weight="bold">Légende</text>`, `<text y="20" font-size="12">${h(`${nf(n)} panneaux`)}</text>`];
    let y = 20;
    for (let s = 0; s < Math.min(nStr, 12); s += 1) {
      y += 18;
      lignes.push(`<rect x="0" y="${y - 10}" width="14" height="10" fill="#2b3a4f" stroke="${COULEURS[s % COULEURS.length]}" stroke-width="2"/>` +
        `<text x="20" y="${y}" font-size="12">${h(`Chaîne C${s + 1} (${nf(ns)} en série)`)}</text>`);
    }
    if (avecObstacles) {
      y += 18;
      lignes.push(`<line x1="0" y1="${y - 4}" x2="14" y2="${y - 4}" stroke="#888" stroke-dasharray="4 3"/><text x="20" y="${y}" font-size="12">Obstacle</text>`);
    }
    return `<g transform="translate(830 120)">${lignes.join('')}</g>`;
  }

  return { svg, COULEURS };
})();
