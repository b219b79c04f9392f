/*
 * Works out the transfer-switch arrangement for the non-solar sources and rates every switch, the
 * main breaker, the inverter output breaker and the busbar from one site reading. `montage` picks
 * the arrangement: a cascade, one of two fixed three-source layouts, or a free layout that is
 * checked and falls back to the cascade when refused. `calc` numbers the ordered non-solar sources
 * S1…, fills in missing ratings, rates Q0 from the load current, and then walks the switches in
 * order, so an earlier switch's rating feeds the later ones. It then builds the result object, and
 * `texteCascade` turns that object into a sentence.
 */
#include "sources/cascade.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "cablage/materiel.h"
#include "cablage/sections.h"
#include "commun/js.h"
#include "sources/archi.h"
#include "sources/liste.h"
#include "sources/site.h"

namespace tessaro::sources {

namespace {

std::string nf(double x) { return js::nombreFr(x, 0); }
std::string nf1(double x) { return js::nombreFrCourt(x, 1); }

// ---- the arrangement ----------------------------------------------------------------------------------

std::vector<Inverseur> enCascade(int n) {
  std::vector<Inverseur> a;
  // Fewer than two sources need no switch. For n = 4 the loop adds ATS1 + S3 (k = 2) and ATS2 + S4
  // (k = 3) after S1 + S2, so each switch takes the previous output and the next source.
  if (n < 2) return a;
  a.push_back({{"S1", "S2"}});
  for (int k = 2; k < n; ++k) a.push_back({{"ATS" + std::to_string(k - 1), "S" + std::to_string(k + 1)}});
  return a;
}

std::string majuscules(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return r;
}

// Splits at any of the separator characters, dropping empty pieces.
std::vector<std::string> couper(const std::string& s, std::string_view separateurs) {
  std::vector<std::string> r;
  std::string cur;
  for (char c : s) {
    if (separateurs.find(c) != std::string_view::npos) {
      if (!cur.empty()) r.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) r.push_back(cur);
  return r;
}

// "S3" → 3 with prefix "S"; 0 when the text is not the prefix followed by digits.
int numero(const std::string& s, std::string_view prefixe) {
  // The prefix must match and be followed by at least one character, so "S" alone gives 0. "ATS1"
  // tested with prefix "S" also gives 0, which is how callers tell sources from switch outputs.
  if (s.size() <= prefixe.size() || s.compare(0, prefixe.size(), prefixe) != 0) return 0;
  int n = 0;
  for (std::size_t i = prefixe.size(); i < s.size(); ++i) {
    // The n > 1000 test stops the number from growing without bound on long digit runs.
    if (!std::isdigit(static_cast<unsigned char>(s[i])) || n > 1000) return 0;
    n = n * 10 + (s[i] - '0');
  }
  return n;
}

// The free arrangement's switches, from `texte` ("ATS1 = S2 + S3 ; ATS2 = S1 + ATS1") or `libre`
// [{e: inputs}]; at most 3 inputs per switch.
std::vector<Inverseur> lireLibre(const Json& m) {
  std::vector<Inverseur> a;
  const Json& libre = champ(m, "libre");
  // A non-empty `libre` array takes precedence over `texte`. Each entry becomes a switch by
  // position, inputs past the third are dropped, and an entry without `e` still yields an empty
  // switch that verification refuses.
  if (libre.is_array() && !libre.empty()) {
    for (const Json& x : libre) {
      Inverseur inv;
      const Json& e = champ(x, "e");
      if (e.is_array())
        for (const Json& v : e)
          if (inv.e.size() < 3) inv.e.push_back(majuscules(texte(v)));
      a.push_back(std::move(inv));
    }
    return a;
  }
  // Upper-casing first lets "ats1 = s2 + s3" read like "ATS1 = S2 + S3". Pieces are split at ';'
  // and line breaks.
  for (const std::string& partie : couper(majuscules(texte(champ(m, "texte"))), ";\n\r")) {
    const std::size_t egal = partie.find('=');
    Inverseur inv;
    // Only the part after '=' is kept. The name on the left is ignored, because switches are
    // numbered by their position in the list.
    for (std::string& x : couper(egal == std::string::npos ? partie : partie.substr(egal + 1), "+,/ \t"))
      if (inv.e.size() < 3) inv.e.push_back(std::move(x));
    // Skips whitespace-only pieces such as the one after a trailing ';'. A piece like "ATS3 ="
    // still gives an empty switch, which is refused later.
    if (inv.e.empty() && egal == std::string::npos && couper(partie, " \t").empty()) continue;
    a.push_back(std::move(inv));
  }
  return a;
}

// The reasons why a free arrangement cannot be built for n sources (none: it is sound).
std::vector<std::string> verifierLibre(const std::vector<Inverseur>& a, int n, std::string& final) {
  std::vector<std::string> err;
  std::set<std::string> vus, sortiesUtilisees;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const std::string ats = "ATS" + std::to_string(k + 1);
    for (const std::string& x : a[k].e) {
      // An input that is neither Sk nor ATSk is unknown, including "RESERVE", which only the
      // "trois" layout supplies.
      const int s = numero(x, "S"), j = numero(x, "ATS");
      if (s == 0 && j == 0) {
        err.push_back("Entrée « " + x + " » inconnue sur " + ats + ".");
        continue;
      }
      // `vus` holds switch outputs as well as sources, so feeding one output into two switches is
      // also reported.
      if (!vus.insert(x).second) err.push_back(x + " est utilisé deux fois.");
      // A switch may only take outputs of switches listed before it. For "ATS1 = S1 + ATS2", k = 0
      // and j = 2 ≥ 1, so the input is reported as a loop.
      if (j > 0 && j >= static_cast<int>(k + 1)) err.push_back(ats + " reçoit " + x + " qui n'est pas avant lui (boucle).");
      if (j > 0) sortiesUtilisees.insert(x);
      if (s > n) err.push_back(x + " n'existe pas (" + std::to_string(n) + " sources).");
    }
    if (a[k].e.size() < 2) err.push_back(ats + " doit avoir au moins 2 entrées.");
  }
  // Every source S1…Sn must reach some switch. With empty text there are no switches, so each
  // source is reported.
  for (int s = 1; s <= n; ++s)
    if (!vus.count("S" + std::to_string(s))) err.push_back("S" + std::to_string(s) + " n'arrive sur aucun inverseur.");
  std::vector<std::string> libres;
  // The final output is a switch whose output feeds no other switch. "ATS1 = S1 + S2 ; ATS2 = S3 +
  // S4" leaves two such switches and is refused; `final` is written only when exactly one remains.
  for (std::size_t k = 0; k < a.size(); ++k) {
    const std::string ats = "ATS" + std::to_string(k + 1);
    if (!sortiesUtilisees.count(ats)) libres.push_back(ats);
  }
  if (libres.size() != 1) {
    std::string ici;
    for (const std::string& x : libres) ici += (ici.empty() ? "" : ", ") + x;
    err.push_back("Il faut une seule sortie finale (ici : " + (ici.empty() ? std::string("aucune") : ici) + ").");
  } else {
    final = libres[0];
  }
  return err;
}

// ---- the rating rule ----------------------------------------------------------------------------------

struct Entree {
  std::string ref, nom, role;
  double I = 0;
};

Json sourceJson(const std::string& ref, const Source& s, double kva, double I, bool hyp, bool defaut) {
  return {{"ref", ref}, {"nom", s.nom}, {"type", s.type}, {"kva", kva}, {"I", I},
          {"hyp", hyp}, {"defaut", defaut}, {"prio", s.prio}};
}

const Json& uniteOnduleur(const Json& R) {
  const Json& o = champ(R, "ond");
  // A group of inverters carries one unit under `unite`; a single inverter is the object itself.
  return champ(o, "unite").is_object() ? champ(o, "unite") : o;
}

int nombreOnduleurs(const Json& projet, const Json& R) {
  // The project's `materiel.nOnd` wins, else the inverter's `nUnites`, else 1. The value is
  // truncated and kept at least 1.
  const double n = nombre(champ(champ(projet, "materiel"), "nOnd"), nombre(champ(champ(R, "ond"), "nUnites"), 1));
  return std::max(1, static_cast<int>(n));
}

}  // namespace

// Breakers: the one list of the protections (with 315 A); switches and busbars from their makers' ranges.
const std::vector<double>& listeCAL() {
  // Built once on first use from the cabling module's standard breaker ratings, so protections and
  // switches share one list.
  static const std::vector<double> l(cablage::CALIBRES.begin(), cablage::CALIBRES.end());
  return l;
}
const std::vector<double>& listeCAL_ATS() {
  static const std::vector<double> l = {40,  63,  80,  100,  125,  160,  200,  250,  315, 400,
                                        500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3200};
  return l;
}
const std::vector<double>& listeBUS() {
  static const std::vector<double> l = {100, 160, 250, 400, 630, 800, 1000, 1250, 1600, 2000, 2500, 3200, 4000};
  return l;
}
const std::vector<double>& listeGE() {
  static const std::vector<double> l = {10,  15,  20,  30,  40,  50,  60,  80,  100,  125,  150,
                                        200, 250, 300, 400, 500, 630, 800, 1000, 1250, 1500, 2000};
  return l;
}

// Assumes an ascending list and returns the first entry ≥ x. Past the end it rounds up to the next
// hundred, for example 3201 A → 3300 A on the switch list.
double sup(const std::vector<double>& liste, double x) {
  for (double v : liste)
    if (v >= x) return v;
  return std::ceil(x / 100) * 100;
}

// Raising x to the minimum first means a small current still gets the floor rating: 5 A with a 16
// A minimum gives 16 A.
double calibreAuMoins(double x, double minimum) { return sup(listeCAL(), std::max(x, minimum)); }

double geStd(double kva) { return sup(listeGE(), kva); }

Montage montage(const Json& projet, int n) {
  const Json& m = champ(projet, "atsMontage");
  Montage r;
  r.mode = std::string(texte(champ(m, "mode"), "cascade"));
  // With no switch, one source arrives directly as S1 and no source leaves `final` empty.
  if (n < 2) {
    r.mode = "cascade";
    r.final = n == 1 ? "S1" : "";
    return r;
  }
  // "unique3" and "trois" only apply with exactly three sources. Otherwise they fall through to
  // the last branch and are reported as "cascade".
  if (r.mode == "unique3" && n == 3) {
    r.ats = {{{"S1", "S2", "S3"}}};
  } else if (r.mode == "trois" && n == 3) {
    r.ats = {{{"S1", "S2"}}, {{"S3", "RESERVE"}}, {{"ATS1", "ATS2"}}};
  } else if (r.mode == "libre") {
    std::vector<Inverseur> a = lireLibre(m);
    std::string final;
    const std::vector<std::string> err = verifierLibre(a, n, final);
    if (err.empty()) {
      r.ats = std::move(a);
      r.final = final;
      return r;
    }
    // All reasons are joined into one message, and the cascade replaces the refused layout.
    std::string raisons;
    for (const std::string& e : err) raisons += e + " ";
    r.erreurs.push_back("Montage libre refusé : " + raisons + "Montage en cascade utilisé.");
    r.mode = "cascade";
    r.ats = enCascade(n);
  } else {
    r.mode = "cascade";
    r.ats = enCascade(n);
  }
  // In the fixed layouts the last switch is the final output, for example ATS3 for "trois".
  r.final = "ATS" + std::to_string(r.ats.size());
  return r;
}

Json calc(const Json& projet, const Json& R) {
  const Site site = lireSite(projet, R);
  const std::string archi = typeArchi(projet, R);
  Json notes = Json::array();

  // 1–2. the load and each non-solar source
  const std::vector<Source> liste = nonSolaires(projet);
  // A generator listed without its own rating borrows the project's `groupe.kva` before any
  // hypothesis is made.
  const double kvaGEProjet = nombre(champ(champ(projet, "groupe"), "kva"), 0);
  Json sources = Json::array();
  std::vector<Entree> entrees;
  for (std::size_t i = 0; i < liste.size(); ++i) {
    const Source& s = liste[i];
    // References follow the priority order from `nonSolaires`, so S1 is the main source and always
    // the first switch input in a cascade.
    const std::string ref = "S" + std::to_string(i + 1);
    double kva = s.kva;
    bool hyp = false, defaut = false;
    if (kva <= 0 && s.type == "groupe") {
      kva = kvaGEProjet;
      if (kva <= 0) {
        // With no rating anywhere, the generator is sized at 1.25 × load and at least 10 kVA, then
        // rounded to a standard size: a 50 kVA load gives 62.5 → 80 kVA.
        kva = geStd(std::max(1.25 * site.kva, 10.0));
        hyp = true;
        notes.push_back("Hypothèse : groupe « " + (s.nom.empty() ? std::string("GE") : s.nom) + " » de " + nf(kva) +
                        " kVA (puissance non renseignée : 1,25 × charge de " + nf1(site.kva) +
                        " kVA, taille normalisée supérieure) – à confirmer.");
      }
    } else if (kva <= 0) {
      // Any other source without a rating is assumed to carry the site load and is flagged
      // `defaut`.
      kva = site.kva;
      defaut = true;
    }
    const double I = courant(site, kva);
    sources.push_back(sourceJson(ref, s, kva, I, hyp, defaut));
    entrees.push_back({ref, s.nom, "", I});
  }

  // 3. main breaker
  const double q0 = calibreAuMoins(site.I, 16);

  // 4. switches in arrangement order; an earlier switch's output counts with its rating
  const Montage m = montage(projet, static_cast<int>(liste.size()));
  Json ats = Json::array();
  std::vector<double> calAts;
  for (std::size_t k = 0; k < m.ats.size(); ++k) {
    const std::vector<std::string>& e = m.ats[k].e;
    // Starting from Q0 means no switch is rated below the main breaker.
    double imax = q0;
    Json ej = Json::array();
    for (std::size_t j = 0; j < e.size(); ++j) {
      std::string nom;
      double I = 0;
      // An ATSk input counts only once that switch has been rated, which verification guarantees
      // for the free layout. Anything unmatched, such as RESERVE, counts as a spare input carrying
      // 0 A.
      if (const int s = numero(e[j], "S"); s > 0 && s <= static_cast<int>(entrees.size())) {
        nom = entrees[s - 1].nom;
        I = entrees[s - 1].I;
      } else if (const int a = numero(e[j], "ATS"); a > 0 && a <= static_cast<int>(calAts.size())) {
        nom = "sortie " + e[j];
        I = calAts[a - 1];
      } else {
        nom = "réserve (source future)";
      }
      imax = std::max(imax, I);
      // With three inputs, the backups are numbered "Secours 1" and "Secours 2". With two, the
      // backup is plain "Secours".
      const std::string role = j == 0 ? "Normal" : e.size() > 2 ? "Secours " + std::to_string(j) : "Secours";
      ej.push_back({{"ref", e[j]}, {"nom", nom}, {"role", role}});
    }
    // For example, max(86.6 A from a 60 kVA generator, Q0 80 A) gives a 100 A switch.
    const double cal = sup(listeCAL_ATS(), imax);
    calAts.push_back(cal);
    ats.push_back({{"rep", "ATS" + std::to_string(k + 1)}, {"e", std::move(ej)}, {"cal", cal},
                   {"entrees", e.size()}});
  }

  // 5. a generator smaller than the load
  Json geConseil = nullptr;
  for (const Json& s : sources) {
    // Each generator below the load (with a 0.1 % margin) gets the advised size 1.25 × load.
    // `geConseil` keeps the last one found: 30 kVA against a 50 kVA load gives 80 kVA.
    if (texte(s["type"]) != "groupe" || nombre(s["kva"], 0) >= 0.999 * site.kva) continue;
    const double z = geStd(1.25 * site.kva);
    geConseil = z;
    notes.push_back("Groupe « " + std::string(texte(s["nom"])) + " » de " + nf(nombre(s["kva"], 0)) +
                    " kVA insuffisant pour " + nf1(site.kva) + " kVA : taille conseillée " + nf(z) + " kVA.");
  }

  // 6. inverter output breaker (one unit)
  const Json& ond = uniteOnduleur(R);
  const int nOnd = nombreOnduleurs(projet, R);
  // In three-phase, √3 × U (400 V → 692.8 V) makes every kVA-to-ampere division below give a
  // per-phase current.
  const double uc = site.tri ? RACINE3 * site.U : site.U;
  const double pac = nombre(champ(ond, "pac"), 0);
  double iinv = 0, calInv = 0;
  // Without an inverter object or a rated `pac`, both the current and the breaker stay 0.
  if (ond.is_object() && pac > 0) {
    const double iacMax = nombre(champ(ond, "iacMax"), 0);
    const double pic = nombre(champ(ond, "pic"), 0);
    // The current is the larger of the stated maximum AC current (else peak, else rated power ÷
    // voltage) and 1.25 × rated. For an 8 kW single-phase unit with a 16 kVA peak: max(69.6, 43.5)
    // = 69.6 A → 80 A.
    iinv = std::max(iacMax > 0 ? iacMax : (pic > 0 ? pic : pac) / uc, 1.25 * pac / uc);
    calInv = calibreAuMoins(iinv, 10);
  }

  // 7. storage cabinets and the busbar
  const Json& bat = champ(R, "bat");
  const bool armoires = cablage::estArmoirePcs(bat);
  const double ipcs = armoires ? 1.1 * nombre(champ(champ(bat, "pcs"), "pac"), 0) / uc : 0;
  const int nArm = armoires ? std::max(1, static_cast<int>(nombre(champ(champ(projet, "materiel"), "nbP"), 1))) : 0;
  // Only in the ess_ac and reseau architectures do the inverters and storage cabinets feed the
  // busbar alongside Q0.
  const bool surBarres = archi == "ess_ac" || archi == "reseau";
  const double iOnd = ond.is_object() ? nOnd * pac / uc : 0;
  const double iSources = surBarres ? iOnd + nArm * ipcs : 0;
  // The busbar must carry Q0, the load current and 1.1 × the currents of the sources connected to
  // it.
  const double bus = sup(listeBUS(), std::max({q0, 1.1 * iSources, site.I}));
  std::string busJustif;
  if (1.1 * iSources > q0) {
    std::string qui;
    if (iOnd > 0) qui += std::to_string(ond.is_object() ? nOnd : 0) + " onduleur(s) PV (" + nf(iOnd) + " A)";
    if (nArm > 0) qui += (qui.empty() ? "" : " et ") + std::to_string(nArm) + " armoire(s) de stockage (" + nf(nArm * ipcs) + " A)";
    busJustif = "Jeu de barres " + nf(bus) +
                " A : il reçoit en même temps les sources raccordées par les inverseurs (disjoncteur général Q0 " +
                nf(q0) + " A) et " + qui + " ; dimensionné sur 1,1 × la somme des courants de ces sources (" +
                nf(1.1 * iSources) + " A), d'où un calibre supérieur à Q0.";
  } else {
    busJustif = "Jeu de barres " + nf(bus) + " A ≥ disjoncteur général Q0 " + nf(q0) + " A.";
  }

  Json r = Json::object();
  r["tri"] = site.tri;
  r["Uc"] = uc;
  r["kvaCh"] = site.kva;
  r["Ich"] = site.I;
  r["sources"] = std::move(sources);
  r["ats"] = std::move(ats);
  // An empty `final` is written as null.
  r["final"] = m.final.empty() ? Json() : Json(m.final);
  r["mode"] = m.mode;
  r["erreurs"] = Json::array();
  for (const std::string& e : m.erreurs) r["erreurs"].push_back(e);
  r["q0"] = q0;
  r["calInv"] = calInv;
  r["Iinv"] = iinv;
  r["nOnd"] = ond.is_object() ? nOnd : 0;
  r["bus"] = bus;
  r["busJustif"] = busJustif;
  r["Ipcs"] = ipcs;
  r["archi"] = archi;
  r["arrivee"] = arrivee(archi);
  r["geConseil"] = geConseil;
  r["notes"] = std::move(notes);
  // Must come last, because the text reads `arrivee`, `busJustif`, `ats` and `sources` from the
  // object built above.
  r["texte"] = texteCascade(r);
  return r;
}

std::string texteCascade(const Json& c) {
  const Json& ats = champ(c, "ats");
  const Json& sources = champ(c, "sources");
  // With no switch, a single source is named and anything else gets the generic sentence.
  if (!ats.is_array() || ats.empty()) {
    if (sources.is_array() && sources.size() == 1)
      return "Une seule source (" + std::string(texte(champ(sources[0], "nom"))) + ") : pas d'inverseur.";
    return "Aucune source raccordée par inverseur.";
  }
  std::string t;
  for (const Json& a : ats) {
    if (!t.empty()) t += " ; ";
    // Each switch reads "ATS1 (100 A) = name [role] / name [role]", and switches are separated by
    // " ; ".
    t += std::string(texte(champ(a, "rep"))) + " (" + nf(nombre(champ(a, "cal"), 0)) + " A) = ";
    std::string e;
    for (const Json& x : champ(a, "e"))
      e += (e.empty() ? "" : " / ") + std::string(texte(champ(x, "nom"))) + " [" + std::string(texte(champ(x, "role"))) + "]";
    t += e;
  }
  t += " → " + std::string(texte(champ(c, "arrivee"))) + ".";
  const std::string_view j = texte(champ(c, "busJustif"));
  if (!j.empty()) t += " " + std::string(j);
  return t;
}

}  // namespace tessaro::sources
