// tessaro-calc: the engine's call table on the command line.
//   tessaro-calc appel NOM < arguments.json   prints the result JSON (exit 2 on an error answer)
//   tessaro-calc calculer projet.tsolar       prints the results object R of the project's recalculation
//   tessaro-calc --version                    prints the version

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "appel/appel.h"
#include "commun/js.h"
#include "coquille/projet.h"
#include "coquille/recalcul.h"

namespace {

constexpr int sortieErreur = 2;

int usage() {
  std::cerr << "usage : tessaro-calc appel NOM < arguments.json\n"
               "          appelle la fonction NOM du moteur avec le tableau JSON de ses arguments\n"
               "        tessaro-calc calculer projet.tsolar\n"
               "          recalcule le projet et affiche son objet de résultats R\n"
               "        tessaro-calc --version\n";
  return sortieErreur;
}

std::string lireEntree() {
  return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

int commandeAppel(int argc, char** argv) {
  if (argc != 3) return usage();
  const tessaro::Json resultat = tessaro::appelJson(argv[2], lireEntree());
  std::cout << tessaro::js::stringify(resultat) << '\n';
  return tessaro::estErreur(resultat) ? sortieErreur : 0;
}

int erreur(const std::string& texte) {
  std::cout << tessaro::js::stringify(tessaro::erreur(texte)) << '\n';
  return sortieErreur;
}

// The file name without its folder and extension, as the page names a project in its messages.
std::string nomDuProjet(std::string chemin) {
  chemin = chemin.substr(chemin.find_last_of('/') + 1);
  const std::size_t point = chemin.find_last_of('.');
  return point == std::string::npos || point == 0 ? chemin : chemin.substr(0, point);
}

// Today as YYYY-MM-DD (UTC), the date of a new document as the page writes it.
std::string aujourdhui() {
  const std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char texte[11];
  std::strftime(texte, sizeof texte, "%Y-%m-%d", &utc);
  return texte;
}

int commandeCalculer(int argc, char** argv) {
  if (argc != 3) return usage();
  std::ifstream fichier(argv[2], std::ios::binary);
  if (!fichier) return erreur(std::string("fichier introuvable : ") + argv[2]);
  const std::string texte((std::istreambuf_iterator<char>(fichier)), std::istreambuf_iterator<char>());
  const tessaro::Json lu = tessaro::analyserJson(texte);
  if (!lu.is_object())
    return erreur("« " + nomDuProjet(argv[2]) + " » n'est pas un projet Tessaro 3D Solar.");
  // Read as the page opens a file: the file over a new document of its system.
  const tessaro::Json projet = tessaro::coquille::recouvrir(lu, aujourdhui());
  // The whole recalculation, the yearly shading study included, as the page's study tabs run it.
  tessaro::coquille::OptionsRecalcul options;
  options.avecEtude = true;
  options.date = aujourdhui();
  const tessaro::coquille::Recalcul r = tessaro::coquille::recalculer(projet, options);
  std::cout << tessaro::js::stringify(r.R) << '\n';
  return 0;
}

int commandeVersion(int, char**) {
  std::cout << TESSARO_VERSION << '\n';
  return 0;
}

struct Commande {
  std::string_view nom;
  int (*executer)(int argc, char** argv);
};

constexpr Commande commandes[] = {
    {"appel", commandeAppel},
    {"calculer", commandeCalculer},
    {"--version", commandeVersion},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view demandee = argv[1];
  for (const Commande& commande : commandes) {
    if (commande.nom == demandee) return commande.executer(argc, argv);
  }
  std::cerr << "commande inconnue : " << demandee << '\n';
  return usage();
}
