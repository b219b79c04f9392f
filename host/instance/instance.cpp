#include "instance/instance.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <thread>

#include "commun/codage.h"
#include "files/ecriture.h"
#include "platform/systeme.h"

namespace tessaro::instance {

namespace {

std::string fichierLocal(const char* nom) { return systeme::dossierLocal() + "/" + nom; }

// Named after the product title with its spaces replaced, as the lock of a logon session.
const char* const FICHIER_VERROU = "Tessaro3DSolar-Tessaro_3D_Solar.lock";
const char* const FICHIER_SECRET = "instance.cle";

bool finitParTsolar(const std::string& fichier) {
    static const std::string EXT = ".tsolar";
    if (fichier.size() < EXT.size()) return false;
    for (std::size_t i = 0; i < EXT.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(fichier[fichier.size() - EXT.size() + i])) != EXT[i]) return false;
    return true;
}

std::size_t ignorerReponse(char*, std::size_t taille, std::size_t n, void*) { return taille * n; }

bool envoyerSignal(std::uint16_t port, const std::string& fichier, const std::string& secret) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    char* f = curl_easy_escape(curl, fichier.c_str(), static_cast<int>(fichier.size()));
    std::string formulaire = std::string("f=") + (f ? f : "");
    curl_free(f);
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/signal";
    curl_slist* entetes = curl_slist_append(nullptr, (std::string(ENTETE_SECRET) + ": " + secret).c_str());
    entetes = curl_slist_append(entetes, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, formulaire.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, entetes);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 2000L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ignorerReponse);
    long statut = 0;
    bool ok = curl_easy_perform(curl) == CURLE_OK &&
              curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statut) == CURLE_OK && statut == 200;
    curl_slist_free_all(entetes);
    curl_easy_cleanup(curl);
    return ok;
}

}  // namespace

bool prendreInstance() {
    systeme::creerDossier(systeme::dossierLocal());
    int fd = ::open(fichierLocal(FICHIER_VERROU).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open: the lock ends with the process.
    return true;
}

bool dormir(std::chrono::milliseconds delai) {
    std::this_thread::sleep_for(delai);
    return false;
}

bool attendreInstance(std::chrono::milliseconds limite, const Attente& attendre) {
    auto fin = std::chrono::steady_clock::now() + limite;
    for (;;) {
        if (prendreInstance()) return true;
        if (std::chrono::steady_clock::now() >= fin) return false;
        if (attendre(std::chrono::milliseconds(400))) return false;
    }
}

bool ecrireInstance(std::uint16_t port) {
    systeme::creerDossier(systeme::dossierLocal());
    return ecrireFichierSur(fichierLocal("instance.txt"), std::to_string(port), 0644);
}

std::uint16_t portInstance() {
    auto contenu = lireFichier(fichierLocal("instance.txt"));
    if (!contenu) return PORT_DEFAUT;
    std::size_t debut = contenu->find_first_not_of(" \t\r\n");
    std::size_t fin = contenu->find_last_not_of(" \t\r\n");
    if (debut == std::string::npos) return PORT_DEFAUT;
    std::string texte = contenu->substr(debut, fin - debut + 1);
    if (texte.empty() || texte.size() > 5 || texte.find_first_not_of("0123456789") != std::string::npos)
        return PORT_DEFAUT;
    int port = std::stoi(texte);
    return port >= 1024 && port <= 65535 ? static_cast<std::uint16_t>(port) : PORT_DEFAUT;
}

std::string creerSecret() {
    systeme::creerDossier(systeme::dossierLocal());
    std::string secret = hexaAleatoire(16);
    return ecrireFichierSur(fichierLocal(FICHIER_SECRET), secret, 0600) ? secret : std::string();
}

std::string lireSecret() {
    auto contenu = lireFichier(fichierLocal(FICHIER_SECRET));
    return contenu && contenu->size() == 32 ? *contenu : std::string();
}

bool confierAInstance(const std::string& fichier, const Attente& attendre) {
    const std::string confie = fichier.empty() || finitParTsolar(fichier) ? fichier : std::string();
    const std::uint16_t port = portInstance();
    const std::string secret = lireSecret();
    for (int essai = 0; essai < 3; ++essai) {
        if (envoyerSignal(port, confie, secret)) return true;
        if (attendre(std::chrono::milliseconds(700))) return false;
    }
    return false;
}

}  // namespace tessaro::instance
