'use strict';
/**
 * TSPolice — the one font every diagram is drawn in: Liberation Sans, regular and bold, embedded by the
 * bundler in the page (elements #police-reguliere and #police-grasse, base64 TrueType, never run). The page
 * declares it once at load; exported SVG files, PNG renderings and PDF pages carry it as @font-face data,
 * so they draw with the font their texts were measured with (TSPoliceLargeurs).
 *
 * Kerning and ligatures are off: the advance widths alone place the characters.
 */
globalThis.TSPolice = (() => {
  const FAMILLE = 'Liberation Sans';
  /** The font-family list of the diagrams (Arial and Helvetica share the metrics). */
  const PILE = `'${FAMILLE}', Arial, Helvetica, sans-serif`;
  /** Presentation attributes of a diagram's root element. */
  const ATTRIBUTS = `font-family="${PILE}" style="font-kerning:none;font-variant-ligatures:none" text-rendering="geometricPrecision"`;
  const ELEMENTS = { regulier: 'police-reguliere', gras: 'police-grasse' };
  let faces = null;

  /** The base64 font files: the page's elements, else `globalThis.TS_POLICES` (tests). */
  function donnees() {
    if (globalThis.TS_POLICES) return globalThis.TS_POLICES;
    if (typeof document !== 'object') return null;
    const lire = (id) => { const e = document.getElementById(id); return e ? e.textContent.trim() : ''; };
    const d = { regulier: lire(ELEMENTS.regulier), gras: lire(ELEMENTS.gras) };
    return d.regulier && d.gras ? d : null;
  }

  /** The @font-face rules of the two weights ('' when the page holds no font). */
  function css() {
    if (faces !== null && !globalThis.TS_POLICES) return faces;
    const d = donnees();
    const face = (b64, poids) => `@font-face{font-family:'${FAMILLE}';font-style:normal;font-weight:${poids};`
      + `src:url(data:font/ttf;base64,${b64}) format('truetype')}`;
    const texte = d ? face(d.regulier, 400) + face(d.gras, 700) : '';
    if (!globalThis.TS_POLICES) faces = texte;
    return texte;
  }

  /** A <style> element for an SVG document that must carry its font. */
  const styleSvg = () => { const c = css(); return c ? `<style>${c}</style>` : ''; };

  /** Declares the font in the page once, so inline diagrams draw with it. */
  function declarer() {
    if (typeof document !== 'object' || !document.head || document.getElementById('police-schemas')) return;
    const c = css();
    if (!c) return;
    const style = document.createElement('style');
    style.id = 'police-schemas';
    style.textContent = c;
    document.head.appendChild(style);
  }
  declarer();

  return { FAMILLE, PILE, ATTRIBUTS, css, styleSvg, declarer };
})();
