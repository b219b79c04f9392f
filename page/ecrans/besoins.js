'use strict';
/**
 * TSEcranBesoins — the "Besoins" tab around the shell's loads table: the balance of the needs (`R.B`),
 * the simultaneity it used, the 24-hour load profile, the appliance library, and for pumping and
 * street lights the results of their quick sizing (`R.pomp`, `R.lamp`).
 */
globalThis.TSEcranBesoins = (() => {
  const { h } = TSFormat;
  const E = TSEcrans;

  /** Why the simultaneity factor has its value: more than 6 lines 0.7, more than 3 lines 0.8, else 1. */
  function texteSimultaneite(nLignes, simult) {
    const regle = nLignes > 6 ? 'plus de 6 appareils' : nLignes > 3 ? 'plus de 3 appareils' : '3 appareils ou moins';
    return `Foisonnement ${E.fmt(simult, 1)} (${nLignes} ligne${nLignes > 1 ? 's' : ''} : ${regle})`;
  }

  /** The balance of the needs. */
  function bilan(P, R) {
    const B = R.B;
    const decrits = Array.isArray(P.besoins) && P.besoins.length > 0;
    if (!B || E.nombre(B.Ejour) === null || !decrits) return E.bloc('Bilan des besoins', E.vide('Le bilan apparaît dès que les appareils sont décrits.'));
    const n = Array.isArray(P.besoins) ? P.besoins.length : 0;
    const chiffres = E.chiffres([
      ['Énergie par jour', E.fmt(B.Ejour, 0, 'Wh')],
      ['Dont la nuit', E.fmt(B.Enuit, 0, 'Wh')],
      ['Puissance totale', E.fmt(B.Pmax, 0, 'W')],
      ['Puissance simultanée', E.fmt(B.Psimult, 0, 'W')],
      ['Pointe au démarrage', E.fmt(B.pic, 0, 'W')],
      ['Charges prioritaires', E.fmt(B.Eprio, 0, 'Wh/j')],
      ['Courant continu', E.fmt(B.Edc, 0, 'Wh/j')],
    ]);
    const H = R.H || {};
    const soleil = `Heures de soleil équivalent : mini ${E.fmt(H.min, 2)}, moyenne ${E.fmt(H.moy, 2)}, maxi ${E.fmt(H.max, 2)} kWh/m²/j.`;
    return E.bloc('Bilan des besoins', `${chiffres}<p class="sous-titre">${h(texteSimultaneite(n, B.simult))}</p><p class="sous-titre">${h(soleil)}</p>`);
  }

  /** The load over the 24 hours of a day, from the engine's profile of the project's loads. */
  function profil(P) {
    const valeurs = E.appelSur('TSDim.profilCharge', [P]);
    if (!Array.isArray(valeurs) || valeurs.length !== 24) return '';
    const heures = valeurs.map((_, i) => `${i} h`);
    return E.bloc('Profil de charge sur 24 h', E.barres(heures, [{ nom: 'Charge (W)', valeurs }], 'Profil de charge sur 24 h'));
  }

  /** The appliance library by category; a click adds one appliance to the loads. */
  function bibliotheque() {
    const appareils = (globalThis.TSData && Array.isArray(TSData.APPAREILS)) ? TSData.APPAREILS : [];
    if (!appareils.length) return '';
    const parCategorie = new Map();
    appareils.forEach((a, i) => {
      const cat = a.cat || 'Divers';
      if (!parCategorie.has(cat)) parCategorie.set(cat, []);
      parCategorie.get(cat).push(`<button type="button" class="btn appareil" data-act="besAjout" data-i="${i}" title="${h(`${a.w} W, ${a.h} h par jour`)}">${h(a.nom)}</button>`);
    });
    const groupes = [...parCategorie].map(([cat, boutons]) => `<div class="categorie"><b>${h(cat)}</b><div>${boutons.join('')}</div></div>`).join('');
    return E.bloc("Bibliothèque d'appareils", `<div class="bibliotheque-appareils">${groupes}</div>`);
  }

  /** The quick pumping sizing. */
  function pompage(R) {
    const p = R.pomp;
    if (!p) return E.bloc('Dimensionnement du pompage', E.vide('Le dimensionnement apparaît dès que le besoin en eau est saisi.'));
    const fiche = R.pompe || p.pompe;
    const pompe = fiche ? fiche.nom : '';
    const chiffres = E.chiffres([
      ['Puissance crête', E.fmt(p.kwc, 2, 'kWc')],
      ['Heures de pompage', E.fmt(p.heures, 1, 'h/j')],
      ['Débit horaire', E.fmt(p.debitH, 1, 'm³/h')],
      ['Pompe', pompe || E.TIRET],
    ]);
    return E.bloc('Dimensionnement du pompage', `${chiffres}${p.txt ? `<p class="sous-titre">${h(p.txt)}</p>` : ''}`);
  }

  /** The quick street-light sizing. */
  function lampadaire(R) {
    const l = R.lamp;
    if (!l) return E.bloc('Dimensionnement des lampadaires', E.vide("Le dimensionnement apparaît dès que la lampe et ses heures d'éclairage sont saisies."));
    return E.bloc('Dimensionnement des lampadaires', E.chiffres([
      ['Énergie par nuit', E.fmt(l.E, 0, 'Wh')],
      ['Batterie', E.fmt(l.batWh, 0, 'Wh')],
      ['Capacité à 12,8 V', E.fmt(l.ah, 0, 'Ah')],
      ['Panneau par lampadaire', E.fmt(l.wc, 0, 'Wc')],
    ]));
  }

  /** @param {object} P @param {object} R @returns {string} the HTML added after the shell's view */
  function complement(P, R) {
    if (P.systeme === 'pompage') return pompage(R);
    if (P.systeme === 'lampadaire') return lampadaire(R);
    return `${bilan(P, R)}${profil(P)}${bibliotheque()}`;
  }

  /** Adds a library appliance to the loads: name, power, start factor, hours, night share, DC, quantity 1. */
  function ajouter(P, i) {
    const a = globalThis.TSData && TSData.APPAREILS && TSData.APPAREILS[i];
    if (!a) return false;
    P.besoins = Array.isArray(P.besoins) ? P.besoins : [];
    P.besoins.push({ nom: a.nom, w: a.w, pic: a.pic ?? 1, h: a.h, nuit: a.nuit ?? 0.5, qte: 1, prio: true, dc: Boolean(a.dc) });
    return true;
  }

  if (globalThis.TSApp) {
    const { VUES, ACT, S } = TSApp;
    const precedente = VUES.besoins || (() => '');
    VUES.besoins = (etat) => {
      const html = precedente(etat);
      const ajout = complement(etat.p, etat.R || {});
      const fin = html.lastIndexOf('</section>');
      return fin >= 0 ? html.slice(0, fin) + ajout + html.slice(fin) : html + ajout;
    };
    ACT.besAjout = (el) => {
      if (!ajouter(S.p, Number(el.getAttribute('data-i')))) return;
      TSApp.recalc(Boolean(S.R.etude));
      TSApp.render();
    };
  }

  return { complement, ajouter, texteSimultaneite };
})();
