'use strict';
/**
 * TSBibliotheque — the equipment library tab: the built-in catalogue (and the user's own records) by type,
 * filtered by maker and by a search text, with each record's main figures, its reliability and its local
 * availability; "Utiliser" imposes a record as the project's model, "Utiliser ce kit" imposes a maker's
 * complete kit (panels and inverter with their counts).
 *
 * Filter state: `S.bib` = {type, marque, q}. Actions: `bibType` (data-type), `bibMarque` and `bibQ`
 * (change), `bibUtiliser` and `bibKit` (data-id).
 */
globalThis.TSBibliotheque = (() => {
  const { h } = TSFormat;
  const E = TSEcrans;
  const { fmt } = E;

  /** [type, tab label, library key, project path of the model] */
  const TYPES = [
    ['panneau', 'Panneaux', 'PANNEAUX', 'materiel.panneau'],
    ['onduleur', 'Onduleurs', 'ONDULEURS', 'materiel.onduleur'],
    ['batterie', 'Batteries', 'BATTERIES', 'materiel.batterie'],
    ['regulateur', 'Régulateurs', 'REGULATEURS', 'materiel.regulateur'],
    ['kit', 'Kits complets', 'KITS', null],
  ];
  const type = (t) => TYPES.find((x) => x[0] === t) || TYPES[0];

  const plage = (p, unite) => (Array.isArray(p) && p.length === 2 ? `${fmt(p[0])}–${fmt(p[1])} ${unite}` : '—');
  const liste = (v, unite) => (Array.isArray(v) ? `${v.map((x) => fmt(x)).join(' / ')} ${unite}` : fmt(v, 0, unite));
  const energie = (b) => fmt(E.nombre(b.kwh) ?? ((E.nombre(b.u) ?? 0) * (E.nombre(b.ah) ?? 0)) / 1000, 2, 'kWh');

  /** The figures shown per type: [column title, value of a record]. */
  const COLONNES = {
    panneau: [['Puissance', (x) => fmt(x.p, 0, 'W')], ['Voc', (x) => fmt(x.voc, 1, 'V')], ['Isc', (x) => fmt(x.isc, 2, 'A')],
      ['Technologie', (x) => x.tech || '—']],
    onduleur: [['Genre', (x) => x.kind || '—'], ['Puissance AC', (x) => fmt(x.pac, 0, 'W')], ['Batterie', (x) => fmt(x.ubat, 0, 'V')],
      ['PV max', (x) => fmt(x.vmax, 0, 'V')], ['Plage MPPT', (x) => plage(x.mppt, 'V')], ['Phases', (x) => fmt(x.ph)]],
    batterie: [['Chimie', (x) => x.chimie || '—'], ['Tension', (x) => fmt(x.u, 1, 'V')], ['Capacité', (x) => fmt(x.ah, 0, 'Ah')],
      ['Énergie', energie], ['Décharge utile', (x) => fmt(x.dod, 0, '%')]],
    regulateur: [['Tension PV max', (x) => fmt(x.vmax, 0, 'V')], ['Courant de charge', (x) => fmt(x.ich, 0, 'A')],
      ['Batterie', (x) => liste(x.ubat, 'V')], ['Technique', (x) => (x.pwm ? 'PWM' : 'MPPT')]],
    kit: [['Genre', (x) => x.type || '—'], ['Puissance crête', (x) => fmt(x.kwc, 2, 'kWc')], ['Onduleur', (x) => fmt(x.kwOnd, 1, 'kW')],
      ['Batterie', (x) => x.batterie || '—'], ['Composition', (x) => x.composition || '—']],
  };

  const nomDe = (x) => `${x.fab || ''} ${x.mod || x.nom || ''}`.trim();
  const normaliser = (t) => String(t || '').toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');

  /** The records of a type, filtered by maker and by every word of the search text. */
  function filtrer(enregistrements, { marque, q }) {
    const mots = normaliser(q).split(/\s+/).filter(Boolean);
    return enregistrements.filter((x) => {
      if (marque && x.fab !== marque) return false;
      const texte = normaliser(`${nomDe(x)} ${x.id || ''} ${x.tech || ''} ${x.kind || ''} ${x.chimie || ''}`);
      return mots.every((m) => texte.includes(m));
    });
  }

  const enregistrementsDe = (t) => {
    const l = globalThis.TSData && TSData[type(t)[2]];
    return Array.isArray(l) ? l : [];
  };

  /** "✔ vérifié", "≈ estimé" or "choix manuel", after the record's reliability. */
  function fiabilite(x) {
    if (x.verifie === true && !x.estime) return '✔ vérifié';
    if (x.verifie === true) return '≈ valeurs estimées';
    return 'choix manuel';
  }

  function disponibilite(x) {
    try {
      return globalThis.TSDispo ? TSDispo.pastille(x) : '';
    } catch {
      return '';
    }
  }

  function choisi(S, t, x) {
    const chemin = type(t)[3];
    return chemin ? TSApp.lire(S.p, chemin) === x.id : false;
  }

  function tableau(S, t, enregistrements) {
    const colonnes = COLONNES[t];
    const entetes = ['Fabricant et modèle', ...colonnes.map((c) => c[0]), 'Fiabilité', 'Disponibilité', ''];
    const lignes = enregistrements.map((x) => [
      { html: `<b>${h(nomDe(x))}</b>${x.perso ? ' <small>(Mon catalogue)</small>' : ''}` },
      ...colonnes.map((c) => c[1](x)),
      t === 'kit' ? '—' : fiabilite(x),
      disponibilite(x),
      { html: choisi(S, t, x) ? '<b>✔ dans le projet</b>'
        : `<button type="button" class="btn" data-act="${t === 'kit' ? 'bibKit' : 'bibUtiliser'}" data-id="${h(x.id)}">${t === 'kit' ? 'Utiliser ce kit' : 'Utiliser'}</button>` },
    ]);
    return E.tableau(entetes, lignes);
  }

  function vue(S) {
    const bib = S.bib || (S.bib = { type: 'panneau', marque: '', q: '' });
    const t = type(bib.type)[0];
    const tous = enregistrementsDe(t);
    const marques = [...new Set(tous.map((x) => x.fab).filter(Boolean))].sort((a, b) => a.localeCompare(b, 'fr'));
    const retenus = filtrer(tous, bib);
    const onglets = TYPES.map(([id, libelle]) =>
      `<button type="button" class="btn${id === t ? ' actif' : ''}" data-act="bibType" data-type="${id}">${h(libelle)}</button>`).join('');
    const filtres = `<div class="grille bib-filtres">
<label class="champ">Fabricant <select data-act-ch="bibMarque"><option value="">Tous les fabricants</option>${marques.map((m) =>
  `<option value="${h(m)}"${m === bib.marque ? ' selected' : ''}>${h(m)}</option>`).join('')}</select></label>
<label class="champ">Rechercher <input type="search" data-act-ch="bibQ" value="${h(bib.q || '')}" placeholder="modèle, puissance, technologie…"></label></div>`;
    const compte = `<p class="aide">${retenus.length} sur ${tous.length} ${h(type(t)[1].toLowerCase())}.</p>`;
    const contenu = retenus.length ? tableau(S, t, retenus) : E.vide('Aucun équipement ne correspond à ces filtres.');
    return TSVues.cadre('bibliotheque', E.bloc('Bibliothèque des équipements',
      `<div class="boutons-ligne">${onglets}</div>${filtres}${compte}${contenu}`));
  }

  function trouver(t, id) {
    return enregistrementsDe(t).find((x) => x.id === id) || null;
  }

  /** Imposes the models and counts at the given paths, as the equipment tab's fields would. */
  function imposer(S, valeurs) {
    for (const [chemin, valeur] of valeurs) {
      TSApp.ecrire(S.p, chemin, valeur);
      TSApp.accorderChoix(chemin);
    }
    if (valeurs.some(([chemin]) => /panneau|champ/.test(chemin))) TSApp.oublierEtude();
    TSApp.recalc(Boolean(S.R && S.R.etude));
    TSApp.render();
  }

  const ACTIONS = {
    bibType(el) {
      TSApp.S.bib = { type: type(el.getAttribute('data-type'))[0], marque: '', q: '' };
      TSApp.render();
    },
    bibMarque(el) {
      TSApp.S.bib.marque = el.value;
      TSApp.render();
    },
    bibQ(el) {
      TSApp.S.bib.q = el.value;
      TSApp.render();
    },
    bibUtiliser(el) {
      const { S } = TSApp;
      const t = type(S.bib && S.bib.type);
      const x = trouver(t[0], el.getAttribute('data-id'));
      if (!x || !t[3]) return;
      imposer(S, [[t[3], x.id]]);
      TSApp.toast(`${nomDe(x)} imposé dans le projet (onglet « Matériel ») ; les quantités sont recalculées.`);
    },
    bibKit(el) {
      const { S } = TSApp;
      const kit = trouver('kit', el.getAttribute('data-id'));
      if (!kit) return;
      const valeurs = [];
      if (kit.panneau) valeurs.push(['materiel.panneau', kit.panneau], ['champ.n', Number(kit.nPan) || 0]);
      if (kit.onduleur) valeurs.push(['materiel.onduleur', kit.onduleur], ['materiel.nOnd', Number(kit.nOnd) || 1]);
      if (!valeurs.length) return;
      imposer(S, valeurs);
      TSApp.toast(`Kit « ${kit.nom} » appliqué : panneaux et onduleur imposés ; la batterie reste au choix du programme.`);
    },
  };

  if (globalThis.TSApp) {
    Object.assign(TSApp.ACT, ACTIONS);
    TSApp.VUES.bibliotheque = vue;
  }

  return { TYPES, COLONNES, filtrer, vue };
})();
