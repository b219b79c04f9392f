#include "commun/js.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace tessaro::js {

std::uint32_t versUint32(double x) {
  if (!std::isfinite(x)) return 0;
  // fmod is exact; the sum below stays exact because |reste| < 2^32.
  double reste = std::fmod(std::trunc(x), 4294967296.0);
  if (reste < 0) reste += 4294967296.0;
  return static_cast<std::uint32_t>(reste);
}

double Mulberry32::suivant() {
  // Unsigned 32-bit arithmetic wraps exactly as Math.imul and >>> 0 do.
  std::uint32_t t = etat_ += 0x6D2B79F5u;
  t = (t ^ (t >> 15)) * (t | 1u);
  t ^= t + (t ^ (t >> 7)) * (t | 61u);
  return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

namespace {

// Decodes the UTF-8 code point that starts at s[i] and moves i past it. A byte that does not start a
// well-formed sequence (truncated, overlong, surrogate, beyond U+10FFFF) reads as U+FFFD on its own.
char32_t lireCodePoint(std::string_view s, std::size_t& i) {
  const auto octet = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned premier = octet(i);
  if (premier < 0x80) {
    ++i;
    return premier;
  }
  std::size_t longueur = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((premier & 0xE0) == 0xC0) {
    longueur = 2, cp = premier & 0x1F, minimum = 0x80;
  } else if ((premier & 0xF0) == 0xE0) {
    longueur = 3, cp = premier & 0x0F, minimum = 0x800;
  } else if ((premier & 0xF8) == 0xF0) {
    longueur = 4, cp = premier & 0x07, minimum = 0x10000;
  }
  const char32_t remplacement = 0xFFFD;
  if (longueur == 0 || i + longueur > s.size()) {
    ++i;
    return remplacement;
  }
  for (std::size_t k = 1; k < longueur; ++k) {
    const unsigned suite = octet(i + k);
    if ((suite & 0xC0) != 0x80) {
      ++i;
      return remplacement;
    }
    cp = (cp << 6) | (suite & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return remplacement;
  }
  i += longueur;
  return cp;
}

// Calls f with each UTF-16 code unit of a UTF-8 text, as JavaScript's charCodeAt sees the string.
template <class F>
void pourChaqueUniteUtf16(std::string_view utf8, F&& f) {
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = lireCodePoint(utf8, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      f(static_cast<std::uint32_t>(0xD800 + (cp >> 10)));
      f(static_cast<std::uint32_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      f(static_cast<std::uint32_t>(cp));
    }
  }
}

std::string enBase36(std::uint32_t v) {
  const char* chiffres = "0123456789abcdefghijklmnopqrstuvwxyz";
  char tampon[8];
  char* debut = tampon + sizeof tampon;
  do {
    *--debut = chiffres[v % 36];
    v /= 36;
  } while (v != 0);
  return std::string(debut, tampon + sizeof tampon);
}

}  // namespace

std::uint32_t fnv1a32(std::string_view utf8) {
  std::uint32_t h = 2166136261u;  // FNV-1a 32-bit offset basis
  pourChaqueUniteUtf16(utf8, [&h](std::uint32_t unite) {
    h ^= unite;
    h *= 16777619u;  // FNV 32-bit prime
  });
  return h;
}

std::string fnv1a(std::string_view utf8) { return enBase36(fnv1a32(utf8)); }

double round(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  // x − floor(x) is exact, so the comparison with one half is exact (floor(x + 0.5) is not:
  // 0.49999999999999994 + 0.5 rounds to 1).
  double r = std::floor(x);
  if (x - r >= 0.5) r += 1;
  return (r == 0 && x < 0) ? -0.0 : r;
}

std::string nombreFr(double x, int decimales) {
  decimales = std::clamp(decimales, 0, 20);
  if (!std::isfinite(x)) x = 0;
  const double a = std::fabs(x);
  std::string chiffres = a < 1e21 && a >= 1e-6 ? nombreEnTexte(a) : toFixed(a, decimales);
  const std::size_t point = chiffres.find('.');
  std::string entier = chiffres.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : chiffres.substr(point + 1);
  if (fraction.size() > static_cast<std::size_t>(decimales)) {
    const bool monte = fraction[decimales] >= '5';
    fraction.resize(decimales);
    if (monte) {
      // Carry through the kept decimals, then the integer digits.
      std::string tout = entier + fraction;
      std::size_t i = tout.size();
      while (i > 0 && tout[i - 1] == '9') tout[--i] = '0';
      if (i == 0) tout.insert(tout.begin(), '1');
      else ++tout[i - 1];
      entier = tout.substr(0, tout.size() - fraction.size());
      fraction = tout.substr(tout.size() - fraction.size());
    }
  }
  fraction.append(decimales - fraction.size(), '0');
  std::string r = x < 0 ? "-" : "";
  for (std::size_t i = 0; i < entier.size(); ++i) {
    if (i > 0 && (entier.size() - i) % 3 == 0) r += "\u202f";
    r += entier[i];
  }
  if (decimales > 0) r += ',' + fraction;
  return r;
}

std::string nombreFrCourt(double x, int decimalesMax) {
  std::string r = nombreFr(x, decimalesMax);
  const std::size_t virgule = r.find(',');
  if (virgule == std::string::npos) return r;
  std::size_t fin = r.size();
  while (fin > virgule + 1 && r[fin - 1] == '0') --fin;
  if (fin == virgule + 1) --fin;
  r.resize(fin);
  if (r == "-0") r = "0";
  return r;
}

std::string toFixed(double x, int chiffres) {
  chiffres = std::clamp(chiffres, 0, 100);
  if (std::isnan(x)) return "NaN";
  if (!(std::fabs(x) < 1e21)) return nombreEnTexte(x);

  std::string resultat;
  if (x < 0) resultat += '-';
  x = std::fabs(x);  // -0 too: it is written without its sign
  // A double M·2^e (M < 2^53) has exactly −e decimals when e < 0: printing that many decimals
  // gives its exact value, so rounding below works on exact digits, not on a rounded print.
  int exposant = 0;
  std::frexp(x, &exposant);
  const int decimalesExactes = std::clamp(53 - exposant, 0, 1074);
  const int precision = std::max(chiffres + 1, decimalesExactes);
  char tampon[32 + 1074];
  const char* fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, precision).ptr;
  const std::string_view exact(tampon, static_cast<std::size_t>(fin - tampon));
  const std::size_t point = exact.find('.');
  const std::string_view partieEntiere = exact.substr(0, point);
  const std::string_view decimales = exact.substr(point + 1);

  // n = the digits kept; the next digit decides, a tie (exact 5 followed by zeros) going up.
  std::string n;
  n.reserve(partieEntiere.size() + static_cast<std::size_t>(chiffres) + 1);
  n.append(partieEntiere).append(decimales.substr(0, static_cast<std::size_t>(chiffres)));
  if (decimales[static_cast<std::size_t>(chiffres)] >= '5') {
    std::size_t k = n.size();
    while (k > 0 && n[k - 1] == '9') n[--k] = '0';
    if (k == 0) {
      n.insert(n.begin(), '1');
    } else {
      ++n[k - 1];
    }
  }
  const std::size_t longueurEntiere = n.size() - static_cast<std::size_t>(chiffres);
  resultat.append(n, 0, longueurEntiere);
  if (chiffres > 0) resultat.append(1, '.').append(n, longueurEntiere, std::string::npos);
  return resultat;
}

void ajouterNombre(double x, std::string& sortie) {
  if (std::isnan(x)) {
    sortie += "NaN";
    return;
  }
  if (std::isinf(x)) {
    sortie += x < 0 ? "-Infinity" : "Infinity";
    return;
  }
  if (x == 0) {  // -0 too
    sortie += '0';
    return;
  }
  // Shortest round-trip digits, in the form "-d.ddde±x".
  char scientifique[32];
  const char* fin = std::to_chars(scientifique, scientifique + sizeof scientifique, x,
                                  std::chars_format::scientific).ptr;
  const char* p = scientifique;
  if (*p == '-') {
    sortie += '-';
    ++p;
  }
  char chiffres[20];
  int k = 0;  // number of significant digits
  for (; *p != 'e'; ++p) {
    if (*p != '.') chiffres[k++] = *p;
  }
  int exposant10 = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), fin, exposant10);
  const int n = exposant10 + 1;  // the decimal point sits after n digits

  // JavaScript's layout of (digits, n), Number::toString.
  if (k <= n && n <= 21) {
    sortie.append(chiffres, static_cast<std::size_t>(k)).append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    sortie.append(chiffres, static_cast<std::size_t>(n)).append(1, '.');
    sortie.append(chiffres + n, static_cast<std::size_t>(k - n));
  } else if (-6 < n && n <= 0) {
    sortie.append("0.").append(static_cast<std::size_t>(-n), '0').append(chiffres, static_cast<std::size_t>(k));
  } else {
    sortie += chiffres[0];
    if (k > 1) sortie.append(1, '.').append(chiffres + 1, static_cast<std::size_t>(k - 1));
    sortie += n - 1 >= 0 ? "e+" : "e-";
    char texteExposant[8];
    const char* finExposant =
        std::to_chars(texteExposant, texteExposant + sizeof texteExposant, std::abs(n - 1)).ptr;
    sortie.append(texteExposant, static_cast<std::size_t>(finExposant - texteExposant));
  }
}

std::string nombreEnTexte(double x) {
  std::string texte;
  ajouterNombre(x, texte);
  return texte;
}

namespace {

void ajouterTexteJson(std::string_view texte, std::string& sortie) {
  static constexpr char hex[] = "0123456789abcdef";
  sortie += '"';
  for (const char c : texte) {
    switch (c) {
      case '"': sortie += "\\\""; break;
      case '\\': sortie += "\\\\"; break;
      case '\b': sortie += "\\b"; break;
      case '\f': sortie += "\\f"; break;
      case '\n': sortie += "\\n"; break;
      case '\r': sortie += "\\r"; break;
      case '\t': sortie += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          sortie += "\\u00";
          sortie += hex[static_cast<unsigned char>(c) >> 4];
          sortie += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
          sortie += c;
        }
    }
  }
  sortie += '"';
}

template <class Entier>
void ajouterEntier(Entier v, std::string& sortie) {
  char tampon[24];
  sortie.append(tampon, std::to_chars(tampon, tampon + sizeof tampon, v).ptr);
}

// A canonical array index ("0", "7", "42", below 2^32 − 1): JavaScript lists such keys first.
bool estIndexDeTableau(std::string_view cle, std::uint32_t& index) {
  if (cle.empty() || cle.size() > 10 || (cle.size() > 1 && cle[0] == '0')) return false;
  std::uint64_t v = 0;
  for (const char c : cle) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v >= 4294967295u) return false;
  index = static_cast<std::uint32_t>(v);
  return true;
}

void ajouterObjet(const Json::object_t& membres, std::string& sortie) {
  using Membre = Json::object_t::value_type;
  sortie += '{';
  bool premier = true;
  const auto ajouterMembre = [&](const Membre& membre) {
    if (!premier) sortie += ',';
    premier = false;
    ajouterTexteJson(membre.first, sortie);
    sortie += ':';
    ajouterJson(membre.second, sortie);
  };
  std::vector<std::pair<std::uint32_t, const Membre*>> indexes;  // allocates only when there are some
  std::uint32_t index = 0;
  for (const Membre& membre : membres) {
    if (estIndexDeTableau(membre.first, index)) indexes.emplace_back(index, &membre);
  }
  std::sort(indexes.begin(), indexes.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entree : indexes) ajouterMembre(*entree.second);
  for (const Membre& membre : membres) {
    if (!estIndexDeTableau(membre.first, index)) ajouterMembre(membre);
  }
  sortie += '}';
}

}  // namespace

void ajouterJson(const Json& valeur, std::string& sortie) {
  switch (valeur.type()) {
    case Json::value_t::boolean:
      sortie += *valeur.get_ptr<const Json::boolean_t*>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      ajouterEntier(*valeur.get_ptr<const Json::number_integer_t*>(), sortie);
      return;
    case Json::value_t::number_unsigned:
      ajouterEntier(*valeur.get_ptr<const Json::number_unsigned_t*>(), sortie);
      return;
    case Json::value_t::number_float: {
      const double x = *valeur.get_ptr<const Json::number_float_t*>();
      if (std::isfinite(x)) {
        ajouterNombre(x, sortie);
      } else {
        sortie += "null";
      }
      return;
    }
    case Json::value_t::string:
      ajouterTexteJson(*valeur.get_ptr<const Json::string_t*>(), sortie);
      return;
    case Json::value_t::array: {
      sortie += '[';
      bool premier = true;
      for (const Json& e : *valeur.get_ptr<const Json::array_t*>()) {
        if (!premier) sortie += ',';
        premier = false;
        ajouterJson(e, sortie);
      }
      sortie += ']';
      return;
    }
    case Json::value_t::object:
      ajouterObjet(*valeur.get_ptr<const Json::object_t*>(), sortie);
      return;
    default:  // null, and values JSON cannot carry (binary, discarded)
      sortie += "null";
      return;
  }
}

std::string stringify(const Json& valeur) {
  std::string texte;
  ajouterJson(valeur, texte);
  return texte;
}

}  // namespace tessaro::js
