// Child processes, links, system facts and elevation on Linux. No child is ever started through a shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>

#include "commun/codage.h"
#include "platform/systeme.h"

extern char** environ;

namespace tessaro::systeme {

namespace {

bool executable(const std::string& chemin) {
    struct stat s {};
    return ::stat(chemin.c_str(), &s) == 0 && S_ISREG(s.st_mode) && ::access(chemin.c_str(), X_OK) == 0;
}

// posix_spawnp of arguments[0]; standard input reads nothing, standard output goes to sortieFd
// (-1: ours). The pid, or 0 with the reason in erreur.
pid_t demarrer(const std::vector<std::string>& arguments, int sortieFd, std::string& erreur) {
    if (arguments.empty()) {
        erreur = "aucun programme à lancer";
        return 0;
    }
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (sortieFd >= 0) posix_spawn_file_actions_adddup2(&actions, sortieFd, 1);
    // Nothing else of ours reaches the child: a listening socket or a connection inherited by a
    // browser window that outlives the program would keep its port and its clients.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The child starts with no signal blocked, whatever this thread blocks (the program blocks its
    // stop signals to receive them in one thread).
    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    sigset_t aucun;
    sigemptyset(&aucun);
    posix_spawnattr_setsigmask(&attributs, &aucun);
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int r = posix_spawnp(&pid, argv[0], &actions, &attributs, argv.data(), environ);
    posix_spawnattr_destroy(&attributs);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) {
        erreur = arguments[0] + " : " + std::strerror(r);
        return 0;
    }
    return pid;
}

int attendreFin(pid_t pid) {
    int statut = 0;
    while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
    return statut;
}

std::string raisonFin(const std::string& programme, int statut) {
    if (WIFEXITED(statut) && WEXITSTATUS(statut) == 0) return {};
    if (WIFEXITED(statut)) return programme + " : code de sortie " + std::to_string(WEXITSTATUS(statut));
    return programme + " : arrêté par le signal " + std::to_string(WTERMSIG(statut));
}

}  // namespace

std::string outil(const std::string& nom) {
    if (nom.find('/') != std::string::npos) return nom;
    const char* chemins = std::getenv("PATH");
    std::istringstream dossiers(chemins ? chemins : "/usr/local/bin:/usr/bin:/bin");
    std::string dossier;
    while (std::getline(dossiers, dossier, ':')) {
        if (!dossier.empty() && executable(dossier + "/" + nom)) return dossier + "/" + nom;
    }
    return nom;
}

std::string lancer(const std::vector<std::string>& arguments) {
    std::string erreur;
    pid_t pid = demarrer(arguments, -1, erreur);
    return pid ? raisonFin(arguments[0], attendreFin(pid)) : erreur;
}

std::string sortie(const std::vector<std::string>& arguments) {
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0) return {};
    std::string erreur;
    pid_t pid = demarrer(arguments, tube[1], erreur);
    ::close(tube[1]);
    std::string texte;
    char tampon[4096];
    for (ssize_t n; pid && (n = ::read(tube[0], tampon, sizeof tampon)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        texte.append(tampon, static_cast<std::size_t>(n));
    }
    ::close(tube[0]);
    if (pid) attendreFin(pid);
    return texte;
}

bool lancerDetache(const std::vector<std::string>& arguments) {
    std::string erreur;
    pid_t pid = demarrer(arguments, -1, erreur);
    if (!pid) return false;
    std::thread([pid] { attendreFin(pid); }).detach();
    return true;
}

int demarrerProcessus(const std::vector<std::string>& arguments) {
    std::string erreur;
    return demarrer(arguments, -1, erreur);
}

bool ouvrirLien(const std::string& url) { return lancerDetache({"xdg-open", url}); }

std::string versionSystemeDepuis(const std::string& texte) {
    std::istringstream lignes(texte);
    std::string ligne, joli, nom, version;
    auto valeur = [](std::string v) {
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
        return v;
    };
    while (std::getline(lignes, ligne)) {
        std::size_t egal = ligne.find('=');
        if (egal == std::string::npos) continue;
        std::string cle = ligne.substr(0, egal);
        if (cle == "PRETTY_NAME") joli = valeur(ligne.substr(egal + 1));
        else if (cle == "NAME") nom = valeur(ligne.substr(egal + 1));
        else if (cle == "VERSION") version = valeur(ligne.substr(egal + 1));
    }
    if (!joli.empty()) return joli;
    if (nom.empty()) return "Linux";
    return version.empty() ? nom : nom + " " + version;
}

std::string versionSysteme() {
    for (const char* fichier : {"/etc/os-release", "/usr/lib/os-release"})
        if (auto texte = lireFichier(fichier)) return versionSystemeDepuis(*texte);
    return "Linux";
}

bool os64() {
    utsname u{};
    return sizeof(void*) == 8 || (::uname(&u) == 0 && std::strstr(u.machine, "64") != nullptr);
}

std::string navigateur() {
    for (const char* chemin : {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome",
                               "/usr/bin/google-chrome-stable", "/usr/bin/microsoft-edge", "/snap/bin/chromium"})
        if (executable(chemin)) return chemin;
    return {};
}

bool affichageDisponible() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

bool estAdmin() { return ::geteuid() == 0; }

std::string elever(const std::vector<std::string>& arguments) {
    char chemin[4096];
    ssize_t n = ::readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n <= 0) return ADMIN_REFUSE;
    std::vector<std::string> commande{"pkexec", std::string(chemin, static_cast<std::size_t>(n))};
    commande.insert(commande.end(), arguments.begin(), arguments.end());
    // pkexec answers 126 when the user dismisses the prompt and 127 when it cannot authorise;
    // as on the other platform, only a refusal counts, not the elevated program's own exit code.
    std::string erreur;
    pid_t pid = demarrer(commande, -1, erreur);
    if (!pid) return ADMIN_REFUSE;
    int statut = attendreFin(pid);
    bool refuse = !WIFEXITED(statut) || WEXITSTATUS(statut) == 126 || WEXITSTATUS(statut) == 127;
    return refuse ? ADMIN_REFUSE : std::string();
}

}  // namespace tessaro::systeme
