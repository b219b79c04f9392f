/*
 * Holds the country and currency tables and the lookups over them. A country code is found by a
 * linear scan of PAYS, and the country's currency is adopted only when DEVISES offers it.
 * reseauDuProjet resolves a project's low-voltage grid by trying, for each of the single-phase
 * voltage, three-phase voltage and frequency, first the project's reseauBT, then the country, then
 * a default. The country may be a code looked up in PAYS or an inline record. As a last resort,
 * the three-phase voltage is derived from the single-phase one. The JSON functions list both
 * tables in their stored order for the page.
 */
#include "reglages/pays.h"

#include <cmath>
#include <initializer_list>

#include "commun/js.h"

namespace tessaro::reglages {

// The page receives this order unchanged through paysJson. Codes must stay unique, because
// trouverPays returns the first match.
const Pays PAYS[53] = {
    {"CD", "RD Congo", "CDF", "FC", 220, 50},
    {"ZA", "Afrique du Sud", "ZAR", "R", 230, 50},
    {"DZ", "Algérie", "DZD", "DA", 230, 50},
    {"DE", "Allemagne", "EUR", "€", 230, 50},
    {"AO", "Angola", "AOA", "Kz", 220, 50},
    {"SA", "Arabie saoudite", "SAR", "SR", 230, 60},
    {"BE", "Belgique", "EUR", "€", 230, 50},
    {"BJ", "Bénin", "XOF", "FCFA", 220, 50},
    {"BR", "Brésil", "BRL", "R$", 220, 60},
    {"BF", "Burkina Faso", "XOF", "FCFA", 220, 50},
    {"BI", "Burundi", "BIF", "FBu", 220, 50},
    {"CM", "Cameroun", "XAF", "FCFA", 220, 50},
    {"CA", "Canada", "CAD", "$", 120, 60},
    {"CF", "Centrafrique", "XAF", "FCFA", 220, 50},
    {"CN", "Chine", "CNY", "¥", 220, 50},
    {"CG", "Congo-Brazzaville", "XAF", "FCFA", 230, 50},
    {"CI", "Côte d'Ivoire", "XOF", "FCFA", 220, 50},
    {"EG", "Égypte", "EGP", "E£", 220, 50},
    {"AE", "Émirats arabes unis", "AED", "AED", 230, 50},
    {"ES", "Espagne", "EUR", "€", 230, 50},
    {"US", "États-Unis", "USD", "$", 120, 60},
    {"ET", "Éthiopie", "ETB", "Br", 220, 50},
    {"FR", "France", "EUR", "€", 230, 50},
    {"GA", "Gabon", "XAF", "FCFA", 220, 50},
    {"GH", "Ghana", "GHS", "GH₵", 230, 50},
    {"GN", "Guinée", "GNF", "FG", 220, 50},
    {"GQ", "Guinée équatoriale", "XAF", "FCFA", 220, 50},
    {"HT", "Haïti", "HTG", "G", 110, 60},
    {"IN", "Inde", "INR", "₹", 230, 50},
    {"IT", "Italie", "EUR", "€", 230, 50},
    {"KE", "Kenya", "KES", "KSh", 240, 50},
    {"LU", "Luxembourg", "EUR", "€", 230, 50},
    {"MG", "Madagascar", "MGA", "Ar", 220, 50},
    {"ML", "Mali", "XOF", "FCFA", 220, 50},
    {"MA", "Maroc", "MAD", "DH", 220, 50},
    {"MR", "Mauritanie", "MRU", "UM", 220, 50},
    {"MZ", "Mozambique", "MZN", "MT", 220, 50},
    {"NE", "Niger", "XOF", "FCFA", 220, 50},
    {"NG", "Nigeria", "NGN", "₦", 230, 50},
    {"UG", "Ouganda", "UGX", "USh", 240, 50},
    {"PT", "Portugal", "EUR", "€", 230, 50},
    {"GB", "Royaume-Uni", "GBP", "£", 230, 50},
    {"RW", "Rwanda", "RWF", "FRw", 230, 50},
    {"SN", "Sénégal", "XOF", "FCFA", 230, 50},
    {"CH", "Suisse", "CHF", "CHF", 230, 50},
    {"SS", "Soudan du Sud", "SSP", "£", 230, 50},
    {"TZ", "Tanzanie", "TZS", "TSh", 230, 50},
    {"TD", "Tchad", "XAF", "FCFA", 220, 50},
    {"TG", "Togo", "XOF", "FCFA", 220, 50},
    {"TN", "Tunisie", "TND", "DT", 230, 50},
    {"TR", "Turquie", "TRY", "₺", 230, 50},
    {"ZM", "Zambie", "ZMW", "K", 230, 50},
    {"ZW", "Zimbabwe", "ZWG", "ZiG", 220, 50},
};

// Only these currencies can be chosen; a country whose currency is absent here keeps the current
// currency when it is selected.
const Devise DEVISES[27] = {
    {"USD", "Dollar américain ($)"},     {"EUR", "Euro (€)"},
    {"CDF", "Franc congolais (FC)"},     {"XAF", "Franc CFA BEAC (FCFA)"},
    {"XOF", "Franc CFA BCEAO (FCFA)"},   {"ZAR", "Rand (R)"},
    {"NGN", "Naira (₦)"},                {"KES", "Shilling kényan (KSh)"},
    {"TZS", "Shilling tanzanien (TSh)"}, {"UGX", "Shilling ougandais (USh)"},
    {"RWF", "Franc rwandais (FRw)"},     {"BIF", "Franc burundais (FBu)"},
    {"AOA", "Kwanza (Kz)"},              {"ZMW", "Kwacha (K)"},
    {"GHS", "Cedi (GH₵)"},               {"MAD", "Dirham marocain (DH)"},
    {"DZD", "Dinar algérien (DA)"},      {"TND", "Dinar tunisien (DT)"},
    {"EGP", "Livre égyptienne"},         {"GBP", "Livre sterling (£)"},
    {"CHF", "Franc suisse"},             {"CAD", "Dollar canadien"},
    {"CNY", "Yuan (¥)"},                 {"INR", "Roupie (₹)"},
    {"AED", "Dirham (AED)"},             {"SAR", "Riyal (SR)"},
    {"BRL", "Réal (R$)"},
};

const Pays* trouverPays(std::string_view code) {
  for (const Pays& p : PAYS)
    if (p.code == code) return &p;
  return nullptr;
}

bool deviseOfferte(std::string_view code) {
  for (const Devise& d : DEVISES)
    if (d.code == code) return true;
  return false;
}

std::string deviseDuPays(std::string_view pays, std::string_view courante) {
  const Pays* p = trouverPays(pays);
  // "GN" finds GNF, which is not offered, so the current currency is returned; an unknown code
  // does the same.
  return std::string(p && deviseOfferte(p->devise) ? p->devise : courante);
}

namespace {

// The first strictly positive number among the members, else 0.
double premierPositif(const Json& objet, std::initializer_list<std::string_view> cles) {
  // Members that are absent, zero or negative are skipped, so a stored 0 counts as not set.
  for (std::string_view cle : cles)
    if (const double x = nombre(champ(objet, cle), 0); x > 0) return x;
  return 0;
}

}  // namespace

// The three exact matches come first. Otherwise 230 V gives 230 × √3 = 398.4, then /10 = 39.84,
// rounded to 40, so 400 V; 220 V gives 380 V.
double triDuMono(double mono) {
  if (mono == 120) return 208;
  if (mono == 127) return 220;
  if (mono == 100) return 200;
  return std::round(mono * std::sqrt(3.0) / 10) * 10;
}

ReseauBT reseauDuProjet(const Json& projet) {
  const Json& bt = champ(projet, "reseauBT");
  // A null "pays" member falls back to site.pays; either may be a code string looked up in PAYS or
  // an inline record.
  const Json& pays = champ(projet, "pays").is_null() ? champ(champ(projet, "site"), "pays") : champ(projet, "pays");
  const Pays* fiche = pays.is_string() ? trouverPays(texte(pays)) : nullptr;
  ReseauBT r;
  double mono = premierPositif(bt, {"mono"});
  // An inline record is read for mono, then tension; a code uses the table's voltage. Zero from
  // every source leads to 230 V below.
  if (mono <= 0) mono = pays.is_object() ? premierPositif(pays, {"mono", "tension"}) : fiche ? fiche->tension : 0;
  r.mono = mono > 0 ? mono : 230;
  double tri = premierPositif(bt, {"tri"});
  // The table has no three-phase voltage, so a country code never sets it. For example, "CA" gives
  // 120 V single-phase and, through triDuMono, 208 V.
  if (tri <= 0 && pays.is_object()) tri = premierPositif(pays, {"tri", "tensionTri"});
  r.tri = tri > 0 ? tri : triDuMono(r.mono);
  double f = premierPositif(bt, {"f"});
  if (f <= 0) f = pays.is_object() ? premierPositif(pays, {"f", "frequence"}) : fiche ? fiche->frequence : 0;
  r.f = f > 0 ? f : 50;
  return r;
}

std::string texteMono(const ReseauBT& r) {
  return js::nombreFrCourt(r.mono, 1) + " V 1P+N " + js::nombreFrCourt(r.f, 1) + " Hz";
}

std::string texteTri(const ReseauBT& r) {
  return js::nombreFrCourt(r.tri, 1) + " V 3P+N " + js::nombreFrCourt(r.f, 1) + " Hz";
}

Json paysJson() {
  Json liste = Json::array();
  for (const Pays& p : PAYS)
    liste.push_back({{"code", p.code}, {"nom", p.nom}, {"devise", p.devise}, {"symbole", p.symbole},
                     {"tension", p.tension}, {"frequence", p.frequence}});
  return liste;
}

Json devisesJson() {
  Json liste = Json::array();
  for (const Devise& d : DEVISES) liste.push_back({{"code", d.code}, {"libelle", d.libelle}});
  return liste;
}

}  // namespace tessaro::reglages
