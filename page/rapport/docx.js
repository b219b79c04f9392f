'use strict';
/**
 * TSDocxNatif — a document of the program (HTML) as a Word document (.docx), written by the core
 * (TSDocxNatif.creer). The page's part is what needs a browser: every SVG drawing (inline or as an SVG
 * picture) is first rendered to a PNG picture on white, at scale min(2, 1600 / viewBox width) (viewBox
 * 800 × 400 by default) and shown min(640, viewBox width) pixels wide, since Word documents embed only
 * PNG and JPEG here.
 *
 * - `creer(html, options)` → Promise of {base64, type, taille, nonPlaces}: `options.titre` overrides the
 *   title, `options.brouillon` marks the draft; `nonPlaces` lists the pictures that could not be placed.
 * - `enPng(html)` → Promise of the HTML with its SVG drawings as PNG pictures (and the failures).
 */
globalThis.TSDocxNatif = (() => {
  const VUE_DEFAUT = [800, 400];

  /** The width and height of an SVG element's viewBox (or its width/height attributes). */
  function boite(svg) {
    const vb = (svg.getAttribute('viewBox') || '').trim().split(/[\s,]+/).map(Number);
    if (vb.length === 4 && vb[2] > 0 && vb[3] > 0) return [vb[2], vb[3]];
    const l = parseFloat(svg.getAttribute('width')), hh = parseFloat(svg.getAttribute('height'));
    return l > 0 && hh > 0 ? [l, hh] : VUE_DEFAUT;
  }

  async function pngDe(svg) {
    const [l, hh] = boite(svg);
    const echelle = Math.min(2, 1600 / l);
    if (!svg.getAttribute('xmlns')) svg.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
    const texte = new XMLSerializer().serializeToString(svg);
    const base64 = await TSEcrans.pngDeSvg(texte, Math.round(l * echelle), Math.round(hh * echelle));
    return { src: `data:image/png;base64,${base64}`, largeur: Math.min(640, l) };
  }

  /** An SVG picture's markup from its data URL; null when it does not read. */
  function svgDeDonnees(src, doc) {
    try {
      const i = src.indexOf(',');
      const entete = src.slice(0, i);
      const texte = entete.endsWith(';base64') ? new TextDecoder().decode(Uint8Array.from(atob(src.slice(i + 1)), (c) => c.charCodeAt(0)))
        : decodeURIComponent(src.slice(i + 1));
      const svg = new DOMParser().parseFromString(texte, 'image/svg+xml').documentElement;
      return svg && svg.nodeName.toLowerCase() === 'svg' ? doc.importNode(svg, true) : null;
    } catch {
      return null;
    }
  }

  async function enPng(html) {
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const echecs = [];
    const remplacer = async (ancien, svg) => {
      try {
        const { src, largeur } = await pngDe(svg);
        const img = doc.createElement('img');
        img.setAttribute('src', src);
        img.setAttribute('width', String(Math.round(largeur)));
        ancien.replaceWith(img);
      } catch {
        echecs.push('dessin SVG non converti');
      }
    };
    for (const svg of [...doc.querySelectorAll('svg')].filter((s) => !s.parentElement || !s.parentElement.closest('svg'))) {
      await remplacer(svg, svg);
    }
    for (const img of [...doc.querySelectorAll('img[src^="data:image/svg+xml"]')]) {
      const svg = svgDeDonnees(img.getAttribute('src'), doc);
      if (svg) await remplacer(img, svg);
    }
    // Bitmaps the document format does not take (BMP heat maps, GIF, WebP): redrawn as PNG.
    for (const img of [...doc.querySelectorAll('img[src^="data:image/"]')]) {
      const src = img.getAttribute('src');
      if (/^data:image\/(png|jpeg|jpg|svg\+xml)[;,]/i.test(src)) continue;
      try {
        img.setAttribute('src', await pngDeBitmap(src));
      } catch {
        echecs.push(`image ${src.slice(11, src.indexOf(';')).toUpperCase()} non convertie`);
      }
    }
    return { html: `<!doctype html>${doc.documentElement.outerHTML}`, echecs };
  }

  /** A bitmap data URL redrawn as a PNG data URL, at its own size. */
  function pngDeBitmap(src) {
    return new Promise((resoudre, rejeter) => {
      const image = new Image();
      image.onload = () => {
        const toile = document.createElement('canvas');
        toile.width = image.naturalWidth;
        toile.height = image.naturalHeight;
        toile.getContext('2d').drawImage(image, 0, 0);
        resoudre(toile.toDataURL('image/png'));
      };
      image.onerror = () => rejeter(new Error('image illisible'));
      image.src = src;
    });
  }

  function dateIso(d = new Date()) {
    return d.toISOString().replace(/\.\d{3}Z$/, 'Z');
  }

  async function creer(html, options = {}) {
    const { html: pret, echecs } = await enPng(String(html ?? ''));
    const r = TSCore.appel('TSDocxNatif.creer', [pret, {
      titre: options.titre || '', brouillon: Boolean(options.brouillon), date: dateIso(),
    }]);
    if (!r || r.erreur) throw new Error((r && r.erreur) || 'moteur de calcul indisponible');
    return { ...r, nonPlaces: [...echecs, ...(r.nonPlaces || [])] };
  }

  return { creer, enPng };
})();
