#include "meteo/qualite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "commun/js.h"
#include "commun/maths.h"
#include "meteo/calendrier.h"
#include "soleil/angles.h"
#include "soleil/soleil.h"

namespace tessaro::meteo {

namespace {

constexpr int pasDecalage = 15;     // [min]
constexpr int decalageMax = 90;     // [min]
constexpr int nbDecalages = 2 * decalageMax / pasDecalage + 1;
constexpr int decalageTolere = 15;  // [min]
constexpr double ratioAuDessus = 1.05;
constexpr double partMeilleursJours = 0.05;
constexpr double partJoursAuDessusMax = 0.05;
constexpr double ktcsMin = 0.8;
constexpr double ktcsMax = 1.1;

const char* const texteSynthetique =
    "Série reconstituée par Tessaro à partir des moyennes mensuelles : calée sur la course du soleil par construction.";

double cielClairA(double instant, const soleil::Observateur& lieu) {
  return cielClairHaurwitz(soleil::position(instant, lieu).zenith);
}

// The offset [min] in −90…+90 whose clear sky, every third day, best matches the measured hours
// (largest sum of products; the first one on ties).
int estimerDecalage(const SerieAControler& s, const soleil::Observateur& lieu) {
  std::array<double, nbDecalages> sommes{};
  const std::vector<double>& ghi = *s.ghi;
  for (int jour = 0; jour < JOURS_AN; jour += 3) {
    for (int h = jour * 24; h < jour * 24 + 24; ++h) {
      if (!(ghi[h] > 0)) continue;
      const double instant = s.t0 + h * 3600.0 + s.mid;
      for (int k = 0; k < nbDecalages; ++k) {
        const int minutes = -decalageMax + k * pasDecalage;
        sommes[k] += ghi[h] * cielClairA(instant + minutes * 60.0, lieu);
      }
    }
  }
  int meilleur = 0;
  for (int k = 1; k < nbDecalages; ++k)
    if (sommes[k] > sommes[meilleur]) meilleur = k;
  return -decalageMax + meilleur * pasDecalage;
}

// Ratio measured / clear sky of each day that has clear-sky energy.
std::vector<double> ratiosJournaliers(const SerieAControler& s, const soleil::Observateur& lieu) {
  std::vector<double> ratios;
  ratios.reserve(JOURS_AN);
  const std::vector<double>& ghi = *s.ghi;
  for (int jour = 0; jour < JOURS_AN; ++jour) {
    double mesure = 0;
    double clair = 0;
    for (int h = jour * 24; h < jour * 24 + 24; ++h) {
      mesure += ghi[h];
      clair += cielClairA(s.t0 + h * 3600.0 + s.mid, lieu);
    }
    if (clair > 0) ratios.push_back(mesure / clair);
  }
  return ratios;
}

double moyenneDesMeilleurs(std::vector<double> ratios) {
  if (ratios.empty()) return 0;
  const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(ratios.size() * partMeilleursJours)));
  std::partial_sort(ratios.begin(), ratios.begin() + static_cast<long>(n), ratios.end(), std::greater<>());
  double somme = 0;
  for (std::size_t i = 0; i < n; ++i) somme += ratios[i];
  return somme / static_cast<double>(n);
}

std::string avecVirgule(std::string texte) {
  std::replace(texte.begin(), texte.end(), '.', ',');
  return texte;
}

std::string rediger(const Qualite& q) {
  std::string t = "Décalage horaire estimé : " + js::nombreEnTexte(q.decalage) + " min";
  t += std::abs(q.decalage) > decalageTolere
           ? " (vérifiez le fuseau et la convention début / milieu / fin d'intervalle)"
           : " (calé)";
  t += " ; jours au-dessus du ciel clair (> 5 %) : " + std::to_string(q.joursAuDessus) + " sur " +
       std::to_string(q.jours);
  t += " ; Ktcs des meilleurs jours : " + avecVirgule(js::toFixed(q.ktcs, 2));
  if (q.ktcs > ktcsMax) {
    t += " (capteur surestimé ?)";
  } else if (q.ktcs < ktcsMin) {
    t += " (capteur sous-estimé ou ciel jamais clair)";
  } else {
    t += " (≈ 1 : capteur cohérent)";
  }
  return t;
}

}  // namespace

double cielClairHaurwitz(double zenith) {
  const double cosZ = cosDeg(zenith);
  return cosZ > 0.02 ? 1098 * cosZ * maths::exp(-0.057 / cosZ) : 0.0;
}

Qualite controlerSerie(const SerieAControler& serie, double lat, double lon) {
  Qualite q;
  if (!serie.reel) {
    q.ok = true;
    q.texte = texteSynthetique;
    return q;
  }
  const soleil::Observateur lieu{lat, lon, 0};
  q.decalage = estimerDecalage(serie, lieu);
  const std::vector<double> ratios = ratiosJournaliers(serie, lieu);
  q.jours = static_cast<int>(ratios.size());
  q.joursAuDessus = static_cast<int>(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > ratioAuDessus; }));
  q.ktcs = moyenneDesMeilleurs(ratios);
  q.ok = std::abs(q.decalage) <= decalageTolere && q.joursAuDessus <= partJoursAuDessusMax * q.jours &&
         q.ktcs > ktcsMin && q.ktcs < ktcsMax;
  q.texte = rediger(q);
  return q;
}

}  // namespace tessaro::meteo
