#pragma once
// JavaScript semantics the engine relies on, owned here once so that the core gives, bit for bit,
// what the page's JavaScript gives: the mulberry32 generator, FNV-1a over UTF-16 code units,
// Math.round, Number.prototype.toFixed, Number-to-string and JSON.stringify.

#include <cstdint>
#include <string>
#include <string_view>

#include "commun/json.h"

namespace tessaro::js {

// ECMAScript ToUint32: truncation towards zero, then modulo 2^32 (NaN and ±Infinity give 0).
std::uint32_t versUint32(double x);

// mulberry32 (Tommy Ettinger's 32-bit generator, in its published JavaScript form): each draw is a
// double in [0, 1) with 32 random bits, equal to what `((t ^ t >>> 14) >>> 0) / 4294967296` gives.
class Mulberry32 {
 public:
  explicit Mulberry32(std::uint32_t graine) : etat_(graine) {}
  double suivant();

 private:
  std::uint32_t etat_;
};

// FNV-1a 32-bit over the UTF-16 code units of a UTF-8 text (astral characters as surrogate pairs,
// an invalid UTF-8 byte as U+FFFD), as JavaScript hashes a string with charCodeAt.
std::uint32_t fnv1a32(std::string_view utf8);
// The same hash written as JavaScript's `(h >>> 0).toString(36)`.
std::string fnv1a(std::string_view utf8);

// Math.round: the nearest integer, halves towards +∞ (-0.5 gives -0).
double round(double x);

// Number.prototype.toFixed(chiffres), chiffres in [0, 100]: the exact decimal value of x rounded to
// that many decimals, halves away from zero; |x| ≥ 1e21 gives String(x).
std::string toFixed(double x, int chiffres);

// String(x): shortest round-trip digits in JavaScript's layout ("1e+21", "1e-7", "0.000001",
// "-0" written "0", "NaN", "Infinity").
std::string nombreEnTexte(double x);
void ajouterNombre(double x, std::string& sortie);

// A number as a person reads it, in the French format of the page (Intl.NumberFormat "fr-FR" with
// exactly `decimales` decimals): decimal comma, thousands grouped by a narrow no-break space (U+202F),
// the shortest decimal writing of x rounded half away from zero; a non-finite value counts as 0.
std::string nombreFr(double x, int decimales = 0);
// The same with at most `decimalesMax` decimals, trailing zeros dropped (the format's default writing:
// 1.5 → "1,5", 16.900000000000002 → "16,9", 2850 → "2 850").
std::string nombreFrCourt(double x, int decimalesMax = 3);

// JSON.stringify: numbers as String(x), NaN and ±Infinity as null, strings escaped as JavaScript
// escapes them, integer-like keys first in ascending order, then the others in insertion order.
std::string stringify(const Json& valeur);
void ajouterJson(const Json& valeur, std::string& sortie);

}  // namespace tessaro::js
