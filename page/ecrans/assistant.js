'use strict';
/**
 * TSAssistant — the step-by-step assistant: a banner at the top of each step's tab with the next step's
 * button, the quick pre-sizing under the loads, and the one-click positions of the shading obstacles
 * around the project's building. It only wraps the shell's views; the figures (pre-sizing, positions)
 * come from the core. Local storage "tsolar_assistant" = "non" hides the banners.
 */
globalThis.TSAssistant = (() => {
  const { h } = TSFormat;
  const CLE = 'tsolar_assistant';
  const ETAPES = [
    ['projet', 'Étape 1 : nommez le projet, le client et choisissez le type de système (hybride, autonome, réseau…).'],
    ['site', 'Étape 2 : placez le site sur la carte, vérifiez l\'altitude, puis téléchargez la météo (NASA POWER ou PVGIS).'],
    ['besoins', 'Étape 3 : saisissez les appareils (ou importez le tableau Excel). Décochez « Prioritaire » pour les appareils à délester. Le pré-dimensionnement s\'affiche en bas.'],
    ['champ', 'Étape 4 : réglez la toiture ou le terrain, la pose et l\'inclinaison ; placez les obstacles pour l\'étude d\'ombrage.'],
    ['materiel', 'Étape 5 : laissez le choix automatique (matériel vérifié seulement) ou imposez vos modèles ; choisissez jusqu\'à 3 marques préférées.'],
    ['cablage', 'Étape 6 : contrôlez les chaînes, les câbles, les protections et le schéma de principe.'],
    ['cab3d', 'Étape 7 : vérifiez le cheminement des câbles en 3D (coffrets, batteries, onduleurs).'],
    ['simulation', 'Étape 8 : regardez la journée type et la semaine de pluie : les batteries ne doivent pas descendre sous leur seuil.'],
    ['nomenclature', 'Étape 9 : contrôlez la structure (fixations, rails ou fondations) et la nomenclature complète.'],
    ['economie', 'Étape 10 : saisissez les prix (ou utilisez Mon catalogue) pour le devis et le temps de retour.'],
    ['verif', 'Étape 11 : corrigez tous les points rouges avant de sortir les documents.'],
    ['dossier', 'Étape 12 : choisissez le document (APS, APD, devis, dossier complet…) et le format.'],
  ];
  const POSITIONS = [['nord', 'Nord'], ['sud', 'Sud'], ['est', 'Est'], ['ouest', 'Ouest'], ['centre', 'Centre'], ['gauche', 'Gauche'], ['droite', 'Droite']];
  const MARQUE = 'u12as';

  const masque = () => TStockage.get(CLE, null) === 'non';

  /** The tabs of the tab bar for this project (no loads tab for street lights). */
  const ongletsPresents = (S) => new Set(TSApp.TABS.map(([id]) => id).filter((id) => !(id === 'besoins' && S.p.systeme === 'lampadaire')));

  /** The step after `id` among the tabs present, or null. */
  function etapeSuivante(S, id) {
    const presents = ongletsPresents(S);
    const i = ETAPES.findIndex(([t]) => t === id);
    const suite = ETAPES.slice(i + 1).find(([t]) => presents.has(t));
    return suite ? suite[0] : null;
  }

  function banniere(S, id) {
    const etape = ETAPES.find(([t]) => t === id);
    if (!etape || masque()) return '';
    const suivante = etapeSuivante(S, id);
    const suite = suivante
      ? `<div class="boutons"><button type="button" class="btn principal" data-act="asSuivant" data-t="${h(suivante)}">✔ Confirmer et passer à l'étape suivante</button>
<label class="u12-coche"><input type="checkbox" data-act-ch="asMasquer"> Ne plus afficher l'assistant</label></div>`
      : '';
    return `<div class="bloc as-etape" style="border-left:4px solid #1f6fd1"><p>🧭 ${h(etape[1])}</p>${suite}</div>`;
  }

  /** The quick pre-sizing card under the loads (absent without loads or when the sizing fails). */
  function carteDimension(P) {
    if (!Array.isArray(P.besoins) || !P.besoins.length) return '';
    const r = TSCore.appel('TSAssistant.preDimensionnement', [P]);
    if (!r || r.erreur || !Array.isArray(r.lignes)) return '';
    const lignes = r.lignes.map(([l, v]) => `<tr><th>${h(l)}</th><td>${h(v)}</td></tr>`).join('');
    return `<div class="bloc as-predim"><h2>⚡ Pré-dimensionnement</h2><table class="table"><tbody>${lignes}</tbody></table><p class="aide">${h(r.note)}</p></div>`;
  }

  function nomObstacle(o) {
    const bib = (globalThis.TSData && TSData.OBSTACLES) || [];
    const fiche = Array.isArray(bib) ? bib.find((b) => b && b.id === o.type) : null;
    return fiche ? fiche.nom : o.type || 'Obstacle';
  }

  function hauteurDe(o) {
    if (Number.isFinite(Number(o.h)) && o.h !== '' && o.h !== null && o.h !== undefined) return Number(o.h);
    const bib = (globalThis.TSData && TSData.OBSTACLES) || [];
    const fiche = Array.isArray(bib) ? bib.find((b) => b && b.id === o.type) : null;
    return fiche && Number.isFinite(Number(fiche.h)) ? Number(fiche.h) : '';
  }

  /** The quick placement card at the end of the roof tab (when the project has obstacles). */
  function cartePlacement(P) {
    const obstacles = Array.isArray(P.obstacles) ? P.obstacles : [];
    if (!obstacles.length) return '';
    const saisie = (i, cle, label, v) => `<label>${h(label)} <input type="number" step="0.5" value="${h(v ?? '')}" data-act-ch="asObsVal" data-i="${i}" data-cle="${cle}" style="width:70px"></label>`;
    const lignes = obstacles.map((o, i) => `<tr><td>${h(nomObstacle(o))}</td><td class="boutons">${POSITIONS.map(([code, t]) =>
      `<button type="button" class="btn" data-act="asObs" data-i="${i}" data-pos="${code}">${h(t)}</button>`).join('')}</td>
<td>${saisie(i, 'x', 'x (m)', o.x)} ${saisie(i, 'z', 'z (m)', o.z)} ${saisie(i, 'h', 'Hauteur (m)', hauteurDe(o))}</td></tr>`).join('');
    return `<div class="bloc as-placement"><h2>📍 Placement rapide des obstacles</h2>
<p class="aide">Un clic place l'obstacle autour du bâtiment ou du champ ; ajustez ensuite à la souris dans la vue 3D ou par les coordonnées (x vers l'est, z vers le sud, en mètres).</p>
<table class="table"><tbody>${lignes}</tbody></table></div>`;
  }

  /** Wraps one view (once): the banner before, the tab's own card after. */
  function envelopper(id) {
    const vue = TSApp.VUES[id];
    if (!vue || vue[MARQUE]) return;
    const enveloppe = (S) => {
      let fin = '';
      if (id === 'besoins') fin = carteDimension(S.p);
      else if (id === 'champ') fin = cartePlacement(S.p);
      return `${banniere(S, id)}${vue(S)}${fin}`;
    };
    enveloppe[MARQUE] = true;
    TSApp.VUES[id] = enveloppe;
  }

  const installer = () => ETAPES.forEach(([id]) => envelopper(id));

  /** Drops the study, recalculates with the tab's study rule and renders. */
  function recalculer() {
    TSApp.oublierEtude();
    TSApp.recalc(Boolean(TSApp.S.R && TSApp.S.R.etude) || TSApp.S.tab === 'champ');
    TSApp.render();
  }

  Object.assign(TSApp.ACT, {
    asSuivant(el) {
      TSApp.ouvrirOnglet(el.getAttribute('data-t'));
      window.scrollTo(0, 0);
    },
    asMasquer() {
      TStockage.set(CLE, 'non');
      TSApp.render();
      TSApp.toast('Assistant masqué. Pour le réafficher : ⚙ Réglages.');
    },
    asReafficher() {
      TStockage.suppr(CLE);
      TSApp.render();
    },
    asObs(el) {
      const o = TSApp.S.p.obstacles && TSApp.S.p.obstacles[Number(el.getAttribute('data-i'))];
      const code = el.getAttribute('data-pos');
      const p = o ? TSCore.appel('TSAssistant.position', [TSApp.S.p.batiment || {}, code]) : null;
      if (!p || p.erreur) return;
      o.x = p.x;
      o.z = p.z;
      recalculer();
      TSApp.toast(`Obstacle placé : ${code}. Relancez l'étude d'ombrage.`);
    },
    asObsVal(el) {
      const o = TSApp.S.p.obstacles && TSApp.S.p.obstacles[Number(el.getAttribute('data-i'))];
      const v = Number(String(el.value).trim().replace(',', '.'));
      if (!o || String(el.value).trim() === '' || !Number.isFinite(v)) return;
      o[el.getAttribute('data-cle')] = v;
      recalculer();
    },
  });

  installer();
  TSApp.pret.then(installer, () => {});

  return { ETAPES, etapeSuivante, carteDimension, cartePlacement, banniere, installer };
})();
