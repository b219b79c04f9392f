'use strict';
/**
 * G3.MB — the mesh builder: one instance collects one drawn object as flat arrays (three numbers per
 * vertex for positions `pos`, normals `nor` and colours `col`, two for texture coordinates `uv` and for
 * the material pair `mat` = metalness, roughness), plus edge segments `aretes` (pairs of points, three
 * numbers each). Every operation returns the builder, so calls chain.
 *
 * Also `G3.earcut`, the ear-clipping triangulation of a simple polygon, and `G3.MATERIAUX`, the
 * physically inspired materials (metalness, roughness) the builder tags vertices with.
 */
(() => {
  const { V, hex } = G3;

  const MATERIAUX = Object.freeze({
    peinture: [0.0, 0.55], metal: [0.85, 0.42], alu: [0.9, 0.32], acier: [0.8, 0.5], galva: [0.75, 0.55],
    verre: [0.0, 0.08], plastique: [0.0, 0.5], gaine: [0.0, 0.42], beton: [0.0, 0.92], sol: [0.0, 0.97],
    vegetal: [0.0, 0.85], cuivre: [0.95, 0.35], mat: [0.0, 0.75], tole: [0.55, 0.45],
  });

  const PASSES_MAX = 5000;

  /** Signed area of a polygon of [x, y] points (positive counter-clockwise). */
  function aire(points) {
    let s = 0;
    for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
      s += (points[j][0] - points[i][0]) * (points[j][1] + points[i][1]);
    }
    return s / 2;
  }

  const tourne = (a, b, c) => (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);

  /** Whether p lies inside triangle (a, b, c) given counter-clockwise, edges included. */
  const dansTriangle = (p, a, b, c) => tourne(a, b, p) >= 0 && tourne(b, c, p) >= 0 && tourne(c, a, p) >= 0;

  /**
   * Ear clipping: indices are taken counter-clockwise; repeatedly the first vertex whose corner turns
   * left and holds no other remaining vertex is cut off; at most 5,000 passes; the last three are emitted.
   * @param {number[][]} points [x, y] pairs @returns {number[]} triangle indices, three per triangle
   */
  function earcut(points) {
    const restants = points.map((_, i) => i);
    if (aire(points) < 0) restants.reverse();
    const sortie = [];
    for (let passe = 0; restants.length > 3 && passe < PASSES_MAX; passe++) {
      const n = restants.length;
      let oreille = -1;
      for (let k = 0; k < n && oreille < 0; k++) {
        const a = points[restants[(k + n - 1) % n]], b = points[restants[k]], c = points[restants[(k + 1) % n]];
        if (tourne(a, b, c) <= 0) continue;
        const autre = restants.some((r, m) => m !== k && m !== (k + n - 1) % n && m !== (k + 1) % n && dansTriangle(points[r], a, b, c));
        if (!autre) oreille = k;
      }
      if (oreille < 0) break;
      sortie.push(restants[(oreille + n - 1) % n], restants[oreille], restants[(oreille + 1) % n]);
      restants.splice(oreille, 1);
    }
    if (restants.length === 3) sortie.push(...restants);
    return sortie;
  }

  class MB {
    constructor() {
      this.pos = [];
      this.nor = [];
      this.col = [];
      this.uv = [];
      this.mat = [];
      this.aretes = [];
      this.materiauCourant = MATERIAUX.peinture;
    }

    /** @returns {number} vertex count */
    get n() {
      return this.pos.length / 3;
    }

    /** @param {string|number[]} nom a material name or a [metalness, roughness] pair */
    materiau(nom) {
      this.materiauCourant = Array.isArray(nom) ? nom : MATERIAUX[nom] || MATERIAUX.peinture;
      return this;
    }

    /** One vertex. */
    sommet(p, n, c, uv) {
      this.pos.push(p[0], p[1], p[2]);
      this.nor.push(n[0], n[1], n[2]);
      this.col.push(c[0], c[1], c[2]);
      this.uv.push(uv ? uv[0] : 0, uv ? uv[1] : 0);
      this.mat.push(this.materiauCourant[0], this.materiauCourant[1]);
      return this;
    }

    /** Triangle with its flat normal. */
    tri(a, b, c, couleur, uvA, uvB, uvC) {
      const n = V.norm(V.cross(V.sub(b, a), V.sub(c, a)));
      const k = hex(couleur);
      return this.sommet(a, n, k, uvA).sommet(b, n, k, uvB).sommet(c, n, k, uvC);
    }

    /** Triangle with one normal per vertex (smooth surfaces). */
    triLisse(a, b, c, na, nb, nc, couleur) {
      const k = hex(couleur);
      return this.sommet(a, na, k).sommet(b, nb, k).sommet(c, nc, k);
    }

    /** Quad a, b, c, d counter-clockwise seen from outside; with `uv`, the texture spans it. */
    quad(a, b, c, d, couleur, uv) {
      if (uv) return this.tri(a, b, c, couleur, [0, 1], [1, 1], [1, 0]).tri(a, c, d, couleur, [0, 1], [1, 0], [0, 0]);
      return this.tri(a, b, c, couleur).tri(a, c, d, couleur);
    }

    edge(a, b) {
      this.aretes.push(a[0], a[1], a[2], b[0], b[1], b[2]);
      return this;
    }

    /** Six faces and twelve edges of a box given by its eight corners (local order of `box`). */
    pave(k, couleur, options = {}) {
      const cols = options.cols || [];
      const faces = [
        [4, 5, 6, 7], // front +Z
        [1, 0, 3, 2], // back −Z
        [5, 1, 2, 6], // right +X
        [0, 4, 7, 3], // left −X
        [7, 6, 2, 3], // top +Y
        [0, 1, 5, 4], // bottom −Y
      ];
      faces.forEach(([a, b, c, d], i) => {
        if ((i === 4 && options.noTop) || (i === 5 && options.noBottom)) return;
        this.quad(k[a], k[b], k[c], k[d], cols[i] || couleur);
      });
      if (options.edges !== false) {
        for (const [a, b] of [[0, 1], [1, 2], [2, 3], [3, 0], [4, 5], [5, 6], [6, 7], [7, 4], [0, 4], [1, 5], [2, 6], [3, 7]]) {
          this.edge(k[a], k[b]);
        }
      }
      return this;
    }

    /** Axis-aligned box; per-face colours in options.cols (front, back, right, left, top, bottom). */
    box(x0, y0, z0, x1, y1, z1, couleur, options) {
      const k = [[x0, y0, z0], [x1, y0, z0], [x1, y1, z0], [x0, y1, z0], [x0, y0, z1], [x1, y0, z1], [x1, y1, z1], [x0, y1, z1]];
      return this.pave(k, couleur, options);
    }

    /** Box from its centre and half-sizes, turned by `angle` radians about Y. */
    obox(cx, cy, cz, hx, hy, hz, angle, couleur, options) {
      const co = Math.cos(angle), si = Math.sin(angle);
      const monde = (x, y, z) => [cx + x * co + z * si, cy + y, cz - x * si + z * co];
      const k = [[-1, -1, -1], [1, -1, -1], [1, 1, -1], [-1, 1, -1], [-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]]
        .map(([x, y, z]) => monde(x * hx, y * hy, z * hz));
      return this.pave(k, couleur, options);
    }

    /** Cylinder between two points with smooth normals; nothing for an axis shorter than 1e-6. */
    cyl(p0, p1, rayon, couleur, segments = 12, caps = true) {
      const axe = V.sub(p1, p0);
      if (V.len(axe) < 1e-6) return this;
      const w = V.norm(axe);
      const ref = Math.abs(w[1]) >= 0.9 ? [1, 0, 0] : [0, 1, 0];
      const u = V.norm(V.cross(w, ref));
      const v = V.cross(w, u);
      const cercle = [];
      for (let i = 0; i <= segments; i++) {
        const a = (i / segments) * Math.PI * 2;
        cercle.push(V.add(V.mul(u, Math.cos(a)), V.mul(v, Math.sin(a))));
      }
      for (let i = 0; i < segments; i++) {
        const n0 = cercle[i], n1 = cercle[i + 1];
        const a0 = V.add(p0, V.mul(n0, rayon)), a1 = V.add(p0, V.mul(n1, rayon));
        const b0 = V.add(p1, V.mul(n0, rayon)), b1 = V.add(p1, V.mul(n1, rayon));
        this.triLisse(a0, a1, b1, n0, n1, n1, couleur).triLisse(a0, b1, b0, n0, n1, n0, couleur);
        if (caps) {
          this.tri(p0, a1, a0, couleur);
          this.tri(p1, b0, b1, couleur);
        }
      }
      return this;
    }

    /** Sphere: latitude i/segments × π, longitude j/segments × 2π, radial normals. */
    sphere(centre, rayon, couleur, segments = 10) {
      const point = (i, j) => {
        const la = (i / segments) * Math.PI, lo = (j / segments) * Math.PI * 2;
        return [Math.sin(la) * Math.cos(lo), Math.cos(la), Math.sin(la) * Math.sin(lo)];
      };
      const p = (n) => V.add(centre, V.mul(n, rayon));
      for (let i = 0; i < segments; i++) {
        for (let j = 0; j < segments; j++) {
          const a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
          this.triLisse(p(a), p(b), p(c), a, b, c, couleur).triLisse(p(a), p(c), p(d), a, c, d, couleur);
        }
      }
      return this;
    }

    /** Uncapped cylinders along a path with a small sphere at every point (smooth bends). */
    tube(chemin, rayon, couleur, segments = 8) {
      for (let i = 0; i + 1 < chemin.length; i++) this.cyl(chemin[i], chemin[i + 1], rayon, couleur, segments, false);
      for (const p of chemin) this.sphere(p, rayon, couleur, 6);
      return this;
    }

    /** Flat disc as a triangle fan. */
    disc(centre, rayon, normale, couleur, segments = 20) {
      const w = V.norm(normale);
      const ref = Math.abs(w[1]) >= 0.9 ? [1, 0, 0] : [0, 1, 0];
      const u = V.norm(V.cross(w, ref));
      const v = V.cross(w, u);
      const bord = (i) => {
        const a = (i / segments) * Math.PI * 2;
        return V.add(centre, V.add(V.mul(u, Math.cos(a) * rayon), V.mul(v, Math.sin(a) * rayon)));
      };
      for (let i = 0; i < segments; i++) this.tri(centre, bord(i), bord(i + 1), couleur);
      return this;
    }

    /** Horizontal polygon at height y from (x, z) points; triangles face up unless `haut` is false. */
    poly(points, y, couleur, haut = true) {
      const idx = earcut(points);
      for (let i = 0; i + 2 < idx.length; i += 3) {
        const [a, b, c] = [idx[i], idx[i + 1], idx[i + 2]].map((k) => [points[k][0], y, points[k][1]]);
        const ny = V.cross(V.sub(b, a), V.sub(c, a))[1];
        if (haut !== false && ny < 0) this.tri(a, c, b, couleur);
        else this.tri(a, b, c, couleur);
      }
      return this;
    }

    /** Appends another builder (a builder without materials reads as "peinture"). */
    merge(autre) {
      ajouter(this.pos, autre.pos);
      ajouter(this.nor, autre.nor);
      ajouter(this.col, autre.col);
      ajouter(this.uv, autre.uv.length === autre.n * 2 ? autre.uv : new Array(autre.n * 2).fill(0));
      const mat = autre.mat && autre.mat.length === autre.n * 2 ? autre.mat : new Array(autre.n).fill(MATERIAUX.peinture).flat();
      ajouter(this.mat, mat);
      ajouter(this.aretes, autre.aretes);
      return this;
    }
  }

  /** Appends the numbers of `source` to `cible` (a loop: large meshes would overflow a spread call). */
  function ajouter(cible, source) {
    for (let i = 0; i < source.length; i++) cible.push(source[i]);
  }

  Object.assign(G3, { MB, earcut, MATERIAUX });
})();
