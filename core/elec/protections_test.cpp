#include "elec/protections.h"

#include <gtest/gtest.h>

#include <cmath>

#include "soleil/angles.h"

namespace tessaro::elec {
namespace {

TEST(Selectivite, RapportsDesCalibresEtDesSeuils) {
  const Selectivite ok = selectivite("Groupe", 250, 2500, 125, 1250);
  EXPECT_EQ(ok.aval, "Général 125 A (départ vers les charges)");
  EXPECT_DOUBLE_EQ(ok.rapportIr, 2);
  EXPECT_TRUE(ok.assuree);
  EXPECT_EQ(ok.txt, "sélectivité ampèremétrique assurée");
  const Selectivite partielle = selectivite("Onduleurs", 160, 1600, 125, 1250);  // 1.28 < 1.6
  EXPECT_FALSE(partielle.assuree);
  EXPECT_EQ(partielle.txt.rfind("un défaut côté charges peut aussi faire déclencher", 0), 0u);
}

// 20 modules of Voc 45 V at 10 °C, −0.27 %/K: 900 × 1.0405 = 936.45 V, Ucpv ≥ 1123.7 V → 1200 V.
// Building 20 × 10 × 4 m: Ad = 200 + 720 + 144π = 1372.39 m²; Ng 12 → Nd = 0.00823 (< 0.01).
TEST(Parafoudres, TensionFroideEtFrequenceDImpacts) {
  Reglages r;
  const Parafoudres p = parafoudres(20, 45, -0.27, 10, Batiment{}, r);
  EXPECT_NEAR(p.voc, 936.45, 1e-9);
  EXPECT_NEAR(p.ucpv, 1123.74, 1e-9);
  EXPECT_EQ(p.ucpvStd, 1200);
  EXPECT_EQ(p.upMax, 3200);
  EXPECT_NEAR(p.ad, 920 + 144 * pi, 1e-9);
  EXPECT_NEAR(p.nd, 0.0082343, 1e-7);
  EXPECT_EQ(p.type, "Type 2");
  EXPECT_EQ(p.conclusion,
            "Ng = 12 impacts/km²/an : parafoudres obligatoires côté DC (Ucpv ≥ 1\u202f124 V → 1\u202f200 V) et côté AC "
            "(Up ≤ 3,2 kV, In ≥ 5 kA).");
  r.ng = 30;
  r.paratonnerre = true;
  const Parafoudres q = parafoudres(20, 45, -0.27, 10, Batiment{}, r);
  EXPECT_EQ(q.type, "Type 1 + 2 (paratonnerre présent : Iimp ≥ 12,5 kA)");
  EXPECT_NE(q.conclusion.find(" ; fréquence d'impacts directs Nd = 0,021/an : étudier un paratonnerre "
                              "(IEC 62305-2)."),
            std::string::npos);
  EXPECT_EQ(parafoudres(40, 45, -0.27, 10, Batiment{}, r).ucpvStd, 1500);  // beyond the table
}

// Two 50 kW inverters at 96 %: 100 000 × (1/0.96 − 1) = 4166.7 W; one 30 kW PCS: 900 W; + 150 W
// → 5216.7 W, Q = 5216.7 / 3.4 = 1534.3 m³/h, grilles 4262 cm², extractor 1841 m³/h.
// Lead-acid 48 V × 2 strings of 200 Ah: 48 cells, H2 = 0.05 × 48 × 200 × 10⁻³ = 0.48 m³/h,
// openings ⌈28 × 0.48⌉ = 14 cm².
TEST(Local, ChaleurEtHydrogene) {
  EntreeLocal e;
  e.pacOnduleur = 50000;
  e.onduleurs = 2;
  e.pacPcs = 30000;
  e.armoires = 1;
  e.plomb = true;
  e.chaines = 2;
  const Local l = localTechnique(e);
  EXPECT_NEAR(l.chaleur, 5216.6667, 1e-4);
  EXPECT_NEAR(l.debit, 1534.3137, 1e-4);
  EXPECT_NEAR(l.grilles, 4261.9826, 1e-4);
  EXPECT_EQ(l.cellules, 48);
  EXPECT_NEAR(l.hydrogene, 0.48, 1e-12);
  EXPECT_EQ(l.ouvertures, 14);
  EXPECT_EQ(l.txt.rfind("Chaleur dégagée à pleine puissance ≈ 5\u202f217 W (onduleurs 4\u202f167 W, PCS 900 W, auxiliaires "
                        "150 W) : débit d'air Q = P / (0,34 ΔT) = 1\u202f534 m³/h pour ΔT = 10 °C, soit des grilles "
                        "d'entrée et de sortie d'au moins 4\u202f262 cm² chacune (air à 1 m/s) ou un extracteur de "
                        "1\u202f841 m³/h.",
                        0),
            0u);
  e.plomb = false;
  e.pacPcs = 0;
  e.rendement = 50;  // efficiency floored at 80 %: 100 000 × 0.25
  const Local li = localTechnique(e);
  EXPECT_NEAR(li.onduleursW, 25000, 1e-9);
  EXPECT_EQ(li.txt.find("PCS"), std::string::npos);
  EXPECT_NE(li.txt.find("Batteries lithium (LFP)"), std::string::npos);
}

TEST(Local, ChimiesAuPlomb) {
  for (const char* c : {"Plomb ouvert", "AGM", "gel", "OPzV 2V", "Lead carbon"}) EXPECT_TRUE(estPlomb(c)) << c;
  for (const char* c : {"LFP", "Li-ion NMC", ""}) EXPECT_FALSE(estPlomb(c)) << c;
}

}  // namespace
}  // namespace tessaro::elec
