'use strict';
/**
 * The viewer's navigation widget (axis gizmo, move and zoom pad, view buttons, snapshots, enlarged view)
 * and its dimension lines (`coter`, drawn in the "cao" style on a 2D canvas laid over the 3D one).
 * Added to G3.Viewer's prototype; `apresRendu` redraws both after each frame.
 */
(() => {
  const { V, Viewer } = G3;

  const AXES = [
    { nom: 'X', v: [1, 0, 0], couleur: '#e03131', vue: { yaw: Math.PI / 2, pitch: 0.05 } },
    { nom: 'Y', v: [0, 1, 0], couleur: '#2f9e44', vue: { yaw: 0, pitch: 1.5699 } },
    { nom: 'Z', v: [0, 0, 1], couleur: '#1c7ed6', vue: { yaw: 0, pitch: 0.05 } },
  ];
  const OPPOSES = { X: { yaw: -Math.PI / 2, pitch: 0.05 }, Z: { yaw: Math.PI, pitch: 0.05 } };
  const TITRE_AXES = 'Axes X (rouge), Y (vert, vertical), Z (bleu). Cliquez sur un axe pour regarder dans sa direction.';
  const COTE_MIN_PX = 18;
  const SVG = 'http://www.w3.org/2000/svg';

  /**
   * Pictograms drawn as vector paths on a 12 × 12 grid, so that they show whatever fonts the machine has
   * (the full-width plus and minus and the square-corners sign are missing from common fonts).
   */
  const PICTOS = {
    '＋': { titre: 'Zoom avant', d: 'M6 1.5V10.5M1.5 6H10.5' },
    '－': { titre: 'Zoom arrière', d: 'M1.5 6H10.5' },
    '⛶': { titre: 'Agrandir la vue', d: 'M1.5 4.5V1.5H4.5M7.5 1.5H10.5V4.5M10.5 7.5V10.5H7.5M4.5 10.5H1.5V7.5' },
  };

  /** The pictogram of a button as an inline SVG, or null for a label shown as text. */
  function picto(texte) {
    const p = PICTOS[texte];
    if (!p) return null;
    const svg = document.createElementNS(SVG, 'svg');
    svg.setAttribute('viewBox', '0 0 12 12');
    svg.setAttribute('width', '12');
    svg.setAttribute('height', '12');
    svg.setAttribute('aria-hidden', 'true');
    const trait = document.createElementNS(SVG, 'path');
    trait.setAttribute('d', p.d);
    trait.setAttribute('fill', 'none');
    trait.setAttribute('stroke', 'currentColor');
    trait.setAttribute('stroke-width', '1.6');
    trait.setAttribute('stroke-linecap', 'square');
    svg.appendChild(trait);
    return svg;
  }

  /** Screen position of an axis end in the 96 × 96 gizmo (x right, y down) with its depth. */
  function bout(cam, v) {
    const { droite, dessus } = G3.camera.axes(cam);
    const vers = V.norm(V.sub(G3.camera.oeil(cam), cam.target));
    return { x: 48 + V.dot(v, droite) * 34, y: 48 - V.dot(v, dessus) * 34, z: V.dot(v, vers) };
  }

  function dessinerGizmo(vw) {
    const c = vw.gizmo;
    if (!c) return;
    const g = c.getContext('2d');
    g.clearRect(0, 0, 96, 96);
    g.fillStyle = 'rgba(255,255,255,0.6)';
    g.beginPath();
    g.arc(48, 48, 46, 0, Math.PI * 2);
    g.fill();
    const bouts = AXES.map((a) => ({ ...a, ...bout(vw.cam, a.v) })).sort((a, b) => a.z - b.z);
    for (const a of bouts) {
      g.strokeStyle = a.couleur;
      g.lineWidth = 2;
      g.beginPath();
      g.moveTo(48, 48);
      g.lineTo(a.x, a.y);
      g.stroke();
      g.fillStyle = a.couleur;
      g.beginPath();
      g.arc(a.x, a.y, 8, 0, Math.PI * 2);
      g.fill();
      g.fillStyle = '#fff';
      g.font = 'bold 10px Arial';
      g.textAlign = 'center';
      g.fillText(a.nom, a.x, a.y + 3.5);
    }
    vw.bouts = bouts;
  }

  function cliquerGizmo(vw, e) {
    const r = vw.gizmo.getBoundingClientRect();
    const x = e.clientX - r.left, y = e.clientY - r.top;
    for (const a of vw.bouts || []) {
      if (Math.hypot(a.x - x, a.y - y) <= 14) {
        Object.assign(vw.cam, a.z < 0 && OPPOSES[a.nom] ? OPPOSES[a.nom] : a.vue);
        vw.redraw();
        return;
      }
    }
  }

  function enregistrer(vw, type, nom) {
    const url = vw.snapshot(type);
    const fichier = `${nom}.${type}`;
    if (typeof G3.sauverImage === 'function') {
      G3.sauverImage(fichier, url);
      return;
    }
    const a = document.createElement('a');
    a.href = url;
    a.download = fichier;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }

  /** Builds the widget once, in the canvas's container. */
  Viewer.prototype.navigation = function navigation(o = {}) {
    if (this.widget || this.detruit) return this;
    const conteneur = this.canvas.parentElement;
    if (!conteneur) return this;
    const w = document.createElement('div');
    w.className = 'g3-nav';
    const gizmo = document.createElement('canvas');
    gizmo.width = gizmo.height = 96;
    gizmo.title = TITRE_AXES;
    gizmo.className = 'g3-gizmo';
    gizmo.addEventListener('click', (e) => cliquerGizmo(this, e));
    w.appendChild(gizmo);
    const boutons = [
      ['＋', () => this.zoomer(0.8)], ['▲', () => this.deplacer(0, 1)], ['－', () => this.zoomer(1.25)],
      ['◀', () => this.deplacer(-1, 0)], ['⌂', () => this.fitAll()], ['▶', () => this.deplacer(1, 0)],
      ['⟲', () => this.tourner(-Math.PI / 8)], ['▼', () => this.deplacer(0, -1)], ['⟳', () => this.tourner(Math.PI / 8)],
    ];
    const pave = document.createElement('div');
    pave.className = 'g3-pave';
    const vues = document.createElement('div');
    vues.className = 'g3-vues';
    const ajouter = (parent, texte, f) => {
      const b = document.createElement('button');
      b.type = 'button';
      const svg = picto(texte);
      if (svg) {
        b.appendChild(svg);
        b.setAttribute('aria-label', texte);
        b.title = PICTOS[texte].titre;
      } else b.textContent = texte;
      b.addEventListener('click', f);
      parent.appendChild(b);
    };
    for (const [t, f] of boutons) ajouter(pave, t, f);
    const nom = o.nom || 'vue_3D';
    for (const [t, f] of [['3D', () => this.view('iso')], ['Dessus', () => this.view('dessus')], ['Face', () => this.view('face')],
      ['Côté', () => this.view('droite')], ['PNG', () => enregistrer(this, 'png', nom)], ['JPG', () => enregistrer(this, 'jpg', nom)],
      ['⛶', () => { conteneur.classList.toggle('g3-agrandi'); setTimeout(() => this.resize(), 30); }]]) ajouter(vues, t, f);
    w.append(pave, vues);
    // Presses on the widget stay out of the canvas's navigation.
    for (const ev of ['mousedown', 'wheel', 'click']) w.addEventListener(ev, (e) => e.stopPropagation());
    conteneur.appendChild(w);
    this.widget = w;
    this.gizmo = gizmo;
    this.redraw();
    return this;
  };

  /** Dimension lines: items {a, b, d (offset vector), texte}. */
  Viewer.prototype.coter = function coter(liste) {
    this.cotes = Array.isArray(liste) ? liste : [];
    this.redraw();
    return this;
  };

  function calque(vw) {
    if (vw.calqueCotes) return vw.calqueCotes;
    const c = document.createElement('canvas');
    c.className = 'g3-cotes';
    vw.canvas.parentElement?.appendChild(c);
    vw.calqueCotes = c;
    return c;
  }

  const chevauche = (a, b) => a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;

  function dessinerCotes(vw) {
    if (!vw.cotes.length && !vw.calqueCotes) return;
    const c = calque(vw);
    const { w, h } = vw.taille();
    c.width = w;
    c.height = h;
    const g = c.getContext('2d');
    g.clearRect(0, 0, w, h);
    if (vw.style !== 'cao') return;
    const places = [];
    for (const it of vw.cotes) {
      const [a, b, ad, bd] = [it.a, it.b, V.add(it.a, it.d), V.add(it.b, it.d)].map((p) => vw.project(p));
      if (!a || !b || !ad || !bd || Math.hypot(bd[0] - ad[0], bd[1] - ad[1]) < COTE_MIN_PX) continue;
      g.strokeStyle = '#1b1b1b';
      g.globalAlpha = 0.6;
      g.lineWidth = 0.9;
      g.beginPath();
      g.moveTo(a[0], a[1]); g.lineTo(ad[0], ad[1]);
      g.moveTo(b[0], b[1]); g.lineTo(bd[0], bd[1]);
      g.stroke();
      g.globalAlpha = 1;
      g.beginPath();
      g.moveTo(ad[0], ad[1]); g.lineTo(bd[0], bd[1]);
      g.stroke();
      g.lineWidth = 1.6;
      g.beginPath();
      for (const p of [ad, bd]) { g.moveTo(p[0] - 4, p[1] + 4); g.lineTo(p[0] + 4, p[1] - 4); }
      g.stroke();
      let angle = Math.atan2(bd[1] - ad[1], bd[0] - ad[0]);
      if (angle > Math.PI / 2) angle -= Math.PI;
      if (angle < -Math.PI / 2) angle += Math.PI;
      const mx = (ad[0] + bd[0]) / 2, my = (ad[1] + bd[1]) / 2;
      g.font = '12px Arial';
      const tw = g.measureText(it.texte).width + 6;
      const boiteTexte = { x0: mx - tw / 2, x1: mx + tw / 2, y0: my - 9, y1: my + 9 };
      if (places.some((p) => chevauche(p, boiteTexte))) continue;
      places.push(boiteTexte);
      g.save();
      g.translate(mx, my);
      g.rotate(angle);
      g.fillStyle = 'rgba(255,255,255,0.92)';
      g.fillRect(-tw / 2, -8, tw, 16);
      g.fillStyle = '#1b1b1b';
      g.textAlign = 'center';
      g.fillText(it.texte, 0, 4);
      g.restore();
    }
  }

  Viewer.prototype.apresRendu = function apresRendu() {
    dessinerGizmo(this);
    dessinerCotes(this);
  };
})();
