// Entries of the earthing and surge protection (TSTerre).

#include "appel/modules.h"
#include "terre/piquet.h"
#include "terre/terre.h"

namespace tessaro {

namespace {

Json calculEntree(const Arguments& a) { return terre::calcul(a.valeur(0), a.valeur(1)); }

// The results object with `terre` stored and the bill of materials' earthing lines replaced.
Json appliquerEntree(const Arguments& a) {
  // R is a local Json built from the second argument; terre::appliquer edits it in place, and the
  // edited object is what the entry returns.
  Json R = a.valeur(1);
  terre::appliquer(a.valeur(0), R);
  return R;
}

Json defautsEntree(const Arguments& a) { return terre::defauts(a.valeur(0)); }
Json solsEntree(const Arguments&) { return terre::sols(); }

Json piquetEntree(const Arguments& a) {
  const double r1 = terre::resistancePiquet(a.nombre(0), a.nombre(1), a.nombre(2));
  const int n = static_cast<int>(a.entier(3));
  // R1 is computed once and passed to resistancePiquets, so R1 and Rn always rest on the same
  // single-rod value.
  return {{"R1", r1}, {"eta", terre::coefficientPiquets(n)}, {"Rn", terre::resistancePiquets(r1, n)}};
}

// Uo is raised by 10 % before being rounded up to a standard value: Uo = 230 V gives 253 V, which
// ucNormalise turns into 275 V.
Json ucEntree(const Arguments& a) { return terre::ucNormalise(1.1 * a.nombre(0)); }

Argument P() { return arg::objet("P"); }
// R defaults to an empty object, so calcul and appliquer can be called with the project alone.
Argument R() { return arg::objet("R").parDefaut(Json::object()); }

}  // namespace

void enregistrerTerre(Table& t) {
  t.ajouter({"TSTerre.calcul",
             "mise à la terre et parafoudres : prise de terre, PE, liaisons, longueur critique, parafoudres, paratonnerre",
             {P(), R()},
             "{T, rho [Ω·m], rhoMes, Rmax [Ω], R1 [Ω], sol {type, n, L, P, R, txt}, okR, Spe [mm²], Seq [mm²], Ng, coef, "
             "Lcrit [m], Ldc [m], oblDC, oblAC, typeDC, typeAC, Ucpv [V], Uc [V], sep [m], Nd [/an], etapes, hyp, manq, "
             "nomenclature}",
             calculEntree});
  t.ajouter({"TSTerre.appliquer", "R avec R.terre et les lignes « Terre » de la nomenclature remplacées",
             {P(), R()}, "R", appliquerEntree});
  t.ajouter({"TSTerre.defauts", "réglages de terre du projet avec leurs valeurs par défaut", {P()}, "T",
             defautsEntree});
  t.ajouter({"TSTerre.sols", "sols de l'hypothèse de résistivité", {}, "[[code, libellé, ρ Ω·m]]", solsEntree});
  // d defaults to D_PIQUET and n to 1, so a call with ρ and L alone gives a single rod, where η =
  // 1 and Rn equals R1.
  t.ajouter({"TSTerre.piquet", "résistance de n piquets verticaux (Dwight, coefficient d'utilisation)",
             {arg::nombre("rho", "Ω·m").entre(0, 1e6), arg::nombre("L", "m").entre(0, 100),
              arg::nombre("d", "m").parDefaut(terre::D_PIQUET).entre(0, 1), arg::entier("n").parDefaut(1).entre(1, 100)},
             "{R1 [Ω], eta, Rn [Ω]}", piquetEntree});
  t.ajouter({"TSTerre.uc", "tension Uc normalisée du parafoudre AC pour une tension simple Uo",
             {arg::nombre("Uo", "V").entre(0, 1e5)}, "Uc [V]", ucEntree});
}

}  // namespace tessaro
