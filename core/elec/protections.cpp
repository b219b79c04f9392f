#include "elec/protections.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "commun/js.h"
#include "soleil/angles.h"

namespace tessaro::elec {

namespace {

constexpr std::array<double, 6> ucpvNormalisees = {600, 800, 1000, 1100, 1200, 1500};

std::string texte(double x) { return js::nombreFrCourt(x); }
std::string entierTexte(double x) { return js::nombreFr(js::round(x)); }

std::string minuscules(std::string_view s) {
  std::string m(s);
  for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return m;
}

}  // namespace

Selectivite selectivite(std::string amont, double inAmont, double imAmont, double inGeneral, double imGeneral) {
  Selectivite s;
  s.amont = std::move(amont);
  s.aval = "Général " + texte(inGeneral) + " A (départ vers les charges)";
  s.rapportIr = inGeneral > 0 ? inAmont / inGeneral : 0;
  s.rapportIm = imGeneral > 0 ? imAmont / imGeneral : 0;
  s.assuree = s.rapportIr >= 1.6 && s.rapportIm >= 2;
  s.txt = s.assuree ? "sélectivité ampèremétrique assurée"
                    : "un défaut côté charges peut aussi faire déclencher l'arrivée de la source : sélectivité "
                      "partielle – vérifier avec les tables du fabricant (le courant de défaut des onduleurs reste "
                      "limité à k × In)";
  return s;
}

Parafoudres parafoudres(int serie, double vocModule, double gv, double tmin, const Batiment& b, const Reglages& r) {
  Parafoudres p;
  p.voc = std::max(0, serie) * vocModule * (1 + gv / 100 * (tmin - 25));
  p.ucpv = 1.2 * p.voc;
  p.ucpvStd = ucpvNormalisees.back();
  for (double u : ucpvNormalisees)
    if (u >= p.ucpv) {
      p.ucpvStd = u;
      break;
    }
  p.upMax = 0.8 * r.uw;
  p.type = r.paratonnerre ? "Type 1 + 2 (paratonnerre présent : Iimp ≥ 12,5 kA)" : "Type 2";
  p.ng = r.ng;
  const double h3 = 3 * b.h;
  p.ad = b.l * b.w + 2 * h3 * (b.l + b.w) + pi * h3 * h3;
  p.nd = p.ng * p.ad * 0.5e-6;
  p.conclusion = "Ng = " + texte(p.ng) + " impacts/km²/an : parafoudres obligatoires côté DC (Ucpv ≥ " +
                 entierTexte(p.ucpv) + " V → " + texte(p.ucpvStd) + " V) et côté AC (Up ≤ " +
                 js::nombreFr(p.upMax / 1000, 1) + " kV, In ≥ 5 kA)";
  if (p.nd > 0.01)
    p.conclusion += " ; fréquence d'impacts directs Nd = " + js::nombreFr(p.nd, 3) +
                    "/an : étudier un paratonnerre (IEC 62305-2)";
  p.conclusion += ".";
  return p;
}

bool estPlomb(std::string_view chimieOuModele) {
  const std::string m = minuscules(chimieOuModele);
  for (const char* mot : {"plomb", "agm", "gel", "opzv", "lead"})
    if (m.find(mot) != std::string::npos) return true;
  return false;
}

Local localTechnique(const EntreeLocal& e) {
  Local l;
  const double rendement = std::max(0.8, e.rendement / 100);
  l.onduleursW = e.pacOnduleur * std::max(0, e.onduleurs) * (1 / rendement - 1);
  l.pcsW = e.pacPcs * std::max(0, e.armoires) * 0.03;
  l.chaleur = l.onduleursW + l.pcsW + 150;
  l.debit = l.chaleur / (0.34 * 10);
  l.grilles = l.debit / 3600 / 1 * 1e4;
  l.extracteur = 1.2 * l.debit;
  l.txt = "Chaleur dégagée à pleine puissance ≈ " + entierTexte(l.chaleur) + " W (onduleurs " +
          entierTexte(l.onduleursW) + " W" + (l.pcsW > 0 ? ", PCS " + entierTexte(l.pcsW) + " W" : std::string()) +
          ", auxiliaires 150 W) : débit d'air Q = P / (0,34 ΔT) = " + entierTexte(l.debit) +
          " m³/h pour ΔT = 10 °C, soit des grilles d'entrée et de sortie d'au moins " + entierTexte(l.grilles) +
          " cm² chacune (air à 1 m/s) ou un extracteur de " + entierTexte(l.extracteur) + " m³/h. ";
  if (e.plomb) {
    l.cellules = static_cast<int>(js::round(e.uBatterie / 2)) * std::max(1, e.serie) * std::max(1, e.chaines);
    l.hydrogene = 0.05 * l.cellules * 1 * e.capacite * 1e-3;
    l.ouvertures = std::ceil(28 * l.hydrogene);
    l.txt += "Batteries au plomb (" + std::to_string(l.cellules) + " éléments, " + texte(e.capacite) +
             " Ah) : hydrogène en floating Q = " + js::nombreFr(l.hydrogene, 3) +
             " m³/h (IEC 62485-2), soit des ouvertures d'au moins " + texte(l.ouvertures) +
             " cm² en partie haute et en partie basse.";
  } else {
    l.txt += "Batteries lithium (LFP) : pas de dégagement gazeux en fonctionnement normal ; respecter la "
             "température de la fiche.";
  }
  return l;
}

Json ecrireParafoudres(const Parafoudres& p) {
  return Json{{"ucpv", p.ucpv}, {"ucpvStd", p.ucpvStd}, {"upMax", p.upMax}, {"inMin", p.inMin},
              {"type", p.type}, {"ng", p.ng},           {"ad", p.ad},       {"nd", p.nd},
              {"conclusion", p.conclusion}};
}

}  // namespace tessaro::elec
