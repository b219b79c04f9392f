'use strict';
/**
 * G3.SHADERS — the GLSL ES 1.00 sources of the viewer's three programs:
 * - `surface`: lit surfaces in three styles ("reel": linear colour, Blinn–Phong specular normalised by
 *   (e + 2) ÷ 8 with Schlick's Fresnel, hemispheric sky and ground ambient and reflection, fog, ACES
 *   filmic tone mapping fit; "cao": pale greys with a little of the colour; "simple": hemispheric ambient
 *   and Lambert), soft sun shadows from the shadow map by 16 Poisson-disc samples, texture, tint, alpha;
 * - `lignes`: edges and line sets in one colour, pulled towards the eye against z-fighting;
 * - `profondeur`: the depth seen from the sun, packed into the four 8-bit channels of a colour texture
 *   (WebGL 1 has no depth textures without an extension).
 */
(() => {
  const PRECISION = `#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
`;

  const SURFACE_VS = `
attribute vec3 aPos; attribute vec3 aNor; attribute vec3 aCol; attribute vec2 aUv; attribute vec2 aMat;
uniform mat4 uVP; uniform mat4 uLumVP; uniform vec3 uOff;
varying vec3 vPos; varying vec3 vNor; varying vec3 vCol; varying vec2 vUv; varying vec2 vMat; varying vec4 vLum;
void main() {
  vec3 p = aPos + uOff;
  vPos = p; vNor = aNor; vCol = aCol; vUv = aUv; vMat = aMat;
  vLum = uLumVP * vec4(p, 1.0);
  gl_Position = uVP * vec4(p, 1.0);
}`;

  const SURFACE_FS = `${PRECISION}
uniform float uStyle; // 0 reel, 1 cao, 2 simple
uniform vec3 uOeil; uniform vec3 uL; uniform float uFog;
uniform vec4 uTint; uniform float uAlpha; uniform float uUnlit;
uniform float uAvecOmbre; uniform sampler2D uCarte; uniform float uTexel;
uniform float uAvecTexture; uniform sampler2D uTexture;
varying vec3 vPos; varying vec3 vNor; varying vec3 vCol; varying vec2 vUv; varying vec2 vMat; varying vec4 vLum;

const vec3 CIEL = vec3(0.50, 0.58, 0.70);
const vec3 SOL = vec3(0.30, 0.27, 0.23);

float depaquet(vec4 c) { return dot(c, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }

float echantillon(vec3 p, vec2 o, float biais) {
  float d = depaquet(texture2D(uCarte, p.xy + o * 2.2 * uTexel));
  return p.z - biais <= d ? 1.0 : 0.0;
}

float eclaire(float nl) {
  vec3 p = vLum.xyz / vLum.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float b = 0.0012 + 0.0025 * (1.0 - nl);
  float s = 0.0;
  s += echantillon(p, vec2(-0.94, -0.40), b); s += echantillon(p, vec2(0.95, -0.77), b);
  s += echantillon(p, vec2(-0.09, -0.93), b); s += echantillon(p, vec2(0.34, 0.29), b);
  s += echantillon(p, vec2(-0.92, 0.46), b); s += echantillon(p, vec2(-0.82, 0.15), b);
  s += echantillon(p, vec2(-0.38, 0.28), b); s += echantillon(p, vec2(0.97, 0.76), b);
  s += echantillon(p, vec2(0.44, -0.97), b); s += echantillon(p, vec2(0.54, -0.47), b);
  s += echantillon(p, vec2(-0.26, -0.42), b); s += echantillon(p, vec2(-0.30, 0.92), b);
  s += echantillon(p, vec2(0.79, 0.19), b); s += echantillon(p, vec2(0.14, 0.62), b);
  s += echantillon(p, vec2(-0.71, -0.70), b); s += echantillon(p, vec2(0.03, 0.00), b);
  return s / 16.0;
}

vec3 cao(vec3 c, vec3 n) {
  float g = dot(c, vec3(0.299, 0.587, 0.114));
  vec3 k = mix(vec3(g), c, 0.22);
  k = mix(vec3(0.96), k, 0.30);
  float l = 0.70 + 0.22 * max(dot(n, normalize(vec3(0.35, 0.85, 0.45))), 0.0) + 0.08 * n.y;
  return k * l;
}

vec3 simple(vec3 c, vec3 n) {
  vec3 amb = mix(vec3(0.42, 0.40, 0.38), vec3(0.62, 0.66, 0.72), 0.5 + 0.5 * n.y);
  return (amb + 0.55 * max(dot(n, uL), 0.0)) * c;
}

vec3 aces(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }

vec3 reel(vec3 c, vec3 n, vec3 v) {
  vec3 lin = pow(c, vec3(2.2));
  lin = mix(vec3(dot(lin, vec3(0.2126, 0.7152, 0.0722))), lin, 0.8);
  float metal = vMat.x;
  float rugo = max(vMat.y, 0.04);
  float nl = max(dot(n, uL), 0.0);
  float sh = uAvecOmbre > 0.5 ? eclaire(nl) : 1.0;
  vec3 amb = mix(SOL, CIEL, 0.5 + 0.5 * n.y) * (0.55 + 0.15 * sh);
  vec3 f0 = mix(vec3(0.04), lin, metal);
  vec3 h = normalize(uL + v);
  float e = exp2(10.0 * (1.0 - rugo) + 1.0);
  float brillance = pow(max(dot(n, h), 0.0), e) * (e + 2.0) / 8.0;
  vec3 F = f0 + (1.0 - f0) * pow(1.0 - max(dot(v, h), 0.0), 5.0);
  vec3 diff = lin * (1.0 - metal);
  vec3 env = mix(SOL, CIEL, 0.5 + 0.5 * reflect(-v, n).y) * F * (1.0 - 0.7 * rugo);
  vec3 r = diff * amb * 0.85 + env * 0.45 + (diff * nl * 1.85 + F * brillance * nl * 1.7) * vec3(1.0, 0.97, 0.92) * sh;
  float brume = 1.0 - exp(-length(uOeil - vPos) * uFog);
  r = mix(r, CIEL * 0.95, brume);
  return pow(aces(r * 0.82), vec3(1.0 / 2.2));
}

void main() {
  vec3 n = normalize(vNor);
  vec3 v = normalize(uOeil - vPos);
  if (dot(n, v) < 0.0) n = -n;
  vec3 c = vCol;
  if (uAvecTexture > 0.5) {
    vec4 t = texture2D(uTexture, vUv);
    c = mix(c, t.rgb, t.a);
  }
  if (uUnlit < 0.5) {
    if (uStyle > 1.5) c = simple(c, n);
    else if (uStyle > 0.5) c = cao(c, n);
    else c = reel(c, n, v);
  }
  c = mix(c, uTint.rgb, uTint.a);
  gl_FragColor = vec4(c, uAlpha);
}`;

  const LIGNES_VS = `
attribute vec3 aPos; uniform mat4 uVP; uniform vec3 uOff;
void main() {
  gl_Position = uVP * vec4(aPos + uOff, 1.0);
  gl_Position.z -= 0.0004 * gl_Position.w;
}`;

  const LIGNES_FS = `${PRECISION}
uniform vec4 uCouleur;
void main() { gl_FragColor = uCouleur; }`;

  const PROFONDEUR_VS = `
attribute vec3 aPos; uniform mat4 uVP; uniform vec3 uOff;
void main() { gl_Position = uVP * vec4(aPos + uOff, 1.0); }`;

  const PROFONDEUR_FS = `${PRECISION}
void main() {
  vec4 c = fract(gl_FragCoord.z * vec4(1.0, 255.0, 65025.0, 16581375.0));
  c -= c.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
  gl_FragColor = c;
}`;

  G3.SHADERS = Object.freeze({
    surface: { vs: SURFACE_VS, fs: SURFACE_FS },
    lignes: { vs: LIGNES_VS, fs: LIGNES_FS },
    profondeur: { vs: PROFONDEUR_VS, fs: PROFONDEUR_FS },
  });
})();
