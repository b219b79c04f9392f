'use strict';
/**
 * TStockage — the page's small items in the browser's local storage, each value JSON-encoded under a key
 * starting with "tsolar_". A read that fails (no storage, unreadable value) gives the default; a write that
 * fails (storage full or refused) reports false and changes nothing else.
 *
 * The browser's storage belongs to one address and one window kind: a start on another port, or in the
 * fallback browser window, sees none of it. The resume record, the recent projects and the draft flag
 * (`MIROIR`) are therefore also kept in the host's settings store, and read from there when local storage
 * has none (then copied back into local storage). A value is sent to the host only when it changed; the
 * resume record's time stamp alone does not count as a change, and the embedded copies of the oldest
 * recent projects are left out of the host's copy beyond `MIROIR_MAX` characters.
 */
globalThis.TStockage = (() => {
  const MIROIR = new Set(['tsolar_session', 'tsolar_recents', 'ts_brouillon']);
  const MIROIR_MAX = 1000000;

  /** @returns {Storage|null} */
  function zone() {
    try {
      return globalThis.localStorage || null;
    } catch {
      return null;
    }
  }

  /** The host's bridge, when the page runs inside the program. */
  const hote = () => globalThis.TElecNative || null;

  /** The host's copy of a mirrored value: recent projects lose their oldest embedded copies first. */
  function copieHote(cle, valeur) {
    if (cle !== 'tsolar_recents' || !Array.isArray(valeur)) return valeur;
    const liste = valeur.map((r) => (r && typeof r === 'object' ? { ...r } : r));
    for (let i = liste.length - 1; i >= 0 && JSON.stringify(liste).length > MIROIR_MAX; i--) {
      if (liste[i] && typeof liste[i] === 'object') delete liste[i].data;
    }
    return liste;
  }

  /** What makes two values of a key different for the host (the resume record's date does not). */
  function signature(cle, valeur) {
    if (cle === 'tsolar_session' && valeur && typeof valeur === 'object') {
      const { date, ...reste } = valeur;
      return JSON.stringify(reste);
    }
    return JSON.stringify(valeur ?? null);
  }

  /** @type {Map<string, string>} the signature last sent to the host, per key */
  const envoyes = new Map();

  function miroir(cle, valeur) {
    const N = hote();
    if (!MIROIR.has(cle) || !N || typeof N.set !== 'function') return;
    const s = signature(cle, valeur);
    if (envoyes.get(cle) === s) return;
    envoyes.set(cle, s);
    N.set(cle, valeur == null ? null : copieHote(cle, valeur));
  }

  /** The host's value of a mirrored key, copied into local storage; null when it has none. */
  function depuisHote(cle) {
    const N = hote();
    if (!MIROIR.has(cle) || !N || typeof N.get !== 'function') return null;
    const valeur = N.get(cle);
    if (valeur == null) return null;
    envoyes.set(cle, signature(cle, valeur));
    try {
      zone()?.setItem(cle, JSON.stringify(valeur));
    } catch {
      // kept only in memory this time
    }
    return valeur;
  }

  /** @template T @param {string} cle @param {T} [defaut] @returns {any|T} */
  function get(cle, defaut = null) {
    let texte = null;
    try {
      texte = zone()?.getItem(cle) ?? null;
    } catch {
      texte = null;
    }
    if (texte == null) return depuisHote(cle) ?? defaut;
    try {
      return JSON.parse(texte);
    } catch {
      return defaut;
    }
  }

  /** @param {string} cle @param {unknown} valeur @returns {boolean} true once written */
  function set(cle, valeur) {
    miroir(cle, valeur);
    try {
      zone().setItem(cle, JSON.stringify(valeur));
      return true;
    } catch {
      return false;
    }
  }

  /** Writes a text as it is (already JSON). @returns {boolean} */
  function setTexte(cle, texte) {
    if (MIROIR.has(cle)) {
      try {
        miroir(cle, JSON.parse(texte));
      } catch {
        // not JSON: nothing to mirror
      }
    }
    try {
      zone().setItem(cle, texte);
      return true;
    } catch {
      return false;
    }
  }

  function suppr(cle) {
    miroir(cle, null);
    try {
      zone()?.removeItem(cle);
    } catch {
      // nothing to remove
    }
  }

  return { get, set, setTexte, suppr, MIROIR };
})();
