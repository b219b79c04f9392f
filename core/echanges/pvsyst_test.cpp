/*
 * Checks the readers against sample key=value texts, including first-key-wins, defaults and error
 * objects. The writers are checked by exporting a read record and reading it back to an equal
 * record. The needs CSV is checked by its header, its rows and its count of line ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "echanges/pvsyst.h"

namespace tessaro::echanges {
namespace {

// A panel file as PVsyst writes one (abridged): 72 half-cells in 2 strings.
constexpr std::string_view PAN = "PVObject_=pvModule\r\n  Version=7.2\r\n"
                                 "  PVObject_Commercial=pvCommercial\r\n    Manufacturer=Jïnko Solar\r\n"
                                 "    Model=JKM550M-72HL4\r\n    Width=1.134\r\n    Height=2.278\r\n    Depth=0.035\r\n"
                                 "    Weight=28.90\r\n  End of PVObject pvCommercial\r\n"
                                 "  Technol=mtSiMono\r\n  NCelS=72\r\n  NCelP=2\r\n  PNom=550.0\r\n"
                                 "  Isc=14.000\r\n  Voc=49.900\r\n  Imp=13.160\r\n  Vmp=41.800\r\n"
                                 "  muISC=6.30\r\n  muVocSpec=-139.7\r\n  muPmpReq=-0.350\r\n"
                                 "  BifacialityFactor=0.70\r\n  Voc=12\r\nEnd of PVObject pvModule\r\n";

// The sample's make contains an accented letter that the id shows without its accent, and its
// second Voc=12 line must lose to the first.
TEST(PanDepuisPvsyst, ChampsEtConversionDesCoefficients) {
  const Json p = panDepuisPvsyst(PAN, "JKM550.PAN");
  EXPECT_EQ(texte(champ(p, "id")), "pvs-jinko-solar-jkm550m-72hl4");
  EXPECT_EQ(texte(champ(p, "src")), "Fichier PVsyst importé : JKM550.PAN");
  EXPECT_EQ(texte(champ(p, "verifie")), "partiel");
  EXPECT_TRUE(booleen(champ(p, "perso"), false));
  EXPECT_EQ(nombre(champ(p, "voc"), 0), 49.9);  // the first Voc wins
  EXPECT_EQ(nombre(champ(p, "p"), 0), 550);
  // Hand calculation: −139.7 mV/°C ÷ 49.9 V = −0.27996 %/°C; 6.30 mA/°C ÷ 14.0 A = 0.045 %/°C.
  EXPECT_NEAR(nombre(champ(p, "gv"), 0), -0.2800, 1e-4);
  EXPECT_NEAR(nombre(champ(p, "gi"), 0), 0.0450, 1e-4);
  EXPECT_EQ(nombre(champ(p, "gp"), 0), -0.35);
  // 72 cells in series × 2 strings.
  EXPECT_EQ(nombre(champ(p, "cel"), 0), 144);
  EXPECT_EQ(nombre(champ(p, "L"), 0), 2278);
  EXPECT_EQ(nombre(champ(p, "l"), 0), 1134);
  EXPECT_EQ(nombre(champ(p, "e"), 0), 35);
  EXPECT_EQ(texte(champ(p, "tech")), "Monocristallin");
  EXPECT_EQ(nombre(champ(p, "bif"), 0), 0.7);
  EXPECT_EQ(texte(champ(p, "gar")), "12 / 30");
}

TEST(PanDepuisPvsyst, CellulesPuissanceEtErreur) {
  // A product outside 31–299 (400 from 200 × 2, or 30) and an absent NCelS, which reads as 0, all
  // fall back to 144, while 66 × 2 = 132 is kept.
  const std::pair<const char*, double> cellules[] = {
      {"Voc=40\nIsc=9\nNCelS=60\n", 60}, {"Voc=40\nIsc=9\nNCelS=200\nNCelP=2\n", 144}, {"Voc=40\nIsc=9\n", 144},
      {"Voc=40\nIsc=9\nNCelS=30\n", 144}, {"Voc=40\nIsc=9\nNCelS=66\nNCelP=2\n", 132}};
  for (const auto& [texte, attendu] : cellules) EXPECT_EQ(nombre(champ(panDepuisPvsyst(texte, "x"), "cel"), 0), attendu) << texte;
  const Json sansPNom = panDepuisPvsyst("Voc=40\nIsc=9\nVmp=33.3\nImp=8.41\n", "x");
  EXPECT_EQ(nombre(champ(sansPNom, "p"), 0), 280);  // round(33.3 × 8.41 = 280.05)
  EXPECT_EQ(nombre(champ(sansPNom, "gv"), 0), -0.27);
  // Isc without Voc is enough for the error.
  EXPECT_EQ(texte(champ(panDepuisPvsyst("Isc=9\nVmp=33\n", "x"), "erreur")), "Fichier .PAN sans Voc / Isc");
}

TEST(PanVersPvsyst, ExportPuisImportRendLeMemePanneau) {
  const Json p = panDepuisPvsyst(PAN, "JKM550.PAN");
  const std::string texte = panVersPvsyst(p);
  EXPECT_NE(texte.find("\r\n  Version=6.8\r\n"), std::string::npos);
  EXPECT_NE(texte.find("Comment=Exporte par Tessaro 3D Solar (VELDORA GROUP)\r\n"), std::string::npos);
  EXPECT_NE(texte.find("  NCelS=72\r\n  NCelP=2\r\n"), std::string::npos);
  // Export then import must give an equal record, so every read field survives the written
  // precision.
  EXPECT_EQ(panDepuisPvsyst(texte, "JKM550.PAN"), p);
}

TEST(OndDepuisPvsyst, ChampsExportEtRetour) {
  const Json o = ondDepuisPvsyst("Manufacturer=Huawei\nModel=SUN2000-50KTL\nPNomConv=50.0\nPMaxOUT=55.0\n"
                                 "VMppMin=200\nVMPPMax=1000\nVAbsMax=1100\nNbMPPT=6\nIMaxDC=132\nEfficEuro=98.4\n"
                                 "MonoTri=Tri\n",
                                 "s.OND");
  EXPECT_EQ(nombre(champ(o, "pac"), 0), 50000);
  EXPECT_EQ(nombre(champ(o, "pic"), 0), 55000);
  EXPECT_EQ(nombre(champ(o, "ppv"), 0), 75000);
  // 132 A over 6 MPPTs.
  EXPECT_EQ(nombre(champ(o, "imppt"), 0), 22);
  // Only EfficEuro is given, so it becomes rend.
  EXPECT_EQ(nombre(champ(o, "rend"), 0), 98.4);
  EXPECT_EQ(nombre(champ(o, "ph"), 0), 3);
  EXPECT_EQ(texte(champ(o, "kind")), "reseau");
  // The written text must read back to the same inverter record.
  EXPECT_EQ(ondDepuisPvsyst(ondVersPvsyst(o), "s.OND"), o);
  EXPECT_NE(ondVersPvsyst(o).find("    INomAC=72.2\r\n"), std::string::npos);  // 50 kW / (400 V × 1.732)
  // PNomDC is read when PNomConv is absent. VOutConv 230 is not over 300, so the inverter is
  // single phase, and vmax and imppt take their defaults: 1000 V, and 20 A over one MPPT.
  const Json mono = ondDepuisPvsyst("PNomDC=3\nVOutConv=230\n", "m.OND");
  EXPECT_EQ(nombre(champ(mono, "ph"), 0), 1);
  EXPECT_EQ(nombre(champ(mono, "vmax"), 0), 1000);
  EXPECT_EQ(nombre(champ(mono, "imppt"), 0), 20);
  EXPECT_EQ(texte(champ(ondDepuisPvsyst("Model=X\n", "x"), "erreur")), "Fichier .OND sans puissance nominale (PNomConv)");
}

TEST(SiteDepuisPvsyst, CoordonneesEtNom) {
  // With no Name key, the Site value becomes the name ahead of Country.
  EXPECT_EQ(siteDepuisPvsyst("Country=RDC\nSite=Kinshasa\nLatitude=-4.32\nLongitude=15.31\nAltitude=240\n"),
            Json::parse(R"J({"lat": -4.32, "lon": 15.31, "alt": 240, "nom": "Kinshasa"})J"));
  // A missing longitude is enough for the error.
  EXPECT_EQ(texte(champ(siteDepuisPvsyst("Site=X\nLatitude=4\n"), "erreur")),
            "Latitude / longitude introuvables dans ce fichier PVsyst");
}

TEST(BesoinsPvsyst, EnTeteEtLignes) {
  Json profil = Json::array();
  // 500 W at hour 0 and 1234 W elsewhere, written as 0,500 and 1,234.
  for (int h = 0; h < 24; ++h) profil.push_back(h == 0 ? 500 : 1234);
  const std::string t = besoinsPvsyst(profil);
  EXPECT_EQ(t.substr(0, t.find("\r\n")), "Heure;Jan;Fev;Mar;Avr;Mai;Juin;Juil;Aout;Sep;Oct;Nov;Dec");
  EXPECT_NE(t.find("\r\n0;0,500;0,500;0,500;0,500;0,500;0,500;0,500;0,500;0,500;0,500;0,500;0,500\r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\n23;1,234;"), std::string::npos);
  std::size_t lignes = 0;
  // Counts CRLF pairs: one after the header and one after each of the 24 rows make 25.
  for (std::size_t i = t.find("\r\n"); i != std::string::npos; i = t.find("\r\n", i + 2)) ++lignes;
  EXPECT_EQ(lignes, 25u);
}

}  // namespace
}  // namespace tessaro::echanges
