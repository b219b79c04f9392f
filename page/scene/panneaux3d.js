'use strict';
/**
 * TSPanneaux3D — the meshes of the placed panels: textured glass, back sheet, frame, legs, rails, clamps
 * and roof hooks, each kind one mesh for the whole field (a large field stays a handful of draw calls);
 * the string colouring with its cable and connectors; the shading overlay. Also the panel texture
 * (`texPanneau`: cells, busbars, frame), drawn on a canvas and cached per panel id.
 */
globalThis.TSPanneaux3D = (() => {
  const { MB, V } = G3;

  const CADRE_NOIR = '#1a1a1a';
  const CADRE_ALU = '#b9bec4';
  const AGRAFE = '#3a3f47';
  const COULEURS_CHAINES = ['#e11d48', '#2563eb', '#16a34a', '#f59e0b', '#7c3aed', '#0891b2', '#db2777', '#65a30d'];

  const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
  const cadreNoir = (pan) => /noir/i.test(String(pan && pan.cadre));

  /** Back sheet colour and opacity: glass, black or white. */
  function dos(pan) {
    const fond = String((pan && pan.fond) || '');
    if (/verre/i.test(fond)) return { couleur: '#6d7f99', alpha: 0.75 };
    if (/noir/i.test(fond)) return { couleur: '#1b1b1b', alpha: 1 };
    return { couleur: '#e9e9e9', alpha: 1 };
  }

  /** Cells of the record, else from its length. */
  function cellules(pan) {
    const n = num(pan && pan.cel, 0);
    if (n > 0) return n;
    const L = num(pan && pan.L, 1700);
    return L > 2200 ? 144 : L > 1900 ? 132 : L > 1650 ? 120 : 72;
  }

  /** Cell layout: rows and columns of each half (half-cut from 100 cells up). */
  function disposition(pan) {
    const n = cellules(pan);
    const demi = n >= 100;
    return { demi, rangees: Math.max(1, Math.round(demi ? n / 12 : n / 6)), colonnes: 6 };
  }

  const cache = new Map();

  /** The panel texture, 256 px wide and 256 × length ÷ width high (at most 1,024), cached per id. */
  function texPanneau(pan) {
    const cle = (pan && pan.id) || '?';
    if (cache.has(cle)) return cache.get(cle);
    const w = 256;
    const h = Math.min(1024, Math.round((256 * num(pan && pan.L, 1700)) / num(pan && pan.l, 1000)));
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('2d');
    g.fillStyle = cadreNoir(pan) ? CADRE_NOIR : CADRE_ALU;
    g.fillRect(0, 0, w, h);
    const fond = dos(pan).couleur === '#1b1b1b' ? '#111' : '#f4f4f4';
    g.fillStyle = fond;
    g.fillRect(6, 6, w - 12, h - 12);
    const tech = String((pan && pan.tech) || '');
    const contactArriere = /contact arri|back.?contact|HPBC|IBC/i.test(tech);
    const base = contactArriere ? '#0d1016' : /PERC/i.test(tech) ? '#16233f' : '#121a2c';
    const { demi, rangees, colonnes } = disposition(pan);
    const blocs = demi ? 2 : 1;
    const haut = (h - 12 - (blocs - 1) * 6) / blocs;
    const cw = (w - 12) / colonnes, ch = haut / rangees;
    for (let b = 0; b < blocs; b++) {
      for (let r = 0; r < rangees; r++) {
        for (let k = 0; k < colonnes; k++) {
          const x = 6 + k * cw + 1, y = 6 + b * (haut + 6) + r * ch + 1;
          const grad = g.createLinearGradient(x, y, x + cw, y + ch);
          grad.addColorStop(0, base);
          grad.addColorStop(0.5, '#22345a');
          grad.addColorStop(1, base);
          g.fillStyle = grad;
          g.fillRect(x, y, cw - 2, ch - 2);
          if (!contactArriere) {
            g.fillStyle = 'rgba(200,205,215,0.55)';
            for (let i = 1; i <= 4; i++) g.fillRect(x + (i * (cw - 2)) / 5, y, 1, ch - 2);
          }
        }
      }
    }
    cache.set(cle, c);
    return c;
  }

  /** A corner pushed along the normal by k metres. */
  const pousse = (p, n, k) => V.add(p, V.mul(n, k));

  /**
   * The field's meshes. `base` gives the support level under a panel (ground 0, flat roof slab), or null
   * on a pitched roof. @returns {{verre, dos, cadre, structure, dosStyle}}
   */
  function champ(panneaux, pan, { base, surToit }) {
    const e = num(pan && pan.e, 35) / 1000;
    const verre = new MB().materiau('verre');
    const arriere = new MB().materiau('plastique');
    const cadre = new MB().materiau(cadreNoir(pan) ? 'peinture' : 'alu');
    const structure = new MB().materiau('galva');
    const couleurCadre = cadreNoir(pan) ? CADRE_NOIR : CADRE_ALU;
    const style = dos(pan);
    for (const p of panneaux) {
      const [a, b, c, d] = p.pts;
      const n = p.n;
      verre.quad(a, b, c, d, '#1a2a4a', true);
      const [ar, br, cr, dr] = p.pts.map((q) => pousse(q, n, -e));
      arriere.quad(br, ar, dr, cr, style.couleur);
      for (const [u, v, ur, vr] of [[a, b, ar, br], [b, c, br, cr], [c, d, cr, dr], [d, a, dr, ar]]) cadre.quad(u, ur, vr, v, couleurCadre);
      for (const [u, v] of [[a, b], [b, c], [c, d], [d, a]]) cadre.edge(u, v);
      const monte = V.sub(d, a);
      const arriereRail = (f) => pousse(V.add(a, V.mul(monte, f)), n, -e - 0.05);
      for (const f of [0.25, 0.75]) {
        const r0 = arriereRail(f), r1 = V.add(r0, V.sub(b, a));
        structure.cyl(r0, r1, 0.018, '#9aa3ab', 6, false);
        for (const q of [r0, r1]) {
          structure.cyl(pousse(q, n, -0.02), pousse(q, n, 0.05), 0.022, AGRAFE, 4, false);
          if (surToit) structure.cyl(q, pousse(q, n, -0.16), 0.012, AGRAFE, 4, false);
        }
      }
      const bas = base;
      const yMin = Math.min(a[1], b[1], c[1], d[1]);
      if (bas !== null && yMin - bas > 0.3) {
        for (const q of [ar, br, cr, dr]) structure.cyl([q[0], bas, q[2]], q, 0.025, '#a7adb3', 4, false);
      }
    }
    return { verre, dos: arriere, cadre, structure, dosStyle: style };
  }

  /**
   * String colouring: panel i belongs to string floor(i ÷ ns) (none beyond the string count); a
   * translucent overlay per panel, and per string a cable through the centres 5 cm in front with a black
   * connector ball at each panel. @returns {{voile: object, cables: object}}
   */
  function chaines(panneaux, ns, nStr) {
    const voile = new MB();
    const cables = new MB().materiau('gaine');
    const parChaine = [];
    panneaux.forEach((p, i) => {
      const k = Math.floor(i / Math.max(1, ns));
      if (k >= nStr) return;
      const couleur = COULEURS_CHAINES[k % COULEURS_CHAINES.length];
      const [a, b, c, d] = p.pts.map((q) => pousse(q, p.n, 0.01));
      voile.quad(a, b, c, d, couleur);
      (parChaine[k] = parChaine[k] || { couleur, points: [] }).points.push(pousse(p.centre, p.n, 0.05));
    });
    for (const s of parChaine) {
      if (!s) continue;
      for (let i = 0; i + 1 < s.points.length; i++) cables.cyl(s.points[i], s.points[i + 1], 0.012, s.couleur, 6, false);
      for (const q of s.points) cables.sphere(q, 0.07, '#000000', 6);
    }
    return { voile, cables };
  }

  /** Colour of a panel's shading overlay, or null when it is not drawn. */
  function couleurOmbre(f, mode) {
    if (mode === 'pertes') return f > 0.15 ? '#c8102e' : f > 0.05 ? '#f0a020' : '#1a8f4c';
    if (!(f >= 0.05)) return null;
    return f > 0.66 ? '#000000' : f > 0.33 ? '#2a2a2a' : '#555555';
  }

  /** Shading overlay 1.2 cm in front of each panel. @param {Record<string, number>} ombres */
  function voileOmbres(panneaux, ombres, mode) {
    const mb = new MB();
    for (const p of panneaux) {
      const couleur = couleurOmbre(num(ombres[p.id], 0), mode);
      if (!couleur) continue;
      const [a, b, c, d] = p.pts.map((q) => pousse(q, p.n, 0.012));
      mb.quad(a, b, c, d, couleur);
    }
    return mb;
  }

  return { texPanneau, champ, chaines, voileOmbres, couleurOmbre, disposition, dos, COULEURS_CHAINES };
})();
