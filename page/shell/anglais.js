'use strict';
/**
 * TSAnglais — the English interface: a dictionary from the French interface texts to English, and the
 * walk that translates a part of the page in place.
 *
 * A text node is translated only when its whole trimmed text is a key (its surrounding spaces are kept),
 * so sentences, figures and user texts that merely contain a key are left alone; `title` and
 * `placeholder` attributes equal to a key are translated too. Screens need no change to be translated:
 * their labels only have to be keys of the dictionary.
 */
globalThis.TSAnglais = (() => {
  /** French interface text → English. The first block is the interface's reference list, in its order. */
  const EN = {
    'Projet': 'Project', 'Site et météo': 'Site & weather', 'Besoins': 'Loads', 'Toiture et champ 3D': 'Roof & 3D array',
    'Matériel': 'Equipment', 'Câblage et schémas': 'Wiring & diagrams', 'Câblage 3D': '3D wiring', 'Simulation': 'Simulation',
    'Structure et nomenclature': 'Structure & bill of materials', 'Économie': 'Economics', 'Vérifications': 'Checks',
    'Dossier final': 'Final file', 'Bibliothèque': 'Library', 'Import / Export': 'Import / Export', 'Nouveau': 'New',
    'Ouvrir': 'Open', 'Enregistrer': 'Save', 'Enregistrer sous': 'Save as', 'Exemple': 'Example',
    '⟳ Mise à jour': '⟳ Update', '🎬 Prise en main': '🎬 Getting started', '🎓 Formation': '🎓 Training',
    'Réglages': 'Settings', 'exemple': 'example', 'Quel système voulez-vous étudier ?': 'Which system do you want to study?',
    'Comment avancer': 'How to proceed', "Lieu de l'installation": 'Installation site', 'Données météo': 'Weather data',
    'Ville': 'City', 'Latitude (°, + nord / − sud)': 'Latitude (°, + north / − south)',
    'Longitude (°, + est / − ouest)': 'Longitude (°, + east / − west)', 'Appareils du client': "Customer's appliances",
    "Bibliothèque d'appareils": 'Appliance library', 'Énergie par jour': 'Energy per day', 'Dont la nuit': 'Of which at night',
    'Appareil': 'Appliance', 'Qté': 'Qty', 'Prioritaire': 'Priority', 'Profil de charge sur 24 h': '24-hour load profile',
    'Bâtiment et toiture': 'Building & roof', 'Pose des panneaux': 'Panel mounting', "Obstacles d'ombrage": 'Shading obstacles',
    "Ombres à l'heure": 'Shadows at the hour', 'Chaînes': 'Strings', "Pertes sur l'année": 'Losses over the year',
    '▶ Animer la journée': '▶ Animate the day', "Calculer l'ombrage": 'Compute shading', 'Mois': 'Month', 'Heure': 'Hour',
    'Toiture': 'Roof', 'Longueur (m)': 'Length (m)', 'Largeur (m)': 'Width (m)', 'Hauteur des murs (m)': 'Wall height (m)',
    'Pente (°)': 'Slope (°)', 'Couverture': 'Roofing', 'Panneaux': 'Panels', 'Onduleur': 'Inverter', 'Batteries': 'Batteries',
    'Régulateur solaire': 'Charge controller', 'Chaînes (strings)': 'Strings', 'Emplacement des équipements': 'Equipment location',
    'Mode': 'Mode', 'Câbles et protections': 'Cables & protections', 'Protections': 'Protections', 'Architecture': 'Architecture',
    'Schéma unifilaire': 'Single-line diagram', 'Câblage borne par borne': 'Terminal-by-terminal wiring',
    'Schémas de commande': 'Control diagrams', 'Légende des symboles': 'Symbol legend', 'Télécharger (SVG)': 'Download (SVG)',
    'Câblage 3D du local technique': '3D wiring of the plant room', 'Câblage proposé': 'Proposed wiring',
    'Atelier : je câble': 'Workshop: I wire', 'Courant animé': 'Animated current', 'Vérifier mon câblage': 'Check my wiring',
    'Annuler le dernier': 'Undo the last', 'Tout effacer': 'Clear all', 'Câblage automatique': 'Automatic wiring',
    '▶ Faire défiler la journée': '▶ Play the day', "Production sur l'année": 'Production over the year',
    'Journée type': 'Typical day', 'Brancher des appareils (essai)': 'Plug in appliances (test)',
    'Durée de vie et remplacements': 'Lifetime & replacements', 'Télécharger (Excel / CSV)': 'Download (Excel / CSV)',
    'Coût total': 'Total cost', '📄 Générer le dossier': '📄 Generate the file', 'Tout cocher': 'Tick all',
    'Tout décocher': 'Untick all', 'Importer': 'Import', 'Exporter': 'Export', 'Aide': 'Help', 'Mes sites météo': 'My weather sites',
    'Utiliser': 'Use', 'Renommer': 'Rename', 'Supprimer': 'Delete', 'Tester la connexion': 'Test the connection',
    'Coffret de distribution': 'Distribution board', 'Fiche technique des supports des batteries': 'Battery rack data sheet',
    'Corriger': 'Fix', 'Tout corriger': 'Fix all', 'Conforme': 'Compliant', 'À revoir': 'To review', 'Non conforme': 'Non-compliant',
    'Fichier': 'File', 'Projets récents': 'Recent projects', 'Nouveau projet': 'New project', 'Fermer': 'Close', 'Langue': 'Language',
    'Pays': 'Country', 'Devise': 'Currency', 'Mon entreprise': 'My company', 'Affichage 3D': '3D display', 'Valider': 'OK',
    'Annuler': 'Cancel', 'Quitter': 'Quit', 'À propos': 'About', "Manuel d'utilisation": 'User manual',

    // Tabs, header and menu
    'Sources et TGBT': 'Sources & main board', 'Terre et parafoudres': 'Earthing & surge protection',
    'Schémas illustrés': 'Illustrated diagrams', "Appel d'offres": 'Tender', 'Multi-sites (tableau avancé)': 'Multi-site (advanced table)',
    'Pompage': 'Pumping', '📝 Brouillon': '📝 Draft', '📝 Brouillon : ACTIF': '📝 Draft: ON', '📐 Calculs': '📐 Calculations',
    '📂 Mes projets': '📂 My projects', 'Outils': 'Tools', 'Ouvrir…': 'Open…', 'Enregistrer sous…': 'Save as…',
    '📂 Mes projets…': '📂 My projects…', 'Importer… / Exporter…': 'Import… / Export…', 'Bibliothèque du matériel': 'Equipment library',
    '🎬 Prise en main (vidéos)': '🎬 Getting started (videos)', '🎓 Vidéos de formation': '🎓 Training videos',
    'Rechercher une mise à jour': 'Check for updates', "aucun pour l'instant": 'none yet', 'Enregistrer (Ctrl+S)': 'Save (Ctrl+S)',
    'Annuler (Ctrl+Z)': 'Undo (Ctrl+Z)', 'Rétablir (Ctrl+Y)': 'Redo (Ctrl+Y)', 'Menu (Fichier, projets récents, outils, aide)': 'Menu (file, recent projects, tools, help)',
    'Comment le logiciel a calculé et pourquoi ce matériel': 'How the software computed and why this equipment',
    'Informations sur VELDORA GROUP': 'About VELDORA GROUP',

    // Project
    'Type de système': 'System type', 'Identification du projet': 'Project identification', 'Nom du projet': 'Project name',
    'Client': 'Customer', "Adresse de l'installation": 'Installation address', 'Étude réalisée par': 'Study by',
    "Date de l'étude": 'Study date', 'Raccordé au réseau': 'Grid-tied', 'Hybride': 'Hybrid', 'Autonome': 'Off-grid',
    'Secours': 'Back-up', 'Site télécom': 'Telecom site', 'Pompage solaire': 'Solar pumping', 'Lampadaires solaires': 'Solar street lights',
    'Centrale': 'Power plant', 'Projet vide': 'Empty project', "Ouvrir l'exemple": 'Open the example',
    'Autoconsommation sans batterie': 'Self-consumption without battery', 'Réseau, batteries et groupe électrogène': 'Grid, batteries and generator',
    'Site isolé sur batteries': 'Isolated site on batteries', 'Batteries qui prennent le relais pendant les coupures': 'Batteries that take over during outages',
    'Équipements en courant continu –48 V': '–48 V DC equipment', 'Pompe au fil du soleil, sans batterie': 'Sun-driven pump, no battery',
    'Éclairage public autonome': 'Autonomous street lighting', 'Production de grande puissance': 'High-power production',
    'Commencer par le site et la météo': 'Start with the site and the weather',

    // Site and weather
    'Position du site': 'Site position', 'Météo du site': 'Site weather', 'Sources de la météo': 'Weather sources',
    'Carte du site': 'Site map', 'Année horaire (8 760 h)': 'Hourly year (8,760 h)', 'Latitude (°)': 'Latitude (°)',
    'Longitude (°)': 'Longitude (°)', 'Altitude (m)': 'Altitude (m)', 'Type de site': 'Site type', 'Utiliser sans Internet': 'Use offline',
    'Utiliser ses données': 'Use its data', 'Saisie manuelle': 'Manual entry', 'Détails techniques': 'Technical details',
    "Charger l'année type PVGIS": 'Load the PVGIS typical year', 'Charger NASA POWER horaire': 'Load NASA POWER hourly',
    'Horizon lointain PVGIS': 'PVGIS far horizon', 'Variabilité interannuelle PVGIS': 'PVGIS inter-annual variability',
    'Revenir aux moyennes mensuelles': 'Back to monthly means', 'Importer un fichier CSV': 'Import a CSV file',
    '🔌 Tester la connexion': '🔌 Test the connection',

    // Loads
    'Appareils à alimenter': 'Appliances to supply', 'Bilan des besoins': 'Load summary', 'Autonomie et coupures': 'Autonomy & outages',
    'Puissance (W)': 'Power (W)', 'Heures par jour': 'Hours per day', 'Part de nuit': 'Night share', 'Courant continu': 'Direct current',
    'Facteur de démarrage': 'Starting factor', 'Autonomie sur batteries (jours)': 'Battery autonomy (days)',
    'Heures de coupure du réseau': 'Grid outage hours', 'Heures de coupure à couvrir par jour': 'Outage hours to cover per day',
    'Besoin en eau': 'Water need', 'Dimensionnement du pompage': 'Pumping sizing', 'Lampadaires': 'Street lights',
    'Dimensionnement des lampadaires': 'Street light sizing', '⚡ Pré-dimensionnement': '⚡ Pre-sizing',
    'Consommation': 'Consumption', 'Puissance simultanée / pointe': 'Simultaneous / peak power', 'Champ PV conseillé': 'Advised PV array',
    'Onduleur(s)': 'Inverter(s)', 'Stockage': 'Storage',

    // Roof and array
    'Vue 3D et soleil': '3D view & sun', 'Champ de panneaux': 'Panel array', 'Pente du toit (°)': 'Roof slope (°)',
    'Rotation du bâtiment (°)': 'Building rotation (°)', 'Inclinaison (°)': 'Tilt (°)', 'Orientation': 'Orientation', 'Pose': 'Mounting',
    'Panneaux en portrait': 'Portrait panels', 'Espace entre panneaux (m)': 'Gap between panels (m)', 'Marge au bord du toit (m)': 'Roof edge margin (m)',
    'Écart entre rangées imposé (m)': 'Imposed row spacing (m)', 'Lest par triangle (kg)': 'Ballast per frame (kg)', 'Obstacle': 'Obstacle',
    'x (m, est)': 'x (m, east)', 'z (m, sud)': 'z (m, south)', 'Hauteur (m)': 'Height (m)', 'Rotation (°)': 'Rotation (°)',
    'Rayon (m)': 'Radius (m)', 'Déplacer': 'Move', '📍 Placement rapide des obstacles': '📍 Quick obstacle placement',
    'Nord': 'North', 'Sud': 'South', 'Est': 'East', 'Ouest': 'West', 'Centre': 'Centre', 'Gauche': 'Left', 'Droite': 'Right',
    'x (m)': 'x (m)', 'z (m)': 'z (m)',

    // Equipment, sources, wiring, earthing
    'Choix du matériel': 'Equipment choice', 'Proposition': 'Proposal', 'Justifications': 'Justifications', 'Choix': 'Choice',
    'Panneau': 'Panel', 'Onduleurs': 'Inverters', 'Régulateur': 'Controller', 'Batterie': 'Battery', 'Choix automatique': 'Automatic choice',
    'Marque préférée': 'Preferred brand', 'Nombre de panneaux (choix manuel)': 'Number of panels (manual choice)',
    'Nombre de régulateurs': 'Number of controllers', 'Batteries en série': 'Batteries in series',
    'Branches de batteries en parallèle': 'Battery strings in parallel', 'Tension des batteries (V)': 'Battery voltage (V)',
    'Avec panneaux solaires': 'With solar panels', 'Emplacement': 'Location', 'Mur': 'Wall', 'Phases': 'Phases',
    'Groupe électrogène et architecture': 'Generator & architecture', 'Groupe électrogène (kVA, 0 = aucun)': 'Generator (kVA, 0 = none)',
    'Inverseur de source automatique': 'Automatic transfer switch', 'Délestage des gros consommateurs': 'Load shedding of large consumers',
    'Bascule sans coupure': 'Uninterrupted switchover', 'Longueurs de câbles': 'Cable lengths', 'Liste de câblage automatique': 'Automatic wiring list',
    'Câble PV, aller (m)': 'PV cable, one way (m)', 'Câble batteries (m)': 'Battery cable (m)', 'Câble AC (m)': 'AC cable (m)',
    'Modules en série imposés (0 = automatique)': 'Imposed modules in series (0 = automatic)',
    'Câbles, protections et schémas': 'Cables, protections & diagrams', 'Câble': 'Cable', 'De': 'From', 'Vers': 'To',
    'Réglages de la mise à la terre': 'Earthing settings', 'Matériel de terre et parafoudres': 'Earthing & surge equipment',
    'Schéma de mise à la terre (A3)': 'Earthing diagram (A3)', 'Note de calcul': 'Calculation note', 'Prise de terre': 'Earth electrode',
    'Nature du sol': 'Soil type', 'Paratonnerre': 'Lightning rod', 'Schéma des liaisons à la terre': 'Earthing system',
    'Calcul détaillé': 'Detailed calculation', 'Fiche de mesures à la réception': 'Commissioning measurement sheet',
    'Hypothèses à confirmer': 'Assumptions to confirm', 'Mesure': 'Measurement', 'Valeur visée': 'Target value',
    'Valeur mesurée': 'Measured value', 'Donnée': 'Data', 'Valeur': 'Value', 'Origine': 'Source', 'Remarque': 'Remark',

    // Simulation, bill of materials, economics
    'Résultats': 'Results', 'Semaine de pluie': 'Rainy week', 'Groupe électrogène par mois': 'Generator by month',
    'Années aléatoires (Monte-Carlo)': 'Random years (Monte Carlo)', 'Stockage, réseau et groupe': 'Storage, grid & generator',
    'Nomenclature': 'Bill of materials', 'Désignation': 'Description', 'Caractéristiques': 'Characteristics', 'Quantité': 'Quantity',
    'Unité': 'Unit', 'Total': 'Total', 'Analyse sur la durée de vie': 'Lifetime analysis', 'Prix et coûts': 'Prices & costs',
    'Bilan économique': 'Economic summary', 'Coûts et retour sur investissement': 'Costs & payback', 'Scénarios': 'Scenarios',
    'Prix du kWh du réseau': 'Grid price per kWh', 'Prix du carburant (par litre)': 'Fuel price (per litre)',
    'Consommation du groupe (L/h)': 'Generator consumption (L/h)', 'Heures de groupe par jour aujourd’hui': 'Generator hours per day today',
    'Taux de change (1 USD = … dans la devise)': 'Exchange rate (1 USD = … in the currency)', 'Main-d’œuvre et pose': 'Labour & installation',

    // Settings, library, dialogs
    'Devise des prix': 'Price currency', 'Mon entreprise (page de garde du dossier final)': 'My company (cover of the final file)',
    "Nom du bureau d'études": 'Design office name', 'Adresse': 'Address', 'Téléphone': 'Phone', 'E-mail': 'E-mail', 'Site web': 'Website',
    'Logo': 'Logo', 'Retirer le logo': 'Remove the logo', 'Mises à jour': 'Updates', 'Connexion et données': 'Connection & data',
    'Exporter mes sites météo': 'Export my weather sites', 'Importer des sites météo': 'Import weather sites',
    '🧭 Réafficher l\'assistant pas à pas': '🧭 Show the step-by-step assistant again',
    'Afficher ces informations en pied de page de tous les documents': 'Show this information in the footer of every document',
    'Vraies ombres du soleil (décochez sur un ordinateur lent)': 'True sun shadows (untick on a slow computer)',
    'Me prévenir au démarrage quand une nouvelle version est disponible': 'Tell me at start when a new version is available',
    'Bienvenue dans Tessaro 3D Solar': 'Welcome to Tessaro 3D Solar', 'Ouvrir le lien': 'Open the link',
    '📋 Copier le lien': '📋 Copy the link', 'Ouvrir dans une fenêtre du logiciel': 'Open in a window of the software',
    'Météo non téléchargée': 'Weather not downloaded', 'Essayer PVGIS': 'Try PVGIS', 'Essayer NASA POWER': 'Try NASA POWER',
    'Test de la connexion': 'Connection test', 'Rechercher': 'Search', 'Ouvrir dans le navigateur': 'Open in the browser',
    'Toutes les vidéos': 'All videos', '✔ Confirmer et passer à l\'étape suivante': '✔ Confirm and go to the next step',
    "Ne plus afficher l'assistant": 'Hide the assistant',
  };

  /** The English of a French text: the whole trimmed text must be a key; surrounding spaces are kept. */
  function texte(t) {
    const s = String(t);
    const cle = s.trim();
    if (!cle || !Object.hasOwn(EN, cle)) return s;
    const debut = s.indexOf(cle);
    return s.slice(0, debut) + EN[cle] + s.slice(debut + cle.length);
  }

  const ATTRIBUTS = ['title', 'placeholder'];
  const IGNORES = new Set(['SCRIPT', 'STYLE', 'TEXTAREA']);

  /** Translates an element and its descendants in place (text nodes, titles, placeholders). */
  function traduire(racine) {
    if (!racine) return;
    const marcheur = document.createTreeWalker(racine, NodeFilter.SHOW_TEXT, {
      acceptNode: (n) => (n.parentElement && IGNORES.has(n.parentElement.tagName) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
    });
    for (let n = marcheur.nextNode(); n; n = marcheur.nextNode()) {
      const v = n.nodeValue;
      if (v.length > 80) continue;
      const t = texte(v);
      if (t !== v) n.nodeValue = t;
    }
    const avecAttribut = racine.querySelectorAll ? racine.querySelectorAll('[title], [placeholder]') : [];
    for (const el of [racine, ...avecAttribut]) {
      if (!el.getAttribute) continue;
      for (const a of ATTRIBUTS) {
        const v = el.getAttribute(a);
        if (v !== null && Object.hasOwn(EN, v.trim())) el.setAttribute(a, texte(v));
      }
    }
  }

  return { EN, texte, traduire };
})();
