#include "dim/besoins.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commun/js.h"
#include "data/donnees.h"
#include "data/texte.h"

namespace tessaro::dim {

double num(const Json& record, std::string_view cle, double defaut) { return nombre(champ(record, cle), defaut); }

std::string txt(const Json& record, std::string_view cle) { return std::string(texte(champ(record, cle))); }

std::string nomComplet(const Json& record) {
  std::string fab = txt(record, "fab");
  const std::string mod = txt(record, "mod");
  if (fab.empty()) return mod;
  return mod.empty() ? fab : fab + " " + mod;
}

std::string joindre(const std::vector<std::string>& textes, std::string_view separateur) {
  std::string s;
  for (const std::string& t : textes) {
    if (!s.empty()) s += separateur;
    s += t;
  }
  return s;
}

std::string nfx(double x, int decimales) {
  std::string s = js::toFixed(x, decimales);
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

std::string nf0(double x) {
  std::string s = js::nombreEnTexte(js::round(x * 10) / 10);
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

Besoins besoins(const Json& projet) {
  Besoins b;
  const Json& lignes = champ(projet, "besoins");
  if (!lignes.is_array()) return b;
  double surplusMax = 0;
  for (const Json& l : lignes) {
    const double qte = num(l, "qte", 1), w = num(l, "w"), h = num(l, "h");
    const double e = w * h * qte;
    b.Ejour += e;
    b.Enuit += e * num(l, "nuit", 0.5);
    b.Pmax += w * qte;
    surplusMax = std::max(surplusMax, w * (num(l, "pic", 1) - 1));
    if (booleen(champ(l, "dc"), false)) b.Edc += e;
    if (booleen(champ(l, "prio"), true)) {
      b.Eprio += e;
      b.Pprio += w * qte;
    }
  }
  const std::size_t n = lignes.size();
  b.simult = n > 6 ? 0.7 : n > 3 ? 0.8 : 1;
  b.Psimult = b.Pmax * b.simult;
  b.pic = b.Psimult + surplusMax;
  return b;
}

Json versJson(const Besoins& b) {
  return {{"Ejour", b.Ejour}, {"Enuit", b.Enuit}, {"Pmax", b.Pmax}, {"simult", b.simult}, {"Psimult", b.Psimult},
          {"pic", b.pic},     {"Edc", b.Edc},     {"Eprio", b.Eprio}, {"Pprio", b.Pprio}};
}

HeuresSoleil psh(const Json& meteo) {
  HeuresSoleil h;
  const Json& ghi = champ(meteo, "ghi");
  if (!ghi.is_array() || ghi.size() < 12) return h;
  double somme = 0, mini = 1e300, maxi = -1e300;
  for (std::size_t m = 0; m < 12; ++m) {
    const double g = nombre(ghi[m], 0);
    somme += g;
    mini = std::min(mini, g);
    maxi = std::max(maxi, g);
  }
  return {mini, somme / 12, maxi};
}

Json versJson(const HeuresSoleil& h) { return {{"min", h.min}, {"moy", h.moy}, {"max", h.max}}; }

double derate(double t) {
  const Json& lignes = champ(champ(donnees::integrees(), "REGLES"), "deratingOnd");
  if (!lignes.is_array() || lignes.empty()) return 1;
  const double t0 = nombre(element(lignes[0], 0), 25);
  if (t <= t0) return 1;
  for (std::size_t i = 1; i < lignes.size(); ++i) {
    const double ta = nombre(element(lignes[i - 1], 0), 0), pa = nombre(element(lignes[i - 1], 1), 100);
    const double tb = nombre(element(lignes[i], 0), 0), pb = nombre(element(lignes[i], 1), 100);
    if (t <= tb) return (pa + (pb - pa) * (t - ta) / (tb - ta)) / 100;
  }
  return nombre(element(lignes.back(), 1), 100) / 100;
}

const std::vector<std::string_view> CDC_CRETE = {"crête", "crete", "kwc", "champ"};
const std::vector<std::string_view> CDC_ONDULEUR = {"onduleur", "kva", "puissance ac", "puissance de sortie"};
const std::vector<std::string_view> CDC_STOCKAGE = {"stockage", "batter", "kwh"};
const std::vector<std::string_view> CDC_AUTONOMIE = {"autonomie"};
const std::vector<std::string_view> CDC_PCS = {"pcs", "kva"};

namespace {

// "12,5 kW" → 12.5; null when the text does not begin with a number.
std::optional<double> nombreEnTete(std::string_view t) {
  std::string s(donnees::sansBlancs(t));
  std::replace(s.begin(), s.end(), ',', '.');
  if (s.empty()) return std::nullopt;
  char* fin = nullptr;
  const double v = std::strtod(s.c_str(), &fin);
  if (fin == s.c_str() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> cdcVal(const Json& projet, const std::vector<std::string_view>& motifs) {
  const std::string_view cdc = texte(champ(projet, "cdc"));
  std::optional<double> valeur;
  std::size_t debut = 0;
  while (debut <= cdc.size()) {
    std::size_t fin = cdc.find('\n', debut);
    if (fin == std::string_view::npos) fin = cdc.size();
    const std::string_view ligne = cdc.substr(debut, fin - debut);
    debut = fin + 1;
    const std::size_t sep = ligne.find_first_of(":=");
    if (sep == std::string_view::npos) continue;
    const std::string libelle = donnees::minuscules(ligne.substr(0, sep));
    const bool correspond = std::any_of(motifs.begin(), motifs.end(), [&](std::string_view m) {
      return libelle.find(m) != std::string::npos;
    });
    if (!correspond) continue;
    if (const std::optional<double> v = nombreEnTete(ligne.substr(sep + 1))) valeur = v;
  }
  return valeur;
}

Choix choix(const Json& projet, std::string_view type) { return choixDu(champ(projet, "materiel"), type); }

Choix choixDu(const Json& materiel, std::string_view type) {
  const std::string_view c = texte(champ(champ(materiel, "choix"), type));
  if (c == "auto") return Choix::Auto;
  if (c == "modele") return Choix::Modele;
  if (c == "manuel") return Choix::Manuel;
  return booleen(champ(materiel, "auto"), false) ? Choix::Auto : Choix::Manuel;
}

std::string_view nomChoix(Choix c) {
  switch (c) {
    case Choix::Auto: return "auto";
    case Choix::Modele: return "modele";
    case Choix::Manuel: return "manuel";
  }
  return "manuel";
}

int fiable(const Json& record) {
  const Json& v = champ(record, "verifie");
  if (v.is_boolean() && v.get<bool>()) return 0;
  const bool vrai = (v.is_boolean() && v.get<bool>()) || (v.is_number() && nombre(v, 0) != 0) ||
                    (v.is_string() && !texte(v).empty()) || v.is_object() || v.is_array();
  return vrai ? 1 : 2;
}

std::vector<std::string> marques(const Json& projet, std::string_view type) {
  return marquesDu(champ(projet, "materiel"), type);
}

std::vector<std::string> marquesDu(const Json& m, std::string_view type) {
  const char* parType = type == "pan" ? "marquePan" : type == "ond" ? "marqueOnd" : "marqueBat";
  std::vector<std::string> liste;
  const std::string_view propre = donnees::sansBlancs(texte(champ(m, parType)));
  if (!propre.empty() && propre != "selon les marques préférées") {
    liste.emplace_back(propre);
    return liste;
  }
  for (const char* cle : {"marque", "marque2", "marque3"}) {
    const std::string_view b = donnees::sansBlancs(texte(champ(m, cle)));
    if (!b.empty()) liste.emplace_back(b);
  }
  return liste;
}

bool mqOk(std::string_view fab, const std::vector<std::string>& prefs) {
  if (prefs.empty()) return true;
  return std::any_of(prefs.begin(), prefs.end(),
                     [&](const std::string& b) { return donnees::contientSansCasse(fab, b); });
}

}  // namespace tessaro::dim
