/*
 * Opens the browser fallback: a browser in app mode on the local server's page, with its own
 * profile. Earlier session files are removed first, and the profile's Preferences are preset for
 * that origin. fenetreDeSecours then blocks in the window loop while the server watches the
 * browser process and a TacheIcone keeps the icon on its windows; afterwards the browser gets
 * SIGTERM through a process descriptor. navigateurOuvert is true only during that loop, and only
 * then does mettreAuPremierPlan raise the windows.
 */
#include "fallback/secours.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>

#include "app/produit.h"
#include "commun/codage.h"
#include "files/ecriture.h"
#include "fallback/fenetres_x11.h"
#include "platform/systeme.h"
#include "server/vie.h"
#include "window/origine.h"

namespace tessaro::secours {

namespace {

namespace fs = std::filesystem;

// Content settings for the application's origin: 1 allows, 2 blocks.
constexpr std::pair<const char*, int> REGLAGES_ORIGINE[] = {
    {"media_stream_mic", 1}, {"media_stream_camera", 1},     {"automatic_downloads", 1},
    {"popups", 1},           {"clipboard", 1},               {"geolocation", 1},
    {"window_placement", 1}, {"file_system_write_guard", 1}, {"notifications", 2},
    {"sound", 1},            {"protocol_handler", 1},
};

// Seconds from 1601-01-01 to 1970-01-01.
constexpr long long DECALAGE_1601 = 11'644'473'600LL;

// Set while the fallback browser shows the page.
std::atomic<bool> navigateurOuvert{false};

// The member as an object, replacing whatever else was there.
nlohmann::json& objet(nlohmann::json& parent, const char* nom) {
    // operator[] creates a null member when it is absent. That null, or any other non-object value
    // such as a number, is replaced by an empty object and its old value is lost.
    nlohmann::json& membre = parent[nom];
    if (!membre.is_object()) membre = nlohmann::json::object();
    return membre;
}

nlohmann::json lirePreferences(const std::string& fichier) {
    const auto texte = lireFichier(fichier);
    if (!texte) return nlohmann::json::object();
    // Parsing without exceptions yields a discarded value on invalid text. A missing file, an
    // unparsable one or one that is not an object therefore all start from an empty object.
    auto json = nlohmann::json::parse(*texte, nullptr, false);
    return json.is_object() ? json : nlohmann::json::object();
}

}  // namespace

std::string dossierProfil() { return systeme::dossierLocal() + "/Fenetre"; }

std::vector<std::string> argumentsNavigateur(const std::string& navigateur, const FenetreNavigateur& f,
                                             bool administrateur) {
    std::vector<std::string> a{
        navigateur,
        "--app=" + f.url,
        "--user-data-dir=" + f.profil,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-sync",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-background-timer-throttling",
        "--disable-renderer-backgrounding",
        "--disable-backgrounding-occluded-windows",
        "--disable-features=Translate,IntensiveWakeUpThrottling",
        "--hide-crash-restore-bubble",
        "--window-size=" + std::to_string(f.largeur) + "," + std::to_string(f.hauteur),
        "--auto-accept-this-tab-capture",
        "--disable-notifications",
        "--disable-popup-blocking",
        "--deny-permission-prompts",
        "--disable-session-crashed-bubble",
    };
    if (administrateur) a.push_back("--no-sandbox");
    if (f.maximisee) a.push_back("--start-maximized");
    return a;
}

int ouvrirFenetre(const FenetreNavigateur& f) {
    const std::string navigateur = systeme::navigateur();
    if (navigateur.empty()) return 0;
    systeme::creerDossier(f.profil);
    // The profile is preset before launch so the browser finds the settings when it starts.
    preregleProfil(f.profil, f.url);
    // Returns 0 when no browser is found. Otherwise it returns what demarrerProcessus gives, which
    // fenetreDeSecours treats as a process id, with 0 meaning failure.
    return systeme::demarrerProcessus(argumentsNavigateur(navigateur, f, systeme::estAdmin()));
}

std::string horodatageNavigateur(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    const auto depuis1970 = duration_cast<microseconds>(instant.time_since_epoch()).count();
    // Microseconds since 1601 as a decimal string: the Unix epoch itself gives 11644473600000000.
    return std::to_string(depuis1970 + DECALAGE_1601 * 1'000'000LL);
}

nlohmann::json preferencesPreReglees(nlohmann::json p, const std::string& motif, const std::string& horodatage) {
    if (!p.is_object()) p = nlohmann::json::object();
    nlohmann::json& exceptions = objet(objet(objet(p, "profile"), "content_settings"), "exceptions");
    for (const auto& [reglage, valeur] : REGLAGES_ORIGINE)
        objet(exceptions, reglage)[motif] = {{"setting", valeur}, {"last_modified", horodatage}};
    objet(p, "profile")["password_manager_enabled"] = false;
    objet(p, "translate")["enabled"] = false;
    objet(p, "download")["prompt_for_download"] = false;
    objet(p, "download")["directory_upgrade"] = true;
    p["credentials_enable_service"] = false;
    return p;
}

void preregleProfil(const std::string& profil, const std::string& url) {
    const std::string o = vue::origine(url);
    // Without an origin, or when the Default folder cannot be made, the profile is left untouched.
    if (o.empty()) return;
    const std::string dossier = profil + "/Default";
    const std::string fichier = dossier + "/Preferences";
    if (!systeme::creerDossier(dossier)) return;
    // The pattern is the origin followed by ",*". The Preferences file is read, changed and
    // written back, so settings from earlier runs survive.
    const auto p = preferencesPreReglees(lirePreferences(fichier), o + ",*",
                                         horodatageNavigateur(std::chrono::system_clock::now()));
    ecrireFichierSur(fichier, p.dump());
}

void effacerSessionsProfil(const std::string& profil) {
    const fs::path defaut = fs::path(profil) / "Default";
    std::error_code ec;
    fs::remove_all(defaut / "Sessions", ec);
    // The error_code overloads keep missing files and folders from throwing, so a fresh profile
    // passes through unchanged.
    for (const char* nom : {"Current Session", "Current Tabs", "Last Session", "Last Tabs"}) fs::remove(defaut / nom, ec);
}

bool fenetreDeSecours(const fenetre::LiensFenetre& liens) {
    const std::string url = "http://127.0.0.1:" + std::to_string(liens.port) + "/";
    const std::string profil = dossierProfil();
    effacerSessionsProfil(profil);
    preregleProfil(profil, url);
    std::string premiere = fenetre::fichierDemarrage(liens.port, TITRE, liens.icone);
    // When no start file is produced, the browser opens the server's page directly.
    if (premiere.empty()) premiere = url;
    const int pid = ouvrirFenetre({premiere, profil, 1400, 900, true});
    if (!pid) {
        systeme::messageBox(std::string(TITRE),
                            "Le composant gratuit WebKitGTK est nécessaire pour afficher " + std::string(TITRE) +
                                ".\nIl est fourni par les distributions Linux courantes ; sinon, installez Chromium puis relancez le "
                                "logiciel.",
                            systeme::TypeMessage::Erreur);
        return false;
    }
    // A process descriptor still names this browser after the watch has reaped it, so the final
    // signal can never reach another process that took its number.
    const int descripteur = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    {
        // Scoped to the loop: leaving the block destroys the icon task and stops its thread before
        // the browser is signalled.
        const TacheIcone icone(std::string(TITRE), liens.icone);
        navigateurOuvert = true;
        // Blocks until the window loop ends. surveiller is given the browser's pid along with
        // liens.vie and liens.quitter.
        fenetre::pendantBoucle([&] { serveur::surveiller(pid, liens.vie, liens.quitter); });
        navigateurOuvert = false;
    }
    // A descriptor of -1 means pidfd_open failed, and then no signal is sent.
    if (descripteur >= 0) {
        ::syscall(SYS_pidfd_send_signal, descripteur, SIGTERM, nullptr, 0);
        ::close(descripteur);
    }
    return true;
}

void mettreAuPremierPlan() {
    // Does nothing outside the loop in fenetreDeSecours, when no fallback browser is showing.
    if (navigateurOuvert) activerFenetresNavigateur(TITRE);
}

}  // namespace tessaro::secours
