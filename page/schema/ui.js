'use strict';
/**
 * TSUniUI — the single-line diagram block of the "Câblage et schémas" tab: presentation and sheet
 * options, the architecture deduced from the equipment, the main board's departures, the drawing (or the
 * data to complete), its check line and the exports PDF (host print engine), PNG (200 dpi), SVG and DXF.
 *
 * Actions: `u136deps` (apply the typed departures), `u136exp` (export, `data-format` pdf/png/svg/dxf) and
 * `dxfSch` (any SVG diagram of the page converted to DXF: `data-cible` selector, `data-genre` kind).
 */
globalThis.TSUniUI = (() => {
  const { S, ACT, VUES, h, toast, champ } = TSApp;
  const PX_PNG = 200 / 25.4;
  const MIME = { svg: 'image/svg+xml', dxf: 'application/dxf', png: 'image/png', pdf: 'application/pdf' };

  /** The company block of the sheet: the user's "Mon entreprise / Soumissionnaire" profile when there is one. */
  function entreprise() {
    const r = TSApp.store.get('tsolar_reglages', {}) || {};
    const e = r.entreprise || r.ent || {};
    return { nom: e.nom || '', sousTitre: e.sousTitre || e.activite || '', adresse: e.adresse || '', tel: e.tel || '', email: e.email || '', logo: e.logo || '' };
  }

  const options = () => ({ ent: entreprise() });

  function reglages(P) {
    const uni = P.uni || {};
    const v = (cle, defaut = '') => (uni[cle] ?? defaut);
    const deuxD = TSSchemas.presentation(P) === '2d';
    const champs = [champ('Présentation', 'uni.pres', v('pres', '2d'), { options: [['2d', '2D bureau d\'études (par défaut, va dans les dossiers)'], ['illustre', 'Illustré (vue de présentation)']] })];
    if (deuxD) {
      champs.push(
        champ('Modèle', 'uni.modele', v('modele', 'complet'), { options: [['complet', 'Unifilaire complet (PE / MET, tableau des câbles)'], ['principe', 'Unifilaire de principe']] }),
        champ('Format', 'uni.format', v('format'), { options: [['', 'Automatique (A3, A2 si la place manque)'], ['A3', 'A3 paysage'], ['A2', 'A2 paysage']] }),
        champ('Indice', 'uni.indice', v('indice', 'A')), champ('Dessiné par', 'uni.dessine', v('dessine')),
        champ('Vérifié par', 'uni.verifie', v('verifie', '—')), champ('Code projet du n° de plan', 'uni.code', v('code'), { aide: 'vide = automatique' }));
    }
    return `<div class="grille">${champs.join('')}</div>`;
  }

  function architecture(P, R) {
    const a = TSUni.architecture(P, R);
    const eco = a.eco.fab ? ` – écosystème ${a.eco.fab} (${a.eco.sup}, ${a.eco.portail})` : '';
    return `<p class="sous-titre">Architecture déduite du matériel : ${h(TSSchemas.NOMS[a.a] || a.a)}${h(eco)}</p>`;
  }

  function departs(P) {
    const texte = TSSchemas.texteDeparts(P.uni && P.uni.departs);
    return `<details class="departs-tgbt"><summary>Départs du TGBT (facultatif)</summary>
<p class="aide">Un départ par ligne : « nom ; calibre » (ex. « TD Agence ; 160 »).</p>
<textarea id="u136-departs" rows="4" cols="50">${h(texte)}</textarea>
<p><button type="button" class="btn" data-act="u136deps">Appliquer les départs</button></p></details>`;
  }

  /** The block: options, architecture, departures, drawing, check line, export buttons. */
  function bloc(P, R) {
    let dessin;
    if (TSSchemas.avec2D(P)) {
      const r = TSSchemas.unifilaire2D(P, R, options());
      if (r.ok) {
        const controle = r.conflits.length ? ` – ${r.conflits.length} texte(s) à reprendre` : ' – contrôle : aucun texte ne se chevauche';
        dessin = `<div class="schema-2d" style="overflow:auto;border:1px solid #ccc;background:#fff">${r.svg.replace(/ width="[^"]*" height="[^"]*"/, ' width="100%"')}</div>
<p class="controle-schema">Plan ${h(r.plan)} – format ${h(r.format)}${h(controle)}</p>`;
      } else dessin = TSUni.manquantsHtml(r.manquants);
    } else {
      return `<div class="bloc" id="schema-unifilaire"><h2>Schéma unifilaire</h2>${reglages(P)}${architecture(P, R)}
<div class="schema-illustre" style="overflow:auto;background:#fff">${TSSchemas.unifilaireIllustre(P, R)}</div>
<p class="exports-schema"><button type="button" class="btn" data-act="dxfSch" data-cible=".schema-illustre" data-genre="unifilaire">DXF (AutoCAD, modifiable)</button></p></div>`;
    }
    const boutons = [['pdf', 'PDF vectoriel'], ['png', 'PNG'], ['svg', 'SVG'], ['dxf', 'DXF']]
      .map(([f, t]) => `<button type="button" class="btn" data-act="u136exp" data-format="${f}">${h(t)}</button>`).join(' ');
    return `<div class="bloc" id="schema-unifilaire"><h2>Schéma unifilaire</h2>${reglages(P)}${architecture(P, R)}${departs(P)}${dessin}<p class="exports-schema">${boutons}</p></div>`;
  }

  /** The tab's view with the block in the diagram's place. */
  function inserer(html, blocHtml) {
    const place = '<div id="schema-unifilaire"></div>';
    if (html.includes(place)) return html.replace(place, () => blocHtml);
    const titre = html.indexOf('<h2>Schéma unifilaire</h2>');
    if (titre >= 0) {
      const debut = html.lastIndexOf('<div class="bloc"', titre);
      const suite = html.indexOf('Câblage borne par borne', titre);
      const fin = suite >= 0 ? html.lastIndexOf('<div class="bloc"', suite) : -1;
      if (debut >= 0 && fin > debut) return html.slice(0, debut) + blocHtml + html.slice(fin);
    }
    const cadreFin = html.lastIndexOf('</section>');
    return cadreFin >= 0 ? html.slice(0, cadreFin) + blocHtml + html.slice(cadreFin) : html + blocHtml;
  }

  // ---- exports ----------------------------------------------------------------------------------------

  /** Saves a file through the host's save dialog (base64 for binary contents), else as a download. */
  function enregistrer(nom, contenu, format, base64, montrer) {
    if (TSApp.NAT) {
      const r = TSApp.NAT.enregistrerSous(nom, contenu, format, base64);
      if (r && r.chemin) {
        toast(`${r.chemin.split(/[\\/]/).pop()} enregistré.`);
        if (montrer) TSApp.NAT.montrer(r.chemin, false);
      } else if (r && r.erreur) toast(`Enregistrement impossible : ${r.erreur}`);
      return;
    }
    if (base64) {
      const octets = Uint8Array.from(atob(contenu), (c) => c.charCodeAt(0));
      TSApp.blob(nom, new Blob([octets], { type: MIME[format] }));
    } else TSApp.telecharger(nom, contenu, MIME[format]);
  }

  /** The sheet drawn at 200 dpi on white, as base64 PNG. */
  function png(resultat) {
    const f = resultat.feuille;
    return TSEcrans.pngDeSvg(TSUni.svg(f, { px: PX_PNG, police: true }), Math.round(f.Wr * PX_PNG), Math.round(f.Hr * PX_PNG));
  }

  async function pdf(resultat, nom) {
    const html = TSUni.pageHtml(resultat.feuille, resultat.plan);
    if (!TSApp.NAT) {
      if (!TSEcrans.imprimerDansFenetre(html)) throw new Error('fenêtre bloquée');
      return;
    }
    const r = await TSApp.NAT.pdf(html);
    if (!r || !r.pdf) throw new Error((r && r.erreur) || 'pas de PDF');
    enregistrer(nom, r.pdf, 'pdf', true, true);
  }

  async function exporter(format) {
    const r = TSSchemas.avec2D(S.p) ? TSSchemas.unifilaire2D(S.p, S.R, options()) : null;
    if (!r || !r.ok) {
      toast('Complétez d\'abord les données listées sous le schéma.');
      return;
    }
    const nom = TSSchemas.nomExport(r.plan, format);
    if (format === 'svg') enregistrer(nom, TSUni.svg(r.feuille, { police: true }), 'svg', false);
    else if (format === 'dxf') enregistrer(nom, TSUni.dxf(r.feuille), 'dxf', false);
    else if (format === 'png') {
      try {
        enregistrer(nom, await png(r), 'png', true);
      } catch {
        toast('Image PNG impossible sur cet ordinateur : utilisez le PDF ou le SVG.');
      }
    } else if (format === 'pdf') {
      try {
        await pdf(r, nom);
      } catch {
        toast('Le PDF n\'a pas pu être créé. Utilisez le SVG ou le DXF.');
      }
    }
  }

  ACT.u136exp = (el) => exporter(el.getAttribute('data-format'));
  ACT.u136deps = () => {
    const zone = document.getElementById('u136-departs');
    if (!zone) return;
    TSApp.ecrire(S.p, 'uni.departs', TSSchemas.departs(zone.value));
    TSApp.sauverProjet();
    TSApp.render();
    toast('Départs appliqués au schéma unifilaire.');
  };
  /** Any SVG diagram of the page as DXF: the first SVG under `data-cible`, saved as "Schema_<kind>.dxf". */
  ACT.dxfSch = (el) => {
    const genre = (el.getAttribute('data-genre') || 'schema').replace(/[^A-Za-z0-9_-]+/g, '_');
    try {
      const cible = document.querySelector(el.getAttribute('data-cible') || '.schema-2d');
      const svg = cible && (cible.tagName.toLowerCase() === 'svg' ? cible : cible.querySelector('svg'));
      if (!svg) throw new Error('aucun schéma affiché');
      enregistrer(`Schema_${genre}.dxf`, TSSvgDxf.convertir(svg.outerHTML), 'dxf', false);
    } catch (e) {
      toast(`Conversion DXF impossible : ${e && e.message ? e.message : e}`);
    }
  };

  const precedente = VUES.cablage || (() => '');
  VUES.cablage = (etat) => inserer(precedente(etat), bloc(etat.p, etat.R || {}));

  return { bloc, png, inserer, exporter };
})();
