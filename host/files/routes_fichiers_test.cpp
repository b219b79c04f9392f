/*
 * Tests the file routes by calling serveur::traiter on a route table built over a fixture context,
 * with dialogs scripted through a file in a test home folder. repondre queues the next dialog
 * answer, and demandes reads back what the dialogs were asked, in order. The failure tests wrap
 * calls in essai::PanneInjectee so that one write, fsync, rename or linkat fails with a chosen
 * errno. FichiersBouclage serves the same table behind a real loopback server to test streamed,
 * chunked, large and refused bodies on live connections.
 */
#include "files/routes_fichiers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "files/dossier_essai.h"
#include "files/panne_essai.h"
#include "server/magasin.h"
#include "server/serveur.h"

namespace tessaro::fichiers {
namespace {

namespace fs = std::filesystem;
using serveur::Reponse;
using serveur::Requete;

// Must match the refusal text of the routes exactly, since answers are compared as whole JSON
// values.
const nlohmann::json NON_AUTORISE = {{"erreur", "chemin non autorisé"}};
// Sent as "X-Jeton" and given to garde_, so the guard of every route accepts the requests built
// below.
const char* const JETON = "0123456789abcdef0123456789abcdef";

// Members are initialised in declaration order: maison_ before script_ and dialogues_, magasin_
// before memorises_, and all of them before contexte_, which holds references to them. The route
// handlers keep a reference to contexte_, so table_ must not outlive the fixture.
class RoutesFichiers : public ::testing::Test {
protected:
    RoutesFichiers()
        : script_(maison_ / "dialogues.jsonl"),
          dialogues_(dialoguesScriptes(script_)),
          contexte_{verrou_, initial_, fichiers_, dossiers_, *dialogues_, &memorises_} {
        routeFichierInitial(table_, contexte_);
        routesFichiers(table_, contexte_);
    }

    // The Host header carries garde_'s port and the token garde_ was built with. FichiersBouclage
    // changes garde_ in SetUp, so the headers follow the real port.
    Requete requete(const std::string& route, const std::string& corps, const std::string& parametres = "") const {
        Requete q;
        q.methode = "POST";
        q.chemin = route;
        q.requete = parametres;
        q.entetes = {{"Host", "127.0.0.1:" + std::to_string(garde_.port)}, {"X-Jeton", JETON}};
        q.corps = corps;
        return q;
    }
    // Every route answers status 200, failures included, because errors travel in the JSON body,
    // which is why the status is checked here once for all calls.
    nlohmann::json appeler(const Requete& q) {
        Reponse r;
        serveur::traiter(table_, garde_, q, r);
        EXPECT_EQ(r.statut, 200) << q.chemin;
        return nlohmann::json::parse(r.corps);
    }
    nlohmann::json appeler(const std::string& route, const nlohmann::json& corps = nlohmann::json::object()) {
        return appeler(requete(route, corps.dump()));
    }
    // The raw bytes form the body and the encoded path travels in the query string.
    nlohmann::json ecrireBin(const std::string& chemin, const std::string& octets) {
        return appeler(requete("/api/ecrire-bin", octets, "chemin=" + encoder(chemin)));
    }
    nlohmann::json ecrire(const std::string& chemin, const std::string& contenu) {
        return appeler("/api/ecrire", {{"chemin", chemin}, {"contenu", contenu}});
    }
    // Every byte except letters, digits, '/' and '.' becomes "%XX". For example a space gives
    // "%20" and the two UTF-8 bytes of "é" give "%C3%A9". Four chars hold "%XX" plus the final
    // NUL.
    static std::string encoder(const std::string& texte) {
        std::string sortie;
        for (unsigned char c : texte) {
            char morceau[4];
            std::snprintf(morceau, sizeof morceau, "%%%02X", c);
            sortie += std::isalnum(c) || c == '/' || c == '.' ? std::string(1, static_cast<char>(c)) : morceau;
        }
        return sortie;
    }
    // The next dialog answers this.
    void repondre(const nlohmann::json& reponse) { std::ofstream(script_, std::ios::app) << reponse.dump() << '\n'; }
    // One JSON object per request the dialogs received, oldest first.
    std::vector<nlohmann::json> demandes() const { return lignesJSON(script_ + ".demandes"); }
    // The default projects folder inside the test home; "/api/projets" reports it as "defaut".
    std::string projets() const { return maison_ / "Documents/Tessaro 3D Solar/Projets"; }

    MaisonEssai maison_;
    std::string script_;
    std::unique_ptr<Dialogues> dialogues_;
    std::mutex verrou_;
    std::string initial_;
    FichiersAutorises fichiers_;
    DossiersAutorises dossiers_;
    serveur::MagasinReglages magasin_{maison_ / "config"};
    FichiersMemorises memorises_{magasin_};
    ContexteFichiers contexte_;
    serveur::TableRoutes table_;
    // The port only fills the Host header of the direct calls; no server listens on it.
    serveur::ContexteGarde garde_{47900, JETON};
};

TEST_F(RoutesFichiers, FichierInitialUneSeuleFois) {
    // With no initial path the route answers null.
    EXPECT_TRUE(appeler("/api/fichier").is_null());
    const std::string depart = maison_.dossier().fichier("Départ.tsolar", "{\"app\":1}");
    initial_ = depart;
    const nlohmann::json lu = appeler("/api/fichier");
    EXPECT_EQ(lu, nlohmann::json({{"chemin", depart}, {"nom", "Départ.tsolar"}, {"contenu", "{\"app\":1}"}}));
    EXPECT_TRUE(appeler("/api/fichier").is_null());
    // The project read at start may be written afterwards even though no dialog was involved.
    EXPECT_EQ(ecrire(lu["chemin"], "{}"), nlohmann::json({{"chemin", lu["chemin"]}, {"nom", "Départ.tsolar"}}));
}

TEST_F(RoutesFichiers, OuvrirPuisEnregistrerLeProjetOuvert) {
    const std::string projet = maison_.dossier().fichier("ailleurs/Villa.tsolar", "v1");
    // The dialog answers are used in queue order: the first "/api/ouvrir" gets the project and the
    // second is cancelled, giving null.
    repondre({{"chemin", projet}});
    repondre({{"annuler", true}});
    EXPECT_EQ(appeler("/api/ouvrir")["contenu"], "v1");
    EXPECT_TRUE(appeler("/api/ouvrir").is_null());
    EXPECT_EQ(ecrire(projet, "v2")["nom"], "Villa.tsolar");
    EXPECT_EQ(contenuDe(projet), "v2");
    EXPECT_EQ(demandes()[0]["filtre"], filtreDe("projet").texte);
}

// Each case below gives the reason: the chosen file is allowed; the same name in another case is
// not in the list; a file elsewhere and a ".tsolar" outside any projects folder are refused; the
// extension is matched whatever its case; "v1..2" is not a ".." segment; a second projects
// location under the home is accepted; a wrong extension, a ".." leaving the folder, a link whose
// target is not a project, an empty path and a relative path are all refused.
TEST_F(RoutesFichiers, EcrireSeulementOuLesListesLePermettent) {
    const std::string choisi = maison_ / "exports/notes.txt";
    repondre({{"chemin", choisi}});
    ASSERT_EQ(appeler("/api/choisir", {{"nom", "notes"}, {"filtre", "tout"}}),
              nlohmann::json({{"chemin", choisi}, {"nom", "notes.txt"}, {"dossier", maison_ / "exports"}}));
    const std::string dehors = maison_.dossier().fichier("secret.txt", "à garder");
    fs::create_directories(projets());
    // A ".tsolar" name inside the projects folder that leads to a text file outside it.
    fs::create_symlink(dehors, projets() + "/piege.tsolar");
    struct Cas {
        std::string chemin;
        bool permis;
    };
    for (const Cas& c : {Cas{choisi, true}, Cas{maison_ / "exports/Notes.txt", false}, Cas{dehors, false},
                         Cas{maison_ / "ailleurs/x.tsolar", false}, Cas{projets() + "/Étude.TSOLAR", true},
                         Cas{projets() + "/sous/v1..2.tsolar", true}, Cas{maison_ / "Tessaro 3D Solar/Projets/a.tsolar", true},
                         Cas{projets() + "/a.txt", false}, Cas{projets() + "/../Exports/a.tsolar", false},
                         Cas{projets() + "/piege.tsolar", false}, Cas{"", false}, Cas{"relatif.tsolar", false}}) {
        const nlohmann::json r = ecrire(c.chemin, "texte");
        if (c.permis) EXPECT_EQ(r, nlohmann::json({{"chemin", c.chemin}, {"nom", nomDeBase(c.chemin)}})) << c.chemin;
        else EXPECT_EQ(r, NON_AUTORISE) << c.chemin;
    }
    // The refused write through the link left its target unchanged.
    EXPECT_EQ(contenuDe(dehors), "à garder");
}

// After a restart the page may write again the files the user opened, chose or saved through the
// dialogs, and only those: a new context stands for the new run, with the same settings store.
TEST_F(RoutesFichiers, FichiersDesDialoguesEcriturePermiseApresUnRedemarrage) {
    // Each file reaches the first run in a different way: opened, chosen, saved, written below a
    // picked folder, or only read.
    const std::string ouvert = maison_.dossier().fichier("ailleurs/A.tsolar", "v1");
    const std::string lu = maison_.dossier().fichier("ailleurs/Lu.tsolar", "v1");
    const std::string choisi = maison_ / "exports/plan.dxf";
    const std::string enregistre = maison_ / "autre/B.tsolar";
    const std::string dossier = maison_.dossier().fichier("choisi/.garde", "");
    repondre({{"chemin", ouvert}});
    ASSERT_EQ(appeler("/api/ouvrir")["contenu"], "v1");
    repondre({{"chemin", choisi}});
    ASSERT_EQ(appeler("/api/choisir", {{"nom", "plan"}, {"filtre", "dxf"}})["chemin"], choisi);
    repondre({{"chemin", enregistre}});
    ASSERT_EQ(appeler("/api/enregistrer", {{"nom", "B"}, {"contenu", "b"}, {"filtre", "projet"}})["chemin"], enregistre);
    repondre({{"chemin", dossierDe(dossier)}});
    ASSERT_FALSE(appeler("/api/choisir-dossier", {{"titre", "t"}}).is_null());
    const std::string dansLeDossier = dossierDe(dossier) + "/C.tsolar";
    ASSERT_EQ(ecrire(dansLeDossier, "c")["chemin"], dansLeDossier);
    ASSERT_EQ(appeler("/api/lire", {{"chemin", lu}})["contenu"], "v1");

    // A new context over the same settings folder stands for the next run. Its lists are empty, so
    // only the remembered files count.
    std::mutex verrou;
    std::string initial;
    FichiersAutorises fichiers;
    DossiersAutorises dossiers;
    serveur::MagasinReglages magasin{maison_ / "config"};
    FichiersMemorises memorises{magasin};
    ContexteFichiers redemarre{verrou, initial, fichiers, dossiers, *dialogues_, &memorises};
    // The read file, a new file below the picked folder and an unknown file stay refused, because
    // reads and folders are not remembered.
    for (const auto& [chemin, permis] : std::vector<std::pair<std::string, bool>>{
             {ouvert, true}, {choisi, true}, {enregistre, true}, {dansLeDossier, true},
             {lu, false}, {dossierDe(dossier) + "/D.tsolar", false}, {maison_ / "ailleurs/autre.tsolar", false}})
        EXPECT_EQ(ecritureAutorisee(chemin, redemarre), permis) << chemin;
    // The settings file is readable and writable by its owner only.
    EXPECT_EQ(fs::status(magasin.fichier()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// Every system call of a save made to fail once, as a full or failing disk does: the project keeps its
// previous bytes, no temporary file stays beside it, and the page reads a French error, never success.
TEST_F(RoutesFichiers, PanneDeDisqueLaisseLeProjetIntactAvecUneErreurEnFrancais) {
    using essai::Appel;
    // The old bytes and the new ones differ in size and content, so a half-done save would show in
    // contenuDe.
    const std::string ancien(300'000, 'a');
    const std::string projet = projets() + "/Villa.tsolar";
    fs::create_directories(projets());
    ASSERT_EQ(ecrire(projet, ancien)["nom"], "Villa.tsolar");
    struct Cas {
        Appel appel;
        int code;
        const char* raison;  // what /api/ecrire-bin tells
    };
    // The same errno leads to two different error messages: "/api/ecrire" gives one message per
    // call kind, with rename apart, while "/api/ecrire-bin" gives the path followed by one reason
    // per errno.
    for (const Cas& c : {Cas{Appel::Ecriture, ENOSPC, "disque plein"}, Cas{Appel::Ecriture, EIO, "erreur d'entrée-sortie du disque"},
                         Cas{Appel::Synchronisation, ENOSPC, "disque plein"},
                         Cas{Appel::Synchronisation, EIO, "erreur d'entrée-sortie du disque"},
                         Cas{Appel::Lien, ENOSPC, "disque plein"}, Cas{Appel::Lien, EIO, "erreur d'entrée-sortie du disque"},
                         Cas{Appel::Renommage, ENOSPC, "disque plein"}, Cas{Appel::Renommage, EIO, "erreur d'entrée-sortie du disque"}}) {
        // Names the failed call and the errno in every failure message of this loop iteration.
        SCOPED_TRACE(std::string(essai::nomAppel(c.appel)) + " " + std::strerror(c.code));
        nlohmann::json r;
        {
            // The scope ends the injection before the checks, so contenuDe and the directory
            // listing run with the real calls.
            essai::PanneInjectee panne(c.appel, 1, c.code);
            r = ecrire(projet, std::string(400'000, 'n'));
            EXPECT_TRUE(panne.survenue());
        }
        EXPECT_FALSE(r.contains("chemin")) << r;
        EXPECT_EQ(r["erreur"], c.appel == Appel::Renommage ? "Windows refuse l'écriture dans ce dossier"
                                                           : "écriture impossible dans ce dossier");
        {
            essai::PanneInjectee panne(c.appel, 1, c.code);
            r = ecrireBin(projet, "binaire");
            EXPECT_TRUE(panne.survenue());
        }
        EXPECT_EQ(r, nlohmann::json({{"erreur", projet + " : " + c.raison}}));
        EXPECT_EQ(contenuDe(projet), ancien);
        // Only Villa.tsolar remains in the folder, with no temporary file beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(projets()), fs::directory_iterator()), 1);
    }
    // The folder's flush comes after the rename: the new bytes are in place and the save stands.
    essai::PanneInjectee panne(Appel::Synchronisation, 2, EIO);
    // Rank 2 lets the first fsync pass and fails the second one.
    EXPECT_EQ(ecrire(projet, "nouveau")["nom"], "Villa.tsolar");
    EXPECT_TRUE(panne.survenue());
    EXPECT_EQ(contenuDe(projet), "nouveau");
}

TEST_F(RoutesFichiers, FichiersMemorisesListeBornee) {
    FichiersMemorises trois(magasin_, 3);
    // With room for three, re-remembering "a" moves it to the front and the oldest entry is
    // dropped. Traced: [a], [b,a], [c,b,a], [a,c,b], then "d" gives [d,a,c] and "b" is gone.
    for (const char* nom : {"a", "b", "c", "a", "d"}) trois.memoriser(maison_ / (std::string(nom) + ".tsolar"));
    EXPECT_EQ(trois.liste(), (std::vector<std::string>{maison_ / "d.tsolar", maison_ / "a.tsolar", maison_ / "c.tsolar"}));
    EXPECT_FALSE(trois.contient(maison_ / "b.tsolar"));
    // A relative path and one with a ".." segment are ignored: the size stays 3 and "e.tsolar" is
    // not added.
    trois.memoriser("relatif.tsolar");
    trois.memoriser(maison_ / "x/../e.tsolar");
    EXPECT_EQ(trois.liste().size(), 3u);
    EXPECT_FALSE(trois.contient(maison_ / "e.tsolar"));
}

TEST_F(RoutesFichiers, SauvegardeDeSecoursSansEcraser) {
    const std::string cible = projets() + "/Étude.tsolar";
    ASSERT_EQ(ecrire(cible, "le projet d'un autre")["chemin"], cible);
    // The existing file belongs to someone else, so the copy goes to the first free numbered name.
    const nlohmann::json r = appeler("/api/ecrire", {{"chemin", cible}, {"contenu", "le mien"}, {"sansEcraser", true}});
    EXPECT_EQ(r, nlohmann::json({{"chemin", projets() + "/Étude (2).tsolar"}, {"nom", "Étude (2).tsolar"}}));
    EXPECT_EQ(contenuDe(cible), "le projet d'un autre");
}

TEST_F(RoutesFichiers, EnregistrerAvecLeFiltreEtLesDonneesBase64) {
    const std::string exports = maison_ / "Documents/Tessaro 3D Solar/Exports";
    // The dialog answers without an extension; the "pdf" filter adds ".pdf" to the saved path.
    repondre({{"chemin", exports + "/Etude"}});
    repondre({{"annuler", true}});
    const nlohmann::json corps = {{"nom", "Etude"},
                                  {"contenu", "data:application/pdf;base64,JVBERi0xLjc="},
                                  {"filtre", "pdf"},
                                  {"base64", true},
                                  {"dossier", ""}};
    EXPECT_EQ(appeler("/api/enregistrer", corps), nlohmann::json({{"chemin", exports + "/Etude.pdf"}, {"nom", "Etude.pdf"}}));
    // The data URL prefix is dropped before decoding, and the decoded bytes are written.
    EXPECT_EQ(contenuDe(exports + "/Etude.pdf"), "%PDF-1.7");
    EXPECT_TRUE(appeler("/api/enregistrer", corps).is_null());
    // An empty "dossier" in the body makes the dialog open in the default exports folder.
    EXPECT_EQ(demandes()[0]["dossier"], exports);
    EXPECT_EQ(demandes()[0]["nom"], "Etude");
    // The written file may now be shown.
    EXPECT_EQ(appeler("/api/montrer", {{"chemin", exports + "/Etude.pdf"}, {"ouvrir", true}}), nlohmann::json({{"ok", true}}));
}

// Writing below a chosen folder is allowed for any file type and depth; showing is limited to
// listed files, and opening to allowed types.
TEST_F(RoutesFichiers, EcrireBinSousUnDossierChoisiPuisMontrer) {
    const std::string lot = maison_ / "lot";
    fs::create_directories(lot);
    repondre({{"chemin", lot}});
    ASSERT_EQ(appeler("/api/choisir-dossier", {{"titre", "Dossier du lot"}}), nlohmann::json({{"chemin", lot}}));
    EXPECT_EQ(demandes()[0]["titre"], "Dossier du lot");

    const std::string plan = lot + "/site 1/plans/v1..2.pdf";
    // The NUL and the 0xff byte check that the body is written as raw bytes, not as text.
    EXPECT_EQ(ecrireBin(plan, std::string("%PDF\0\xff", 6)),
              nlohmann::json({{"chemin", plan}, {"nom", "v1..2.pdf"}, {"taille", 6}}));
    EXPECT_EQ(contenuDe(plan), std::string("%PDF\0\xff", 6));
    EXPECT_EQ(ecrireBin(lot + "//site 1/./b.pdf", "b")["chemin"], lot + "/site 1/b.pdf");
    // Refused: a ".." path, a file outside the folder, the folder itself, the folder with a
    // trailing slash, and an empty path.
    for (const std::string& refuse : {lot + "/site 1/../x.pdf", maison_ / "ailleurs.pdf", lot, lot + "/", std::string()})
        EXPECT_EQ(ecrireBin(refuse, "x"), NON_AUTORISE) << refuse;
    // The ".." path was refused, not normalised into the folder and written.
    EXPECT_FALSE(fs::exists(lot + "/x.pdf"));

    EXPECT_EQ(appeler("/api/montrer", {{"chemin", plan}}), nlohmann::json({{"ok", true}}));
    // Without "ouvrir" the dialogs are asked to show the file only.
    EXPECT_EQ(demandes().back(), nlohmann::json({{"type", "montrer"}, {"chemin", plan}, {"ouvrir", false}}));
    // Writing the script is allowed; only opening it is refused below.
    ecrireBin(lot + "/lancer.sh", "#!/bin/sh");
    EXPECT_EQ(appeler("/api/montrer", {{"chemin", lot + "/lancer.sh"}, {"ouvrir", true}}),
              nlohmann::json({{"erreur", "ce type de fichier ne peut pas être ouvert depuis le logiciel"}}));
    EXPECT_EQ(appeler("/api/montrer", {{"chemin", maison_ / "autre.pdf"}, {"ouvrir", true}}), NON_AUTORISE);
    // Only the folder choice and the first show reached the dialogs.
    EXPECT_EQ(demandes().size(), 2u) << "rien d'autre n'a été montré";
}

TEST_F(RoutesFichiers, LireUnProjetParSonChemin) {
    const std::string projet = maison_.dossier().fichier("Villa.tsolar", "{}");
    const std::string json = maison_.dossier().fichier("Villa.json", "{}");
    maison_.dossier().fichier(".secret", "clé");
    fs::create_symlink(maison_ / ".secret", maison_ / "piege.tsolar");
    const nlohmann::json seulement = {{"erreur", "seuls les projets .tsolar peuvent être ouverts"}};
    const nlohmann::json introuvable = {{"erreur", "fichier introuvable (déplacé ou supprimé ?)"}};
    EXPECT_EQ(appeler("/api/lire", {{"chemin", json}}), seulement);
    // A bare "tsolar" lacks the ".tsolar" ending.
    EXPECT_EQ(appeler("/api/lire", {{"chemin", "tsolar"}}), seulement);
    EXPECT_EQ(appeler("/api/lire", {{"chemin", maison_ / "piege.tsolar"}}), seulement);
    EXPECT_EQ(appeler("/api/lire", {{"chemin", maison_ / "Parti.tsolar"}}), introuvable);
    // The body key is found whatever its case, as this call with "CHEMIN" shows.
    EXPECT_EQ(appeler("/api/lire", {{"CHEMIN", projet}})["contenu"], "{}");
    fs::remove(projet);
    EXPECT_EQ(appeler("/api/lire", {{"chemin", projet}}), introuvable);
}

TEST_F(RoutesFichiers, ProjetsDuDossierParDefautOuDonne) {
    // Writing the first project creates the default folder, which "/api/projets" then lists and
    // reports as writable.
    ecrire(projets() + "/Villa.tsolar", "{}");
    nlohmann::json r = appeler("/api/projets");
    EXPECT_EQ(r["dossier"], projets());
    EXPECT_EQ(r["defaut"], projets());
    EXPECT_EQ(r["ecriture"], true);
    // Three folders tried are reported, in the found case and in the error case alike.
    EXPECT_EQ(r["essais"].size(), 3u);
    ASSERT_EQ(r["projets"].size(), 1u);
    EXPECT_EQ(r["projets"][0]["Nom"], "Villa");
    r = appeler("/api/projets", {{"dossier", maison_ / "absent"}});
    EXPECT_EQ(r["erreur"], "dossier introuvable");
    EXPECT_EQ(r["dossier"], maison_ / "absent");
    EXPECT_EQ(r["defaut"], projets());
    EXPECT_EQ(r["essais"].size(), 3u);
}

// The routes through the real server: large JSON bodies, and the raw body of /api/ecrire-bin
// streamed to the file whatever its size, with an answer even when the body is refused unread.
class FichiersBouclage : public RoutesFichiers {
protected:
    // Port 0 lets the system choose a free port; garde_ then takes that port so the Host header of
    // each request matches. Choosing "lot" first makes the folder where the streamed files are
    // written allowed.
    void SetUp() override {
        std::string erreur;
        serveur_ = serveur::Serveur::ecouter(0, erreur);
        ASSERT_TRUE(serveur_) << erreur;
        garde_ = {serveur_->port(), JETON};
        serveur_->servir(table_, garde_);
        repondre({{"chemin", maison_ / "lot"}});
        appeler(requete("/api/choisir-dossier", "{}"));
    }
    // Stops the server before the fixture's table and context are destroyed.
    void TearDown() override { serveur_->arreter(); }

    // Sends the request on one connection and reads one HTTP answer per expected answer.
    std::string echanger(const std::string& envoi) {
        // Returns a text in place of an answer when the connection fails, so the checks that
        // follow fail showing that text.
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(garde_.port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return "connexion impossible";
        for (std::size_t envoye = 0; envoye < envoi.size();) {
            // MSG_NOSIGNAL avoids a SIGPIPE if the server closes the connection before the whole
            // body is sent.
            ssize_t n = ::send(s, envoi.data() + envoye, envoi.size() - envoye, MSG_NOSIGNAL);
            if (n <= 0) break;
            envoye += static_cast<std::size_t>(n);
        }
        ::shutdown(s, SHUT_WR);
        std::string recu;
        char tampon[4096];
        for (ssize_t n; (n = ::recv(s, tampon, sizeof tampon, 0)) > 0;) recu.append(tampon, static_cast<std::size_t>(n));
        ::close(s);
        return recu;
    }
    // The header block ends with the blank line the caller's body follows.
    std::string entete(const std::string& chemin, const std::string& longueur) const {
        return "POST /api/ecrire-bin?chemin=" + encoder(chemin) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
               std::to_string(garde_.port) + "\r\nX-Jeton: " + JETON + "\r\n" + longueur + "\r\n";
    }

    std::unique_ptr<serveur::Serveur> serveur_;
};

TEST_F(FichiersBouclage, CorpsVolumineuxEcritAuFilDeLEau) {
    std::string octets(24 * 1024 * 1024, '\0');
    // The byte pattern varies with the position and with each 4096-byte block, so a chunk written
    // at the wrong place changes the file.
    for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<char>(i * 7 + i / 4096);
    const std::string video = maison_ / "lot/film.webm";
    const std::string recu = echanger(entete(video, "Content-Length: " + std::to_string(octets.size()) + "\r\n") + octets);
    // 24 MiB is 24 × 1024 × 1024 = 25165824 bytes, the size the answer must report.
    EXPECT_NE(recu.find("\"taille\":25165824"), std::string::npos) << recu.substr(0, 300);
    EXPECT_TRUE(contenuDe(video) == octets);

    // Chunked, in two pieces.
    const std::string morceaux = "5\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n";
    // Chunks of 5 and 3 bytes, closed by a zero-size chunk, give 8 bytes, which replace the
    // earlier file completely.
    const std::string recuMorceaux = echanger(entete(video, "Transfer-Encoding: chunked\r\n") + morceaux);
    EXPECT_NE(recuMorceaux.find("\"taille\":8"), std::string::npos) << recuMorceaux;
    EXPECT_EQ(contenuDe(video), "abcdefgh");
}

TEST_F(FichiersBouclage, ProjetDePlusDUnMegaoctet) {
    const std::string projet = projets() + "/Gros.tsolar";
    // A 3 MiB content makes a JSON body larger than a megabyte, within LIMITE_TEXTE.
    const std::string corps = nlohmann::json({{"chemin", projet}, {"contenu", std::string(3 * 1024 * 1024, 'p')}}).dump();
    const std::string envoi = "POST /api/ecrire HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(garde_.port) +
                              "\r\nX-Jeton: " + JETON + "\r\nContent-Length: " + std::to_string(corps.size()) +
                              "\r\nConnection: close\r\n\r\n" + corps;
    const std::string recu = echanger(envoi);
    EXPECT_EQ(recu.rfind("HTTP/1.1 200 OK", 0), 0u) << recu.substr(0, 200);
    EXPECT_EQ(contenuDe(projet).size(), 3u * 1024 * 1024);
}

TEST_F(FichiersBouclage, RefusRepondMemeAvecUnGrosCorpsPuisLaConnexionSert) {
    const std::string octets(8 * 1024 * 1024, 'x');
    // The refused path is outside "lot", and its 8 MiB body goes unread by the route.
    const std::string refusee = entete(maison_ / "ailleurs/x.pdf", "Content-Length: " + std::to_string(octets.size()) + "\r\n") + octets;
    const std::string suivante = entete(maison_ / "lot/ok.pdf", "Content-Length: 2\r\nConnection: close\r\n") + "ok";
    // Both requests travel on one connection, so the second is only answered if the server moves
    // past the refused body.
    const std::string recu = echanger(refusee + suivante);
    EXPECT_EQ(recu.rfind("HTTP/1.1 200 OK", 0), 0u) << recu.substr(0, 200);
    EXPECT_NE(recu.find("{\"erreur\":\"chemin non autoris"), std::string::npos);
    EXPECT_NE(recu.find("\"nom\":\"ok.pdf\""), std::string::npos) << "la connexion a servi la requête suivante";
    EXPECT_EQ(contenuDe(maison_ / "lot/ok.pdf"), "ok");
}

}  // namespace
}  // namespace tessaro::fichiers
