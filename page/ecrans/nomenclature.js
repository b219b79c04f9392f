'use strict';
/**
 * TSEcranNomenclature — the "Structure et nomenclature" tab: the bill of materials (`R.nomenclature`)
 * by category with its unit prices (typed prices are the project's `eco.prix`, keyed by designation;
 * a line without one shows the equipment record's price or the indicative price as a hint), the
 * total cost, a CSV download, and the expected lifetimes of the main equipment.
 */
globalThis.TSEcranNomenclature = (() => {
  const { h, nf } = TSFormat;
  const E = TSEcrans;
  const DECIMALES_UNITE = { m: 1, kg: 1 };

  const devise = (P) => (P.eco && P.eco.devise) || 'USD';
  const quantite = (l) => nf(E.nombre(l.q) ?? 0, DECIMALES_UNITE[l.u] ?? 0);

  /** The lines grouped by category, categories in order of first appearance. */
  function parCategorie(lignes) {
    const groupes = new Map();
    for (const l of lignes) {
      const cat = l.cat || 'Divers';
      if (!groupes.has(cat)) groupes.set(cat, []);
      groupes.get(cat).push(l);
    }
    return groupes;
  }

  function cellulePrix(P, l) {
    const saisi = P.eco && P.eco.prix && E.nombre(P.eco.prix[l.nom]);
    const valeur = saisi ? String(saisi) : '';
    const indice = l.source === 'saisi' || l.prix <= 0 ? 'à compléter' : `${nf(l.prix, 2)}${l.source === 'indicatif' ? ' *' : ''}`;
    return { html: `<input type="text" inputmode="decimal" class="prix" data-prix="${h(l.nom)}" value="${h(valeur)}" placeholder="${h(indice)}">` };
  }

  function tableLignes(P, chiffrage) {
    let corps = '';
    for (const [cat, lignes] of parCategorie(chiffrage.lignes)) {
      corps += `<tr class="categorie"><th colspan="6">${h(cat)}</th></tr>`;
      corps += lignes.map((l) => `<tr><td>${h(l.nom)}</td><td>${h(l.dim ?? '')}</td><td class="nombre">${h(quantite(l))}</td><td>${h(l.u || 'pce')}</td><td>${cellulePrix(P, l).html}</td><td class="nombre">${l.total > 0 ? h(nf(l.total, 2)) : ''}</td></tr>`).join('');
    }
    const tete = `<thead><tr><th>Désignation</th><th>Caractéristiques</th><th>Qté</th><th>Unité</th><th>${h(`Prix unitaire (${devise(P)})`)}</th><th>Total</th></tr></thead>`;
    const pied = `<tfoot><tr><td colspan="5"><b>Coût total</b></td><td class="nombre"><b>${h(`${nf(chiffrage.total, 2)} ${devise(P)}`)}</b></td></tr></tfoot>`;
    return `<table class="table nomenclature">${tete}<tbody>${corps}</tbody>${pied}</table>`;
  }

  /** Notes under the table: lines without price, indicative prices. */
  function notesPrix(chiffrage) {
    const sans = chiffrage.lignes.filter((l) => l.source === 'aucun').length;
    const indicatifs = chiffrage.lignes.some((l) => l.source === 'indicatif');
    let html = '';
    if (sans) html += E.message('rouge', `${sans} ligne(s) sans prix : saisissez les prix dans l'onglet Économie (ou dans Mon catalogue).`);
    if (indicatifs) html += `<p class="sous-titre">* prix indicatif, à confirmer.</p>`;
    return html;
  }

  /** The bill of materials as CSV: ";" separators, decimal comma, UTF-8 with a byte-order mark. */
  function csv(P, R) {
    const chiffrage = E.chiffrer(P, R);
    const champ = (v) => {
      const t = String(v ?? '');
      return /[";\r\n]/.test(t) ? `"${t.replace(/"/g, '""')}"` : t;
    };
    const virgule = (v, d) => (Number.isFinite(v) ? v.toFixed(d).replace('.', ',') : '');
    const lignes = [['Catégorie', 'Désignation', 'Caractéristiques', 'Quantité', 'Unité', `Prix unitaire (${devise(P)})`, 'Total']]
      .concat(chiffrage.lignes.map((l) => [l.cat, l.nom, l.dim, virgule(E.nombre(l.q) ?? 0, DECIMALES_UNITE[l.u] ?? 0), l.u || 'pce',
        l.prix > 0 ? virgule(l.prix, 2) : '', l.total > 0 ? virgule(l.total, 2) : '']));
    return `\ufeff${lignes.map((l) => l.map(champ).join(';')).join('\r\n')}\r\n`;
  }

  /** Expected lifetimes: rows {nom, duree, txt}. */
  function durees(P, R) {
    const lignes = E.appelSur('TSDim.dureeVie', [P, R.sim || null]);
    if (!Array.isArray(lignes) || !lignes.length) return '';
    const rangee = (l) => [l && l.nom, l && l.duree, (l && l.txt) ?? ''];
    return E.bloc('Durée de vie et remplacements', E.tableau(['Équipement', 'Durée de vie', 'Remarque'], lignes.map(rangee)));
  }

  /** @returns {string} the tab's content */
  function vue(S) {
    const P = S.p;
    const R = S.R || {};
    if (!Array.isArray(R.nomenclature) || !R.nomenclature.length) {
      return E.bloc('Nomenclature', E.vide('La nomenclature apparaît dès que le matériel est dimensionné.'));
    }
    const chiffrage = E.chiffrer(P, R);
    const bouton = '<button type="button" class="btn" data-act="nomCsv">Télécharger (Excel / CSV)</button>';
    return `${E.bloc('Nomenclature', `${tableLignes(P, chiffrage)}${notesPrix(chiffrage)}${bouton}`)}${durees(P, R)}`;
  }

  if (globalThis.TSApp) {
    TSApp.VUES.nomenclature = (S) => E.cadre('nomenclature', vue(S));
    TSApp.ACT.nomCsv = () => TSApp.telecharger(`${TSApp.nomF('Nomenclature')}.csv`, csv(TSApp.S.p, TSApp.S.R || {}), 'text/csv;charset=utf-8');
  }

  return { vue, csv, parCategorie };
})();
