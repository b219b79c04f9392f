'use strict';
/**
 * TSSvgDxf — converts any diagram the page draws as SVG into a DXF R12 drawing, with one layer per kind
 * of conductor deduced from the stroke colour, written by the page's one DXF writer (TDxf).
 *
 * The SVG is laid out in a hidden container far outside the window, so that the browser gives every
 * element's full transformation (`getScreenCTM`) and computed style; the DXF geometry is the SVG
 * geometry mapped into its root's user units, Y flipped. Several top-level drawings are stacked
 * downwards, 40 units apart. A group marked `data-calque="NOM"` puts its geometry on that layer. The colour rules and the path reader are plain functions (tested in Node).
 */
globalThis.TSSvgDxf = (() => {
  const EXACTES = new Map([
    ['#c8102e', 'DC_PLUS'], ['#d00', 'DC_PLUS'], ['red', 'DC_PLUS'], ['#111', 'LIAISONS'], ['#000', 'LIAISONS'], ['#0b3d91', 'AC'],
    ['#1d6b2f', 'TERRE'], ['#2e7d32', 'TERRE'], ['#e6a700', 'COMMANDE'], ['#f0a500', 'COMMANDE'],
  ]);
  const COULEURS = { DC_PLUS: 1, LIAISONS: 7, AC: 5, TERRE: 3, COMMANDE: 2, CADRES: 8, TEXTES: 7, PE: 3, CADRE: 8, EQUIP: 5 };

  /** [r, g, b] of a CSS hexadecimal or rgb() colour, else null. */
  function composantes(c) {
    let m = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/.exec(c);
    if (m) return m.slice(1).map((x) => parseInt(x + x, 16));
    m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/.exec(c);
    if (m) return m.slice(1).map((x) => parseInt(x, 16));
    m = /^rgba?\((\d+(?:\.\d+)?),(\d+(?:\.\d+)?),(\d+(?:\.\d+)?)(?:,([\d.]+))?\)$/.exec(c);
    if (m) return m[4] !== undefined && Number(m[4]) === 0 ? 'transparent' : m.slice(1, 4).map(Number);
    return null;
  }

  const hex = ([r, g, b]) => `#${[r, g, b].map((v) => Math.round(v).toString(16).padStart(2, '0')).join('')}`;
  const courte = (h6) => (/^#(.)\1(.)\2(.)\3$/.test(h6) ? `#${h6[1]}${h6[3]}${h6[5]}` : h6);

  /** The layer of a colour, or null when it is not drawn (none, transparent, white). */
  function calque(couleur) {
    const c = String(couleur ?? '').replace(/\s+/g, '').toLowerCase();
    if (!c || c === 'none' || c === 'transparent') return null;
    if (EXACTES.has(c)) return EXACTES.get(c);
    const rgb = composantes(c);
    if (rgb === 'transparent') return null;
    if (!rgb) return 'LIAISONS';
    const exacte = EXACTES.get(hex(rgb)) || EXACTES.get(courte(hex(rgb)));
    if (exacte) return exacte;
    const [r, g, b] = rgb;
    if (r > 150 && g < 90 && b < 90) return 'DC_PLUS';
    if (b > 120 && r < 90) return 'AC';
    if (g > 90 && r < 90 && b < 90) return 'TERRE';
    if (r > 180 && g > 120 && b < 80) return 'COMMANDE';
    if (r > 200 && g > 200 && b > 200) return null;
    return r + g + b > 450 ? 'CADRES' : 'LIAISONS';
  }

  /** Does path data hold curve commands? */
  const aDesCourbes = (d) => /[CcSsQqTtAa]/.test(String(d ?? ''));

  /** The subpaths of straight path data as lists of exact points (M, L, H, V, Z, absolute and relative). */
  function pointsChemin(d) {
    const jetons = String(d ?? '').match(/[MmLlHhVvZz]|-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/g) || [];
    const chemins = [];
    let courant = null;
    let x = 0;
    let y = 0;
    let cmd = '';
    let debut = [0, 0];
    for (let i = 0; i < jetons.length;) {
      if (/[a-z]/i.test(jetons[i])) cmd = jetons[i++];
      const n = () => Number(jetons[i++]);
      switch (cmd) {
        case 'M': case 'm': {
          const nx = n();
          const ny = n();
          x = cmd === 'm' ? x + nx : nx;
          y = cmd === 'm' ? y + ny : ny;
          courant = [[x, y]];
          chemins.push(courant);
          debut = [x, y];
          cmd = cmd === 'm' ? 'l' : 'L'; // further pairs are line-tos
          break;
        }
        case 'L': case 'l': {
          const nx = n();
          const ny = n();
          x = cmd === 'l' ? x + nx : nx;
          y = cmd === 'l' ? y + ny : ny;
          courant.push([x, y]);
          break;
        }
        case 'H': case 'h': x = cmd === 'h' ? x + n() : n(); courant.push([x, y]); break;
        case 'V': case 'v': y = cmd === 'v' ? y + n() : n(); courant.push([x, y]); break;
        case 'Z': case 'z':
          if (courant) courant.push([...debut]);
          [x, y] = debut;
          cmd = '';
          break;
        default: i++; // a number without a command
      }
      if (!courant) return [];
    }
    return chemins;
  }

  // ---- conversion in the page ------------------------------------------------------------------------

  const SAUTES = new Set(['defs', 'clippath', 'mask', 'marker', 'pattern', 'symbol', 'script', 'style', 'title', 'desc', 'metadata']);

  /** The SVG text parsed as HTML, without scripts or event attributes, in a hidden far-away container. */
  function conteneur(svgTexte) {
    const doc = new DOMParser().parseFromString(`<body>${svgTexte}</body>`, 'text/html');
    doc.querySelectorAll('script, foreignObject').forEach((e) => e.remove());
    for (const e of doc.querySelectorAll('*')) {
      for (const a of [...e.attributes]) if (/^on/i.test(a.name)) e.removeAttribute(a.name);
    }
    const hote = document.createElement('div');
    hote.style.cssText = 'position:fixed;left:-20000px;top:-20000px;width:2000px;height:2000px;opacity:0;pointer-events:none;overflow:hidden';
    for (const n of [...doc.body.childNodes]) hote.appendChild(document.importNode(n, true));
    document.body.appendChild(hote);
    return hote;
  }

  function taille(svg) {
    const vb = svg.viewBox && svg.viewBox.baseVal;
    if (vb && vb.width > 0 && vb.height > 0) return [vb.width, vb.height];
    const w = parseFloat(svg.getAttribute('width'));
    const h = parseFloat(svg.getAttribute('height'));
    return [w > 0 ? w : 800, h > 0 ? h : 600];
  }

  function visible(el) {
    for (let e = el; e && e.tagName && e.tagName.toLowerCase() !== 'div'; e = e.parentElement) {
      if (SAUTES.has(e.tagName.toLowerCase())) return false;
    }
    const s = getComputedStyle(el);
    return s.display !== 'none' && s.visibility !== 'hidden';
  }

  /** Converts one element; `M` maps its user units into its root's, `sortie` collects layers and entities. */
  function element(el, M, pt, sortie) {
    const tag = el.tagName.toLowerCase();
    const s = getComputedStyle(el);
    const ajouterLigne = (a, b, c) => {
      if (Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) < 0.01) return;
      sortie.entites.push(TDxf.ligne(c, a[0], a[1], b[0], b[1]));
      sortie.calques.add(c);
    };
    const suite = (pts, c, ferme) => {
      for (let i = 1; i < pts.length; i++) ajouterLigne(pts[i - 1], pts[i], c);
      if (ferme && pts.length > 2) ajouterLigne(pts[pts.length - 1], pts[0], c);
    };
    if (tag === 'text') {
      const contenu = el.textContent.replace(/\s+/g, ' ').trim();
      if (!contenu) return;
      const b = el.getBBox();
      const ancre = s.textAnchor;
      const bx = ancre === 'middle' ? b.x + b.width / 2 : ancre === 'end' ? b.x + b.width : b.x;
      const [x, y] = pt(bx, b.y + 0.8 * b.height);
      const echelle = Math.hypot(M.a, M.b);
      const angle = (-Math.atan2(M.b, M.a) * 180) / Math.PI;
      sortie.entites.push(TDxf.texte('TEXTES', x, y, parseFloat(s.fontSize) * echelle * 0.72, contenu,
        { align: ancre === 'middle' ? 1 : ancre === 'end' ? 2 : 0, angle: Math.abs(angle) > 0.5 ? angle : 0 }));
      sortie.calques.add('TEXTES');
      return;
    }
    const couleur = calque(s.stroke === 'none' || !s.stroke ? (tag === 'rect' ? 'none' : s.fill) : s.stroke);
    if (!couleur) return;
    // A drawing that names its layers (`data-calque` on a group) keeps them; otherwise the colour decides.
    const nomme = el.closest('[data-calque]');
    const trait = (nomme && nomme.getAttribute('data-calque').replace(/[^A-Z0-9_]/gi, '').toUpperCase()) || couleur;
    if (tag === 'line') {
      ajouterLigne(pt(el.x1.baseVal.value, el.y1.baseVal.value), pt(el.x2.baseVal.value, el.y2.baseVal.value), trait);
    } else if (tag === 'rect') {
      const [x, y, w, h] = [el.x.baseVal.value, el.y.baseVal.value, el.width.baseVal.value, el.height.baseVal.value];
      if (w > 0 && h > 0) suite([pt(x, y), pt(x + w, y), pt(x + w, y + h), pt(x, y + h)], trait, true);
    } else if (tag === 'circle' || tag === 'ellipse') {
      const cx = el.cx.baseVal.value;
      const cy = el.cy.baseVal.value;
      const rx = tag === 'circle' ? el.r.baseVal.value : el.rx.baseVal.value;
      const ry = tag === 'circle' ? rx : el.ry.baseVal.value;
      const rxT = rx * Math.hypot(M.a, M.b);
      const ryT = ry * Math.hypot(M.c, M.d);
      if (Math.abs(rxT - ryT) < 0.01) {
        const [x, y] = pt(cx, cy);
        sortie.entites.push(TDxf.cercle(trait, x, y, rxT));
        sortie.calques.add(trait);
      } else {
        suite(Array.from({ length: 48 }, (_, i) => pt(cx + rx * Math.cos((i / 48) * 2 * Math.PI), cy + ry * Math.sin((i / 48) * 2 * Math.PI))), trait, true);
      }
    } else if (tag === 'polyline' || tag === 'polygon') {
      suite(Array.from(el.points, (p) => pt(p.x, p.y)), trait, tag === 'polygon');
    } else if (tag === 'path') {
      const d = el.getAttribute('d');
      if (!aDesCourbes(d)) {
        for (const sous of pointsChemin(d)) suite(sous.map(([x, y]) => pt(x, y)), trait, false);
      } else {
        const longueur = el.getTotalLength();
        const n = Math.min(400, Math.max(8, Math.ceil(longueur / 2)));
        suite(Array.from({ length: n + 1 }, (_, i) => {
          const p = el.getPointAtLength((longueur * i) / n);
          return pt(p.x, p.y);
        }), trait, false);
      }
    }
  }

  const FORMES = 'line, rect, circle, ellipse, polyline, polygon, path, text';

  /** The DXF text of every top-level SVG drawing in the text. @param {string} svgTexte */
  function convertir(svgTexte) {
    const hote = conteneur(svgTexte);
    try {
      const sortie = { calques: new Set(), entites: [] };
      let decalage = 0;
      let premier = true;
      const racines = [...hote.querySelectorAll('svg')].filter((s) => !s.parentElement.closest('svg'));
      for (const svg of racines) {
        const [W, H] = taille(svg);
        svg.setAttribute('width', String(W));
        svg.setAttribute('height', String(H));
        const ecran = svg.getScreenCTM();
        if (!ecran) continue;
        decalage = premier ? 0 : decalage - 40 - H;
        premier = false;
        const inverse = ecran.inverse();
        const base = decalage;
        for (const el of svg.querySelectorAll(FORMES)) {
          if (!visible(el)) continue;
          try {
            const ctm = el.getScreenCTM();
            if (!ctm) continue;
            const M = inverse.multiply(ctm);
            const pt = (x, y) => {
              const p = new DOMPoint(x, y).matrixTransform(M);
              return [p.x, base + H - p.y];
            };
            element(el, M, pt, sortie);
          } catch {
            // an element that cannot be measured is skipped
          }
        }
      }
      const calques = [...sortie.calques].sort().map((nom) => ({ nom, couleur: COULEURS[nom] }));
      return TDxf.document({ entete: [['$DWGCODEPAGE', [[3, 'ANSI_1252']]], ['$INSUNITS', [[70, 4]]]], calques, entites: sortie.entites });
    } finally {
      hote.remove();
    }
  }

  return { convertir, calque, pointsChemin, aDesCourbes };
})();
