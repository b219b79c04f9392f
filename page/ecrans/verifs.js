'use strict';
/**
 * TSU12 (checks part) — the page side of the engineering checks, their corrections, the distribution
 * boards and the dossier annexes. The checks (`R.verifs`) and the boards (`R.coffret`) are the core's,
 * made by the recalculation; the corrections are the core's too (`TSU12.corriger`, `TSU12.corrigerTout`),
 * applied to the project document that the page then recalculates. This module adds:
 *
 * - the "Vérifications" tab: counters, the corrections, one table per group, the installation advice;
 * - the actions `u12corriger` (one point) and `u12toutCorriger` (all; with `data-puis="rapport"` the
 *   dossier is generated afterwards);
 * - `peutDossier()`: the gate of the final dossier while a mandatory protection is missing;
 * - the card "Coffret de distribution" under the wiring tab;
 * - `annexes(P, R)`: the annexes A (checks), B (protection), C (boards), D (battery supports, when the
 *   results hold them), E (advice) and F (standards) appended to every final dossier;
 * - the card "Supports des batteries" under the 3D wiring tab (the core's sheet, `TSCab3D.fiche`, with the
 *   support choice) and its action `u12devisSup`, the supports' quote as a workbook.
 *
 * The module extends `TSU12` in place (the settings part of the same module may define it first).
 */
globalThis.TSU12 = Object.assign(globalThis.TSU12 || {}, (() => {
  const { h } = TSFormat;
  const ETATS = { ok: ['Conforme', 'ok'], att: ['À revoir', 'att'], err: ['Non conforme', 'err'] };
  const TOAST_TOUT = 'Corrections appliquées : les protections sont ajoutées à la nomenclature.';

  const appel = (nom, args) => {
    const r = globalThis.TSCore ? TSCore.appel(nom, args) : null;
    return r && typeof r === 'object' && !Array.isArray(r) && 'erreur' in r ? null : r ?? null;
  };
  const liste = (v) => (Array.isArray(v) ? v : []);

  /** The checks of the results (the recalculation's), else computed by the core. */
  function verifs(P, R) {
    if (R && Array.isArray(R.verifs)) return R.verifs;
    return liste(appel('TSU12.verifs', [P, R || {}]));
  }

  /** The board of the results (the recalculation's), else computed by the core. */
  function coffret(P, R) {
    if (R && R.coffret) return R.coffret;
    return appel('TSU12.coffret', [P, R || {}]);
  }

  /** What the corrections read of the results: the checks and the battery (not the whole engine). */
  const resultatsDesCorrections = (P, R) => ({ verifs: verifs(P, R), bat: (R && R.bat) || null });

  /** Applies every automatic correction to P in place; returns the messages of what is left to the user. */
  function corrigerTout(P, R) {
    const r = appel('TSU12.corrigerTout', [P, resultatsDesCorrections(P, R)]);
    if (!r) return [];
    TSApp.remplacerEnPlace(P, r.P);
    return liste(r.messages);
  }

  /** Applies one correction to P in place; returns its message ('' without). */
  function corriger(P, R, fix) {
    const r = appel('TSU12.corriger', [P, resultatsDesCorrections(P, R), fix]);
    if (!r) return '';
    TSApp.remplacerEnPlace(P, r.P);
    return String(r.message || '');
  }

  const manquantes = (points) => points.filter((p) => p.obl && p.e === 'err');

  // ---- the checks tab ---------------------------------------------------------------------------------

  function compteurs(points) {
    const n = (e) => points.filter((p) => p.e === e).length;
    return `<div class="u12-compteurs"><span class="ok">Conformes : ${h(String(n('ok')))}</span>
<span class="att">À revoir : ${h(String(n('att')))}</span><span class="err">Non conformes : ${h(String(n('err')))}</span></div>`;
  }

  function boutonFix(p) {
    if (!p.fix || p.e === 'ok') return '';
    if (p.fix.startsWith('tab:')) return `<button type="button" class="btn" data-tab="${h(p.fix.slice(4))}">Voir</button>`;
    return `<button type="button" class="btn" data-act="u12corriger" data-fix="${h(p.fix)}">Corriger</button>`;
  }

  function tableGroupe(g, points) {
    const lignes = points.map((p) => {
      const [label, classe] = ETATS[p.e] || ETATS.att;
      const texte = `${p.t}${p.obl ? ' (obligatoire)' : ''}`;
      return `<tr class="${h(classe)}"><td><span class="u12-point ${h(classe)}">●</span></td><td>${h(texte)}</td>
<td>${h(label)}</td><td>${boutonFix(p)}</td></tr>`;
    }).join('');
    return `<div class="bloc"><h2>${h(g)}</h2><table class="u12-verifs">${lignes}</table></div>`;
  }

  function parGroupe(points) {
    const groupes = new Map();
    for (const p of points) {
      if (!groupes.has(p.g)) groupes.set(p.g, []);
      groupes.get(p.g).push(p);
    }
    return [...groupes];
  }

  function vue(S) {
    const points = verifs(S.p, S.R);
    const erreurs = points.some((p) => p.e === 'err');
    const tete = erreurs
      ? `<p><button type="button" class="btn primaire" data-act="u12toutCorriger">Tout corriger automatiquement</button></p>
<p class="aide">Les protections obligatoires doivent être conformes pour produire le dossier final.</p>`
      : '<p class="ok">Aucun point bloquant : le dossier final peut être généré.</p>';
    const tables = parGroupe(points).map(([g, pts]) => tableGroupe(g, pts)).join('');
    const conseils = `<div class="bloc"><h2>Conseils d'installation pour ce projet</h2>${conseilsHtml(S.p, S.R)}</div>`;
    return TSEcrans.cadre('verif', `${compteurs(points)}${tete}${tables}${conseils}`);
  }

  // ---- the gate of the dossier ------------------------------------------------------------------------

  /**
   * True when the dossier may be produced; otherwise the blocking dialog lists the missing protections
   * and offers to correct everything and generate, or to see the checks. Draft mode exports everything,
   * the points not compliant being listed on its points page.
   */
  function peutDossier() {
    if (globalThis.TSBrouillon && TSBrouillon.actif()) return true;
    const S = TSApp.S;
    const manque = manquantes(verifs(S.p, S.R));
    if (!manque.length) return true;
    if (typeof document === 'undefined' || !globalThis.TBoite) return false;
    const items = manque.map((p) => `<li>${h(p.t)}</li>`).join('');
    const { element, fermer } = TBoite.fenetre({
      titre: 'Protections obligatoires manquantes',
      html: `<p>Le dossier final ne peut pas être produit tant que l'installation n'est pas protégée contre les
surtensions, les défauts et l'incendie :</p><ul>${items}</ul>
<p><button type="button" class="btn primaire" data-u12="corriger">Tout corriger et générer le dossier</button>
<button type="button" class="btn" data-u12="voir">Voir les vérifications</button></p>`,
    });
    element.addEventListener('click', (e) => {
      const b = e.target instanceof Element && e.target.closest('[data-u12]');
      if (!b) return;
      fermer();
      if (b.getAttribute('data-u12') === 'corriger') toutCorriger('rapport');
      else TSApp.ouvrirOnglet('verif');
    });
    return false;
  }

  // ---- actions ----------------------------------------------------------------------------------------

  /** All corrections, then recalculation and render; with `puis` "rapport" the dossier is generated. */
  function toutCorriger(puis) {
    const S = TSApp.S;
    const messages = corrigerTout(S.p, S.R);
    TSApp.recalc(true);
    TSApp.render();
    TSApp.toast(TOAST_TOUT);
    if (messages.length) setTimeout(() => TBoite.alerte(messages.join('\n\n'), 'À faire vous-même'), 400);
    if (puis === 'rapport' && !manquantes(verifs(S.p, S.R)).length) TSApp.ACT.rapport?.();
  }

  function corrigerUn(fix) {
    const S = TSApp.S;
    const message = corriger(S.p, S.R, fix);
    TSApp.recalc(true);
    TSApp.render();
    const reste = verifs(S.p, S.R).find((p) => p.fix === fix && p.e !== 'ok');
    if (message) TBoite.alerte(message, 'Correction');
    else if (reste) TBoite.alerte(`Ce point ne peut pas être corrigé tout seul : ${reste.t}`, 'Correction');
    else TSApp.toast('Corrigé.');
  }

  // ---- boards -----------------------------------------------------------------------------------------

  const nombreTexte = (v) => TSFormat.nf(Number(v) || 0);

  function tableBoite(lignes, avecModules) {
    const entetes = avecModules ? ['Appareil', 'Qté', 'Modules', 'Caractéristiques'] : ['Appareil', 'Qté', 'Caractéristiques'];
    const corps = liste(lignes).map(([nom, q, modules, carac]) => (avecModules
      ? [nom, nombreTexte(q), nombreTexte(q * modules), carac]
      : [nom, nombreTexte(q), carac]));
    return TSEcrans.tableau(entetes, corps);
  }

  function titresBoites(k) {
    const dc = k.tdc ? `Coffret DC (côté panneaux) : ${nombreTexte(k.tdc.modules)} modules → coffret ${nombreTexte(k.tdc.coffret)} modules IP65` : '';
    const ac = !k.tac ? '' : k.tgbt
      ? `TGBT en armoire : ${nombreTexte(k.tac.modules)} modules + ${nombreTexte(k.tac.reserve)} de réserve`
      : `Coffret AC (distribution) : ${nombreTexte(k.tac.modules)} modules + ${nombreTexte(k.tac.reserve)} de réserve → coffret ${nombreTexte(k.tac.coffret)} modules`;
    return { dc, ac };
  }

  /** The card of the wiring tab. */
  function carteCoffret(P, R) {
    const k = coffret(P, R);
    if (!k || (!k.tdc && !k.tac)) return '';
    const t = titresBoites(k);
    const dc = k.tdc ? `<h3>${h(t.dc)}</h3>${tableBoite(k.dc, true)}` : '';
    const ac = k.tac ? `<h3>${h(t.ac)}</h3>${tableBoite(k.ac, true)}` : '';
    return TSEcrans.bloc('Coffret de distribution', `<p>Modules de 18 mm sur rail DIN, avec 20 % de réserve pour les extensions.
 Le DC et l'AC sont dans deux coffrets séparés.</p>${dc}${ac}`);
  }

  // ---- annexes ----------------------------------------------------------------------------------------

  const SYMBOLES = { ok: '✔ conforme', att: '⚠ à revoir', err: '✖ non conforme' };

  function annexeA(P, R) {
    const lignes = verifs(P, R).map((p) => `<tr><td>${h(p.g)}</td><td>${h(p.t)}</td><td>${h(SYMBOLES[p.e] || SYMBOLES.att)}</td></tr>`).join('');
    return `<table><thead><tr><th>Partie</th><th>Point contrôlé</th><th>Résultat</th></tr></thead><tbody>${lignes}</tbody></table>`;
  }

  function paragrapheCourtCircuit(R) {
    const bat = R && R.bat;
    if (!bat) return "Courts-circuits et surcharges : disjoncteurs en sortie d'onduleur et sur chaque départ ; pas de batteries dans ce projet.";
    if (bat.armoire && bat.pcs) {
      return "Courts-circuits et surcharges : les armoires de stockage portent leur BMS et leur PCS ; la protection DC est dans l'armoire,"
        + ' un disjoncteur AC par armoire au TGBT ; pas de coffret batterie.';
    }
    return 'Courts-circuits et surcharges : un fusible par chaîne de batteries au plus près des bornes, la mise en parallèle'
      + " dans le coffret batterie ; disjoncteurs en sortie d'onduleur et sur chaque départ.";
  }

  function annexeB(P, R) {
    const armoires = Boolean(R && R.bat && R.bat.armoire && R.bat.pcs);
    const local = armoires
      ? "Local et armoires : détecteur de fumée, extincteur CO2 2 kg, aucun produit inflammable ; respecter les dégagements et la plage de température donnés par le fabricant des armoires."
      : 'Local technique : détecteur de fumée, extincteur CO2 2 kg, aucun produit inflammable ; ventilation haute et basse contre l\'hydrogène avec des batteries au plomb.';
    const paragraphes = [
      'Surtensions et foudre : parafoudre DC type 2 sur chaque entrée PV, parafoudre AC type 2 en sortie ; type 1 en présence d\'un paratonnerre.',
      'Mise à la terre : toutes les masses (cadres, rails, coffrets, rack) reliées, 6 mm² par rangée, 16 mm² jusqu\'à la barrette ; piquet et barrette de mesure, objectif inférieur à 10 Ω.',
      paragrapheCourtCircuit(R),
      'Protection des personnes : différentiel 30 mA sur la sortie AC, coupure d\'urgence DC accessible et étiquetée, étiquettes « tension continue même coupé ».',
      'Incendie : connecteurs MC4 de même marque des deux côtés, couple de serrage des cosses respecté, câbles DC sous gaine et jamais sur du bois.',
      local,
      'Contrôle annuel : serrages, parafoudres, mesure de la prise de terre et de l\'isolement.',
    ];
    return paragraphes.map((p) => `<p>${h(p)}</p>`).join('');
  }

  function annexeC(P, R) {
    const k = coffret(P, R);
    if (!k || (!k.tdc && !k.tac)) return '<p>Aucun coffret : ni chaîne ni onduleur dimensionnés.</p>';
    const t = titresBoites(k);
    return `${k.tdc ? `<h3>${h(t.dc)}</h3>${tableBoite(k.dc, false)}` : ''}${k.tac ? `<h3>${h(t.ac)}</h3>${tableBoite(k.ac, false)}` : ''}`;
  }

  /** Annex E, shared with the card of the checks tab. */
  function conseilsHtml(P, R) {
    const section = (titre, points) => `<h3>${h(titre)}</h3><ul>${points.map((p) => `<li>${h(p)}</li>`).join('')}</ul>`;
    const dehors = Boolean(P && P.equipements && P.equipements.position === 'mur'); // shelter on an outside wall
    return section('Local technique', [
      'Local fermé et sec, 60 cm libres devant les appareils.',
      "Entrée d'air basse et sortie haute d'au moins 100 cm² chacune ; viser moins de 30 °C (un onduleur perd 10 % de sa puissance à 40 °C).",
      "Onduleur sur un mur incombustible, écran entre 1,40 et 1,60 m, dégagements du fabricant (souvent 20 cm sur les côtés, 30 cm dessus et dessous).",
      'Batteries sur un support, câbles courts, fusible aux bornes ; ni eau, ni produits inflammables, ni carburant.',
    ]) + (dehors ? section('Équipements à l\'extérieur', [
      'IP65 sous un abri, presse-étoupes vers le bas avec boucles d\'égouttement, câbles anti-UV.',
      'Protection contre le vol, hors de portée des enfants, à l\'abri des inondations.',
    ]) : '') + section('Panneaux et toiture', [
      "Orientés vers l'équateur, au moins 10° d'inclinaison pour l'autonettoyage par la pluie, 30 à 50 cm du bord du toit.",
      'Rangées sans ombre de 9 h à 15 h.',
      'Fixation selon la couverture : crochets sous les tuiles sur les chevrons ; triangles lestés ou chevillés chimiquement sur dalle béton ; vis autoforeuses avec rondelles EPDM dans l\'onde haute sur les pannes pour la tôle.',
      'Câbles PV attachés sous les panneaux.',
    ]) + section('Supports des panneaux', [
      'Rails aluminium ; sinon acier galvanisé à chaud : cornière L 40 × 40 × 4 ou L 50 × 50 × 5, rail C 41 × 41 × 2,5 ou oméga, 1,20 m au plus entre fixations.',
      'Visserie inox A2 et séparateurs EPDM entre aluminium et acier.',
      'Au sol : poteaux 60 × 60 × 3 ou tubes Ø 60 dans des plots béton 40 × 40 × 60 cm, pas de bois ; fixations pour au moins 120 km/h de vent.',
    ]);
  }

  function annexeF() {
    const groupe = (titre, normes) => `<h3>${h(titre)}</h3><ul>${normes.map((n) => `<li>${h(n)}</li>`).join('')}</ul>`;
    return groupe('Installation', ['NF C 15-100 et sa partie 7-712', 'Guides UTE C 15-712-1, -2, -3', 'IEC 60364-7-712 et IEC 62548', 'IEC 62446-1'])
      + groupe('Matériel', ['IEC 61215 et IEC 61730', 'IEC 62109-1 / -2', 'IEC 62619 et UN 38.3, IEC 60896', 'IEC 61643-31 / -32, IEC 61643-11',
        'EN 50618 / IEC 62930, IEC 62852', 'IEC 60947-2 et IEC 60898, IEC 61008 / 61009, IEC 60947-6-1'])
      + groupe('Foudre, terre, schémas', ['IEC 62305', 'NF EN 60617 et NF EN 81346', 'NF EN 60445'])
      + `<p class="note">${h('Liste de référence : vérifier les éditions en vigueur et la réglementation du pays avant l\'exécution.')}</p>`;
  }

  // ---- battery supports -----------------------------------------------------------------------------

  const CHOIX_SUPPORT = [['auto', 'Automatique'], ['rack', 'Rack en cornières acier'], ['socle', 'Socle en béton'], ['mur', 'Fixation murale']];

  /** The card of the battery supports: the support choice, then the core's sheet; "" without supports. */
  function carteSupports(P, R) {
    if (!R || !R.supports) return '';
    const choix = (P && P.cab3d && P.cab3d.support) || 'auto';
    const options = CHOIX_SUPPORT.map(([v, t]) => `<option value="${v}"${v === choix ? ' selected' : ''}>${h(v === 'auto'
      ? `${t} (${CHOIX_SUPPORT.find(([w]) => w === R.supports.type)[1].toLowerCase()})` : t)}</option>`).join('');
    const select = `<label class="champ en-ligne"><span>Support</span><select data-bind="cab3d.support">${options}</select></label>`;
    const fiche = appel('TSCab3D.fiche', [P, R, false]) || '';
    const titre = fiche.indexOf('</h2>');
    return titre >= 0 ? fiche.slice(0, titre + 5) + select + fiche.slice(titre + 5) : fiche;
  }

  /** The supports' quote as a workbook: lines with empty prices and their totals, then the sheet. */
  function devisSupports(P, R) {
    const feuilles = appel('TSCab3D.devis', [P, R || {}]);
    if (!Array.isArray(feuilles) || !globalThis.TSEchanges) return;
    TSApp.blob(`${TSApp.nomF('Devis_supports_batteries')}.xlsx`, TSEchanges.xlsx(feuilles, 'Devis des supports des batteries'));
  }

  /** The annexes appended to the final dossier, as chapters {k, titre, html}. */
  function annexes(P, R) {
    const supports = R && R.supports ? [{ k: 'annexeD', titre: 'Annexe D – Fiche technique et devis des supports des batteries',
      html: appel('TSCab3D.fiche', [P, R, true]) || '' }] : [];
    return [
      { k: 'annexeA', titre: 'Annexe A – Vérifications', html: annexeA(P, R) },
      { k: 'annexeB', titre: "Annexe B – Protection de l'installation (surtensions, défauts, incendie)", html: annexeB(P, R) },
      { k: 'annexeC', titre: 'Annexe C – Coffrets de distribution', html: annexeC(P, R) },
      ...supports,
      { k: 'annexeE', titre: "Annexe E – Conseils d'installation", html: conseilsHtml(P, R) },
      { k: 'annexeF', titre: 'Annexe F – Normes et références', html: annexeF() },
    ];
  }

  // ---- wiring into the shell --------------------------------------------------------------------------

  if (globalThis.TSApp) {
    const { VUES, ACT } = TSApp;
    VUES.verif = vue;
    const cablage = VUES.cablage || (() => '');
    VUES.cablage = (S) => {
      const html = cablage(S);
      const carte = carteCoffret(S.p, S.R);
      const fin = html.lastIndexOf('</section>');
      return fin >= 0 ? html.slice(0, fin) + carte + html.slice(fin) : html + carte;
    };
    const cab3d = VUES.cab3d || (() => '');
    VUES.cab3d = (S) => cab3d(S) + carteSupports(S.p, S.R);
    ACT.u12devisSup = () => devisSupports(TSApp.S.p, TSApp.S.R);
    ACT.u12corriger = (el) => corrigerUn(el.getAttribute('data-fix') || '');
    ACT.u12toutCorriger = (el) => toutCorriger(el.getAttribute('data-puis') || '');
    for (const nom of ['rapport', 'rapportHtml']) {
      const generer = ACT[nom];
      if (generer) ACT[nom] = (el, e) => { if (peutDossier()) generer(el, e); };
    }
  }
  if (globalThis.TSBrouillon && typeof TSBrouillon.ajouterSource === 'function') {
    TSBrouillon.ajouterSource('verifications', (P, R) => verifs(P, R).filter((p) => p.e !== 'ok').map((p) => [p.g, p.t]));
  }
  if (globalThis.TSRapport) {
    const generer = TSRapport.generer;
    TSRapport.generer = (o = {}, choix = {}) => {
      const S = o.S || {};
      return generer({ ...o, extra: [...liste(o.extra), ...annexes(S.p || S.P, S.R || {})] }, choix);
    };
  }

  return { verifs, coffret, corrigerTout, corriger, peutDossier, annexes, vue, carteCoffret, carteSupports, TOAST_TOUT };
})());
