'use strict';
/**
 * TSVues — the frames of the nineteen tabs and the shell's own actions.
 *
 * Every tab gets its title, the fields of the project sections it edits (bound with `data-bind` and the
 * table attributes of the shell) and a short text telling what the tab will show once its calculations
 * run. The "Projet" tab holds the system cards, the project identity and the steps to follow.
 * Modules loaded later replace or wrap these views (`TSApp.VUES[id]`).
 */
globalThis.TSVues = (() => {
  const { S, ACT, VUES, champ, h, toast } = TSApp;

  // ---- option lists -----------------------------------------------------------------------------------

  const OUI_NON = [['1', 'Oui'], ['', 'Non']];
  const SYSTEMES = [
    ['reseau', 'Raccordé au réseau', 'Autoconsommation sans batterie'],
    ['hybride', 'Hybride', 'Réseau, batteries et groupe électrogène'],
    ['autonome', 'Autonome', 'Site isolé sur batteries'],
    ['secours', 'Secours', 'Batteries qui prennent le relais pendant les coupures'],
    ['telecom', 'Site télécom', 'Équipements en courant continu –48 V'],
    ['pompage', 'Pompage solaire', "Pompe au fil du soleil, sans batterie"],
    ['lampadaire', 'Lampadaires solaires', "Éclairage public autonome"],
    ['centrale', 'Centrale', 'Production de grande puissance'],
    ['zero', 'Projet vide', 'Commencer par le site et la météo'],
    ['exemple', "Ouvrir l'exemple", 'Villa Limete – système hybride'],
  ];
  const TOITS = [['plat', 'Toit plat (dalle)'], ['1pan', 'Un pan'], ['2pans', 'Deux pans'], ['4pans', 'Quatre pans'],
    ['sol', 'Pas de toit : champ au sol']];
  const COUVERTURES = [['tole', 'Tôle'], ['bac', 'Bac acier'], ['tuile', 'Tuiles'], ['beton', 'Béton'], ['sol', 'Sol']];
  const POSES = [['surimpose', 'Surimposé sur rails'], ['triangle', 'Triangles lestés sur la dalle'], ['sol', 'Structure au sol'],
    ['carport', 'Carport'], ['poteau', 'Sur poteau'], ['facade', 'En façade'], ['suiveur', 'Suiveur à un axe']];
  const FACES = [['auto', "Face à l'équateur (automatique)"], ['nord', 'Nord'], ['sud', 'Sud']];
  const MODELES_SITE = [['cite', 'Cité'], ['foret', 'Forêt'], ['savane', 'Savane'], ['desert', 'Désert'],
    ['telecom', 'Site télécom'], ['industrie', 'Zone industrielle'], ['vide', 'Terrain dégagé']];
  const POSITIONS = [['mur', 'Abri sur un mur extérieur'], ['local', 'Local technique'], ['sol', 'Socle au sol'],
    ['structure', 'Sous la structure des panneaux']];
  const CHOIX = [['auto', 'Automatique'], ['modele', 'Modèle imposé'], ['manuel', 'Manuel']];
  const MOIS = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];

  // ---- building blocks --------------------------------------------------------------------------------

  const labelOnglet = (id) => {
    if (id === 'besoins' && S.p.systeme === 'pompage') return 'Pompage';
    const t = TSApp.TABS.find(([i]) => i === id);
    return t ? t[1] : id;
  };

  function cadre(id, contenu) {
    return `<section class="cadre-onglet"><h1>${h(labelOnglet(id))}</h1>${contenu}</section>`;
  }

  const bloc = (titre, html) => `<div class="bloc"><h2>${h(titre)}</h2>${html}</div>`;
  const vide = (texte) => `<p class="vide">${h(texte)}</p>`;
  const grille = (champs) => `<div class="grille">${champs.join('')}</div>`;
  const bouton = (act, texte, extra = '') => `<button type="button" class="btn" data-act="${h(act)}"${extra}>${h(texte)}</button>`;
  const nombre = (label, chemin, o = {}) => champ(label, chemin, TSApp.lire(S.p, chemin), { nombre: true, ...o });
  const texte = (label, chemin) => champ(label, chemin, TSApp.lire(S.p, chemin));
  const liste = (label, chemin, options) => champ(label, chemin, TSApp.lire(S.p, chemin), { options });
  const ouiNon = (label, chemin) => champ(label, chemin, TSApp.lire(S.p, chemin) ? '1' : '', { options: OUI_NON });

  // ---- Projet -----------------------------------------------------------------------------------------

  function vueProjet() {
    const cartes = SYSTEMES.map(([id, titre, detail]) =>
      `<button type="button" class="carte-systeme${S.p.systeme === id && !S.p.exemple ? ' choisi' : ''}" data-act="systeme" data-id="${h(id)}">
<b>${h(titre)}</b><small>${h(detail)}</small></button>`).join('');
    const etapes = [
      ['site', 'Placez le site et téléchargez sa météo.'],
      ['besoins', 'Décrivez les appareils à alimenter.'],
      ['champ', 'Dessinez la toiture, les obstacles et le champ de panneaux.'],
      ['materiel', 'Vérifiez le matériel proposé.'],
      ['cablage', 'Contrôlez le câblage et les schémas.'],
      ['dossier', 'Produisez le dossier du projet.'],
    ].map(([id, t]) => `<li><a href="#" data-tab="${id}">${h(labelOnglet(id))}</a> : ${h(t)}</li>`).join('');
    return cadre('projet', `${bloc('Type de système', `<div class="cartes">${cartes}</div>`)}
${bloc('Identification du projet', grille([
    texte('Nom du projet', 'nom'), texte('Client', 'client'), texte("Adresse de l'installation", 'adresse'),
    texte('Étude réalisée par', 'auteur'), texte("Date de l'étude", 'date'),
  ]))}
${bloc('Comment avancer', `<ol class="etapes">${etapes}</ol>`)}`);
  }

  // ---- Site et météo ----------------------------------------------------------------------------------

  function tableMeteo(meteo) {
    const ligne = (cle, titre) => `<tr><th>${h(titre)}</th>${MOIS.map((_, i) =>
      `<td><input type="text" inputmode="decimal" data-met="${cle}" data-i="${i}" value="${h(TSApp.nf((meteo[cle] || [])[i], 1))}"></td>`).join('')}</tr>`;
    return `<p class="sous-titre">${h(meteo.nom || '')}</p>
<table class="table meteo"><thead><tr><th></th>${MOIS.map((m) => `<th>${h(m)}</th>`).join('')}</tr></thead>
<tbody>${ligne('ghi', 'Irradiation (kWh/m²/j)')}${ligne('t', 'Température (°C)')}</tbody></table>`;
  }

  function vueSite() {
    const meteo = S.p.meteo && Array.isArray(S.p.meteo.ghi)
      ? tableMeteo(S.p.meteo)
      : `${vide("Aucune météo pour ce site : téléchargez-la ou saisissez-la à la main.")}${bouton('meteoManuel', 'Saisir la météo à la main')}`;
    return cadre('site', `${bloc('Position du site', grille([
      texte('Ville', 'site.ville'), nombre('Latitude (°)', 'site.lat'), nombre('Longitude (°)', 'site.lon'),
      nombre('Altitude (m)', 'site.alt'), liste('Type de site', 'site.modele', MODELES_SITE),
    ]))}<p>${bouton('siteModele', 'Poser les obstacles de ce type de site', ' title="Remplace les obstacles par ceux du type de site"')}</p>
${bloc('Météo du site', meteo)}`);
  }

  // ---- Besoins ----------------------------------------------------------------------------------------

  function ligneCharge(c, i) {
    const n = (cle) => `<td><input type="number" step="any" data-bes="${cle}" data-i="${i}" value="${h(c[cle] ?? '')}"></td>`;
    const coche = (cle, v) => `<td><input type="checkbox" data-bes="${cle}" data-i="${i}"${v ? ' checked' : ''}></td>`;
    return `<tr><td><input type="text" data-bes="nom" data-i="${i}" value="${h(c.nom)}"></td>${n('w')}${n('pic')}${n('h')}${n('nuit')}${n('qte')}
${coche('prio', c.prio !== false)}${coche('dc', c.dc)}<td>${bouton('besSuppr', '✕', ` data-i="${i}" title="Retirer"`)}</td></tr>`;
  }

  function vueBesoins() {
    if (S.p.systeme === 'pompage') {
      return cadre('besoins', bloc('Besoin en eau', grille([
        nombre("Besoin en eau (m³/jour)", 'pompage.q'), nombre('Hauteur manométrique totale (m)', 'pompage.hmt'),
        nombre('Profondeur du forage (m)', 'pompage.puits'),
      ])));
    }
    if (S.p.systeme === 'lampadaire') {
      return cadre('besoins', bloc('Lampadaires', grille([
        nombre('Puissance de la lampe (W)', 'lampadaire.w'), nombre("Heures d'éclairage par nuit", 'lampadaire.h'),
        nombre("Nuits d'autonomie", 'lampadaire.autonomie'), nombre('Nombre de lampadaires', 'lampadaire.nb'),
        nombre('Hauteur du mât (m)', 'lampadaire.hauteur'), nombre('Espacement (m)', 'lampadaire.ecart'),
      ])));
    }
    const charges = S.p.besoins || [];
    const table = charges.length
      ? `<table class="table charges"><thead><tr><th>Appareil</th><th>Puissance (W)</th><th>Facteur de démarrage</th>
<th>Heures par jour</th><th>Part de nuit</th><th>Quantité</th><th>Prioritaire</th><th>Courant continu</th><th></th></tr></thead>
<tbody>${charges.map(ligneCharge).join('')}</tbody></table>`
      : vide('Aucun appareil : ajoutez les appareils à alimenter.');
    const secours = S.p.systeme === 'secours'
      ? [nombre('Heures de coupure à couvrir par jour', 'coupureH'), ouiNon('Avec panneaux solaires', 'avecPV')]
      : [];
    return cadre('besoins', `${bloc('Appareils à alimenter', `${table}${bouton('besAjoutLibre', '+ Ajouter un appareil')}`)}
${bloc('Autonomie et coupures', grille([
    nombre('Autonomie sur batteries (jours)', 'autonomie'), texte('Heures de coupure du réseau', 'coupures'), ...secours,
  ]))}`);
  }

  // ---- Toiture et champ 3D ----------------------------------------------------------------------------

  function ligneObstacle(o, i) {
    const n = (cle) => `<td><input type="number" step="any" data-obs="${cle}" data-i="${i}" value="${h(o[cle] ?? '')}"></td>`;
    const fleche = (axe, sens, t) => bouton('obsBouge', t, ` data-i="${i}" data-axe="${axe}" data-sens="${sens}"`);
    const choisi = S.sel3d === i ? ' class="choisi"' : '';
    return `<tr${choisi}><td><a href="#" data-act="obsSel" data-i="${i}">${h(o.type)}</a></td>${n('x')}${n('z')}${n('rot')}${n('h')}${n('r')}
<td class="fleches">${fleche('x', -1, '←')}${fleche('x', 1, '→')}${fleche('z', -1, '↑')}${fleche('z', 1, '↓')}</td>
<td>${bouton('obsSuppr', '✕', ` data-i="${i}" title="Retirer"`)}</td></tr>`;
  }

  function vueChamp() {
    const obstacles = S.p.obstacles || [];
    const table = obstacles.length
      ? `<table class="table obstacles"><thead><tr><th>Obstacle</th><th>x (m, est)</th><th>z (m, sud)</th><th>Rotation (°)</th>
<th>Hauteur (m)</th><th>Rayon (m)</th><th>Déplacer</th><th></th></tr></thead><tbody>${obstacles.map(ligneObstacle).join('')}</tbody></table>`
      : vide("Aucun obstacle autour du champ.");
    return cadre('champ', `${bloc('Bâtiment et toiture', grille([
      liste('Toiture', 'batiment.toit', TOITS), nombre('Longueur (m)', 'batiment.L'), nombre('Largeur (m)', 'batiment.l'),
      nombre('Hauteur des murs (m)', 'batiment.h'), nombre('Pente du toit (°)', 'batiment.pente'),
      nombre('Rotation du bâtiment (°)', 'batiment.rot'), liste('Couverture', 'batiment.couverture', COUVERTURES),
    ]))}
${bloc('Champ de panneaux', grille([
    liste('Pose', 'champ.pose', POSES), liste('Orientation', 'champ.face', FACES), nombre('Inclinaison (°)', 'champ.incl'),
    nombre("Écart d'azimut (°)", 'champ.az'), ouiNon('Panneaux en portrait', 'champ.portrait'),
    nombre('Marge au bord du toit (m)', 'champ.marge'), nombre('Espace entre panneaux (m)', 'champ.espacement'),
    nombre('Nombre de panneaux (choix manuel)', 'champ.n'), nombre('Écart entre rangées imposé (m)', 'champ.rangeeEcart'),
    nombre('Lest par triangle (kg)', 'champ.lestKg'),
  ]))}
${bloc("Obstacles d'ombrage", `${table}${bouton('obsAjout', '+ Ajouter un obstacle')}`)}
${bloc('Vue 3D et soleil', vide("La vue 3D du bâtiment, du champ et des ombres s'affichera ici."))}`);
  }

  // ---- Matériel, sources, câblage, économie -----------------------------------------------------------

  function vueMateriel() {
    return cadre('materiel', `${bloc('Choix du matériel', grille([
      ouiNon('Choix automatique', 'materiel.auto'), liste('Panneaux', 'materiel.choix.pan', CHOIX),
      liste('Onduleurs', 'materiel.choix.ond', CHOIX), liste('Batteries', 'materiel.choix.bat', CHOIX),
      texte('Panneau', 'materiel.panneau'), texte('Onduleur', 'materiel.onduleur'), nombre("Nombre d'onduleurs", 'materiel.nOnd'),
      texte('Régulateur', 'materiel.regulateur'), nombre('Nombre de régulateurs', 'materiel.nReg'),
      texte('Batterie', 'materiel.batterie'), nombre('Batteries en série', 'materiel.nbS'),
      nombre('Branches de batteries en parallèle', 'materiel.nbP'),
      liste('Tension des batteries (V)', 'materiel.ubat', [[12, '12 V'], [24, '24 V'], [48, '48 V']]),
      liste('Phases', 'materiel.phases', [[1, 'Monophasé'], [3, 'Triphasé']]), texte('Marque préférée', 'materiel.marque'),
    ]))}
${bloc('Emplacement des équipements', grille([
    liste('Emplacement', 'equipements.position', POSITIONS), liste('Mur', 'equipements.mur', [['ouest', 'Ouest'], ['est', 'Est']]),
    nombre('Décalage le long du mur (m)', 'equipements.decal'),
  ]))}
${bloc('Proposition', vide("Le matériel proposé, les chaînes de panneaux et leurs justifications s'afficheront ici."))}`);
  }

  function vueSources() {
    return cadre('sources', `${bloc('Groupe électrogène et architecture', grille([
      nombre('Groupe électrogène (kVA, 0 = aucun)', 'groupe.kva'), ouiNon('Inverseur de source automatique', 'archi.ats'),
      ouiNon('Délestage des gros consommateurs', 'archi.delestage'), ouiNon('Bascule sans coupure', 'archi.ups'),
    ]))}${bloc('Sources et TGBT', vide("Les sources d'énergie et le tableau général basse tension s'afficheront ici."))}`);
  }

  function vueCablage() {
    const lignes = (S.p.cablage && S.p.cablage.manuel) || [];
    const manuel = lignes.length
      ? `<table class="table"><thead><tr><th>De</th><th>Vers</th><th>Câble</th><th>Remarque</th></tr></thead><tbody>${lignes.map((l, i) =>
        `<tr>${[0, 1, 2, 3].map((c) => `<td><input type="text" data-man="${c}" data-i="${i}" value="${h(l[c] ?? '')}"></td>`).join('')}</tr>`).join('')}</tbody></table>`
      : '';
    return cadre('cablage', `${bloc('Longueurs de câbles', grille([
      ouiNon('Liste de câblage automatique', 'cablage.auto'), nombre('Câble PV, aller (m)', 'cablage.longueurDC'),
      nombre('Câble batteries (m)', 'cablage.longueurBat'), nombre('Câble AC (m)', 'cablage.longueurAC'),
      nombre('Modules en série imposés (0 = automatique)', 'cablage.nsManuel'),
    ]))}${manuel}
${bloc('Câbles, protections et schémas', vide("Les câbles, les protections, l'architecture et les schémas s'afficheront ici."))}`);
  }

  function vueEconomie() {
    return cadre('economie', `${bloc('Prix et coûts', grille([
      nombre('Prix du kWh du réseau', 'eco.snel'), nombre('Prix du carburant (par litre)', 'eco.carburant'),
      nombre('Consommation du groupe (L/h)', 'eco.groupeLh'), nombre('Heures de groupe par jour aujourd’hui', 'eco.groupeH'),
      texte('Devise', 'eco.devise'), nombre('Taux de change (1 USD = … dans la devise)', 'eco.tauxChange'),
      nombre('Main-d’œuvre et pose', 'eco.pose'),
    ]))}${bloc('Bilan économique', vide("Les coûts, les économies et le temps de retour s'afficheront ici."))}`);
  }

  const VIDES = {
    terre: "La mise à la terre et les parafoudres du projet s'afficheront ici.",
    schemas: "L'éditeur de schémas illustrés s'affichera ici.",
    cab3d: "Le local technique en 3D et son câblage s'afficheront ici.",
    simulation: "La production, la journée type et la semaine de pluie s'afficheront ici.",
    nomenclature: "La nomenclature, les durées de vie et la structure s'afficheront ici.",
    verif: "Les vérifications du projet et leurs corrections s'afficheront ici.",
    dossier: "Les sections du dossier final et sa production s'afficheront ici.",
    ao: "L'assistant d'appel d'offres s'affichera ici.",
    multi: "Le tableau multi-sites s'affichera ici.",
    bibliotheque: "La bibliothèque des équipements s'affichera ici.",
  };

  Object.assign(VUES, {
    projet: vueProjet, site: vueSite, besoins: vueBesoins, champ: vueChamp, materiel: vueMateriel,
    sources: vueSources, cablage: vueCablage, economie: vueEconomie,
  });
  for (const [id, t] of Object.entries(VIDES)) VUES[id] = () => cadre(id, vide(t));

  // ---- actions ----------------------------------------------------------------------------------------

  /** Recalculates (keeping the study when one is shown) and renders. */
  const recalculer = () => {
    TSApp.recalc(Boolean(S.R.etude) || S.tab === 'champ');
    TSApp.render();
  };
  /** The same after an edit of the geometry, which the cached study no longer matches. */
  const recalculerSansEtude = () => {
    TSApp.oublierEtude();
    recalculer();
  };
  const arrondi1 = (v) => Math.round(v * 10) / 10;
  const indice = (el) => Number(el.getAttribute('data-i'));

  const CHARGES_TELECOM = [
    { nom: 'BTS 3G/4G (–48 V)', w: 1500, pic: 1, h: 24, nuit: 0.5, qte: 1, prio: true, dc: true },
    { nom: 'Équipement radio (RRU)', w: 300, pic: 1, h: 24, nuit: 0.5, qte: 1, prio: true, dc: true },
    { nom: 'Balisage aérien du pylône', w: 30, pic: 1, h: 12, nuit: 1, qte: 1, prio: true, dc: true },
  ];

  /** Applies a system to the current project. */
  function regler(systeme) {
    const p = S.p;
    p.systeme = systeme;
    if (systeme === 'pompage' || systeme === 'telecom') {
      p.batiment.toit = 'sol';
      p.champ.pose = 'sol';
    }
    if (systeme === 'telecom') {
      p.site.modele = 'telecom';
      p.besoins = CHARGES_TELECOM.map((c) => ({ ...c }));
      p.autonomie = 2;
    }
  }

  Object.assign(ACT, {
    systeme(el) {
      const id = el.getAttribute('data-id');
      if (id === 'exemple') {
        ACT.exemple();
        return;
      }
      if (id === 'zero') {
        TSApp.remplacerProjet(TSProjet.nouveau('hybride'), { tab: 'site' });
        toast('Projet vide : commencez par le site et la météo.');
        return;
      }
      if (S.p.exemple) {
        S.p = TSProjet.nouveau(id);
        S.chemin = null;
        TSApp.oublierEtude();
        toast(`Nouveau projet « ${id} » (l'exemple est fermé).`);
      }
      regler(id);
      S.tab = 'besoins';
      TSApp.oublierEtude();
      TSApp.recalc(true);
      TSApp.render();
    },
    async nouveau() {
      const oui = await TBoite.demander('Commencer un nouveau projet ? Pensez à enregistrer le projet en cours.', 'Nouveau projet');
      if (oui) TSApp.remplacerProjet(TSProjet.nouveau('hybride'), { tab: 'projet' });
    },
    async exemple() {
      if (!(await TSProjets.remplacementAccepte())) return;
      S.camReset = true;
      TSApp.remplacerProjet(TSProjet.exempleOuvert(), { tab: 'champ' });
    },
    etude() {
      toast("Calcul de l'ombrage et de la production sur toute l'année…");
      setTimeout(() => {
        const debut = performance.now();
        TSApp.oublierEtude();
        TSApp.recalc(true);
        TSApp.render();
        toast(`Étude terminée en ${TSApp.nf((performance.now() - debut) / 1000, 1)} s.`);
      }, 30);
    },
    besAjoutLibre() {
      S.p.besoins.push({ nom: 'Appareil', w: 100, pic: 1, h: 2, nuit: 0.5, qte: 1, prio: true, dc: false });
      recalculer();
    },
    besSuppr(el) {
      S.p.besoins.splice(indice(el), 1);
      recalculer();
    },
    obsAjout(el) {
      const n = S.p.obstacles.length;
      const x = (n % 2 === 0 ? -1 : 1) * (12 + 2 * n);
      S.p.obstacles.push({ type: el.getAttribute('data-type') || 'manguier', x, z: 6 + n, rot: 0 });
      S.sel3d = n;
      recalculerSansEtude();
    },
    obsSuppr(el) {
      S.p.obstacles.splice(indice(el), 1);
      S.sel3d = null;
      recalculerSansEtude();
    },
    obsSel(el) {
      S.sel3d = indice(el);
      TSApp.render();
    },
    obsBouge(el, e) {
      const o = S.p.obstacles[indice(el)];
      const axe = el.getAttribute('data-axe') === 'z' ? 'z' : 'x';
      if (!o) return;
      o[axe] = arrondi1((Number(o[axe]) || 0) + Number(el.getAttribute('data-sens')) * (e.shiftKey ? 0.2 : 1));
      recalculerSansEtude();
    },
    siteModele() {
      const sites = (globalThis.TSData && TSData.SITES) || {};
      const modele = sites[S.p.site.modele] || sites.cite || {};
      S.p.obstacles = (modele.obs || []).map(([type, x, z]) => ({ type, x, z, rot: 0 }));
      S.sel3d = null;
      recalculerSansEtude();
      toast(`${S.p.obstacles.length} obstacle(s) posé(s) : ajustez-les dans « Toiture et champ 3D ».`);
    },
    meteoManuel() {
      if (!S.p.meteo || S.p.meteo.source === 'demo') {
        const douze = (v) => Array(12).fill(v);
        S.p.meteo = { source: 'manuel', nom: 'Saisie manuelle', date: new Date().toISOString().slice(0, 10),
          lat: S.p.site.lat, lon: S.p.site.lon, ghi: douze(4.5), t: douze(25), tmax: douze(30), tmin: douze(20) };
      }
      recalculerSansEtude();
    },
    lien(el) {
      TElecNet.lien(el.getAttribute('data-url') || '');
    },
    maj() {
      TSMaj.verifier(false);
    },
    /** The CSV export of the project: its bill of materials. */
    csv() {
      ACT.nomCsv();
    },
    mois(el) {
      S.mois = Number(el.value);
      TSApp.render();
    },
    heure(el) {
      S.heure = Number(el.value);
      TSApp.render();
    },
    simMois(el) {
      S.simMois = el.value === '' ? null : Number(el.value);
      TSApp.recalc(true);
      TSApp.render();
    },
  });

  return { cadre, bloc, vide, grille, labelOnglet };
})();
