'use strict';
/**
 * G3.Viewer — one WebGL 1 view on one canvas: the drawn objects and line sets, the orbit camera, the sun
 * and its shadow map, the three render styles, picking, mouse navigation and dragging, snapshots, and the
 * explicit release of the context on `destroy` (browsers cap the live contexts). It draws only when
 * something marked it dirty. Also `G3.labelCanvas`, the label textures of equipment.
 */
(() => {
  const { V, hex, rayonBoite, rayonTriangle, rayonPlan, SHADERS, camera: C } = G3;

  const TAILLE_CARTE = 2048;
  const LUMIERE_DEFAUT = V.norm([0.45, 0.85, 0.55]);
  const STYLES = { reel: 0, cao: 1, simple: 2 };
  const TEINTE_CHOIX = [1, 0.72, 0, 0.45];
  const TEINTE_SURVOL = [0.2, 0.5, 1, 0.25];
  const ARETE_CHOIX = [0.85, 0.45, 0, 1];
  const ARETE_CAO = [0.05, 0.05, 0.06, 0.95];
  const SEUIL_GLISSER = 3;

  const fini = (v) => typeof v === 'number' && Number.isFinite(v);

  /** Label texture: centred lines, the first in bold, an optional band across the top. */
  function labelCanvas(lignes, o = {}) {
    const w = o.w || 256, h = o.h || 128;
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('2d');
    g.fillStyle = o.fond || '#ffffff';
    g.fillRect(0, 0, w, h);
    if (o.bande) {
      g.fillStyle = o.bande;
      g.fillRect(0, 0, w, h * 0.16);
    }
    const fs = o.fs || Math.floor(h / (lignes.length + 1.2));
    const pas = fs * 1.05;
    const tailles = lignes.map((_, i) => (i === 0 ? fs : fs * 0.82));
    const total = tailles.reduce((s, t) => s + t * 1.05, 0);
    let y = h * (o.bande ? 0.58 : 0.5) - total / 2 + pas * 0.8;
    g.fillStyle = o.texte || '#111';
    g.textAlign = 'center';
    lignes.forEach((l, i) => {
      g.font = `${i === 0 ? 'bold ' : ''}${Math.round(tailles[i])}px Arial, sans-serif`;
      g.fillText(String(l), w / 2, y, w - 8);
      y += tailles[i] * 1.05;
    });
    return c;
  }

  function compiler(gl, type, source) {
    const s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) {
      const log = gl.getShaderInfoLog(s);
      gl.deleteShader(s);
      throw new Error(log || 'shader non compilé');
    }
    return s;
  }

  /** A linked program with its attribute and uniform locations. */
  function programme(gl, { vs, fs }) {
    const p = gl.createProgram();
    const a = compiler(gl, gl.VERTEX_SHADER, vs), b = compiler(gl, gl.FRAGMENT_SHADER, fs);
    gl.attachShader(p, a);
    gl.attachShader(p, b);
    gl.linkProgram(p);
    gl.deleteShader(a);
    gl.deleteShader(b);
    if (!gl.getProgramParameter(p, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(p) || 'programme non lié');
    const attr = {}, unif = {};
    for (let i = 0; i < gl.getProgramParameter(p, gl.ACTIVE_ATTRIBUTES); i++) {
      const { name } = gl.getActiveAttrib(p, i);
      attr[name] = gl.getAttribLocation(p, name);
    }
    for (let i = 0; i < gl.getProgramParameter(p, gl.ACTIVE_UNIFORMS); i++) {
      const { name } = gl.getActiveUniform(p, i);
      unif[name] = gl.getUniformLocation(p, name);
    }
    return { p, attr, unif };
  }

  /** Bounding box of a flat position array. */
  function boite(pos) {
    const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
    for (let i = 0; i < pos.length; i += 3) {
      for (let k = 0; k < 3; k++) {
        if (pos[i + k] < min[k]) min[k] = pos[i + k];
        if (pos[i + k] > max[k]) max[k] = pos[i + k];
      }
    }
    return { min, max };
  }

  class Viewer {
    /**
     * @param {HTMLCanvasElement} canvas
     * @param {{target?: number[], yaw?: number, pitch?: number, dist?: number, minDist?: number, maxDist?: number,
     *          edges?: boolean, edgeColor?: number[], style?: string}} [o]
     */
    constructor(canvas, o = {}) {
      const attributs = { antialias: true, alpha: true, preserveDrawingBuffer: true };
      const gl = canvas.getContext('webgl', attributs) || canvas.getContext('experimental-webgl', attributs);
      if (!gl) throw new Error('WebGL non disponible');
      this.canvas = canvas;
      this.gl = gl;
      try {
        this.progSurface = programme(gl, SHADERS.surface);
        this.progLignes = programme(gl, SHADERS.lignes);
      } catch (e) {
        gl.getExtension('WEBGL_lose_context')?.loseContext(); // a viewer that cannot draw keeps no context
        throw e;
      }
      try {
        this.progProfondeur = programme(gl, SHADERS.profondeur);
      } catch {
        this.progProfondeur = null;
      }
      this.objs = [];
      this.lignes = [];
      this.cam = C.nouvelle(o);
      this.sun = null;
      this.sel = null;
      this.hover = null;
      this.style = o.style || globalThis.TS3D_STYLE || 'reel';
      this.edges = o.edges !== false;
      this.edgeColor = o.edgeColor || [0.1, 0.12, 0.16, 0.35];
      this.minDist = fini(o.minDist) ? o.minDist : 0.2;
      this.maxDist = fini(o.maxDist) ? o.maxDist : 400;
      this.cotes = [];
      this.onPick = this.onHover = this.onDrag = this.onDragEnd = this.onRender = null;
      this.carte = null;
      this.sale = true;
      this.detruit = false;
      this.images = 0;
      this.ecouter();
      this.resize();
      const boucle = () => {
        if (this.detruit) return;
        if (this.sale) this.render();
        this.trame = requestAnimationFrame(boucle);
      };
      this.trame = requestAnimationFrame(boucle);
    }

    // ---- objects ----------------------------------------------------------------------------------------

    tampon(donnees) {
      const gl = this.gl;
      const b = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, b);
      gl.bufferData(gl.ARRAY_BUFFER, donnees instanceof Float32Array ? donnees : new Float32Array(donnees), gl.STATIC_DRAW);
      return b;
    }

    texture(source) {
      const gl = this.gl;
      const t = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      return t;
    }

    /**
     * Adds a builder's mesh. @param {InstanceType<typeof G3.MB>} mb @param {object} [info]
     * @returns {object|null} the drawn object (null on a destroyed viewer)
     */
    add(mb, info = {}) {
      if (this.detruit || !mb || mb.n === 0) return null;
      const pos = new Float32Array(mb.pos);
      const { min, max } = boite(pos);
      const obj = {
        n: mb.n, info, alpha: fini(info.alpha) ? info.alpha : 1, unlit: Boolean(info.unlit), visible: true,
        tint: info.tint ? hex(info.tint) : null, tintK: fini(info.tintK) ? info.tintK : 0.5, off: [0, 0, 0], min, max,
        diag: Math.hypot(max[0] - min[0], max[2] - min[2]),
        diag3: Math.hypot(max[0] - min[0], max[1] - min[1], max[2] - min[2]),
        tris: info.pickable === false ? null : pos,
        nAretes: mb.aretes.length / 3,
        b: {
          pos: this.tampon(pos), nor: this.tampon(mb.nor), col: this.tampon(mb.col),
          uv: this.tampon(mb.uv.length === mb.n * 2 ? mb.uv : new Float32Array(mb.n * 2)),
          mat: this.tampon(mb.mat.length === mb.n * 2 ? mb.mat : new Float32Array(mb.n * 2)),
          aretes: mb.aretes.length ? this.tampon(mb.aretes) : null,
        },
        tex: info.texture ? this.texture(info.texture) : null,
      };
      if (!info.noExport) obj.export = { pos: mb.pos.slice(), nor: mb.nor.slice(), col: mb.col.slice() };
      this.objs.push(obj);
      this.redraw();
      return obj;
    }

    /** A set of line segments (pairs of points). */
    addLines(points, rgba, info = {}) {
      if (this.detruit) return null;
      const plat = Array.isArray(points[0]) ? points.flat() : points;
      const l = { n: plat.length / 3, b: this.tampon(plat), rgba: rgba || [0.6, 0.65, 0.72, 0.6], info, hidden: Boolean(info.hidden), off: [0, 0, 0] };
      this.lignes.push(l);
      this.redraw();
      return l;
    }

    liberer(o) {
      const gl = this.gl;
      if (o.b && typeof o.b === 'object' && !(o.b instanceof WebGLBuffer)) {
        for (const b of Object.values(o.b)) if (b) gl.deleteBuffer(b);
      } else if (o.b) gl.deleteBuffer(o.b);
      if (o.tex) gl.deleteTexture(o.tex);
    }

    remove(o) {
      for (const liste of [this.objs, this.lignes]) {
        const i = liste.indexOf(o);
        if (i >= 0) {
          liste.splice(i, 1);
          this.liberer(o);
        }
      }
      if (this.sel === o) this.sel = null;
      if (this.hover === o) this.hover = null;
      this.redraw();
    }

    clear() {
      for (const o of [...this.objs, ...this.lignes]) this.liberer(o);
      this.objs = [];
      this.lignes = [];
      this.sel = this.hover = null;
      this.redraw();
    }

    redraw() {
      this.sale = true;
    }

    // ---- camera -----------------------------------------------------------------------------------------

    taille() {
      const w = this.canvas.clientWidth || 800, h = this.canvas.clientHeight || 600;
      return { w, h };
    }

    resize() {
      if (this.detruit) return;
      const { w, h } = this.taille();
      const dpr = globalThis.devicePixelRatio || 1;
      const ratio = this.style === 'simple' ? Math.max(1, dpr) : Math.min(2, Math.max(1.5, dpr));
      const W = Math.round(w * ratio), H = Math.round(h * ratio);
      if (this.canvas.width !== W || this.canvas.height !== H) {
        this.canvas.width = W;
        this.canvas.height = H;
      }
      this.redraw();
    }

    eye() {
      return C.oeil(this.cam);
    }

    matrix() {
      const { w, h } = this.taille();
      return C.matrice(this.cam, w / h);
    }

    /** [x, y, depth] in CSS pixels of the canvas; null behind the camera. */
    project(p) {
      const { w, h } = this.taille();
      return C.projeter(this.matrix(), p, w, h);
    }

    ray(x, y) {
      const { w, h } = this.taille();
      return C.rayon(this.matrix(), x, y, w, h);
    }

    planeHit(x, y, y0) {
      return rayonPlan(this.ray(x, y), 1, y0);
    }

    planeHitZ(x, y, z0) {
      return rayonPlan(this.ray(x, y), 2, z0);
    }

    /** Nearest hit among visible pickable objects passing `filtre`: {obj, t, point, tri} or null. */
    pick(x, y, filtre) {
      const r = this.ray(x, y);
      if (!r) return null;
      let best = null;
      for (const obj of this.objs) {
        if (!obj.visible || !obj.tris || (filtre && !filtre(obj))) continue;
        const o = V.sub(r.o, obj.off);
        if (!rayonBoite(o, r.d, obj.min, obj.max)) continue;
        for (let i = 0; i < obj.n; i += 3) {
          const t = rayonTriangle(o, r.d, obj.tris, i);
          if (t > 0 && (!best || t < best.t)) best = { obj, t, tri: i / 3 };
        }
      }
      if (best) best.point = V.add(r.o, V.mul(r.d, best.t));
      return best;
    }

    fit(min, max) {
      Object.assign(this.cam, C.cadrer(min, max));
      this.cam.dist = Math.max(this.minDist, Math.min(this.maxDist, this.cam.dist));
      this.redraw();
    }

    /** Fits the view to the visible objects (in "cao" without grounds and sky). */
    fitAll() {
      const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
      for (const o of this.objs) {
        if (!o.visible || o.info.noFit || (this.style === 'cao' && this.estFond(o))) continue;
        for (let k = 0; k < 3; k++) {
          min[k] = Math.min(min[k], o.min[k] + o.off[k]);
          max[k] = Math.max(max[k], o.max[k] + o.off[k]);
        }
      }
      if (min[0] <= max[0]) this.fit(min, max);
    }

    view(nom) {
      const v = C.vueNommee(nom, this.style === 'cao');
      if (!v) return;
      Object.assign(this.cam, v);
      this.cam.ortho = this.style === 'cao';
      if (this.style === 'cao') this.fitAll();
      this.redraw();
    }

    zoomer(k) {
      this.cam.dist = Math.max(this.minDist, Math.min(this.maxDist, this.cam.dist * k));
      this.redraw();
    }

    deplacer(dx, dy) {
      const { droite, dessus } = C.axes(this.cam);
      const k = 0.12 * this.cam.dist;
      this.cam.target = V.add(this.cam.target, V.add(V.mul(droite, dx * k), V.mul(dessus, dy * k)));
      this.redraw();
    }

    tourner(a) {
      this.cam.yaw += a;
      this.redraw();
    }

    // ---- drawing ----------------------------------------------------------------------------------------

    /** A ground (large `noShadow` object) or an unlit `noShadow` object such as the sun or the sky. */
    estFond(o) {
      return Boolean(o.info.noShadow) && (o.diag > 90 || o.unlit);
    }

    /** Light direction: the sun when it stands above 0.02, else the default light. */
    lumiere() {
      return this.sun && this.sun[1] > 0.02 ? V.norm(this.sun) : LUMIERE_DEFAUT;
    }

    brume() {
      if (this.style !== 'reel') return 0;
      let taille = 0;
      for (const o of this.objs) if (o.diag < 300) taille = Math.max(taille, o.diag);
      return 0.35 / Math.max(40, 6 * (taille || 30));
    }

    /** Builds the shadow map when the sun is high enough; returns the light's matrix or null. */
    ombres() {
      const gl = this.gl;
      if (this.style === 'cao' || !this.sun || this.sun[1] < 0.03 || !this.progProfondeur || globalThis.TS3D_SANS_OMBRES) return null;
      const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
      for (const o of this.objs) {
        if (!o.visible || o.info.noShadow || o.diag3 > 90) continue;
        for (let k = 0; k < 3; k++) {
          min[k] = Math.min(min[k], o.min[k] + o.off[k]);
          max[k] = Math.max(max[k], o.max[k] + o.off[k]);
        }
      }
      if (!(min[0] <= max[0])) return null;
      if (!this.carte && !this.creerCarte()) return null;
      const s = V.norm(this.sun);
      const c = V.mul(V.add(min, max), 0.5);
      const R = Math.max(2, (V.len(V.sub(max, min)) / 2) * 1.15);
      const oeil = V.add(c, V.mul(s, 2 * R));
      const haut = Math.abs(s[1]) > 0.98 ? [0, 0, 1] : [0, 1, 0];
      const m = G3.mmul(G3.ortho(-R, R, -R, R, 0.1, 4 * R), G3.lookAt(oeil, c, haut));
      const P = this.progProfondeur;
      gl.bindFramebuffer(gl.FRAMEBUFFER, this.carte.fb);
      gl.viewport(0, 0, TAILLE_CARTE, TAILLE_CARTE);
      gl.clearColor(1, 1, 1, 1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.disable(gl.BLEND);
      gl.useProgram(P.p);
      gl.uniformMatrix4fv(P.unif.uVP, false, m);
      for (const o of this.objs) {
        if (!o.visible || o.alpha < 1 || o.unlit || o.info.noCast) continue;
        gl.uniform3fv(P.unif.uOff, o.off);
        this.attribut(P, 'aPos', o.b.pos, 3);
        gl.drawArrays(gl.TRIANGLES, 0, o.n);
      }
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      return m;
    }

    creerCarte() {
      const gl = this.gl;
      const tex = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, tex);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, TAILLE_CARTE, TAILLE_CARTE, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      for (const [p, v] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
        [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]]) gl.texParameteri(gl.TEXTURE_2D, p, v);
      const rb = gl.createRenderbuffer();
      gl.bindRenderbuffer(gl.RENDERBUFFER, rb);
      gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, TAILLE_CARTE, TAILLE_CARTE);
      const fb = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, rb);
      const complet = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      if (!complet) {
        gl.deleteFramebuffer(fb);
        gl.deleteRenderbuffer(rb);
        gl.deleteTexture(tex);
        this.progProfondeur = null;
        return false;
      }
      this.carte = { tex, rb, fb };
      return true;
    }

    attribut(P, nom, tampon, taille) {
      const gl = this.gl;
      const loc = P.attr[nom];
      if (loc === undefined || loc < 0) return;
      gl.bindBuffer(gl.ARRAY_BUFFER, tampon);
      gl.enableVertexAttribArray(loc);
      gl.vertexAttribPointer(loc, taille, gl.FLOAT, false, 0, 0);
    }

    teinte(o) {
      if (o === this.sel) return TEINTE_CHOIX;
      if (o === this.hover) return TEINTE_SURVOL;
      if (o.tint) return [o.tint[0], o.tint[1], o.tint[2], o.tintK];
      return [0, 0, 0, 0];
    }

    dessinerObjet(o) {
      const gl = this.gl, P = this.progSurface;
      gl.uniform3fv(P.unif.uOff, o.off);
      gl.uniform4fv(P.unif.uTint, this.teinte(o));
      gl.uniform1f(P.unif.uAlpha, o.alpha);
      gl.uniform1f(P.unif.uUnlit, o.unlit ? 1 : 0);
      gl.uniform1f(P.unif.uAvecTexture, o.tex ? 1 : 0);
      gl.activeTexture(gl.TEXTURE1);
      gl.bindTexture(gl.TEXTURE_2D, o.tex);
      this.attribut(P, 'aPos', o.b.pos, 3);
      this.attribut(P, 'aNor', o.b.nor, 3);
      this.attribut(P, 'aCol', o.b.col, 3);
      this.attribut(P, 'aUv', o.b.uv, 2);
      this.attribut(P, 'aMat', o.b.mat, 2);
      gl.drawArrays(gl.TRIANGLES, 0, o.n);
    }

    dessinerLignes(visibles, m) {
      const gl = this.gl, P = this.progLignes;
      gl.useProgram(P.p);
      gl.uniformMatrix4fv(P.unif.uVP, false, m);
      const montrerAretes = this.edges || this.style === 'cao';
      for (const o of visibles) {
        if (!montrerAretes || !o.b.aretes || o.info.noEdges) continue;
        const c = o === this.sel ? ARETE_CHOIX : this.style === 'cao' ? ARETE_CAO : this.edgeColor;
        gl.uniform4fv(P.unif.uCouleur, c);
        gl.uniform3fv(P.unif.uOff, o.off);
        this.attribut(P, 'aPos', o.b.aretes, 3);
        gl.drawArrays(gl.LINES, 0, o.nAretes);
      }
      for (const l of this.lignes) {
        if (l.hidden) continue;
        gl.uniform4fv(P.unif.uCouleur, l.rgba);
        gl.uniform3fv(P.unif.uOff, l.off);
        this.attribut(P, 'aPos', l.b, 3);
        gl.drawArrays(gl.LINES, 0, l.n);
      }
    }

    render() {
      if (this.detruit) return;
      this.sale = false;
      const gl = this.gl;
      C.bornerCible(this.cam, this.maxDist);
      this.resize();
      this.sale = false;
      const lumVP = this.ombres();
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport(0, 0, this.canvas.width, this.canvas.height);
      gl.clearColor(0, 0, 0, 0);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.enable(gl.DEPTH_TEST);
      gl.disable(gl.CULL_FACE);
      gl.enable(gl.BLEND);
      // Colour blends by the source's alpha; the canvas's own alpha composes as "over" (premultiplied
      // output), so a transparent object over an opaque one leaves the pixel opaque and darkens it
      // instead of letting the page's background show through.
      gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
      gl.depthMask(true);

      const m = this.matrix();
      const P = this.progSurface;
      gl.useProgram(P.p);
      gl.uniformMatrix4fv(P.unif.uVP, false, m);
      gl.uniformMatrix4fv(P.unif.uLumVP, false, lumVP || G3.camera.matrice(this.cam, 1));
      gl.uniform3fv(P.unif.uOeil, this.eye());
      gl.uniform3fv(P.unif.uL, this.lumiere());
      gl.uniform1f(P.unif.uFog, this.brume());
      gl.uniform1f(P.unif.uStyle, STYLES[this.style] ?? 0);
      gl.uniform1f(P.unif.uAvecOmbre, lumVP ? 1 : 0);
      gl.uniform1f(P.unif.uTexel, 1 / TAILLE_CARTE);
      gl.uniform1i(P.unif.uCarte, 0);
      gl.uniform1i(P.unif.uTexture, 1);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, lumVP ? this.carte.tex : null);

      const visibles = this.objs.filter((o) => o.visible && !(this.style === 'cao' && this.estFond(o)));
      for (const o of visibles) if (o.alpha >= 1) this.dessinerObjet(o);
      this.dessinerLignes(visibles, m);
      gl.useProgram(P.p);
      gl.depthMask(false);
      for (const o of visibles) if (o.alpha < 1) this.dessinerObjet(o);
      gl.depthMask(true);
      this.images++;
      if (this.onRender) this.onRender(this);
      this.apresRendu?.();
    }

    // ---- mouse ------------------------------------------------------------------------------------------

    position(e) {
      const r = this.canvas.getBoundingClientRect();
      return [e.clientX - r.left, e.clientY - r.top];
    }

    ecouter() {
      const c = this.canvas;
      this.ecouteurs = {
        mousedown: (e) => this.appui(e),
        mousemove: (e) => this.mouvement(e),
        mouseup: (e) => this.relache(e),
        wheel: (e) => this.molette(e),
        contextmenu: (e) => e.preventDefault(),
        mouseleave: () => this.survoler(null, null),
      };
      for (const [nom, f] of Object.entries(this.ecouteurs)) {
        const cible = nom === 'mousemove' || nom === 'mouseup' ? window : c;
        cible.addEventListener(nom, f, nom === 'wheel' ? { passive: false } : undefined);
      }
      if (typeof ResizeObserver === 'function') {
        this.observateur = new ResizeObserver(() => this.redraw());
        this.observateur.observe(c);
      }
    }

    appui(e) {
      const [x, y] = this.position(e);
      this.presse = { x, y, bouton: e.button, shift: e.shiftKey, cam: structuredClone(this.cam), bouge: false, glisse: null };
      if (e.button === 0 && this.onDrag) {
        const hit = this.pick(x, y);
        if (hit && hit.obj.info.draggable) {
          const inf = hit.obj.info;
          const plan = inf.dragPlane === 'z'
            ? { axe: 2, v: fini(inf.dragZ) ? inf.dragZ : hit.point[2] }
            : { axe: 1, v: fini(inf.dragY) ? inf.dragY : hit.point[1] };
          const depart = rayonPlan(this.ray(x, y), plan.axe, plan.v);
          if (depart) this.presse.glisse = { obj: hit.obj, plan, depart };
        }
      }
    }

    mouvement(e) {
      if (this.detruit) return;
      const [x, y] = this.position(e);
      const p = this.presse;
      if (!p) {
        if (e.target !== this.canvas) return;
        const hit = this.pick(x, y);
        this.survoler(hit ? hit.obj : null, [x, y]);
        return;
      }
      const dx = x - p.x, dy = y - p.y;
      if (!p.bouge && Math.abs(dx) + Math.abs(dy) <= SEUIL_GLISSER) return;
      p.bouge = true;
      if (p.glisse) {
        const g = p.glisse;
        const point = rayonPlan(this.ray(x, y), g.plan.axe, g.plan.v);
        if (!point) return;
        const d = V.sub(point, g.depart);
        const delta = g.plan.axe === 1 ? [d[0], 0, d[2]] : [d[0], d[1], 0];
        this.onDrag(g.obj, delta, point);
      } else if (p.bouton === 1 || p.bouton === 2 || p.shift) {
        this.cam.target = C.panoramique(p.cam, dx, dy, this.taille().h);
      } else if (p.bouton === 0) {
        Object.assign(this.cam, C.orbite(p.cam, dx, dy));
      }
      this.redraw();
    }

    relache(e) {
      const p = this.presse;
      this.presse = null;
      if (!p || this.detruit) return;
      if (p.bouge) {
        if (p.glisse && this.onDragEnd) this.onDragEnd(p.glisse.obj);
        return;
      }
      if (p.bouton !== 0) return;
      const [x, y] = this.position(e);
      const hit = this.pick(x, y);
      this.sel = hit ? hit.obj : null;
      this.redraw();
      if (this.onPick) this.onPick(hit ? hit.obj : null, hit, e);
    }

    survoler(obj, xy) {
      if (obj === this.hover) return;
      this.hover = obj;
      this.canvas.style.cursor = !obj ? 'grab' : obj.info.draggable ? 'move' : 'pointer';
      this.redraw();
      if (this.onHover) this.onHover(obj, xy);
    }

    molette(e) {
      e.preventDefault();
      const [x, y] = this.position(e);
      const hit = this.pick(x, y);
      let P = hit ? hit.point : null;
      if (!P) {
        const r = this.ray(x, y);
        const n = V.norm(V.sub(this.eye(), this.cam.target));
        const den = r ? V.dot(r.d, n) : 0;
        if (Math.abs(den) > 1e-9) P = V.add(r.o, V.mul(r.d, V.dot(V.sub(this.cam.target, r.o), n) / den));
      }
      Object.assign(this.cam, C.zoomMolette(this.cam, e.deltaY, P, this.minDist, this.maxDist));
      this.redraw();
    }

    // ---- images and end ---------------------------------------------------------------------------------

    /** The view as a data URL: PNG, or JPEG on white (with the dimension overlay) for "jpg". */
    snapshot(type = 'png') {
      this.render();
      if (type !== 'jpg' && !(this.cotes.length && this.style === 'cao')) return this.canvas.toDataURL('image/png');
      const c = document.createElement('canvas');
      c.width = this.canvas.width;
      c.height = this.canvas.height;
      const g = c.getContext('2d');
      g.fillStyle = '#ffffff';
      g.fillRect(0, 0, c.width, c.height);
      g.drawImage(this.canvas, 0, 0);
      if (this.calqueCotes) g.drawImage(this.calqueCotes, 0, 0, c.width, c.height);
      return type === 'jpg' ? c.toDataURL('image/jpeg', 0.92) : c.toDataURL('image/png');
    }

    /** Ends the frame loop, frees every GPU resource and releases the context itself. */
    destroy() {
      if (this.detruit) return;
      this.clear();
      this.detruit = true;
      cancelAnimationFrame(this.trame);
      const gl = this.gl;
      for (const P of [this.progSurface, this.progLignes, this.progProfondeur]) if (P) gl.deleteProgram(P.p);
      if (this.carte) {
        gl.deleteFramebuffer(this.carte.fb);
        gl.deleteRenderbuffer(this.carte.rb);
        gl.deleteTexture(this.carte.tex);
        this.carte = null;
      }
      for (const [nom, f] of Object.entries(this.ecouteurs)) {
        (nom === 'mousemove' || nom === 'mouseup' ? window : this.canvas).removeEventListener(nom, f);
      }
      this.observateur?.disconnect();
      this.calqueCotes?.remove();
      this.widget?.remove();
      gl.getExtension('WEBGL_lose_context')?.loseContext();
    }

    // The shell saves `camera` and calls `detruire`/`capture` on the live viewer of a tab.
    get camera() {
      return this.cam;
    }

    detruire() {
      this.destroy();
    }

    capture() {
      return this.snapshot('png');
    }
  }

  Object.assign(G3, { Viewer, labelCanvas, sauverImage: null });
})();
