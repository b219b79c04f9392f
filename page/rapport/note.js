'use strict';
/**
 * TSNote — the traced calculation note, computed by the core (TSNote.chapitres) from the project and the
 * results of the last recalculation, shown three ways:
 * - `chapitres(P, R)` → [{id, titre, etapes}] (the core's);
 * - `rendre(chapitres)` → HTML: each chapter an h3 "n. titre", each step a block "nc-et" with its data table,
 *   formula, numerical application, result, check ("conforme" / "NON CONFORME") and reference;
 * - `chapitreRapport(P, R)` → the dossier chapter "Procédure de calcul détaillée";
 * - `excel(P, R)` → {nom, base64, type}: the workbook "Note_de_calcul_<nom>.xlsx" with live formulas;
 * - the side panel "Procédure de calcul" (class "nc-panneau") opened by the "Voir le calcul" button of the
 *   needs, equipment, cabling, sources and earthing tabs and by the header's "📐 Calculs" button, redrawn
 *   after every render of the shell so that it follows every change of data.
 * Shell actions: `ncVoir`, `ncFermer`, `ncExcel`.
 */
globalThis.TSNote = (() => {
  const { h } = TSFormat;

  /** The chapters each tab's "Voir le calcul" shows. */
  const PAR_ONGLET = {
    besoins: ['besoins'],
    materiel: ['champ', 'chaines', 'onduleur', 'batteries', 'choix'],
    cablage: ['cables', 'protections'],
    sources: ['sources'],
    terre: ['terre'],
  };
  const AUCUN = 'Aucun calcul pour cet onglet : complétez les données du projet.';
  const MESSAGE_EXCEL = 'Note de calcul Excel enregistrée (formules actives : changez une donnée, le résultat se recalcule).';

  function appel(nom, args) {
    const r = globalThis.TSCore ? TSCore.appel(nom, args) : null;
    if (!r || r.erreur) throw new Error((r && r.erreur) || 'moteur de calcul indisponible');
    return r;
  }

  const perso = () => (globalThis.TSData && typeof TSData.perso === 'function' ? TSData.perso() : []);

  function chapitres(P, R) {
    const r = appel('TSNote.chapitres', [P, R || {}, perso()]);
    return Array.isArray(r) ? r : [];
  }

  function etape(e) {
    const donnees = Array.isArray(e.donnees) && e.donnees.length
      ? '<table><thead><tr><th>Donnée</th><th>Valeur</th><th>Origine</th></tr></thead><tbody>' +
        e.donnees.map((d) => `<tr><td>${h(d[0])}</td><td>${h(d[1])}</td><td>${h(d[2])}</td></tr>`).join('') + '</tbody></table>'
      : '';
    const verif = e.verif
      ? `<p class="nc-v ${e.verif.ok ? 'ok' : 'ko'}"><b>Vérification :</b> ${h(e.verif.txt)} – ${e.verif.ok ? 'conforme' : 'NON CONFORME'}</p>`
      : '';
    return `<div class="nc-et"><h4>${h(e.titre)}</h4>${donnees}` +
      `<p class="nc-f"><b>Formule :</b> ${h(e.formule)}</p>` +
      `<p class="nc-an"><b>Application numérique :</b> ${h(e.an)}</p>` +
      `<p class="nc-r"><b>Résultat :</b> ${h(e.res)}</p>${verif}` +
      `<p class="nc-ref"><b>Référence : </b>${h(e.ref)}</p></div>`;
  }

  function rendre(liste) {
    return (Array.isArray(liste) ? liste : []).map((c, i) =>
      `<h3>${i + 1}. ${h(c.titre)}</h3>${(c.etapes || []).map(etape).join('')}`).join('');
  }

  function chapitreRapport(P, R) {
    const liste = chapitres(P, R);
    if (!liste.length) return '';
    const p = globalThis.TSParam || {};
    const nombre = (v, d, defaut) => TSFormat.nf(Number.isFinite(v) ? v : defaut, d);
    return '<p>Pour chaque élément : les données et leur origine, la formule, l\'application numérique avec les valeurs du ' +
      'projet, le résultat et sa vérification, et la norme appliquée.</p>' +
      `<p class="src">Paramètres : ρ cuivre = ${nombre(p.RHO_CU, 3, 0.023)} Ω·mm²/m ; PR avec stockage = ${nombre(p.PR_STOCKAGE, 2, 0.68)} ; ` +
      `résistance de terre visée = ${nombre(p.R_TERRE_MAX, 0, 10)} Ω.</p>${rendre(liste)}`;
  }

  /** The local time as the exchange writers take it. */
  function dateLocale(d = new Date()) {
    return { annee: d.getFullYear(), mois: d.getMonth() + 1, jour: d.getDate(), heure: d.getHours(), minute: d.getMinutes(), seconde: d.getSeconds() };
  }

  function excel(P, R) {
    const c = appel('TSNote.classeur', [P, R || {}, perso()]);
    const f = appel('TSEchanges.xlsx', [c.feuilles, c.titre, dateLocale()]);
    return { nom: `${TSFormat.nomFichier('Note_de_calcul', P && P.nom)}.xlsx`, base64: f.base64, type: f.type };
  }

  // ---- side panel ----------------------------------------------------------------------------------

  /** Which chapters the panel shows: those of a tab, or all of them (header button). */
  let ouvert = null;

  function contenuPanneau(S) {
    let liste;
    try {
      liste = chapitres(S.p, S.R);
    } catch (e) {
      return `<p class="err">${h(e.message)}</p>`;
    }
    const ids = ouvert === 'tout' ? null : PAR_ONGLET[ouvert] || [];
    const choisis = ids ? liste.filter((c) => ids.includes(c.id)) : liste;
    return choisis.length ? rendre(choisis) : `<p class="vide">${h(AUCUN)}</p>`;
  }

  /** Draws (or removes) the panel and the tab's "Voir le calcul" button; called after every render. */
  function apres(S) {
    const main = document.querySelector('#app main');
    if (main && PAR_ONGLET[S.tab] && !main.querySelector('[data-act="ncVoir"]')) {
      main.insertAdjacentHTML('afterbegin', '<p class="nc-voir"><button type="button" class="btn" data-act="ncVoir">📐 Voir le calcul</button></p>');
    }
    let panneau = document.getElementById('nc-panneau');
    if (!ouvert) {
      panneau?.remove();
      return;
    }
    if (!panneau) {
      panneau = document.createElement('aside');
      panneau.id = 'nc-panneau';
      panneau.className = 'nc-panneau';
      document.body.appendChild(panneau);
    }
    panneau.innerHTML = '<div class="nc-tete"><h2>Procédure de calcul</h2>' +
      '<button type="button" class="btn" data-act="ncExcel">Excel (formules)</button> ' +
      '<button type="button" class="btn" data-act="ncFermer" title="Fermer">✕</button></div>' +
      `<div class="nc-corps" data-defile="nc">${contenuPanneau(S)}</div>`;
  }

  function enregistrer(fichier) {
    const NAT = globalThis.TSApp && TSApp.NAT;
    if (NAT && typeof NAT.enregistrerSous === 'function') {
      const r = NAT.enregistrerSous(fichier.nom, fichier.base64, fichier.nom.split('.').pop(), true);
      if (r && r.erreur) TSApp.toast(`Enregistrement impossible : ${r.erreur}`);
      return Boolean(r && r.chemin);
    }
    const binaire = atob(fichier.base64);
    const octets = new Uint8Array(binaire.length);
    for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
    TSApp.blob(fichier.nom, new Blob([octets], { type: fichier.type }));
    return true;
  }

  if (globalThis.TSApp && TSApp.ACT) {
    const { S, ACT } = TSApp;
    Object.assign(ACT, {
      ncVoir() {
        ouvert = PAR_ONGLET[S.tab] ? S.tab : 'tout';
        apres(S);
      },
      ncFermer() {
        ouvert = null;
        apres(S);
      },
      ncExcel() {
        try {
          if (enregistrer(excel(S.p, S.R))) TSApp.toast(MESSAGE_EXCEL);
        } catch (e) {
          TSApp.toast(`Note de calcul Excel impossible : ${e.message}`);
        }
      },
      calc332() {
        ouvert = 'tout';
        apres(S);
      },
    });
  }

  return { chapitres, rendre, chapitreRapport, excel, apres, enregistrer, PAR_ONGLET };
})();
