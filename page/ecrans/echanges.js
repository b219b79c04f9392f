'use strict';
/**
 * TSEchanges — the program's readers and writers of exchange files and the "Import / Export" tab. The
 * formats themselves (zip, XLSX, CSV, appliance lists, .telec projects, PVsyst files, OBJ, STL, GLB) are
 * written and read by the engine (`TSEchanges.*` of the core); this module turns the page's files into
 * its arguments and its answers into Blobs handed to the save dialog (`TSApp.blob`). The DXF plan of the
 * panels is drawn with the page's one DXF writer, `TDxf`.
 */
globalThis.TSEchanges = (() => {
  const appel = (nom, args) => TSCore.appel(`TSEchanges.${nom}`, args);

  /** The engine's answer, or an Error with its French message. */
  function verifie(r) {
    if (r && typeof r === 'object' && !Array.isArray(r) && typeof r.erreur === 'string') throw new Error(r.erreur);
    return r;
  }

  /** @param {Uint8Array} octets @returns {string} */
  function base64(octets) {
    let binaire = '';
    for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
    return btoa(binaire);
  }
  /** @param {string} texte @returns {Uint8Array} */
  const depuisBase64 = (texte) => Uint8Array.from(atob(texte), (c) => c.charCodeAt(0));
  /** @param {{base64: string, type: string}} r */
  const blobDe = (r) => new Blob([depuisBase64(verifie(r).base64)], { type: r.type });
  /** @param {ArrayBuffer|Uint8Array} o */
  const enOctets = (o) => (o instanceof Uint8Array ? o : new Uint8Array(o));

  /** The local clock, for the dates of zip members. */
  function maintenant() {
    const d = new Date();
    return { annee: d.getFullYear(), mois: d.getMonth() + 1, jour: d.getDate(), heure: d.getHours(), minute: d.getMinutes(), seconde: d.getSeconds() };
  }

  /** @param {{nom: string, data: string|Uint8Array}[]} entrees @returns {Blob} "application/zip" */
  function zipEcrire(entrees) {
    const args = entrees.map((e) => (typeof e.data === 'string' ? { nom: e.nom, data: e.data } : { nom: e.nom, base64: base64(enOctets(e.data)) }));
    return blobDe(appel('zipEcrire', [args, maintenant()]));
  }
  /** @param {ArrayBuffer|Uint8Array} octets @returns {Promise<Record<string, Uint8Array>>} */
  async function zipLire(octets) {
    const membres = verifie(appel('zipLire', [base64(enOctets(octets))]));
    return Object.fromEntries(Object.entries(membres).map(([nom, b]) => [nom, depuisBase64(b)]));
  }
  /** @param {{nom: string, lignes: unknown[][], larg?: number[]}[]} feuilles @param {string} [titre] @returns {Blob} */
  const xlsx = (feuilles, titre = '') => blobDe(appel('xlsx', [feuilles, titre, maintenant()]));
  /** @param {ArrayBuffer|Uint8Array} octets @returns {Promise<unknown[][]>} rows of the first sheet */
  const lireXlsx = async (octets) => verifie(appel('lireXlsx', [base64(enOctets(octets))]));
  /** @param {string} texte @returns {string[][]} */
  const lireCsv = (texte) => appel('lireCsv', [texte]);
  /** @param {unknown[][]} lignes @returns {object[]} appliances {nom, w, qte, h, nuit, pic} */
  const besoinsDepuisLignes = (lignes) => verifie(appel('besoinsDepuisLignes', [lignes])).besoins;
  /** @param {object} projet parsed ".telec" file @returns {{nom: string, client: string, adresse: string, besoins: object[]}} */
  const depuisTelec = (projet) => appel('depuisTelec', [projet]);
  const panDepuisPvsyst = (texte, nom) => verifie(appel('panDepuisPvsyst', [texte, nom]));
  const ondDepuisPvsyst = (texte, nom) => verifie(appel('ondDepuisPvsyst', [texte, nom]));
  const siteDepuisPvsyst = (texte) => verifie(appel('siteDepuisPvsyst', [texte]));
  const panVersPvsyst = (panneau) => appel('panVersPvsyst', [panneau]);
  const ondVersPvsyst = (onduleur) => appel('ondVersPvsyst', [onduleur]);
  /** @param {number[]} profil 24 powers [W] */
  const besoinsPvsyst = (profil) => appel('besoinsPvsyst', [profil]);

  // ---- DXF plan of the panel layout

  const CALQUES = [
    { nom: 'BATIMENT', couleur: 7 }, { nom: 'PANNEAUX', couleur: 5 }, { nom: 'REPERES', couleur: 3 },
    { nom: 'OBSTACLES', couleur: 1 }, { nom: 'CARTOUCHE', couleur: 2 },
  ];
  const finis = (...v) => v.every(Number.isFinite);

  /** Corners of the building's footprint in plan coordinates (x, −z), turned by its rotation. */
  function contourBatiment(b) {
    const L = Number(b.L) || 0;
    const l = Number(b.l) || 0;
    const a = ((Number(b.rot) || 0) * Math.PI) / 180;
    return [[-L / 2, -l / 2], [L / 2, -l / 2], [L / 2, l / 2], [-L / 2, l / 2]].map(([x, z]) => {
      const xr = x * Math.cos(a) + z * Math.sin(a);
      const zr = -x * Math.sin(a) + z * Math.cos(a);
      return [xr, -zr];
    });
  }

  /**
   * The panel plan as an AutoCAD R12 DXF text (metres; texts in ANSI_1252 with \U+ escapes).
   * @param {object} P project @param {object} R results
   */
  function dxf(P, R) {
    const { nf } = TSFormat;
    const entites = [];
    const auSol = (P.champ && P.champ.pose) === 'sol';
    const batiment = P.batiment || {};
    const coins = auSol ? [] : contourBatiment(batiment);
    coins.forEach((p, i) => {
      const q = coins[(i + 1) % coins.length];
      entites.push(TDxf.ligne('BATIMENT', p[0], p[1], q[0], q[1]));
    });
    const panneaux = (R.calepinage && R.calepinage.panneaux) || [];
    const points = [...coins];
    panneaux.forEach((pan, i) => {
      const pts = (pan.pts || []).filter((p) => finis(p[0], p[2])).map((p) => [p[0], -p[2]]);
      if (pts.length < 3) return;
      points.push(...pts);
      entites.push(TDxf.polyligne('PANNEAUX', pts, { ferme: true }));
      const c = pan.centre || [];
      if (finis(c[0], c[2])) entites.push(TDxf.texte('REPERES', c[0], -c[2], 0.18, `P${i + 1}`, { align: 1 }));
    });
    for (const o of P.obstacles || []) {
      if (!finis(Number(o.x), Number(o.z))) continue;
      entites.push(TDxf.cercle('OBSTACLES', o.x, -o.z, 0.5));
      entites.push(TDxf.texte('OBSTACLES', o.x + 0.6, -o.z, 0.4, o.type || 'obstacle'));
      points.push([o.x, -o.z]);
    }
    const bas = points.length ? Math.min(...points.map((p) => p[1])) : 0;
    const gauche = points.length ? Math.min(...points.map((p) => p[0])) : 0;
    const premier = panneaux[0] || {};
    const incl = Number.isFinite(premier.incl) ? premier.incl : Number(P.champ && P.champ.incl) || 0;
    const az = Number.isFinite(premier.az) ? premier.az : Number(P.champ && P.champ.az) || 0;
    entites.push(TDxf.texte('CARTOUCHE', gauche, bas - 1.5, 0.5,
      `${P.nom || 'Projet'} – implantation des panneaux – Tessaro 3D Solar (VELDORA GROUP)`));
    entites.push(TDxf.texte('CARTOUCHE', gauche, bas - 2.3, 0.35,
      `${panneaux.length} panneaux – inclinaison ${nf(incl, 0)}° – azimut ${nf(az, 0)}° – unités : mètres (1 unité = 1 m)`));
    return TDxf.document({ entete: [['$DWGCODEPAGE', [[3, 'ANSI_1252']]]], calques: CALQUES, entites });
  }

  // ---- 3D exports of the visible meshes of a viewer

  /** @param {{objs: object[]}} vw @returns {{nom: string, pos: number[], nor: number[], col: number[]}[]} */
  function maillages(vw) {
    const liste = [];
    for (const o of (vw && vw.objs) || []) {
      if (!o.visible || !o.export) continue;
      const off = o.off || [0, 0, 0];
      const pos = Array.from(o.export.pos, (v, i) => v + (off[i % 3] || 0));
      liste.push({ nom: String((o.info && (o.info.nom || o.info.id)) || ''), pos, nor: Array.from(o.export.nor), col: Array.from(o.export.col) });
    }
    return liste;
  }
  /** OBJ with its material library, both in one zip. */
  function obj(vw, nom = 'scene') {
    const r = appel('obj', [maillages(vw), nom]);
    return zipEcrire([{ nom: `${nom}.obj`, data: r.obj }, { nom: `${nom}.mtl`, data: r.mtl }]);
  }
  const stl = (vw) => blobDe(appel('stl', [maillages(vw)]));
  const glb = (vw) => blobDe(appel('glb', [maillages(vw)]));

  // ---- personal equipment store ("tsolar_perso", shared with Mon catalogue)

  /** Stores a record (replacing one of the same id) and puts it into its library. */
  function ajouterPerso(fiche) {
    TStockage.set(TSData.CLE_PERSO, TSCore.appel('TSMonCatalogue.enregistrer', [TSData.perso(), [fiche]]));
    TSData.recharger();
  }
  /** Puts the stored records into the libraries (at start-up, and after another window changed them). */
  const chargerPerso = () => TSData.recharger();

  // ---- the tab

  /** Filters of the host's save dialog by extension; other files go under "Tous les fichiers". */
  const FILTRES = { dxf: 'dxf', zip: 'zip', csv: 'csv', xlsx: 'xlsx' };

  const BOUTONS_IMPORT = [
    ['exBesoins', '.xlsx,.csv,.txt', 'Appareils depuis Excel / CSV'],
    ['exTelec', '.telec,.json', 'Projet Tessaro 3D Elec (.telec)'],
    ['exPan', '.pan', 'Panneau PVsyst (.PAN)'],
    ['exOnd', '.ond', 'Onduleur PVsyst (.OND)'],
    ['exSite', '.sit,.prj', 'Site PVsyst (.SIT / .PRJ)'],
  ];
  const BOUTONS_EXPORT = [
    ['exPanPvsyst', 'Panneau pour PVsyst (.PAN)'], ['exOndPvsyst', 'Onduleur pour PVsyst (.OND)'],
    ['exBesoinsPvsyst', 'Besoins horaires pour PVsyst (.csv)'], ['exDxf', 'Plan des panneaux (DXF)'],
    ['exObj', 'Scène 3D (OBJ + MTL, zip)'], ['exStl', 'Scène 3D (STL)'], ['exGlb', 'Scène 3D (GLB)'],
  ];

  /** @param {{p: object, R: object}} S */
  function vue(S) {
    const imports = BOUTONS_IMPORT.map(([act, accept, label]) =>
      `<label class="bouton">${TSFormat.h(label)} <input type="file" accept="${accept}" data-act-ch="${act}" hidden></label>`).join(' ');
    const exports = BOUTONS_EXPORT.map(([act, label]) => {
      const manque = (act === 'exOndPvsyst' && !(S.R && S.R.ond)) || (act === 'exPanPvsyst' && !(S.R && S.R.pan));
      return `<button data-act="${act}"${manque ? ' disabled' : ''}>${TSFormat.h(label)}</button>`;
    }).join(' ');
    return `<div class="carte" id="echanges"><h3>Importer</h3><p>${imports}</p>
<p class="aide">Les appareils importés s'ajoutent aux besoins ; les panneaux et onduleurs PVsyst entrent dans Mon catalogue.</p></div>
<div class="carte" id="echanges-export"><h3>Exporter</h3><p>${exports}</p>
<p class="aide">Les exports 3D reprennent les objets visibles de la scène : bâtiment, panneaux, obstacles et équipements.</p></div>`;
  }

  function brancherSurLApplication(app) {
    const annoncer = (texte) => (globalThis.TBoite ? TBoite.alerte(texte) : app.toast(texte));
    const nom = (prefixe, ext) => `${app.nomF(prefixe)}.${ext}`;
    /** Hands a file to the host's save dialog (in base64), or offers it as a download without the host. */
    async function enregistrer(nomFichier, blob) {
      if (!app.NAT) return app.blob(nomFichier, blob);
      const filtre = FILTRES[nomFichier.split('.').pop().toLowerCase()] || 'tout';
      const r = app.NAT.enregistrerSous(nomFichier, base64(new Uint8Array(await blob.arrayBuffer())), filtre, true);
      if (r && r.chemin) app.toast(`${r.chemin.split(/[\\/]/).pop()} enregistré.`);
      else if (r && r.erreur) app.toast(`Enregistrement impossible : ${r.erreur}`);
      return undefined;
    }
    const lireTexte = (fichier) => fichier.text();
    /** Runs an import on the chosen file; a failure shows "Import impossible : " and the reason. */
    const importer = (traiter) => async (el) => {
      const fichier = el.files && el.files[0];
      if (!fichier) return;
      try {
        annoncer(await traiter(fichier));
        app.recalc();
        app.render();
      } catch (e) {
        annoncer(`Import impossible : ${e.message}`);
      } finally {
        el.value = '';
      }
    };
    const ajouterBesoins = (besoins) => {
      app.S.p.besoins = [...(app.S.p.besoins || []), ...besoins.map((b) => ({ ...b, prio: false, dc: false }))];
      return `${besoins.length} appareil(s) ajouté(s) aux besoins.`;
    };
    Object.assign(app.ACT, {
      exBesoins: importer(async (f) => {
        const lignes = /\.xlsx$/i.test(f.name) ? await lireXlsx(await f.arrayBuffer()) : lireCsv(await lireTexte(f));
        return ajouterBesoins(besoinsDepuisLignes(lignes));
      }),
      exTelec: importer(async (f) => {
        const r = depuisTelec(JSON.parse(await lireTexte(f)));
        const p = app.S.p;
        if (!p.nom) p.nom = r.nom;
        if (!p.client) p.client = r.client;
        if (!p.adresse) p.adresse = r.adresse;
        return ajouterBesoins(r.besoins);
      }),
      exPan: importer(async (f) => {
        const fiche = panDepuisPvsyst(await lireTexte(f), f.name);
        ajouterPerso(fiche);
        return `Panneau ${fiche.fab} ${fiche.mod} ajouté à Mon catalogue.`;
      }),
      exOnd: importer(async (f) => {
        const fiche = ondDepuisPvsyst(await lireTexte(f), f.name);
        ajouterPerso(fiche);
        return `Onduleur ${fiche.fab} ${fiche.mod} ajouté à Mon catalogue.`;
      }),
      exSite: importer(async (f) => {
        const s = siteDepuisPvsyst(await lireTexte(f));
        Object.assign(app.S.p.site, { lat: s.lat, lon: s.lon, alt: s.alt, ville: s.nom || app.S.p.site.ville });
        return `Site ${s.nom || ''} : ${TSFormat.nf(s.lat, 4)}°, ${TSFormat.nf(s.lon, 4)}°.`;
      }),
      exPanPvsyst: () => enregistrer(nom('Panneau', 'PAN'), new Blob([panVersPvsyst(app.S.R.pan)], { type: 'text/plain' })),
      exOndPvsyst: () => enregistrer(nom('Onduleur', 'OND'), new Blob([ondVersPvsyst(app.S.R.ond)], { type: 'text/plain' })),
      exBesoinsPvsyst: () => {
        const profil = ((app.S.R.sim && app.S.R.sim.heures) || []).map((h) => h.conso);
        return enregistrer(nom('Besoins_PVsyst', 'csv'), new Blob([besoinsPvsyst(profil)], { type: 'text/csv' }));
      },
      exDxf: () => enregistrer(nom('Plan_panneaux', 'dxf'), new Blob([dxf(app.S.p, app.S.R)], { type: 'application/dxf' })),
      exObj: () => exporter3d((vw) => obj(vw, app.nomF('Scene')), 'zip', 'Scene_OBJ'),
      exStl: () => exporter3d(stl, 'stl', 'Scene'),
      exGlb: () => exporter3d(glb, 'glb', 'Scene'),
    });
    /** The live 3D view, or the scene built for the export in a viewer of its own, out of sight. */
    function exporter3d(ecrire, ext, prefixe) {
      let vw = app.S.vw;
      let temporaire = null;
      try {
        if (!vw) {
          const canvas = document.createElement('canvas');
          canvas.width = 16;
          canvas.height = 16;
          vw = temporaire = new G3.Viewer(canvas, {});
          TSScene.construire(vw, app.S.p, app.S.R);
        }
        if (!maillages(vw).length) return annoncer('Rien à exporter : la scène 3D est vide.');
        return enregistrer(nom(prefixe, ext), ecrire(vw));
      } catch (e) {
        return annoncer(`Export impossible : ${e.message}`);
      } finally {
        temporaire?.detruire?.();
      }
    }
    app.VUES.echanges = (S) => TSEcrans.cadre('echanges', vue(S));
  }
  if (globalThis.TSApp) brancherSurLApplication(globalThis.TSApp);

  return {
    zipEcrire, zipLire, xlsx, lireXlsx, lireCsv, besoinsDepuisLignes, depuisTelec, panDepuisPvsyst, ondDepuisPvsyst,
    siteDepuisPvsyst, panVersPvsyst, ondVersPvsyst, besoinsPvsyst, dxf, maillages, obj, stl, glb, ajouterPerso, chargerPerso, vue,
  };
})();
