#include "commun/maths.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The double-double steps need each product rounded on its own: no contraction into fused multiply-adds
// (GCC does not contract in ISO C++ mode; clang would where the target has FMA).
#ifdef __clang__
#pragma clang fp contract(off)
#endif

namespace tessaro::maths {

namespace {

constexpr double infini = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::uint64_t bits(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

double depuisBits(std::uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

bool estNaN(double x) { return x != x; }
bool signe(double x) { return (bits(x) >> 63) != 0; }
// Biased exponent field (0 for zero and subnormals, 2047 for ∞ and NaN).
int exposant(double x) { return static_cast<int>((bits(x) >> 52) & 0x7ff); }
// 2^k for k in [−1022, 1023].
double deuxPuissance(int k) { return depuisBits(static_cast<std::uint64_t>(0x3ff + k) << 52); }

// x·2^k with a single rounding when the result is subnormal.
double multiplierDeuxPuissance(double x, int k) {
  if (k > 1023) {
    x *= deuxPuissance(1023);
    k -= 1023;
    if (k > 1023) k = 1023;
  } else if (k < -1022) {
    x *= deuxPuissance(-1022 + 53);  // exact: x is normal and stays so
    k += 1022 - 53;
    if (k < -1022) {
      x *= deuxPuissance(-1022);
      k += 1022;
      if (k < -1022) k = -1022;
    }
  }
  return x * deuxPuissance(k);
}

// Error-free transformations (Knuth two-sum, Dekker product with Veltkamp splitting).
struct Double2 {
  double hi, lo;
};

Double2 sommeRapide(double a, double b) {  // |a| ≥ |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

Double2 somme(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

Double2 couper(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

Double2 produit(double a, double b) {
  const double p = a * b;
  const Double2 x = couper(a), y = couper(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// ---- sine and cosine on [−π/4, π/4] (x + y, y a small tail), fdlibm minimax coefficients ----

double noyauSin(double x, double y) {
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (y == 0) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double noyauCos(double x, double y) {
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// ---- reduction of an angle to r = x − n·π/2, |r| ≤ π/4 (r = hi + lo) ----

struct Reduit {
  int n;  // quadrant, only n mod 4 matters
  double hi, lo;
};

// Cody–Waite with π/2 cut into 33-bit pieces: n·piece is exact for |n| < 2^20. n is x·2/π rounded to
// the nearest integer by adding and taking away 1.5·2^52 (exact IEEE steps, no libm rounding call).
inline Reduit reduireMoyen(double x) {
  constexpr double invPio2 = 0x1.45f306dc9c883p-1, versEntier = 0x1.8p52;
  constexpr double pio2_1 = 0x1.921fb54400000p+0, pio2_1t = 0x1.0b4611a626331p-34;
  constexpr double pio2_2 = 0x1.0b4611a600000p-34, pio2_2t = 0x1.3198a2e037073p-69;
  constexpr double pio2_3 = 0x1.3198a2e000000p-69, pio2_3t = 0x1.b839a252049c1p-104;
  const double fn = (x * invPio2 + versEntier) - versEntier;
  double r = x - fn * pio2_1;
  double w = fn * pio2_1t;
  double y = r - w;
  const int ex = exposant(x);
  if (ex - exposant(y) > 16) {  // cancellation: take the next 33 bits of π/2
    double t = r;
    w = fn * pio2_2;
    r = t - w;
    w = fn * pio2_2t - ((t - r) - w);
    y = r - w;
    if (ex - exposant(y) > 49) {
      t = r;
      w = fn * pio2_3;
      r = t - w;
      w = fn * pio2_3t - ((t - r) - w);
      y = r - w;
    }
  }
  return {static_cast<int>(fn), y, (r - y) - w};
}

// Bits of 2/π after the binary point, 32 at a time.
constexpr std::uint32_t deuxSurPi[40] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d};

// 64 bits of the little-endian number p[0..9) starting at bit `debut` (bits outside read as 0).
std::uint64_t bits64(const std::uint32_t* p, int debut) {
  std::uint64_t v = 0;
  for (int b = 63; b >= 0; --b) {
    const int i = debut + b;
    const std::uint64_t bit = (i >= 0 && i < 9 * 32) ? (p[i / 32] >> (i % 32)) & 1u : 0u;
    v = (v << 1) | bit;
  }
  return v;
}

// Payne–Hanek: x·2/π computed exactly enough from the bits of 2/π that matter for this exponent.
Reduit reduireGrand(double ax) {
  const std::uint64_t u = bits(ax);
  const int e = static_cast<int>((u >> 52) & 0x7ff) - 1075;  // ax = M·2^e
  const std::uint64_t M = (u & 0x000fffffffffffffull) | 0x0010000000000000ull;
  // Words whose product with M is a multiple of 4 drop out.
  const int i0 = e - 1 <= 0 ? 0 : (e - 1 + 31) / 32 - 1;
  std::uint32_t p[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::uint32_t m[2] = {static_cast<std::uint32_t>(M), static_cast<std::uint32_t>(M >> 32)};
  for (int a = 0; a < 2; ++a) {
    std::uint64_t retenue = 0;
    for (int k = 0; k < 7; ++k) {
      const std::uint64_t t = static_cast<std::uint64_t>(deuxSurPi[i0 + 6 - k]) * m[a] + p[k + a] + retenue;
      p[k + a] = static_cast<std::uint32_t>(t);
      retenue = t >> 32;
    }
    for (int k = 7 + a; k < 9 && retenue != 0; ++k) {
      const std::uint64_t t = static_cast<std::uint64_t>(p[k]) + retenue;
      p[k] = static_cast<std::uint32_t>(t);
      retenue = t >> 32;
    }
  }
  const int s = 32 * (i0 + 7) - e;  // binary point of x·2/π in p
  int n = static_cast<int>(bits64(p, s) & 3u);
  std::uint64_t f2 = bits64(p, s - 64), f1 = bits64(p, s - 128), f0 = bits64(p, s - 192);
  bool negatif = false;
  if (f2 >> 63) {  // fraction ≥ ½: take the next quadrant and the fraction 1 − f
    n = (n + 1) & 3;
    negatif = true;
    f0 = ~f0 + 1;
    f1 = ~f1 + (f0 == 0 ? 1 : 0);
    f2 = ~f2 + ((f0 == 0 && f1 == 0) ? 1 : 0);
  }
  int decalage = 0;
  while (decalage < 128 && (f2 >> 63) == 0) {
    f2 = (f2 << 1) | (f1 >> 63);
    f1 = (f1 << 1) | (f0 >> 63);
    f0 <<= 1;
    ++decalage;
  }
  const double fh = static_cast<double>(f2 >> 11) * multiplierDeuxPuissance(1.0, -53 - decalage);
  const double fl = static_cast<double>(((f2 & 0x7ffu) << 42) | (f1 >> 22)) *
                    multiplierDeuxPuissance(1.0, -106 - decalage);
  constexpr double pio2 = 0x1.921fb54442d18p+0, pio2Lo = 0x1.1a62633145c07p-54;
  const Double2 r = produit(fh, pio2);
  const Double2 t = sommeRapide(r.hi, r.lo + (fh * pio2Lo + fl * pio2));
  return negatif ? Reduit{n, -t.hi, -t.lo} : Reduit{n, t.hi, t.lo};
}

constexpr double pio4 = 0.785398163397448279;
constexpr double limiteMoyenne = 1647099.0;  // 2^20·π/2

Reduit reduire(double x) {
  if (std::fabs(x) < limiteMoyenne) return reduireMoyen(x);
  const Reduit r = reduireGrand(std::fabs(x));
  return x < 0 ? Reduit{-r.n, -r.hi, -r.lo} : r;
}

// sin(r + n·π/2) from the kernels.
inline double sinusQuadrant(int n, double hi, double lo) {
  switch (n & 3) {
    case 0: return noyauSin(hi, lo);
    case 1: return noyauCos(hi, lo);
    case 2: return -noyauSin(hi, lo);
    default: return -noyauCos(hi, lo);
  }
}

// sin(x + quart·π/2): sin for quart = 0, cos for quart = 1.
double sinusDecale(double x, int quart) {
  const double ax = std::fabs(x);
  if (ax <= pio4) return sinusQuadrant(quart, x, 0.0);
  if (ax < limiteMoyenne) {
    const Reduit r = reduireMoyen(x);
    return sinusQuadrant(r.n + quart, r.hi, r.lo);
  }
  if (exposant(x) == 0x7ff) return x - x;
  const Reduit r = reduire(x);
  return sinusQuadrant(r.n + quart, r.hi, r.lo);
}

// ---- arctangent ----

// fdlibm's method: x brought near 0, 0.5, 1, 1.5 or ∞ (atan of each known to double-double) and a
// minimax polynomial in x² on the rest.
double atanPositif(double x) {  // x ≥ 0, finite
  constexpr double atanHi[4] = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1, 0x1.f730bd281f69bp-1,
                                0x1.921fb54442d18p+0};
  constexpr double atanLo[4] = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55, 0x1.007887af0cbbdp-56,
                                0x1.1a62633145c07p-54};
  constexpr double aT[11] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01,
                             1.42857142725034663711e-01,  -1.11111104054623557880e-01,
                             9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                             6.66107313738753120669e-02,  -5.83357013379057348645e-02,
                             4.97687799461593236017e-02,  -3.65315727442169155270e-02,
                             1.62858201153657823623e-02};
  if (x >= 0x1p66) return atanHi[3] + atanLo[3];
  int id;
  if (x < 0.4375) {
    if (x < 0x1p-27) return x;
    id = -1;
  } else if (x < 1.1875) {
    if (x < 0.6875) {
      id = 0;
      x = (2.0 * x - 1.0) / (2.0 + x);
    } else {
      id = 1;
      x = (x - 1.0) / (x + 1.0);
    }
  } else if (x < 2.4375) {
    id = 2;
    x = (x - 1.5) / (1.0 + 1.5 * x);
  } else {
    id = 3;
    x = -1.0 / x;
  }
  const double z = x * x;
  const double w = z * z;
  const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
  const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
  if (id < 0) return x - x * (s1 + s2);
  return atanHi[id] - ((x * (s1 + s2) - atanLo[id]) - x);
}

// ---- logarithm: x = 2^k·m, m in [√2/2, √2), f = m − 1 ----

struct Mantisse {
  int k;
  double f;
  std::uint64_t bitsZ;  // the bits of z = 1 + f
};

Mantisse decomposer(double x) {  // x > 0, finite
  int k = 0;
  if (exposant(x) == 0) {  // subnormal
    x *= 0x1p54;
    k -= 54;
  }
  std::uint64_t u = bits(x);
  std::uint32_t hx = static_cast<std::uint32_t>(u >> 32);
  hx += 0x3ff00000 - 0x3fe6a09e;
  k += static_cast<int>(hx >> 20) - 0x3ff;
  hx = (hx & 0x000fffff) + 0x3fe6a09e;
  u = (static_cast<std::uint64_t>(hx) << 32) | (u & 0xffffffffu);
  return {k, depuisBits(u) - 1.0, u};
}

constexpr double ln2Hi = 0x1.62e42fee00000p-1, ln2Lo = 0x1.a39ef35793c76p-33;

// Centres c = 1/invc near i/128, i = 91…181, for log: invc, c = chi + clo and log c = logHi + logLo,
// logHi a multiple of 2^-32 so that k·ln2Hi + logHi is exact.
struct CentreLog {
  double invc, chi, clo, logHi, logLo;
};
constexpr int premierCentre = 91;
constexpr CentreLog centresLog[91] = {
    {0x1.6816816816817p+0, 0x1.6c00000000000p-1, -0x1.ffdffffffffffp-55, -0x1.5d5bddf400000p-2, -0x1.95f310eafbaddp-34},
    {0x1.642c8590b2164p+0, 0x1.7000000000000p-1, 0x1.7000000000000p-56, -0x1.522ae07400000p-2, 0x1.d70a2c7bf4d9cp-36},
    {0x1.6058160581606p+0, 0x1.73fffffffffffp-1, 0x1.e940000000001p-55, -0x1.4718dc2800000p-2, 0x1.c77c7138259f6p-35},
    {0x1.5c9882b931057p+0, 0x1.7800000000000p-1, 0x1.4900000000000p-56, -0x1.3c25277400000p-2, 0x1.99cf975693f28p-35},
    {0x1.58ed2308158edp+0, 0x1.7c00000000000p-1, 0x1.34c0000000000p-56, -0x1.314f1e1c00000p-2, -0x1.35ce348a59bd8p-34},
    {0x1.5555555555555p+0, 0x1.8000000000000p-1, 0x1.8000000000000p-55, -0x1.2696211400000p-2, 0x1.648dd0f882913p-35},
    {0x1.51d07eae2f815p+0, 0x1.8400000000000p-1, 0x1.0ac0000000000p-56, -0x1.1bf9963400000p-2, -0x1.a6b9485aa28f8p-34},
    {0x1.4e5e0a72f0539p+0, 0x1.8800000000001p-1, -0x1.cc7ffffffffffp-55, -0x1.1178e82400000p-2, 0x1.81b8591cc74bep-34},
    {0x1.4afd6a052bf5bp+0, 0x1.8bfffffffffffp-1, 0x1.a1a0000000001p-55, -0x1.0713860400000p-2, -0x1.ab0c7f6d8b76ap-35},
    {0x1.47ae147ae147bp+0, 0x1.9000000000000p-1, -0x1.2c00000000000p-56, -0x1.f991c6c800000p-3, -0x1.9d9bd1ecca0cep-34},
    {0x1.446f86562d9fbp+0, 0x1.9400000000000p-1, -0x1.6180000000000p-57, -0x1.e530f00000000p-3, 0x1.8efed7dd89fbep-35},
    {0x1.4141414141414p+0, 0x1.9800000000000p-1, 0x1.9800000000000p-57, -0x1.d1037f2800000p-3, 0x1.aa18527e75b6fp-35},
    {0x1.3e22cbce4a902p+0, 0x1.9c00000000001p-1, -0x1.7c3ffffffffffp-55, -0x1.bd08738000000p-3, -0x1.dec54f774d57ep-34},
    {0x1.3b13b13b13b14p+0, 0x1.a000000000000p-1, -0x1.a000000000000p-55, -0x1.a93ed3c800000p-3, -0x1.5b3cade57d4efp-36},
    {0x1.3813813813814p+0, 0x1.a3fffffffffffp-1, 0x1.5580000000001p-55, -0x1.95a5add000000p-3, 0x1.1fcfb3af4ebe0p-36},
    {0x1.3521cfb2b78c1p+0, 0x1.a800000000000p-1, 0x1.2380000000000p-55, -0x1.823c165800000p-3, 0x1.72e1fd24659cep-34},
    {0x1.323e34a2b10bfp+0, 0x1.ac00000000001p-1, -0x1.c0dffffffffffp-55, -0x1.6f0128b800000p-3, 0x1.52a8e26f2ce11p-36},
    {0x1.2f684bda12f68p+0, 0x1.b000000000000p-1, 0x1.b000000000000p-55, -0x1.5bf406b800000p-3, 0x1.5e128023eb68ap-34},
    {0x1.2c9fb4d812ca0p+0, 0x1.b400000000000p-1, -0x1.b400000000000p-55, -0x1.4913d83000000p-3, -0x1.9dab16f2a9fb7p-34},
    {0x1.29e4129e4129ep+0, 0x1.b800000000000p-1, 0x1.8100000000000p-55, -0x1.365fcb0000000p-3, -0x1.590146fa8234bp-35},
    {0x1.27350b8812735p+0, 0x1.bc00000000000p-1, 0x1.1580000000000p-57, -0x1.23d712a800000p-3, 0x1.b1eff55c702c2p-34},
    {0x1.2492492492492p+0, 0x1.c000000000000p-1, 0x1.c000000000000p-55, -0x1.1178e82000000p-3, -0x1.3f23cef19c5a1p-34},
    {0x1.21fb78121fb78p+0, 0x1.c400000000000p-1, 0x1.c400000000000p-57, -0x1.fe8913a000000p-4, 0x1.2154db593e843p-35},
    {0x1.1f7047dc11f70p+0, 0x1.c800000000000p-1, 0x1.c800000000000p-55, -0x1.da72764000000p-4, 0x1.eee586bfe058fp-34},
    {0x1.1cf06ada2811dp+0, 0x1.cc00000000000p-1, -0x1.9280000000000p-57, -0x1.b6ac88e000000p-4, 0x1.4a938d002bf77p-34},
    {0x1.1a7b9611a7b96p+0, 0x1.d000000000000p-1, 0x1.d000000000000p-57, -0x1.9335e5d000000p-4, -0x1.65261eb8757a9p-34},
    {0x1.1811811811812p+0, 0x1.d3fffffffffffp-1, 0x1.5f80000000003p-56, -0x1.700d30b000000p-4, 0x1.53f17cb92b311p-36},
    {0x1.15b1e5f75270dp+0, 0x1.d800000000000p-1, 0x1.d800000000000p-59, -0x1.4d3115d000000p-4, -0x1.03f560ed3e859p-35},
    {0x1.135c81135c811p+0, 0x1.dc00000000000p-1, 0x1.73e0000000000p-55, -0x1.2aa04a4000000p-4, -0x1.1c5e85aea2c73p-34},
    {0x1.1111111111111p+0, 0x1.e000000000000p-1, 0x1.e000000000000p-57, -0x1.08598b6000000p-4, 0x1.8717e9dd70099p-34},
    {0x1.0ecf56be69c90p+0, 0x1.e400000000000p-1, -0x1.e400000000000p-56, -0x1.ccb73ce000000p-5, 0x1.126983c91f60ap-36},
    {0x1.0c9714fbcda3bp+0, 0x1.e800000000000p-1, -0x1.c980000000000p-55, -0x1.894aa14000000p-5, -0x1.3f66956a2fa5ep-34},
    {0x1.0a6810a6810a7p+0, 0x1.ebfffffffffffp-1, 0x1.5880000000007p-57, -0x1.466aed4000000p-5, -0x1.6f1fc66452101p-36},
    {0x1.0842108421084p+0, 0x1.f000000000000p-1, 0x1.f000000000000p-56, -0x1.0415d8a000000p-5, 0x1.8bbbf8fe8c38ap-37},
    {0x1.0624dd2f1a9fcp+0, 0x1.f400000000000p-1, -0x1.7700000000000p-56, -0x1.8492528000000p-6, -0x1.919589173697dp-35},
    {0x1.0410410410410p+0, 0x1.f800000000000p-1, 0x1.f800000000000p-55, -0x1.0205658000000p-6, -0x1.26b06e93e4742p-35},
    {0x1.0204081020408p+0, 0x1.fc00000000000p-1, 0x1.fc00000000000p-57, -0x1.0101578000000p-7, 0x1.3b90cb6b999d3p-34},
    {0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.fc07f01fc07f0p-1, 0x1.0200000000000p+0, 0x1.0200000000000p-56, 0x1.fe02a70000000p-8, -0x1.3be619c0f225cp-34},
    {0x1.f81f81f81f820p-1, 0x1.0400000000000p+0, -0x1.0400000000000p-54, 0x1.fc0a8b0000000p-7, 0x1.f807879f3db4fp-36},
    {0x1.f44659e4a4271p-1, 0x1.0600000000000p+0, 0x1.7070000000000p-55, 0x1.7b91b08000000p-6, -0x1.5276d0b6c055ap-37},
    {0x1.f07c1f07c1f08p-1, 0x1.0800000000000p+0, -0x1.0800000000000p-55, 0x1.f829b10000000p-6, -0x1.87cd07b30703fp-34},
    {0x1.ecc07b301ecc0p-1, 0x1.0a00000000000p+0, 0x1.0a00000000000p-54, 0x1.39e87ba000000p-5, -0x1.429856fea4dfdp-41},
    {0x1.e9131abf0b767p-1, 0x1.0c00000000000p+0, 0x1.7080000000000p-56, 0x1.77458f6000000p-5, 0x1.96e7f831a7951p-36},
    {0x1.e573ac901e574p-1, 0x1.0e00000000000p+0, -0x1.7340000000000p-55, 0x1.b42dd72000000p-5, -0x1.cd1c8d7ae5d67p-34},
    {0x1.e1e1e1e1e1e1ep-1, 0x1.1000000000000p+0, 0x1.1000000000000p-56, 0x1.f0a30c0000000p-5, 0x1.162a8617cc971p-37},
    {0x1.de5d6e3f8868ap-1, 0x1.1200000000000p+0, 0x1.4560000000000p-55, 0x1.16536ef000000p-4, -0x1.721472de768fap-34},
    {0x1.dae6076b981dbp-1, 0x1.1400000000000p+0, -0x1.e300000000000p-57, 0x1.341d796000000p-4, 0x1.bd1cfb2998376p-36},
    {0x1.d77b654b82c34p-1, 0x1.1600000000000p+0, -0x1.04a0000000000p-54, 0x1.51b073f000000p-4, 0x1.860eea49e39a2p-38},
    {0x1.d41d41d41d41dp-1, 0x1.1800000000000p+0, 0x1.3b00000000000p-55, 0x1.6f0d28b000000p-4, -0x1.a94b2241b6646p-36},
    {0x1.d0cb58f6ec074p-1, 0x1.1a00000000000p+0, 0x1.ed80000000000p-56, 0x1.8c345d6000000p-4, 0x1.8cd915ad65a15p-35},
    {0x1.cd85689039b0bp-1, 0x1.1c00000000000p+0, -0x1.cd80000000000p-56, 0x1.a926d3a000000p-4, 0x1.2b5587142f48bp-34},
    {0x1.ca4b3055ee191p-1, 0x1.1e00000000000p+0, 0x1.1e00000000000p-60, 0x1.c5e548f000000p-4, 0x1.6f1d0c97585fcp-34},
    {0x1.c71c71c71c71cp-1, 0x1.2000000000000p+0, 0x1.2000000000000p-54, 0x1.e27076e000000p-4, 0x1.57974f4f54400p-35},
    {0x1.c3f8f01c3f8f0p-1, 0x1.2200000000000p+0, 0x1.2200000000000p-56, 0x1.fec9132000000p-4, -0x1.20aa22ae8d733p-35},
    {0x1.c0e070381c0e0p-1, 0x1.2400000000000p+0, 0x1.2400000000000p-54, 0x1.0d77e7d000000p-3, -0x1.7b8d24cb44743p-34},
    {0x1.bdd2b899406f7p-1, 0x1.2600000000000p+0, 0x1.8b10000000000p-55, 0x1.1b72ad5000000p-3, 0x1.7b3d0c0830234p-34},
    {0x1.bacf914c1bad0p-1, 0x1.2800000000000p+0, -0x1.2800000000000p-54, 0x1.29552f8000000p-3, 0x1.ff5214c05dc71p-35},
    {0x1.b7d6c3dda338bp-1, 0x1.2a00000000000p+0, 0x1.d1a0000000000p-56, 0x1.371fc20000000p-3, 0x1.e8f7503cd96c5p-35},
    {0x1.b4e81b4e81b4fp-1, 0x1.2c00000000000p+0, -0x1.5ae0000000000p-54, 0x1.44d2b6d000000p-3, -0x1.a4171f4161358p-34},
    {0x1.b2036406c80d9p-1, 0x1.2e00000000000p+0, 0x1.2e00000000000p-60, 0x1.526e5e3800000p-3, 0x1.0da1bd57200ebp-34},
    {0x1.af286bca1af28p-1, 0x1.3000000000000p+0, 0x1.3000000000000p-54, 0x1.5ff3070800000p-3, 0x1.3c9eae439f105p-34},
    {0x1.ac5701ac5701bp-1, 0x1.3200000000000p+0, -0x1.4eb0000000000p-55, 0x1.6d60fe7000000p-3, 0x1.9d21b7554765cp-35},
    {0x1.a98ef606a63bep-1, 0x1.3400000000000p+0, -0x1.6dc0000000000p-54, 0x1.7ab8902000000p-3, 0x1.0d906bbe36b2dp-35},
    {0x1.a6d01a6d01a6dp-1, 0x1.3600000000000p+0, 0x1.3600000000000p-60, 0x1.87fa065000000p-3, 0x1.064884c100481p-34},
    {0x1.a41a41a41a41ap-1, 0x1.3800000000000p+0, 0x1.8600000000000p-55, 0x1.9525a9d000000p-3, -0x1.75294937d9f16p-36},
    {0x1.a16d3f97a4b02p-1, 0x1.3a00000000000p+0, -0x1.1c90000000000p-54, 0x1.a23bc20000000p-3, -0x1.d4a9eb6c8ee50p-35},
    {0x1.9ec8e951033d9p-1, 0x1.3c00000000000p+0, 0x1.6380000000000p-56, 0x1.af3c94e800000p-3, 0x1.7fe6d19cc0327p-40},
    {0x1.9c2d14ee4a102p-1, 0x1.3e00000000000p+0, -0x1.3410000000000p-54, 0x1.bc28674000000p-3, 0x1.6c66a1cfce745p-34},
    {0x1.999999999999ap-1, 0x1.4000000000000p+0, -0x1.4000000000000p-54, 0x1.c8ff7c7800000p-3, 0x1.a9a1fac25d81fp-35},
    {0x1.970e4f80cb872p-1, 0x1.4200000000000p+0, 0x1.8870000000000p-54, 0x1.d5c216b800000p-3, -0x1.822361a37794dp-34},
    {0x1.948b0fcd6e9e0p-1, 0x1.4400000000000p+0, 0x1.4400000000000p-54, 0x1.e27076e000000p-3, 0x1.57973f4f54400p-34},
    {0x1.920fb49d0e229p-1, 0x1.4600000000000p+0, -0x1.1310000000000p-55, 0x1.ef0adcc000000p-3, -0x1.1d36542f390d6p-34},
    {0x1.8f9c18f9c18fap-1, 0x1.4800000000000p+0, -0x1.9a00000000000p-55, 0x1.fb9186d800000p-3, -0x1.0e0eb59555ccap-34},
    {0x1.8d3018d3018d3p-1, 0x1.4a00000000000p+0, 0x1.4a00000000000p-60, 0x1.0402594c00000p-2, -0x1.65f7e423b085fp-35},
    {0x1.8acb90f6bf3aap-1, 0x1.4c00000000000p+0, -0x1.3740000000000p-54, 0x1.0a324e2800000p-2, -0x1.8de3b211810c0p-35},
    {0x1.886e5f0abb04ap-1, 0x1.4e00000000000p+0, -0x1.6d50000000000p-54, 0x1.1058bf9c00000p-2, -0x1.1b52bff605f55p-34},
    {0x1.8618618618618p-1, 0x1.5000000000000p+0, 0x1.5000000000000p-54, 0x1.1675cabc00000p-2, -0x1.459f0fc63382bp-34},
    {0x1.83c977ab2beddp-1, 0x1.5200000000000p+0, 0x1.1d30000000000p-55, 0x1.1c898c1800000p-2, -0x1.666049839718bp-34},
    {0x1.8181818181818p-1, 0x1.5400000000000p+0, 0x1.5400000000000p-56, 0x1.22941fbc00000p-2, 0x1.ef2cbc4850a7bp-35},
    {0x1.7f405fd017f40p-1, 0x1.5600000000000p+0, 0x1.5600000000000p-54, 0x1.2895a13c00000p-2, 0x1.e86a45eb49305p-34},
    {0x1.7d05f417d05f4p-1, 0x1.5800000000000p+0, 0x1.5800000000000p-56, 0x1.2e8e2bb000000p-2, -0x1.ee2cf23d336e5p-34},
    {0x1.7ad2208e0ecc3p-1, 0x1.5a00000000000p+0, 0x1.3428000000000p-54, 0x1.347dd9a800000p-2, 0x1.87d55ba456750p-34},
    {0x1.78a4c8178a4c8p-1, 0x1.5c00000000000p+0, 0x1.5c00000000000p-56, 0x1.3a64c55800000p-2, -0x1.6ba15f8d0ca33p-34},
    {0x1.767dce434a9b1p-1, 0x1.5e00000000000p+0, 0x1.5e00000000000p-60, 0x1.4043086800000p-2, 0x1.a9f8f043049f8p-36},
    {0x1.745d1745d1746p-1, 0x1.6000000000000p+0, -0x1.6000000000000p-55, 0x1.4618bc2000000p-2, 0x1.c5ec1fd0b7b38p-34},
    {0x1.724287f46debcp-1, 0x1.6200000000000p+0, 0x1.6200000000000p-58, 0x1.4be5f95800000p-2, -0x1.10ebe2966cd6cp-35},
    {0x1.702e05c0b8170p-1, 0x1.6400000000000p+0, 0x1.6400000000000p-55, 0x1.51aad87400000p-2, -0x1.207d27636c29fp-34},
    {0x1.6e1f76b4337c7p-1, 0x1.6600000000000p+0, -0x1.9df0000000000p-55, 0x1.5767717400000p-2, 0x1.569af026adb28p-36},
    {0x1.6c16c16c16c17p-1, 0x1.6800000000000p+0, -0x1.ef00000000000p-55, 0x1.5d1bdbf400000p-2, 0x1.809c9a08d8e0fp-34},
    {0x1.6a13cd1537290p-1, 0x1.6a00000000000p+0, 0x1.0f80000000000p-54, 0x1.62c82f2c00000p-2, -0x1.8e1a842428375p-36}};

// log(2^k·z) + c, z = 1 + f in [√2/2, √2), c a small correction added before the last rounding.
// log z = log cᵢ + log(1 + r), cᵢ the nearest of the table's centres and r = (z − cᵢ)/cᵢ, |r| < 2^-7.4,
// computed without division: z − chi is exact (Sterbenz). log(1 + r) by its Taylor series to r^8
// (truncation below 2^-63 relative).
double logarithme(Mantisse m, double c) {
  const double z = 1.0 + m.f;
  // i = round(128·z) from the bits of z (shorter latency than a conversion): z in [1, √2) or [√2/2, 1).
  const std::uint64_t mantisse = m.bitsZ & 0x000fffffffffffffull;
  const int i = (m.bitsZ >> 52) == 0x3ff ? 128 + static_cast<int>(((mantisse >> 44) + 1) >> 1)
                                         : 64 + static_cast<int>(((mantisse >> 45) + 1) >> 1);
  const CentreLog& t = centresLog[i - premierCentre];
  const double r = ((z - t.chi) - t.clo) * t.invc;
  const double dk = m.k;
  const double w = dk * ln2Hi + t.logHi;  // exact: both are multiples of 2^-32 below 2^11
  const double hi = w + r;                  // |w| ≥ |r| unless w = 0: the error below is exact
  const double erreur = (w - hi) + r;
  const double r2 = r * r;
  const double queue =
      -0.5 * r2 + r * r2 * (1.0 / 3 - 0.25 * r + r2 * (0.2 - r * (1.0 / 6) + r2 * (1.0 / 7 - 0.125 * r)));
  return hi + ((erreur + (dk * ln2Lo + t.logLo)) + (queue + c));
}

// log x as a double-double, good to about 2^-100 relative, for pow: log(1 + f) = 2·atanh(s), s = f/(2 + f).
Double2 logarithmeDouble(double x) {
  const Mantisse m = decomposer(x);
  const Double2 d = somme(2.0, m.f);
  const double sHi = m.f / d.hi;
  const Double2 p = produit(sHi, d.hi);
  const double sLo = (((m.f - p.hi) - p.lo) - sHi * d.lo) / d.hi;
  // 2s³/3 with a double-double product (it carries most of the rounding), then 2s·(z²/5 + … + z^12/25):
  // |s| ≤ 0.172, so z^13 < 2^-65.
  const Double2 z = produit(sHi, sHi);
  const Double2 s3 = produit(sHi, z.hi);
  constexpr double deuxTiersHi = 0x1.5555555555555p-1, deuxTiersLo = 0x1.5555555555555p-55;
  const Double2 t1 = produit(s3.hi, deuxTiersHi);
  const double terme3 = t1.lo + (s3.lo + sHi * z.lo) * deuxTiersHi + s3.hi * deuxTiersLo;
  double q = 1.0 / 25;
  for (int n = 11; n >= 2; --n) q = 1.0 / (2 * n + 1) + z.hi * q;
  const double queue = terme3 + 2.0 * sHi * z.hi * z.hi * q + 2.0 * sLo * (1.0 + z.hi);
  const double dk = m.k;
  const Double2 a = somme(dk * ln2Hi, 2.0 * sHi);
  const Double2 b = somme(a.hi, t1.hi);
  return sommeRapide(b.hi, b.lo + a.lo + (dk * ln2Lo + queue));
}

// 2^(j/128) for j = 0…127 as hi + lo (exp's table).
constexpr Double2 deuxPuissanceFraction[128] = {
    {0x1.0000000000000p+0, 0x0.0p+0}, {0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56}, {0x1.04315e86e7f85p+0, -0x1.0a31c1977c96ep-54},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55}, {0x1.0706b29ddf6dep+0, -0x1.c91dfe2b13c27p-55},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57}, {0x1.09e3ecac6f383p+0, 0x1.1487818316136p-54},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54}, {0x1.0cc922b7247f7p+0, 0x1.01edc16e24f71p-54},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59}, {0x1.0fb66affed31bp+0, -0x1.b9bedc44ebd7bp-57},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54}, {0x1.12abdc06c31ccp+0, -0x1.1b514b36ca5c7p-58},
    {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54}, {0x1.15a98c8a58e51p+0, 0x1.2406ab9eeab0ap-55},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55}, {0x1.18af9388c8deap+0, -0x1.11023d1970f6cp-54},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55}, {0x1.1bbe084045cd4p+0, -0x1.95386352ef607p-54},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54}, {0x1.1ed5022fcd91dp+0, -0x1.1df98027bb78cp-54},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55}, {0x1.21f49917ddc96p+0, 0x1.2a97e9494a5eep-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54}, {0x1.251ce4fb2a63fp+0, 0x1.ac155bef4f4a4p-55},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55}, {0x1.284dfe1f56381p+0, -0x1.a4c3a8c3f0d7ep-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55}, {0x1.2b87fd0dad990p+0, -0x1.10adcd6381aa4p-59},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54}, {0x1.2ecafa93e2f56p+0, 0x1.1ca0f45d52383p-56},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55}, {0x1.32170fc4cd831p+0, 0x1.a9ce78e18047cp-55},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54}, {0x1.356c55f929ff1p+0, -0x1.b5cee5c4e4628p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54}, {0x1.38cae6d05d866p+0, -0x1.e958d3c9904bdp-54},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56}, {0x1.3c32dc313a8e5p+0, -0x1.efff8375d29c3p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55}, {0x1.3fa4504ac801cp+0, -0x1.7d023f956f9f3p-54},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58}, {0x1.431f5d950a897p+0, -0x1.1c7dde35f7999p-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59}, {0x1.46a41ed1d0057p+0, 0x1.c944bd1648a76p-54},
    {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56}, {0x1.4a32af0d7d3dep+0, 0x1.9cb62f3d1be56p-54},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56}, {0x1.4dcb299fddd0dp+0, 0x1.8ecdbbc6a7833p-54},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54}, {0x1.516daa2cf6642p+0, -0x1.f768569bd93efp-55},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55}, {0x1.551a4ca5d920fp+0, -0x1.d689cefede59bp-55},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54}, {0x1.58d12d497c7fdp+0, 0x1.295e15b9a1de8p-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54}, {0x1.5c9268a5946b7p+0, 0x1.c4b1b816986a2p-60},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54}, {0x1.605e1b976dc09p+0, -0x1.3e2429b56de47p-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54}, {0x1.6434634ccc320p+0, -0x1.c483c759d8933p-55},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54}, {0x1.68155d44ca973p+0, 0x1.038ae44f73e65p-57},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54}, {0x1.6c012750bdabfp+0, -0x1.2895667ff0b0dp-56},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57}, {0x1.6ff7df9519484p+0, -0x1.83c0f25860ef6p-55},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55}, {0x1.73f9a48a58174p+0, -0x1.0a8d96c65d53cp-54},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54}, {0x1.780694fde5d3fp+0, 0x1.866b80a02162dp-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55}, {0x1.7c1ed0130c132p+0, 0x1.f124cd1164dd6p-54},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56}, {0x1.80427543e1a12p+0, -0x1.27c86626d972bp-54},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54}, {0x1.8471a4623c7adp+0, -0x1.8d684a341cdfbp-55},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54}, {0x1.88ac7d98a6699p+0, 0x1.994c2f37cb53ap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54}, {0x1.8cf3216b5448cp+0, -0x1.0d55e32e9e3aap-56},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55}, {0x1.9145b0b91ffc6p+0, -0x1.dd6792e582524p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57}, {0x1.95a44cbc8520fp+0, -0x1.64b7c96a5f039p-56},
    {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54}, {0x1.9a0f170ca07bap+0, -0x1.173bd91cee632p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56}, {0x1.9e86319e32323p+0, 0x1.824ca78e64c6ep-56},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54}, {0x1.a309bec4a2d33p+0, 0x1.6305c7ddc36abp-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54}, {0x1.a799e1330b358p+0, 0x1.bcb7ecac563c7p-54},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54}, {0x1.ac36bbfd3f37ap+0, -0x1.f9234cae76cd0p-55},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54}, {0x1.b0e07298db666p+0, -0x1.bdef54c80e425p-54},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57}, {0x1.b59728de5593ap+0, -0x1.c71dfbbba6de3p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56}, {0x1.ba5b030a1064ap+0, -0x1.efcd30e54292ep-54},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55}, {0x1.bf2c25bd71e09p+0, -0x1.efdca3f6b9c73p-54},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55}, {0x1.c40ab5fffd07ap+0, 0x1.b4537e083c60ap-54},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54}, {0x1.c8f6d9406e7b5p+0, 0x1.1acbc48805c44p-56},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56}, {0x1.cdf0b555dc3fap+0, -0x1.dd83b53829d72p-55},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54}, {0x1.d2f87080d89f2p+0, -0x1.d487b719d8578p-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55}, {0x1.d80e316c98398p+0, -0x1.11ec18beddfe8p-54},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54}, {0x1.dd321f301b460p+0, 0x1.2da5778f018c3p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54}, {0x1.e264614f5a129p+0, -0x1.7b627817a1496p-54},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55}, {0x1.e7a51fbc74c83p+0, 0x1.2d522ca0c8de2p-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54}, {0x1.ecf482d8e67f1p+0, -0x1.c93f3b411ad8cp-54},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54}, {0x1.f252b376bba97p+0, 0x1.3a1a5bf0d8e43p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54}, {0x1.f7bfdad9cbe14p+0, -0x1.dbb12d006350ap-54},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55}, {0x1.fd3c22b8f71f1p+0, 0x1.2eb74966579e7p-57}
    };

Double2 multiplierDouble(Double2 a, Double2 b) {
  const Double2 p = produit(a.hi, b.hi);
  return sommeRapide(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// x^n by binary powering in double-double: the result is exact whenever x^n is a double (10^2, 2^-3…)
// and correctly rounded in nearly every other case. |x^k| stays within 2^±900 (checked by the caller).
double puissanceEntiere(double x, int n) {
  Double2 r{1.0, 0.0}, base{x, 0.0};
  for (unsigned m = static_cast<unsigned>(n < 0 ? -n : n); m != 0; m >>= 1) {
    if (m & 1u) r = multiplierDouble(r, base);
    if (m > 1) base = multiplierDouble(base, base);
  }
  if (n > 0) return r.hi + r.lo;
  const double q = 1.0 / r.hi;
  const Double2 e = produit(q, r.hi);
  return q + q * ((1.0 - e.hi - e.lo) - q * r.lo);
}

bool estEntier(double y) { return std::floor(y) == y; }
bool estImpair(double y) { return std::fabs(y) < 0x1p53 && estEntier(y) && std::floor(y * 0.5) * 2.0 != y; }

}  // namespace

double sin(double x) {
  if (std::fabs(x) < 0x1p-26) return x;
  return sinusDecale(x, 0);
}

double cos(double x) { return sinusDecale(x, 1); }

double tan(double x) {
  if (exposant(x) == 0x7ff) return x - x;
  if (std::fabs(x) < 0x1p-27) return x;
  const Reduit r = std::fabs(x) <= pio4 ? Reduit{0, x, 0.0} : reduire(x);
  const double s = noyauSin(r.hi, r.lo), c = noyauCos(r.hi, r.lo);
  return (r.n & 1) ? -c / s : s / c;
}

double atan(double x) {
  if (estNaN(x)) return x;
  return signe(x) ? -atanPositif(-x) : atanPositif(x);
}

double atan2(double y, double x) {
  constexpr double piHi = 0x1.921fb54442d18p+1, piLo = 0x1.1a62633145c07p-53;
  if (estNaN(x) || estNaN(y)) return x + y;
  const int quadrant = (signe(y) ? 1 : 0) | (signe(x) ? 2 : 0);
  if (y == 0) {
    switch (quadrant) {
      case 0:
      case 1: return y;
      case 2: return piHi + piLo;
      default: return -piHi - piLo;
    }
  }
  if (x == 0) return signe(y) ? -piHi / 2 - piLo / 2 : piHi / 2 + piLo / 2;
  if (exposant(x) == 0x7ff) {
    if (exposant(y) == 0x7ff) {
      const double quart = piHi / 4 + piLo / 4;
      switch (quadrant) {
        case 0: return quart;
        case 1: return -quart;
        case 2: return 3 * quart;
        default: return -3 * quart;
      }
    }
    switch (quadrant) {
      case 0: return 0.0;
      case 1: return -0.0;
      case 2: return piHi + piLo;
      default: return -piHi - piLo;
    }
  }
  if (exposant(y) == 0x7ff) return signe(y) ? -piHi / 2 - piLo / 2 : piHi / 2 + piLo / 2;
  double z;
  const int ecart = exposant(y) - exposant(x);
  if (ecart > 60) {
    z = piHi / 2 + piLo / 2;
  } else if (signe(x) && ecart < -60) {
    z = 0.0;
  } else {
    z = atanPositif(std::fabs(y / x));
  }
  switch (quadrant) {
    case 0: return z;
    case 1: return -z;
    case 2: return piHi - (z - piLo);
    default: return (z - piLo) - piHi;
  }
}

// asin x = atan2(x, √((1 − x)(1 + x))): 1 − x is exact where it matters (x near ±1).
double asin(double x) {
  if (estNaN(x)) return x;
  if (std::fabs(x) > 1) return nan;
  return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

// acos x = atan2(√((1 − x)(1 + x)), x), which keeps its precision near 1 where acos x → 0.
double acos(double x) {
  if (estNaN(x)) return x;
  if (std::fabs(x) > 1) return nan;
  return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

// exp x = 2^(k/128)·exp r, k = round(128·x/ln 2), |r| ≤ ln 2/256: the table gives 2^(j/128), j = k mod 128,
// and a degree-5 Taylor polynomial exp r − 1 (truncation below 2^-60). No division.
double exp(double x) {
  constexpr double versEntier = 0x1.8p52, n128SurLn2 = 0x1.71547652b82fep+7;
  constexpr double ln2Hi128 = ln2Hi / 128, ln2Lo128 = ln2Lo / 128;
  if (estNaN(x)) return x;
  if (x > 709.782712893383973096) return infini;
  if (x < -745.13321910194110842) return 0.0;
  if (std::fabs(x) < 0x1p-28) return 1.0 + x;
  const double kd = (x * n128SurLn2 + versEntier) - versEntier;
  const int k = static_cast<int>(kd);
  const double r = (x - kd * ln2Hi128) - kd * ln2Lo128;
  const double p = r + r * r * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120))));
  const int j = k & 127;
  const Double2 t = deuxPuissanceFraction[j];
  const double y = t.hi + (t.lo + t.hi * p);
  return multiplierDeuxPuissance(y, (k - j) / 128);
}

// expm1: fdlibm's method, x = k·ln 2 + r with the rounding of r carried in c, a rational approximation
// of (exp r − 1) on |r| ≤ ln 2/2, then 2^k·(1 + …) − 1 rearranged by k to avoid cancellation.
double expm1(double x) {
  constexpr double invLn2 = 0x1.71547652b82fep+0;
  constexpr double Q1 = -3.33333333333331316428e-02, Q2 = 1.58730158725481460165e-03,
                   Q3 = -7.93650757867487942473e-05, Q4 = 4.00821782732936239552e-06,
                   Q5 = -2.01099218183624371326e-07;
  if (estNaN(x)) return x;
  const bool negatif = signe(x);
  const double ax = std::fabs(x);
  if (ax >= 56 * 0.6931471805599453) {
    if (negatif) return -1.0;
    if (x > 709.782712893383973096) return infini;
  }
  double c = 0;
  int k;
  if (ax > 0.5 * 0.6931471805599453) {
    double hi, lo;
    if (ax < 1.5 * 0.6931471805599453) {
      k = negatif ? -1 : 1;
      hi = negatif ? x + ln2Hi : x - ln2Hi;
      lo = negatif ? -ln2Lo : ln2Lo;
    } else {
      k = static_cast<int>(invLn2 * x + (negatif ? -0.5 : 0.5));
      const double t = k;
      hi = x - t * ln2Hi;
      lo = t * ln2Lo;
    }
    x = hi - lo;
    c = (hi - x) - lo;
  } else if (ax < 0x1p-54) {
    return x;
  } else {
    k = 0;
  }
  const double hfx = 0.5 * x;
  const double hxs = x * hfx;
  const double r1 = 1.0 + hxs * (Q1 + hxs * (Q2 + hxs * (Q3 + hxs * (Q4 + hxs * Q5))));
  const double t = 3.0 - r1 * hfx;
  double e = hxs * ((r1 - t) / (6.0 - x * t));
  if (k == 0) return x - (x * e - hxs);
  e = x * (e - c) - c;
  e -= hxs;
  if (k == -1) return 0.5 * (x - e) - 0.5;
  if (k == 1) {
    if (x < -0.25) return -2.0 * (e - (x + 0.5));
    return 1.0 + 2.0 * (x - e);
  }
  if (k < 0 || k > 56) {
    const double y = x - e + 1.0;
    return multiplierDeuxPuissance(y, k) - 1.0;
  }
  const double deuxK = deuxPuissance(k);
  const double u = deuxPuissance(-k);
  if (k < 20) return (x - e + (1.0 - u)) * deuxK;
  return (x - (e + u) + 1.0) * deuxK;
}

double log(double x) {
  if (estNaN(x)) return x;
  if (x < 0) return nan;
  if (x == 0) return -infini;
  if (x == infini) return x;
  return logarithme(decomposer(x), 0.0);
}

double log1p(double x) {
  if (estNaN(x)) return x;
  if (x < -1) return nan;
  if (x == -1) return -infini;
  if (x == infini) return x;
  if (std::fabs(x) < 0x1p-53) return x;
  // 1 + x rounded, and the rounding error moved into the correction c/u.
  const double u = 1.0 + x;
  const double erreur = std::fabs(x) < 1 ? x - (u - 1.0) : 1.0 - (u - x);
  return logarithme(decomposer(u), erreur / u);
}

// pow: C99 special cases, then integer exponents by double-double powering and the others as
// exp(y·log x) with log x and the product carried as double-doubles (error of exp only, about an ulp).
double pow(double x, double y) {
  if (y == 0 || x == 1) return 1.0;
  if (estNaN(x) || estNaN(y)) return x + y;
  const double ax = std::fabs(x);
  if (exposant(y) == 0x7ff) {  // y = ±∞
    if (ax == 1) return 1.0;
    return (ax > 1) == (y > 0) ? infini : 0.0;
  }
  const bool impair = estImpair(y);
  if (x == 0 || exposant(x) == 0x7ff) {
    // 1/x for the zeros keeps the sign in the odd case; ∞ behaves as 1/0.
    const bool grand = (x == 0) == (y < 0);
    const double r = grand ? infini : 0.0;
    return impair && signe(x) ? -r : r;
  }
  if (x < 0 && !estEntier(y)) return nan;
  const double signeResultat = x < 0 && impair ? -1.0 : 1.0;
  if (ax == 1) return signeResultat;
  const int ex = exposant(ax) - 1023;
  if (estEntier(y) && std::fabs(y) <= 64 && exposant(ax) != 0 && std::fabs(y) * ((ex < 0 ? -ex : ex) + 1) < 900) {
    return signeResultat * puissanceEntiere(ax, static_cast<int>(y));
  }
  const Double2 l = logarithmeDouble(ax);
  const double approx = y * l.hi;
  if (approx > 710) return signeResultat * infini;
  if (approx < -746) return signeResultat * 0.0;
  const Double2 p0 = produit(y, l.hi);
  const Double2 p = sommeRapide(p0.hi, p0.lo + y * l.lo);
  const double e = exp(p.hi);
  return signeResultat * (e + e * p.lo);
}

}  // namespace tessaro::maths
