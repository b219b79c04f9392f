'use strict';
/**
 * TSSitesMeteo — "Mes sites météo": the weather of each download kept for use without Internet (local
 * storage "tsolar_sites", mirrored to the host store under "sites_meteo"). The library keeps the monthly
 * weather only; a site's hourly series stays in the browser database of the hourly years, under its
 * position, and comes back with the site when it is there. A save that fails is reported.
 *
 * It also explains a failed weather download (`erreurMeteo`) and runs the connection test. The list rules
 * (distance, one site per source and place, import, nearby site, most used) are the core's.
 */
globalThis.TSSitesMeteo = (() => {
  const { h, nf } = TSFormat;
  const CLE = 'tsolar_sites';
  const CLE_HOTE = 'sites_meteo';
  const FICHIER = 'Mes_sites_meteo_Tessaro3DSolar.json';
  const SOURCES = { nasa: 'NASA POWER', pvgis: 'PVGIS' };
  const NAT = () => globalThis.TElecNative || null;
  /** @type {any} */
  let app = null;

  const appel = (nom, args) => TSCore.appel(nom, args);
  const aujourdhui = () => new Date().toISOString().slice(0, 10);
  const toast = (t) => app && app.toast(TSU12.anglais() ? TSAnglais.texte(t) : t);

  /** @returns {object[]} */
  function sites() {
    const l = TStockage.get(CLE, []);
    return Array.isArray(l) ? l.filter((s) => s && typeof s === 'object') : [];
  }

  /** Saves the list locally and on the host; a refused local save is reported. @returns {boolean} */
  function sauver(liste) {
    const ok = TStockage.set(CLE, liste);
    try {
      NAT()?.set?.(CLE_HOTE, liste);
    } catch {
      // the local copy remains
    }
    if (!ok) toast("Mes sites météo : enregistrement impossible (stockage du navigateur plein ou refusé). La météo reste dans le projet.");
    return ok;
  }

  /** Adds the weather of a download; false when it is not kept (demonstration, no months) or not saved. */
  function ajouter(nom, lat, lon, meteo, alt = null) {
    const r = appel('TSSitesMeteo.ajouter', [sites(), { nom, lat, lon, alt, meteo }, aujourdhui()]);
    if (!r || r.erreur || !r.ajoute) return false;
    if (!sauver(r.sites)) return false;
    toast('Météo enregistrée dans « Mes sites météo » : réutilisable sans Internet.');
    return true;
  }

  /** The site of a project's downloaded weather: city, else address, else project name, else "Site". */
  function sitesAjouter(P, meteo) {
    const s = P.site || {};
    const nom = s.ville || P.adresse || P.nom || 'Site';
    return ajouter(nom, Number(s.lat), Number(s.lon), meteo, typeof s.alt === 'number' ? s.alt : null);
  }

  /** Places a saved site's weather and position in the project. */
  function utiliser(i) {
    const liste = sites();
    const site = liste[i];
    if (!site) return;
    const P = app.S.p;
    P.meteo = structuredClone(site.meteo || {});
    const serie = globalThis.TSMeteo8760?.enCache?.(site.lat, site.lon);
    if (serie) P.meteo.horaire = serie;
    P.site = { ...(P.site || {}), lat: site.lat, lon: site.lon };
    if (typeof site.alt === 'number') P.site.alt = site.alt;
    P.exemple = false;
    site.n = (Number(site.n) || 0) + 1;
    site.vu = aujourdhui();
    sauver(liste);
    app.oublierEtude();
    app.recalc(true);
    app.render();
    toast(`Météo de « ${site.nom} » reprise (sans Internet).`);
  }

  const moyenne = (ghi) => (Array.isArray(ghi) && ghi.length ? ghi.reduce((a, b) => a + (Number(b) || 0), 0) / ghi.length : 0);
  const nomSource = (s) => SOURCES[s] || s || '—';

  function ligneSite(s, i) {
    return `<tr><td><b>${h(s.nom)}</b><br><small>${h(nf(moyenne(s.meteo && s.meteo.ghi), 2))} kWh/m²/j en moyenne</small></td>
<td>${h(nf(s.lat, 4))} ; ${h(nf(s.lon, 4))}</td><td>${h(nomSource(s.source))}</td><td>${h(s.date || '')}</td><td>${h(`${nf(Number(s.n) || 0)} fois`)}</td>
<td class="boutons"><button type="button" class="btn" data-act="u12siteU" data-i="${i}">Utiliser</button>
<button type="button" class="btn" data-act="u12siteR" data-i="${i}">Renommer</button>
<button type="button" class="btn" data-act="u12siteS" data-i="${i}">Supprimer</button></td></tr>`;
  }

  /** The card under the site tab: the six most used sites. */
  function carte() {
    const liste = sites();
    const favoris = appel('TSSitesMeteo.favoris', [liste]);
    const lignes = Array.isArray(favoris) ? favoris.map((i) => ligneSite(liste[i], i)).join('') : '';
    const tableau = lignes ? `<table class="table u12-sites"><tbody>${lignes}</tbody></table>`
      : '<p class="vide">Aucun site enregistré : chaque météo téléchargée s\'ajoute ici.</p>';
    return `<div class="bloc u12-carte-sites"><h2>Mes sites météo</h2>${tableau}
<div class="boutons"><button type="button" class="btn" data-act="sm133">${h(`📁 Sites météo (${liste.length})`)}</button>
<button type="button" class="btn" data-act="u12test">🔌 Tester la connexion</button>
<button type="button" class="btn" data-act="u12siteExp">Exporter</button>
<label class="btn">Importer <input type="file" accept=".json,application/json" hidden data-act-ch="u12siteImp"></label></div></div>`;
  }

  /** The nearby saved site offered when the project has no weather or only the demonstration set. */
  function bandeauProche(P) {
    if (P.meteo && P.meteo.source && P.meteo.source !== 'demo') return '';
    const s = P.site || {};
    if (!Number.isFinite(Number(s.lat)) || !Number.isFinite(Number(s.lon))) return '';
    const liste = sites();
    const p = appel('TSSitesMeteo.proche', [liste, Number(s.lat), Number(s.lon)]);
    if (!p || p.erreur || !liste[p.i]) return '';
    const site = liste[p.i];
    return `<div class="bandeau u12-proche">Des données météo sont déjà enregistrées à ${h(nf(p.d, 1))} km : ${h(site.nom)} (${h(site.date || '')}).
<button type="button" class="btn" data-act="u12siteU" data-i="${p.i}">Utiliser sans Internet</button></div>`;
  }

  // ---- export, import, window ---------------------------------------------------------------------------

  function exporter() {
    app.telecharger(FICHIER, JSON.stringify({ app: 'Tessaro 3D Solar', sites: sites() }, null, 1), 'application/json');
  }

  /** Adds the new sites of an exported file's text. @returns {number|null} the count added, null when unreadable */
  function importerTexte(texte) {
    const r = appel('TSSitesMeteo.importer', [sites(), String(texte)]);
    if (!r || r.erreur) {
      toast((r && r.erreur) || 'Fichier de sites illisible.');
      return null;
    }
    if (r.ajoutes > 0) sauver(r.sites);
    toast(`${r.ajoutes} site(s) ajouté(s).`);
    return r.ajoutes;
  }

  let fenetre = null;

  function lignesFenetre(filtre) {
    const f = filtre.trim().toLowerCase();
    return sites().map((s, i) => [s, i]).filter(([s]) => !f || String(s.nom).toLowerCase().includes(f))
      .sort(([a], [b]) => String(a.nom).localeCompare(String(b.nom), 'fr'))
      .map(([s, i]) => `<li><a href="#" data-act="sm133u" data-i="${i}"><b>${h(s.nom)}</b> <small>${h(nomSource(s.source))} · ${h(s.date || '')}</small></a></li>`)
      .join('') || '<li class="vide">Aucun site.</li>';
  }

  function ouvrirFenetre() {
    fenetre?.fermer();
    fenetre = TBoite.fenetre({ titre: '📁 Sites météo', html: `<input type="search" class="sm133-q" placeholder="Rechercher" style="width:100%">
<ul class="sm133-liste">${lignesFenetre('')}</ul>` });
    const q = fenetre.element.querySelector('.sm133-q');
    q.addEventListener('input', () => { fenetre.element.querySelector('.sm133-liste').innerHTML = lignesFenetre(q.value); });
    if (TSU12.anglais()) TSAnglais.traduire(fenetre.element);
  }

  // ---- failed downloads ----------------------------------------------------------------------------------

  /** The dialog "Météo non téléchargée": causes and remedies, nearby site, the other source, details. */
  function erreurMeteo(erreur, source) {
    const texte = erreur && erreur.message ? erreur.message : String(erreur ?? '');
    const causes = appel('TSU12.erreurMeteo', [texte]);
    const liste = Array.isArray(causes) ? causes.map((c) => `<li><b>${h(c.texte)}</b> ${h(c.remede)}</li>`).join('') : '';
    const P = app.S.p;
    const s = P.site || {};
    const proche = appel('TSSitesMeteo.proche', [sites(), Number(s.lat) || 0, Number(s.lon) || 0]);
    const utiliser = proche && !proche.erreur && sites()[proche.i]
      ? `<button type="button" class="btn" data-act="u12siteU" data-i="${proche.i}">Utiliser ses données</button>` : '';
    const autre = source === 'pvgis' ? ['nasa', 'Essayer NASA POWER'] : ['pvgis', 'Essayer PVGIS'];
    const details = texte.split(' | ').map((t) => `<li>${h(t)}</li>`).join('');
    TSU12.dlg('Météo non téléchargée', `<p>Ce n'est pas forcément votre connexion Internet. Le logiciel a essayé trois voies : par le programme, par la fenêtre et par le relais du site VELDORA.</p>
<ul class="u12-causes">${liste}</ul>
<div class="boutons">${utiliser}<button type="button" class="btn" data-act="meteoSource" data-source="${autre[0]}">${h(autre[1])}</button>
<button type="button" class="btn" data-act="u12test">🔌 Tester la connexion</button>
<button type="button" class="btn" data-act="u12manuel">Saisie manuelle</button></div>
<details><summary>Détails techniques</summary><ul>${details}</ul></details>`);
    return causes;
  }

  // ---- connection test -----------------------------------------------------------------------------------

  /**
   * The three targets: the maker's update manifest, a NASA POWER and a PVGIS query for one point, at the
   * weather services' addresses in use (TSMeteo's configuration).
   */
  function cibles() {
    const service = (cle) => TSMeteo.adresse(cle);
    return [
      ['Site VELDORA (mises à jour)', 'https://www.veldora.example/tessaro/maj.json', false],
      ['NASA POWER', `${service('nasa')}/api/temporal/climatology/point?parameters=ALLSKY_SFC_SW_DWN&community=RE&longitude=15.3&latitude=-4.3&format=JSON`, true],
      ['PVGIS', `${service('pvgis')}/api/v5_3/MRcalc?lat=-4.3&lon=15.3&horirrad=1&outputformat=json`, true],
    ];
  }

  async function essai(url, parProgramme) {
    const debut = performance.now();
    const arret = new AbortController();
    const minuterie = setTimeout(() => arret.abort(), 40000);
    try {
      const r = parProgramme
        ? await fetch(`/api/web?u=${encodeURIComponent(url)}`, { headers: { 'X-Jeton': globalThis.__J }, signal: arret.signal })
        : await fetch(url, { cache: 'no-store', signal: arret.signal });
      if (!r.ok) throw new Error(`HTTP ${r.status}`);
      return `✅ ${nf((performance.now() - debut) / 1000, 1)} s`;
    } catch (e) {
      return `❌ ${arret.signal.aborted ? 'délai dépassé' : (e && e.message) || String(e)}`;
    } finally {
      clearTimeout(minuterie);
    }
  }

  async function testerConnexion() {
    const boite = TSU12.dlg('Test de la connexion', '<p class="u12-test-etat">Test en cours… (jusqu\'à 2 minutes)</p><table class="table"><tbody class="u12-test"></tbody></table>');
    const corps = boite.querySelector('.u12-test');
    const programme = Boolean(NAT() && globalThis.__J);
    for (const [nom, url, direct] of cibles()) {
      const routes = [...(programme ? [['par le programme', true]] : []), ...(direct || !programme ? [['par la fenêtre', false]] : [])];
      for (const [route, parProgramme] of routes) {
        const tr = document.createElement('tr');
        tr.innerHTML = `<td>${h(nom)}</td><td>${h(route)}</td><td>…</td>`;
        corps.appendChild(tr);
        tr.lastElementChild.textContent = await essai(url, parProgramme);
      }
    }
    const etat = boite.querySelector('.u12-test-etat');
    if (etat) etat.textContent = 'Test terminé. ✅ = joignable. Si tout est ❌ alors qu\'Internet marche : autorisez Tessaro 3D Solar dans le pare-feu ou l\'antivirus.';
  }

  // ---- shell ---------------------------------------------------------------------------------------------

  /** After a weather action: a new download joins the library, a failed one is explained. */
  function suivreTelechargement(ACT) {
    const action = ACT.meteoSource;
    if (typeof action !== 'function') return;
    ACT.meteoSource = async (el, e) => {
      const avant = app.S.p.meteo;
      const source = el.getAttribute('data-source');
      TSU12.fermerDlg();
      await action(el, e);
      const P = app.S.p;
      if (P.meteo !== avant && P.meteo && P.meteo.source !== 'demo') sitesAjouter(P, P.meteo);
      else {
        const message = document.querySelector('.meteo-message.alerte');
        if (message) erreurMeteo(message.textContent, source);
      }
    };
  }

  function installer(a) {
    app = a;
    if (!sites().length) {
      let hote = null;
      try {
        hote = NAT()?.get?.(CLE_HOTE);
      } catch {
        hote = null;
      }
      if (Array.isArray(hote) && hote.length) TStockage.set(CLE, hote);
    }
    const vueSite = app.VUES.site;
    app.VUES.site = (S) => `${bandeauProche(S.p)}${vueSite ? vueSite(S) : ''}${carte()}`;
    const indice = (el) => Number(el.getAttribute('data-i'));
    Object.assign(app.ACT, {
      u12siteU: (el) => {
        TSU12.fermerDlg();
        utiliser(indice(el));
      },
      async u12siteR(el) {
        const liste = sites();
        const s = liste[indice(el)];
        if (!s) return;
        const nom = await TBoite.saisir('Nom du site', s.nom);
        if (nom === null || !nom.trim()) return;
        s.nom = nom.trim();
        sauver(liste);
        app.render();
      },
      async u12siteS(el) {
        const liste = sites();
        const s = liste[indice(el)];
        if (!s || !(await TBoite.demander(`Supprimer le site « ${s.nom} » ?`, 'Supprimer'))) return;
        liste.splice(indice(el), 1);
        sauver(liste);
        app.render();
      },
      u12siteExp: exporter,
      u12siteImp: (el) => {
        const f = el.files && el.files[0];
        if (f) f.text().then((t) => { importerTexte(t); app.render(); }, () => toast('Fichier de sites illisible.'));
      },
      u12test: testerConnexion,
      u12manuel: () => {
        TSU12.fermerDlg();
        app.ouvrirOnglet('site');
      },
      sm133: ouvrirFenetre,
      sm133u: (el) => {
        fenetre?.fermer();
        utiliser(indice(el));
      },
    });
    suivreTelechargement(app.ACT);
  }

  if (globalThis.TSApp && typeof document !== 'undefined') installer(globalThis.TSApp);

  return { ajouter, sites, sauver, utiliser, sitesAjouter, importerTexte, erreurMeteo, testerConnexion,
    dist: (lat1, lon1, lat2, lon2) => appel('TSSitesMeteo.dist', [lat1, lon1, lat2, lon2]) };
})();
