'use strict';
/**
 * TSMaj — the update check. The manifest "maj.json" of the product's area on the maker's site (found by
 * TElecNet) is fetched with a time parameter against caches and an 8-second time limit. Its "version" is
 * the newest version and its "url" the download page; the host reads the setup fields itself. A manifest
 * without "version" counts as no newer version.
 *
 * `verifier(silencieux)`: a newer version offers "Installer" (the manifest goes to the host, or its page
 * opens in a plain browser); no newer version says "Vous avez la dernière version (<version>)." unless
 * silent. Six seconds after start the check runs silently, unless the settings turn it off (`majAuto`
 * false in "tsolar_reglages").
 */
globalThis.TSMaj = (() => {
  const DELAI_MS = 8000;

  /** @returns {Promise<{version?: string, url?: string}|null>} */
  async function manifeste() {
    const base = await TElecNet.base();
    if (!base) return null;
    const arret = new AbortController();
    const minuterie = setTimeout(() => arret.abort(), DELAI_MS);
    try {
      const r = await TElecNet.requete(`${base}maj.json?t=${Date.now()}`, { signal: arret.signal });
      return r.ok ? await r.json() : null;
    } catch {
      return null;
    } finally {
      clearTimeout(minuterie);
    }
  }

  /** The one start-up notice of a newer version. */
  const avisAuDemarrage = (version) => `Une nouvelle version de Tessaro 3D Solar est disponible : ${version} (vous avez ${TSApp.VERSION}).
Voulez-vous la télécharger et l'installer maintenant ? Le programme choisit la version 32 ou 64 bits de votre ordinateur.
Cet avis se règle dans « ⚙ Réglages ».`;

  /** @param {boolean} silencieux */
  async function verifier(silencieux) {
    const m = await manifeste();
    if (!m) {
      if (!silencieux) TBoite.alerte("La vérification des mises à jour n'a pas abouti : vérifiez la connexion à Internet.");
      return;
    }
    const version = typeof m.version === 'string' ? m.version : '';
    if (!version || TSFormat.comparerVersions(version, TSApp.VERSION) <= 0) {
      if (!silencieux) TBoite.alerte(`Vous avez la dernière version (${TSApp.VERSION}).`);
      return;
    }
    const oui = await TBoite.demander(silencieux ? avisAuDemarrage(version) : `Une nouvelle version de Tessaro 3D Solar est disponible : ${version}.`,
      silencieux ? 'Télécharger et installer' : 'Installer', 'Plus tard');
    if (!oui) return;
    if (TSApp.NAT) TSApp.NAT.majInstaller(m);
    else if (m.url) TElecNet.lien(String(m.url));
  }

  const reglages = TStockage.get('tsolar_reglages', {}) || {};
  if (reglages.majAuto !== false && typeof setTimeout === 'function') {
    TSApp.pret.then(() => setTimeout(() => verifier(true), 6000), () => {});
  }

  return { verifier };
})();
