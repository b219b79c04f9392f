'use strict';
/**
 * TSUniHabillage — the dress of the single-line sheet: outer and inner frames with grid references,
 * title and subtitle, and the 46 mm bottom band with the legend, the numbered notes and the title block
 * (company, project, title, and the cells format, scale, date, revision, drawn, verified, drawing number).
 */
globalThis.TSUniHabillage = (() => {
  const F = TSFeuille;
  const Y = TSSymboles;

  function cadres(f) {
    const { W, H } = f;
    F.rect(f, 5, 5, W - 10, H - 10, { kind: 'CADRE', horsZone: true });
    F.rect(f, 10, 10, W - 20, H - 20, { kind: 'CADRE', horsZone: true });
    for (let i = 0; i <= 8; i++) {
      const x = 10 + ((W - 20) * i) / 8;
      F.ligne(f, [[x, 5], [x, 10]], 'CADRE', { horsZone: true });
      F.ligne(f, [[x, H - 10], [x, H - 5]], 'CADRE', { horsZone: true });
      if (i < 8) {
        const xm = x + (W - 20) / 16;
        F.texte(f, xm, 8.6, String(i + 1), { taille: 2.2, ancre: 'middle' });
        F.texte(f, xm, H - 6.4, String(i + 1), { taille: 2.2, ancre: 'middle' });
      }
    }
    for (let i = 0; i <= 6; i++) {
      const y = 10 + ((H - 20) * i) / 6;
      F.ligne(f, [[5, y], [10, y]], 'CADRE', { horsZone: true });
      F.ligne(f, [[W - 10, y], [W - 5, y]], 'CADRE', { horsZone: true });
      if (i < 6) {
        const ym = y + (H - 20) / 12 + 0.8;
        F.texte(f, 7.5, ym, 'ABCDEF'[i], { taille: 2.2, ancre: 'middle' });
        F.texte(f, W - 7.5, ym, 'ABCDEF'[i], { taille: 2.2, ancre: 'middle' });
      }
    }
  }

  /** Words wrapped to a width at a size. */
  function couper(texte, largeurMax, taille) {
    const lignes = [];
    let courante = '';
    for (const mot of String(texte).split(/\s+/)) {
      const essai = courante ? `${courante} ${mot}` : mot;
      if (courante && F.largeur(essai, taille) > largeurMax) {
        lignes.push(courante);
        courante = mot;
      } else courante = essai;
    }
    if (courante) lignes.push(courante);
    return lignes;
  }

  /** The text shortened two characters at a time until it fits. */
  function raccourci(texte, largeurMax, taille, gras) {
    let t = String(texte);
    while (t.length > 3 && F.largeur(t, taille, gras) > largeurMax) t = `${t.slice(0, -3).trimEnd()}…`.replace(/……$/, '…');
    return t;
  }

  function legende(f, m, x, y, w, h) {
    F.rect(f, x, y, w, h, { kind: 'CADRE', horsZone: true });
    F.texte(f, x + 2, y + 4, 'LÉGENDE', { taille: 2.4, gras: true });
    const kinds = new Set(f.items.filter((i) => i.t === 'ligne').map((i) => i.kind));
    const lignes = [
      ['AC', `Liaison AC ${m.U}+PE`], ['DC', 'Liaison DC (+ / −)'], ['COM', `Communication (${m.sup.lien} / Ethernet)`],
      ['SEC', 'Contact sec (commande GE)'], ['PE', 'Conducteur de protection PE'],
    ].filter(([k]) => kinds.has(k) || (k === 'AC' && kinds.has('BUS')) || (k === 'DC' && kinds.has('BUSDC')));
    let yl = y + 8;
    for (const [k, t] of lignes) {
      F.ligne(f, [[x + 3, yl - 0.8], [x + 15, yl - 0.8]], k, { horsZone: true });
      F.texte(f, x + 18, yl, t, { taille: 2 });
      yl += 4;
    }
    const ys = y + h - 14;
    Y.disjoncteur(f, x + 8, ys, ys + 13, 'AC');
    F.texte(f, x + 12, ys + 8, 'Disjoncteur', { taille: 2 });
    Y.convertisseur(f, x + w / 2 + 6, ys + 1, '=', '~', 10);
    F.texte(f, x + w / 2 + 13, ys + 7, 'Onduleur / PCS', { taille: 2 });
  }

  const NOTE_ARCHI = {
    ac: 'Couplage AC : onduleurs PV et stockage raccordés au jeu de barres du TGBT.',
    reseau: 'Onduleurs PV raccordés au jeu de barres du TGBT (MPPT intégrés).',
    hybride: "Couplage DC : PV et batteries sur l'onduleur hybride ; sortie AC vers le TGBT secouru.",
    busdc: 'Bus DC : régulateurs MPPT et onduleur(s)-chargeur(s) sur le jeu de barres DC des batteries.',
  };

  function notes(f, m, x, y, w, h) {
    F.rect(f, x, y, w, h, { kind: 'CADRE', horsZone: true });
    F.texte(f, x + 2, y + 4, 'NOTES', { taille: 2.4, gras: true });
    const liste = [NOTE_ARCHI[m.a]];
    if (m.a === 'ac' && m.ess.length) liste.push(`Stockage avec PCS : en absence réseau, fonctionnement îloté à faire valider par le fabricant (${m.sup.fab || 'fabricant'}).`);
    if (m.sources.some((s) => s.type === 'groupe')) liste.push(`Groupe(s) démarré(s) par contact sec (${m.sup.contact}).`);
    liste.push('Calibres et sections indicatifs – à confirmer par la note de calcul.', 'Toutes les masses reliées au PE / MET.', ...m.notes,
      'Réf. : CEI 60364-7-712, NF C 15-100, CEI 60617 (symboles).');
    let yl = y + 8;
    liste.filter(Boolean).forEach((n, i) => {
      for (const l of couper(`${i + 1}. ${n}`, w - 4, 2.15)) {
        if (yl > y + h - 1) return;
        F.texte(f, x + 2, yl, l, { taille: 2.15 });
        yl += 3.3;
      }
    });
  }

  function cartouche(f, m, P, o, x, y, w, h) {
    const ent = o.ent || {};
    const h1 = h * 0.36;
    const h2 = h * 0.33;
    const h3 = h - h1 - h2;
    F.rect(f, x, y, w, h, { kind: 'CADRE', horsZone: true });
    F.ligne(f, [[x, y + h1], [x + w, y + h1]], 'CADRE', { horsZone: true });
    F.ligne(f, [[x, y + h1 + h2], [x + w, y + h1 + h2]], 'CADRE', { horsZone: true });
    let xt = x + 2;
    if (ent.logo && /^data:image\/(png|jpeg|gif|svg\+xml);base64,[A-Za-z0-9+/=]+$/.test(ent.logo)) {
      F.image(f, x + 1.5, y + 1.5, h1 - 3, h1 - 3, ent.logo);
      xt = x + h1;
    }
    const lt = x + w - xt - 2;
    F.texte(f, xt, y + 4.6, raccourci(ent.nom || 'Soumissionnaire à renseigner', lt, 3.4, true), { taille: 3.4, gras: true, couleur: '#1f4e9c' });
    F.texte(f, xt, y + 8, raccourci(ent.sousTitre || "Bureau d'études", lt, 2.2), { taille: 2.2 });
    const contact = [ent.tel, ent.email].filter(Boolean).join(' – ');
    if (ent.adresse) F.texte(f, xt, y + 11, raccourci(ent.adresse, lt, 2), { taille: 2 });
    if (contact) F.texte(f, xt, y + 14, raccourci(contact, lt, 2), { taille: 2 });
    const projet = `Projet : ${P.nom || ''}${P.adresse ? ` – ${P.adresse}` : ''}`;
    F.texte(f, x + 2, y + h1 + h2 * 0.42, raccourci(projet, w - 4, 2.4, true), { taille: 2.4, gras: true });
    F.texte(f, x + 2, y + h1 + h2 * 0.85, raccourci(`Titre : Schéma unifilaire – ${m.resume}`, w - 4, 2.3), { taille: 2.3 });
    const d = o.date instanceof Date ? o.date : new Date(o.date || Date.now());
    const date = `${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}/${d.getFullYear()}`;
    const uni = P.uni || {};
    const auteur = uni.dessine || String(P.auteur || '').trim().split(/\s+/)[0] || '—';
    const cellules = [['Format', f.format, 9], ['Échelle', 'Sans', 9], ['Date', date, 15], ['Indice', uni.indice || 'A', 7],
      ['Dessiné', auteur, 13], ['Vérifié', uni.verifie || '—', 13], ['N° plan', m.plan, 34]];
    let xc = x;
    const y3 = y + h1 + h2;
    for (const [titre, valeur, pc] of cellules) {
      const lc = (w * pc) / 100;
      if (xc > x) F.ligne(f, [[xc, y3], [xc, y + h]], 'CADRE', { horsZone: true });
      F.texte(f, xc + 1, y3 + 2.6, titre, { taille: 1.7, couleur: '#444' });
      let taille = 2.5;
      while (taille > 1.6 && F.largeur(valeur, taille, true) > lc - 2) taille = Math.round((taille - 0.1) * 10) / 10;
      F.texte(f, xc + 1, y3 + h3 - 1.6, raccourci(valeur, lc - 2, taille, true), { taille, gras: true });
      xc += lc;
    }
  }

  /** Frame, title, and the bottom band. */
  function habiller(f, m, P, o) {
    f.habillage = true;
    cadres(f);
    const z = f.zone;
    F.texte(f, z.x0, z.y0 + 4, raccourci(m.titre, z.x1 - z.x0, 3.8, true), { taille: 3.8, gras: true });
    F.texte(f, z.x0, z.y0 + 9, raccourci(m.sousTitre, z.x1 - z.x0, 2.8), { taille: 2.8 });
    const y = f.H - 10 - 46;
    const w = f.W - 20;
    legende(f, m, 10, y, w * 0.31, 46);
    notes(f, m, 10 + w * 0.31, y, w * 0.31, 46);
    cartouche(f, m, P, o, 10 + w * 0.62, y, w * 0.38, 46);
    f.habillage = false;
  }

  return { habiller, couper, raccourci };
})();
