// JavaScript semantics against js-semantique.json (values JavaScript gives), plus the number layouts
// and JSON.stringify cases checked against V8 (node).

#include "commun/js.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "essais/reference.h"

namespace tessaro::js {
namespace {

class SemantiqueJs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { reference = new Json(essais::chargerReference("js-semantique.json")); }
  static void TearDownTestSuite() { delete reference; }
  static const Json& cas(const char* cle) { return champ(*reference, cle); }
  static Json* reference;
};
Json* SemantiqueJs::reference = nullptr;

TEST_F(SemantiqueJs, ReferenceLisible) {
  ASSERT_FALSE(reference->is_discarded()) << TESSARO_REFERENCE_DIR "/js-semantique.json";
  for (const char* cle : {"mulberry32", "fnv1a", "mathRound", "toFixed"}) {
    EXPECT_GT(cas(cle).size(), 0u) << cle;
  }
}

TEST_F(SemantiqueJs, Mulberry32DonneLesMemesTiragesBitPourBit) {
  for (const Json& suite : cas("mulberry32")) {
    const std::int64_t graine = entier(champ(suite, "seed"), -1);
    Mulberry32 generateur(versUint32(static_cast<double>(graine)));
    for (const Json& attendu : champ(suite, "valeurs")) {
      EXPECT_EQ(generateur.suivant(), nombre(attendu, -1)) << "graine " << graine;
    }
  }
}

TEST_F(SemantiqueJs, Fnv1aSurLesUnitesUtf16) {
  for (const Json& c : cas("fnv1a")) {
    EXPECT_EQ(fnv1a(texte(champ(c, "texte"))), texte(champ(c, "cle"))) << champ(c, "texte");
  }
}

TEST_F(SemantiqueJs, MathRound) {
  for (const Json& c : cas("mathRound")) {
    const double x = nombre(champ(c, "x"), std::nan(""));
    EXPECT_EQ(round(x), nombre(champ(c, "r"), std::nan(""))) << x;
  }
}

TEST_F(SemantiqueJs, ToFixed) {
  for (const Json& c : cas("toFixed")) {
    const double x = nombre(champ(c, "x"), std::nan(""));
    const int chiffres = static_cast<int>(entier(champ(c, "d"), -1));
    EXPECT_EQ(toFixed(x, chiffres), texte(champ(c, "s"))) << x << " " << chiffres;
  }
}

TEST(MathRound, ZeroNegatifEtNonFinis) {
  EXPECT_TRUE(std::signbit(round(-0.5)));
  EXPECT_TRUE(std::signbit(round(-0.2)));
  EXPECT_FALSE(std::signbit(round(0.2)));
  EXPECT_EQ(round(-0.5000000000000001), -1.0);
  EXPECT_EQ(round(4503599627370495.5), 4503599627370496.0);  // 2^52 − 0.5
  EXPECT_EQ(round(9007199254740993.0), 9007199254740993.0);
  EXPECT_TRUE(std::isnan(round(std::nan(""))));
  EXPECT_EQ(round(-std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
}

struct CasToFixed {
  double x;
  int chiffres;
  const char* attendu;
};

TEST(ToFixed, ArrondiExactRetenueEtSigne) {
  const double inf = std::numeric_limits<double>::infinity();
  const CasToFixed cas[] = {
      {-0.0001, 2, "-0.00"}, {-0.0, 2, "0.00"},        {0.5, 0, "1"},
      {2.5, 0, "3"},         {-2.5, 0, "-3"},          {9.5, 0, "10"},
      {999.9999, 2, "1000.00"}, {1e-10, 3, "0.000"},   {0.1, 20, "0.10000000000000000555"},
      {1e20, 2, "100000000000000000000.00"},           {123.456, 10, "123.4560000000"},
      {1.45, 1, "1.4"},      {0.000001, 7, "0.0000010"}, {std::nan(""), 2, "NaN"},
      {inf, 1, "Infinity"},  {-1e21, 2, "-1e+21"},     {5e-324, 3, "0.000"},
  };
  for (const auto& c : cas) EXPECT_EQ(toFixed(c.x, c.chiffres), c.attendu) << c.x << " " << c.chiffres;
  EXPECT_EQ(toFixed(5e-324, 100), "0." + std::string(100, '0'));
}

TEST(NombreEnTexte, DispositionDeJavaScript) {
  const std::pair<double, const char*> cas[] = {
      {1e21, "1e+21"},
      {1e-7, "1e-7"},
      {1e20, "100000000000000000000"},
      {1.2345678901234568e20, "123456789012345680000"},
      {1e-6, "0.000001"},
      {1.5e-7, "1.5e-7"},
      {-0.0, "0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-1.5, "-1.5"},
      {100, "100"},
      {123.456, "123.456"},
      {1e100, "1e+100"},
      {9007199254740992.0, "9007199254740992"},
      {1e-100, "1e-100"},
      {0.000123, "0.000123"},
      {std::nan(""), "NaN"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& [x, attendu] : cas) EXPECT_EQ(nombreEnTexte(x), attendu);
}

// Reference texts from Intl.NumberFormat("fr-FR") with exactly d decimals, as the page writes numbers.
TEST(NombreFr, CommeLeFormatFrancaisDeLaPage) {
  struct Cas {
    double x;
    int d;
    const char* texte;
  };
  const Cas cas[] = {
      {16.900000000000002, 1, "16,9"},
      {1.1, 2, "1,10"},
      {3.2, 1, "3,2"},
      {0.0104, 3, "0,010"},
      {1234567.891, 2, "1\u202f234\u202f567,89"},
      {999.96, 1, "1\u202f000,0"},
      {9999.5, 0, "10\u202f000"},
      {-1.5, 1, "-1,5"},
      {0.05, 1, "0,1"},
      {1.005, 2, "1,01"},  // the shortest writing 1.005 rounds up, where toFixed gives 1.00
      {12424, 0, "12\u202f424"},
      {0, 2, "0,00"},
      {0.125, 2, "0,13"},
      {99.995, 2, "100,00"},
      {NAN, 1, "0,0"},
  };
  for (const Cas& c : cas) EXPECT_EQ(nombreFr(c.x, c.d), c.texte) << c.x << " " << c.d;
}

TEST(Stringify, CommeJsonStringify) {
  Json objet = Json::object();
  objet["b"] = 1;
  objet["a"] = Json::array({1.5, std::nan(""), -std::numeric_limits<double>::infinity(), -0.0});
  objet["t"] = "q\"\\\n\t\x01\x7f" "é😀";
  objet["2"] = true;
  objet["10"] = nullptr;
  objet["01"] = false;
  // JSON.stringify lists array-index keys first, in ascending order.
  EXPECT_EQ(stringify(objet),
            "{\"2\":true,\"10\":null,\"b\":1,\"a\":[1.5,null,null,0],"
            "\"t\":\"q\\\"\\\\\\n\\t\\u0001\x7f" "é😀\",\"01\":false}");
}

TEST(Stringify, NombresEntiersEtFlottants) {
  EXPECT_EQ(stringify(Json(std::int64_t{9007199254740993})), "9007199254740993");
  EXPECT_EQ(stringify(Json(1.0)), "1");
  EXPECT_EQ(stringify(Json(1e21)), "1e+21");
  EXPECT_EQ(stringify(Json(std::nan(""))), "null");
  EXPECT_EQ(stringify(analyserJson("[1.0, -0.0, 2e-7, 123456789012345678901234]")),
            "[1,0,2e-7,1.2345678901234569e+23]");
}

TEST(Fnv1a, OctetInvalideLuCommeCaractereDeRemplacement) {
  EXPECT_EQ(fnv1a("\xff"), fnv1a("\xEF\xBF\xBD"));
  EXPECT_EQ(fnv1a("a\xE2\x98"), fnv1a("a\xEF\xBF\xBD\xEF\xBF\xBD"));  // truncated sequence
  EXPECT_EQ(fnv1a32(""), 2166136261u);
}

TEST(VersUint32, ModuloDeuxPuissance32) {
  EXPECT_EQ(versUint32(-1), 4294967295u);
  EXPECT_EQ(versUint32(4294967296.0 + 5), 5u);
  EXPECT_EQ(versUint32(-1.9), 4294967295u);
  EXPECT_EQ(versUint32(1.9), 1u);
  EXPECT_EQ(versUint32(std::nan("")), 0u);
}

}  // namespace
}  // namespace tessaro::js
