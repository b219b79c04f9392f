// The platform-independent elementary functions against the C library of this machine (accurate to
// about half an ulp): many drawn arguments per domain within 2 ulp, and the special values (signed
// zeros, infinities, NaN, overflow, underflow, exact powers) identical.

#include "commun/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

namespace tessaro::maths {
namespace {

// Used as the distance when only one side is NaN, so such a pair fails any finite ulp bound.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Distance in ulps, counted on the ordered integer line of doubles (so across zero and subnormals).
double ecartUlp(double a, double b) {
  // Any two NaNs count as agreement, whatever their sign or payload.
  if (std::isnan(a) && std::isnan(b)) return 0;
  if (std::isnan(a) || std::isnan(b)) return inf;
  // Maps a double's bits to its position on one ordered integer line. Non-negative doubles keep
  // their bits; a negative one with bits i goes to INT64_MIN − i. So -0.0 (bits INT64_MIN) lands
  // on 0 like +0.0, and the smallest negative subnormal lands on −1. Zeros of opposite sign are
  // therefore 0 ulp apart, and the sign of zero is checked separately by signbit.
  auto ordre = [](double x) {
    std::int64_t i;
    std::memcpy(&i, &x, sizeof i);
    return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
  };
  // Example: for 1.0 and the next double above it, the positions differ by 1.
  const std::int64_t d = ordre(a) - ordre(b);
  return static_cast<double>(d < 0 ? -d : d);
}

// Deterministic draws (xorshift64) in [0, 1).
struct Tirage {
  // Fixed non-zero seed: every run draws the same sequence. A xorshift state of zero would stay
  // zero forever.
  std::uint64_t s = 0x9e3779b97f4a7c15ull;
  double operator()() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    // Keeps the top 53 bits and scales them by 2^-53. Each draw is an exact double, and the
    // largest, (2^53−1)·2^-53, stays below 1.
    return static_cast<double>(s >> 11) * 0x1p-53;
  }
};

using Fonction2 = double (*)(double, double);
using Domaine = void (*)(Tirage&, double&, double&);

// One test domain: a name for the failure trace, the function under test, the C library reference,
// and a drawer that fills x (and y for two-argument functions or for the sin/cos choice).
// One-argument functions ignore the second parameter.
struct CasDomaine {
  const char* nom;
  Fonction2 obtenu;
  Fonction2 attendu;
  Domaine domaine;
};

// Example: uniforme(t, -10, 10) with a draw of 0.25 gives -5.
double uniforme(Tirage& t, double a, double b) { return a + (b - a) * t(); }
// |x| spread over many binades: m·2^e, e in [emin, emax).
double etale(Tirage& t, int emin, int emax) {
  // The mantissa factor lies in [1, 2), so |x| stays in [2^emin, 2^emax).
  const double m = 1 + t();
  // The exponent is drawn uniformly over the binades, not over the values, so each binade is
  // tested as often as any other. Example: emin −30, emax 20 and a draw of 0.5 give e = −30 + 25 =
  // −5.
  const int e = emin + static_cast<int>(t() * (emax - emin));
  // With m = 1.5 and e = −5 this returns ±0.046875, the sign chosen by a third draw.
  return (t() < 0.5 ? -1 : 1) * std::ldexp(m, e);
}

// Each domain gets 20,000 draws. Only the worst ulp distance and its arguments are kept, so a
// failure names one reproducible input pair.
TEST(Maths, ArgumentsTiresA2UlpAuPlus) {
  const CasDomaine cas[] = {
      {"sin [-10, 10]", [](double x, double) { return sin(x); }, [](double x, double) { return std::sin(x); },
       [](Tirage& t, double& x, double&) { x = uniforme(t, -10, 10); }},
      {"sin 2^-30..2^20", [](double x, double) { return sin(x); }, [](double x, double) { return std::sin(x); },
       [](Tirage& t, double& x, double&) { x = etale(t, -30, 20); }},
      {"sin huge", [](double x, double) { return sin(x); }, [](double x, double) { return std::sin(x); },
       [](Tirage& t, double& x, double&) { x = etale(t, 20, 1023); }},
      {"cos [-10, 10]", [](double x, double) { return cos(x); }, [](double x, double) { return std::cos(x); },
       [](Tirage& t, double& x, double&) { x = uniforme(t, -10, 10); }},
      {"cos 2^-30..2^1023", [](double x, double) { return cos(x); }, [](double x, double) { return std::cos(x); },
       [](Tirage& t, double& x, double&) { x = etale(t, -30, 1023); }},
      {"sin, cos near k·π/2",
       [](double x, double q) { return q < 0.5 ? sin(x) : cos(x); },
       [](double x, double q) { return q < 0.5 ? std::sin(x) : std::cos(x); },
       [](Tirage& t, double& x, double& q) {
         // An integer k in [−100000, 100000) times a literal of π/2. x then sits close to, but not
         // on, a multiple of π/2, where sin or cos is near zero and the reduction must cancel many
         // bits. Example: a draw giving 100001 yields k = 1 and x = 1.5707963267948966.
         x = static_cast<double>(static_cast<std::int64_t>(t() * 200000) - 100000) * 1.5707963267948966;
         // q sends about half the draws to sin and half to cos.
         q = t();
       }},
      {"tan [-10, 10]", [](double x, double) { return tan(x); }, [](double x, double) { return std::tan(x); },
       [](Tirage& t, double& x, double&) { x = uniforme(t, -10, 10); }},
      {"tan 2^-30..2^1023", [](double x, double) { return tan(x); }, [](double x, double) { return std::tan(x); },
       [](Tirage& t, double& x, double&) { x = etale(t, -30, 1023); }},
      {"asin [-1, 1]", [](double x, double) { return asin(x); }, [](double x, double) { return std::asin(x); },
       [](Tirage& t, double& x, double&) { x = uniforme(t, -1, 1); }},
      {"asin near 0 and ±1", [](double x, double) { return asin(x); },
       [](double x, double) { return std::asin(x); },
       [](Tirage& t, double& x, double&) {
         const double e = etale(t, -60, 0);
         // Half the draws take e/2, so |x| < 0.5 near zero. The others take 1 − |e|/2 with e's
         // sign, so x lies in (0.5, 1] just inside ±1, where asin is steepest. For |e| near 2^-60
         // this rounds to exactly ±1.
         x = t() < 0.5 ? e / 2 : std::copysign(1 - std::fabs(e) / 2, e);
       }},
      {"acos [-1, 1]", [](double x, double) { return acos(x); }, [](double x, double) { return std::acos(x); },
       [](Tirage& t, double& x, double&) { x = uniforme(t, -1, 1); }},
      {"acos near 0 and ±1", [](double x, double) { return acos(x); },
       [](double x, double) { return std::acos(x); },
       [](Tirage& t, double& x, double&) {
         const double e = etale(t, -60, 0);
         // Same drawing as for asin: near zero, and just inside ±1 where acos loses its leading
         // bits.
         x = t() < 0.5 ? e / 2 : std::copysign(1 - std::fabs(e) / 2, e);
       }},
      {"atan 2^-40..2^80", [](double x, double) { return atan(x); }, [](double x, double) { return std::atan(x); },
       [](Tirage& t, double& x, double&) { x = etale(t, -40, 80); }},
      {"atan2 four quadrants", [](double y, double x) { return atan2(y, x); },
       [](double y, double x) { return std::atan2(y, x); },
       [](Tirage& t, double& y, double& x) {
         y = etale(t, -40, 40);
         // Independent signs cover all four quadrants. The magnitudes of 2^-40..2^40 let y/x range
         // over about 2^±80.
         x = etale(t, -40, 40);
       }},
      {"exp [-745, 709.78]", [](double x, double) { return exp(x); }, [](double x, double) { return std::exp(x); },
       [](Tirage& t, double& x, double&) { x = uniforme(t, -745, 709.78); }},
      {"exp 2^-40..2^3", [](double x, double) { return exp(x); }, [](double x, double) { return std::exp(x); },
       [](Tirage& t, double& x, double&) { x = etale(t, -40, 3); }},
      {"expm1 [-40, 709]", [](double x, double) { return expm1(x); },
       [](double x, double) { return std::expm1(x); },
       [](Tirage& t, double& x, double&) { x = uniforme(t, -40, 709); }},
      {"expm1 2^-60..2^2", [](double x, double) { return expm1(x); },
       [](double x, double) { return std::expm1(x); },
       [](Tirage& t, double& x, double&) { x = etale(t, -60, 2); }},
      {"log 2^-1074..2^1023", [](double x, double) { return log(x); }, [](double x, double) { return std::log(x); },
       [](Tirage& t, double& x, double&) { x = std::fabs(etale(t, -1074, 1023)); }},
      {"log near 1", [](double x, double) { return log(x); }, [](double x, double) { return std::log(x); },
       [](Tirage& t, double& x, double&) { x = 1 + etale(t, -50, -1); }},
      {"log1p (-1, 2^60)", [](double x, double) { return log1p(x); },
       [](double x, double) { return std::log1p(x); },
       [](Tirage& t, double& x, double&) {
         const double e = etale(t, -60, 60);
         // Negative draws keep only their fractional part, so the argument stays above −1.
         // Example: e = −5.25 becomes −0.25. A negative integer becomes −0.0.
         x = e < 0 ? -std::fmod(-e, 1.0) : e;
       }},
      {"pow (0, 10] × [-5, 5]", [](double x, double y) { return pow(x, y); },
       [](double x, double y) { return std::pow(x, y); },
       [](Tirage& t, double& x, double& y) {
         x = uniforme(t, 0, 10);
         // x may be exactly 0. y is drawn from [−5, 5).
         y = uniforme(t, -5, 5);
       }},
      {"pow near overflow and underflow", [](double x, double y) { return pow(x, y); },
       [](double x, double y) { return std::pow(x, y); },
       [](Tirage& t, double& x, double& y) {
         x = uniforme(t, 0.1, 3);
         // Scaling y by 1/|log x| makes |y·log x| reach 700, so x^y spans roughly e^−700..e^700,
         // close to double overflow and toward underflow. Example: x = 2 gives y up to about 1010,
         // that is 2^1010.
         y = uniforme(t, -700, 700) / std::fabs(std::log(x));
       }},
      {"pow integer exponents, negative bases", [](double x, double y) { return pow(x, y); },
       [](double x, double y) { return std::pow(x, y); },
       [](Tirage& t, double& x, double& y) {
         x = uniforme(t, -3, 3);
         // floor yields integer exponents, so negative bases give real results whose sign follows
         // the parity. Example: x = −2, y = 3 gives −8.
         y = std::floor(uniforme(t, -80, 80));
       }},
  };
  for (const CasDomaine& c : cas) {
    SCOPED_TRACE(c.nom);
    // A fresh generator per domain: each domain draws the same uniforms whatever the order of the
    // table.
    Tirage t;
    double pire = 0, xPire = 0, yPire = 0;
    for (int i = 0; i < 20000; ++i) {
      double x = 0, y = 0;
      c.domaine(t, x, y);
      const double e = ecartUlp(c.obtenu(x, y), c.attendu(x, y));
      // Strictly greater: on ties the first worst argument is kept.
      if (e > pire) {
        pire = e;
        xPire = x;
        yPire = y;
      }
    }
    // The limit of 2 ulp covers the header's two-ulp functions (tan, asin, acos), with the
    // reference itself only about half an ulp off.
    EXPECT_LE(pire, 2) << "at " << xPire << ", " << yPire;
  }
}

// Same bits as the C library, sign of zero included, on the special values and on exact results.
TEST(Maths, ValeursParticulieresIdentiquesALaBibliothequeC) {
  const double pi = 3.141592653589793;
  // Includes the smallest subnormal, the smallest normal and the largest finite double, beside the
  // signed zeros, the infinities, NaN and huge arguments that need the wide reduction.
  const double speciaux[] = {0.0, -0.0, inf, -inf, nan, pi, -pi, pi / 2, -pi / 2, 1.0, -1.0, 1e22, 1e300, -1e300,
                             0x1p-1074, 0x1p-1022, std::numeric_limits<double>::max()};
  for (double x : speciaux) {
    SCOPED_TRACE(x);
    // ecartUlp treats any two NaNs as equal and ±0 as equal. This loop checks only closeness; the
    // exact bits and the sign of zero are checked in the table below.
    for (auto [nom, obtenu, attendu] : {std::tuple{"sin", &sin, static_cast<double (*)(double)>(&std::sin)},
                                        std::tuple{"cos", &cos, static_cast<double (*)(double)>(&std::cos)},
                                        std::tuple{"tan", &tan, static_cast<double (*)(double)>(&std::tan)}}) {
      // ±π and 1e22 are not representable multiples of π: a correct reduction gives within an ulp.
      EXPECT_LE(ecartUlp(obtenu(x), attendu(x)), 1) << nom;
    }
  }
  // Both values are computed when the array is built. Expectations given as std:: calls demand the
  // library's exact bits; literals give the C99 Annex F results.
  struct Cas {
    const char* nom;
    double obtenu, attendu;
  };
  const Cas cas[] = {
      {"sin(-0)", sin(-0.0), -0.0},
      {"sin(∞)", sin(inf), nan},
      {"cos(NaN)", cos(nan), nan},
      {"tan(-0)", tan(-0.0), -0.0},
      {"asin(-0)", asin(-0.0), -0.0},
      {"asin(1)", asin(1), std::asin(1.0)},
      {"asin(1.5)", asin(1.5), nan},
      {"acos(1)", acos(1), 0.0},
      {"acos(-1)", acos(-1), std::acos(-1.0)},
      {"acos(0)", acos(0), std::acos(0.0)},
      {"atan(-∞)", atan(-inf), std::atan(-inf)},
      {"atan(-0)", atan(-0.0), -0.0},
      {"atan2(0, -0)", atan2(0.0, -0.0), std::atan2(0.0, -0.0)},
      {"atan2(-0, -1)", atan2(-0.0, -1), std::atan2(-0.0, -1.0)},
      {"atan2(-0, 0)", atan2(-0.0, 0.0), -0.0},
      {"atan2(1, 0)", atan2(1, 0.0), std::atan2(1.0, 0.0)},
      {"atan2(∞, ∞)", atan2(inf, inf), std::atan2(inf, inf)},
      {"atan2(-∞, -∞)", atan2(-inf, -inf), std::atan2(-inf, -inf)},
      {"atan2(-1, -∞)", atan2(-1, -inf), std::atan2(-1.0, -inf)},
      {"atan2(1, ∞)", atan2(1, inf), 0.0},
      {"atan2(NaN, 1)", atan2(nan, 1), nan},
      {"exp(0)", exp(0), 1.0},
      {"exp(-∞)", exp(-inf), 0.0},
      {"exp(∞)", exp(inf), inf},
      {"exp(710)", exp(710), inf},
      {"exp(-746)", exp(-746), 0.0},
      {"exp(-745)", exp(-745), std::exp(-745.0)},
      {"exp(NaN)", exp(nan), nan},
      {"expm1(-0)", expm1(-0.0), -0.0},
      {"expm1(-∞)", expm1(-inf), -1.0},
      {"expm1(-50)", expm1(-50), -1.0},
      {"expm1(∞)", expm1(inf), inf},
      {"log(1)", log(1), 0.0},
      {"log(0)", log(0), -inf},
      {"log(-0)", log(-0.0), -inf},
      {"log(-1)", log(-1), nan},
      {"log(∞)", log(inf), inf},
      {"log1p(-0)", log1p(-0.0), -0.0},
      {"log1p(-1)", log1p(-1), -inf},
      {"log1p(-2)", log1p(-2), nan},
      {"pow(NaN, 0)", pow(nan, 0), 1.0},
      {"pow(1, NaN)", pow(1, nan), 1.0},
      {"pow(2, NaN)", pow(2, nan), nan},
      {"pow(-0, -3)", pow(-0.0, -3), -inf},
      {"pow(-0, -2)", pow(-0.0, -2), inf},
      {"pow(-0, 3)", pow(-0.0, 3), -0.0},
      {"pow(0, 0.5)", pow(0.0, 0.5), 0.0},
      {"pow(-∞, -3)", pow(-inf, -3), -0.0},
      {"pow(-∞, 3)", pow(-inf, 3), -inf},
      {"pow(∞, -0.5)", pow(inf, -0.5), 0.0},
      {"pow(-1, ∞)", pow(-1, inf), 1.0},
      {"pow(0.5, ∞)", pow(0.5, inf), 0.0},
      {"pow(0.5, -∞)", pow(0.5, -inf), inf},
      {"pow(-2, 0.5)", pow(-2, 0.5), nan},
      {"pow(-2, 3)", pow(-2, 3), -8.0},
      {"pow(10, 22)", pow(10, 22), 1e22},
      {"pow(10, -5)", pow(10, -5), std::pow(10.0, -5.0)},
      {"pow(1.05, 24)", pow(1.05, 24), std::pow(1.05, 24.0)},
      {"pow(2, -1074)", pow(2, -1074), 0x1p-1074},
      {"pow(10, 309)", pow(10, 309), inf},
      {"pow(-10, 309)", pow(-10, 309), -inf},
      {"pow(10, -400)", pow(10, -400), 0.0},
  };
  for (const Cas& c : cas) {
    // A NaN expectation accepts any NaN. Otherwise both value and sign bit must match, because 0.0
    // == -0.0 is true and == alone would miss a wrong sign of zero.
    EXPECT_TRUE(std::isnan(c.attendu) ? std::isnan(c.obtenu)
                                      : c.obtenu == c.attendu && std::signbit(c.obtenu) == std::signbit(c.attendu))
        << c.nom << " = " << c.obtenu << " instead of " << c.attendu;
  }
}

// The worst case of argument reduction among doubles: 6381956970095103·2^797 lies within 2^-61 of a
// multiple of π/2, so every bit of the reduced argument comes from deep in 2/π.
TEST(Maths, ReductionDuPireCas) {
  // 6381956970095103 is below 2^53, so ldexp builds this argument exactly.
  const double x = std::ldexp(6381956970095103.0, 797);
  EXPECT_LE(ecartUlp(sin(x), std::sin(x)), 1);
  EXPECT_LE(ecartUlp(cos(x), std::cos(x)), 1);
  // tan gets 2 ulp, the bound the header gives for it.
  EXPECT_LE(ecartUlp(tan(x), std::tan(x)), 2);
}

}  // namespace
}  // namespace tessaro::maths
