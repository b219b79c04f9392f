/*
 * Registers the HTTP routes through which the page opens, saves, chooses, lists, reads, writes and
 * shows files, each served by a private handler working on the shared ContexteFichiers. Paths the
 * user gives through a dialog go into the allowed files or folders lists, and opened, chosen or
 * saved files are also remembered so that they stay writable in a later run. Writing and showing
 * are refused with one shared error unless the path is listed or remembered, or, for
 * "/api/ecrire", is a ".tsolar" project below a projects folder. The dialog handlers answer a JSON
 * null when the dialog gives back an empty path.
 */
#include "files/routes_fichiers.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "files/dossiers.h"
#include "files/ecriture.h"
#include "files/montrer.h"
#include "platform/systeme.h"
#include "server/corps.h"
#include "server/ecrivains.h"

namespace tessaro::fichiers {

using serveur::CorpsJSON;
using serveur::LecteurCorps;
using serveur::Reponse;
using serveur::Requete;
using serveur::Route;

namespace {

// The one refusal text shared by every route that rejects a path; the tests compare answers with
// it word for word.
const char* const NON_AUTORISE = "chemin non autorisé";
// Bytes copied at a time from a raw body to its file.
constexpr std::size_t MORCEAU_BINAIRE = 256 * 1024;

// Every failure answer is an object with a single "erreur" key; memoriserReussite relies on that
// key to tell failures apart.
nlohmann::json erreur(const std::string& texte) { return {{"erreur", texte}}; }

// Appending "/" to each resolved folder keeps a sibling such as ".../Projets2/a.tsolar" from
// passing as being below ".../Projets". A location whose folder does not resolve gives an empty
// string and is skipped.
bool sousUnLieuProjets(const std::string& resolu) {
    for (const LieuProjets& lieu : lieuxProjets()) {
        std::string d = cheminResolu(lieu.dossier);
        if (!d.empty() && sousLeDossier(resolu, d + "/")) return true;
    }
    return false;
}

// The user named this file through a dialog, the command line or a later start: it stays writable
// after a restart.
void memoriser(ContexteFichiers& c, const std::string& chemin) {
    // Does nothing without a store or with an empty path, so callers need not check either.
    if (c.memorises && !chemin.empty()) c.memorises->memoriser(chemin);
}

// Remembers the file of a successful read or write answer.
const nlohmann::json& memoriserReussite(ContexteFichiers& c, const nlohmann::json& reponse) {
    // Only an answer with no "erreur" and a string "chemin" is remembered, so a failed read or
    // write leaves the store unchanged. The answer is returned as it came, so the call can wrap
    // the value handed to envoyerJSON.
    if (reponse.is_object() && !reponse.contains("erreur") && reponse.contains("chemin") && reponse["chemin"].is_string())
        memoriser(c, reponse["chemin"].get<std::string>());
    return reponse;
}

// Without a store, no path counts as remembered.
bool memorise(const ContexteFichiers& c, const std::string& chemin) {
    return c.memorises && c.memorises->contient(chemin);
}

void fichierInitial(ContexteFichiers& c, Reponse& r) {
    std::string chemin;
    {
        std::lock_guard garde(c.verrouChemins);
        // Swapping under the lock empties the shared path, so only the first request reads the
        // initial project and later ones get null. The file itself is read after the lock is
        // released.
        chemin.swap(c.fichierInitial);
    }
    serveur::envoyerJSON(r, chemin.empty() ? nlohmann::json() : memoriserReussite(c, lireProjet(chemin, c.fichiers)));
}

void ouvrir(ContexteFichiers& c, Reponse& r) {
    const std::string chemin = choisirFichier(c.dialogues, false, "", "projet", "");
    // An empty path from the dialog, as after a cancel, answers null. A project read this way is
    // remembered.
    serveur::envoyerJSON(r, chemin.empty() ? nlohmann::json() : memoriserReussite(c, lireProjet(chemin, c.fichiers)));
}

// The save dialog receives the suggested name, filter and folder from the body. ecrireContenu
// receives the "base64" flag together with the content, and a successful save is remembered.
void enregistrer(ContexteFichiers& c, const Requete& q, Reponse& r) {
    const CorpsJSON corps(q.corps);
    const std::string chemin =
        choisirFichier(c.dialogues, true, corps.texte("nom"), corps.texte("filtre"), corps.texte("dossier"));
    if (chemin.empty()) return serveur::envoyerJSON(r, nullptr);
    serveur::envoyerJSON(
        r, memoriserReussite(c, ecrireContenu(chemin, corps.texte("contenu"), corps.booleen("base64"), c.fichiers)));
}

// Only records the chosen path, in the files list and in the store, without writing anything, so
// the page can write it later through "/api/ecrire" or "/api/ecrire-bin".
void choisir(ContexteFichiers& c, const Requete& q, Reponse& r) {
    const CorpsJSON corps(q.corps);
    const std::string chemin =
        choisirFichier(c.dialogues, true, corps.texte("nom"), corps.texte("filtre"), corps.texte("dossier"));
    if (chemin.empty()) return serveur::envoyerJSON(r, nullptr);
    c.fichiers.ajouter(chemin);
    memoriser(c, chemin);
    serveur::envoyerJSON(r, {{"chemin", chemin}, {"nom", nomDeBase(chemin)}, {"dossier", dossierDe(chemin)}});
}

void choisirUnDossier(ContexteFichiers& c, const Requete& q, Reponse& r) {
    const CorpsJSON corps(q.corps);
    const std::string chemin = choisirDossier(c.dialogues, corps.texte("titre"), corps.texte("dossier"));
    if (chemin.empty()) return serveur::envoyerJSON(r, nullptr);
    // The folder goes into the folders list for this run only and is not remembered, so after a
    // restart only the files actually written below it stay writable.
    c.dossiers.ajouter(chemin);
    serveur::envoyerJSON(r, {{"chemin", chemin}});
}

// Copies the body into the file as it arrives; the bytes written, or the reason of the failure.
nlohmann::json copierCorps(const std::string& cible, LecteurCorps& corps, std::uint64_t& taille) {
    EcritureSure ecriture(cible);
    if (!ecriture.ouvrir()) return erreur(cible + " : " + ecriture.raison());
    // The 256 KiB buffer is allocated on the heap, not on the stack.
    auto morceau = std::make_unique<char[]>(MORCEAU_BINAIRE);
    // A count of zero from the body reader ends the body.
    for (long n; (n = corps.lire(morceau.get(), MORCEAU_BINAIRE)) != 0;) {
        if (n < 0) return erreur("données incomplètes : transfert interrompu");
        if (!ecriture.ecrire(std::string_view(morceau.get(), static_cast<std::size_t>(n))))
            return erreur(cible + " : " + ecriture.raison());
        taille += static_cast<std::uint64_t>(n);
    }
    if (!ecriture.valider()) return erreur(cible + " : " + ecriture.raison());
    return nullptr;
}

void ecrireBinaire(ContexteFichiers& c, const Requete& q, LecteurCorps& corps, Reponse& r) {
    const std::string brut = q.parametre("chemin");
    // A trailing slash names a folder, which is refused here.
    if (!cheminAcceptable(brut) || brut.back() == '/') return serveur::envoyerJSON(r, erreur(NON_AUTORISE));
    // Lexical normalisation happens before the list check. For example "lot//site 1/./b.pdf"
    // becomes "lot/site 1/b.pdf", and that is the path the answer returns.
    const std::string chemin = std::filesystem::path(brut).lexically_normal().string();
    // Unlike ecritureAutorisee, this check looks at the two lists only, not at the remembered
    // files or the projects folders.
    if (!c.fichiers.contient(chemin) && !c.dossiers.contient(chemin))
        return serveur::envoyerJSON(r, erreur(NON_AUTORISE));
    const std::string cible = cheminResolu(chemin);
    // Creates the missing parent folders of the resolved target, so "site 1/plans/v1..2.pdf" can
    // be written below a folder the user picked.
    systeme::creerDossier(dossierDe(cible));
    std::uint64_t taille = 0;
    nlohmann::json echec = copierCorps(cible, corps, taille);
    if (!echec.is_null()) return serveur::envoyerJSON(r, echec);
    // Only a completed write adds the path, which then lets "/api/montrer" show it and later
    // writes reach it.
    c.fichiers.ajouter(chemin);
    serveur::envoyerJSON(r, {{"chemin", chemin}, {"nom", nomDeBase(chemin)}, {"taille", taille}});
}

void projets(const Requete& q, Reponse& r) {
    const ProjetsSur sur = dossierProjetsSur();
    std::string dossier = CorpsJSON(q.corps).texte("dossier");
    if (dossier.empty()) dossier = sur.defaut;
    // A missing folder still sends back the default folder and the list of folders tried, so the
    // page can offer them.
    if (!dossierExistant(dossier))
        return serveur::envoyerJSON(
            r, {{"erreur", "dossier introuvable"}, {"dossier", dossier}, {"defaut", sur.defaut}, {"essais", sur.essais}});
    serveur::envoyerJSON(r, {{"dossier", dossier},
                             {"defaut", sur.defaut},
                             {"projets", listerProjets(dossier)},
                             {"essais", sur.essais},
                             {"ecriture", ecritureOK(dossier)}});
}

void lire(ContexteFichiers& c, const Requete& q, Reponse& r) {
    const std::string chemin = CorpsJSON(q.corps).texte("chemin");
    // The name and the file it leads to (through symbolic links) must both be projects.
    const std::string resolu = cheminResolu(chemin);
    // Both the name given and the file it resolves to must end in ".tsolar", whatever the case. A
    // link "piege.tsolar" that leads to ".secret" fails the second test. An unresolvable path
    // passes this test and is then reported as not found.
    if (!finitParSansCasse(chemin, ".tsolar") || (!resolu.empty() && !finitParSansCasse(resolu, ".tsolar")))
        return serveur::envoyerJSON(r, erreur("seuls les projets .tsolar peuvent être ouverts"));
    struct stat s {};
    if (resolu.empty() || ::stat(resolu.c_str(), &s) != 0)
        return serveur::envoyerJSON(r, erreur("fichier introuvable (déplacé ou supprimé ?)"));
    // No list is checked and nothing is remembered, so a project read this way is not writable
    // after a restart.
    serveur::envoyerJSON(r, lireProjet(chemin, c.fichiers));
}

void montrer(ContexteFichiers& c, const Requete& q, Reponse& r) {
    const CorpsJSON corps(q.corps);
    const std::string chemin = corps.texte("chemin");
    const bool ouvrir = corps.booleen("ouvrir");
    // Remembered files may be shown as well as listed ones.
    if (!c.fichiers.contient(chemin) && !c.dossiers.contient(chemin) && !memorise(c, chemin))
        return serveur::envoyerJSON(r, erreur(NON_AUTORISE));
    // The file checked is the one shown, whatever a link would later point to.
    const std::string resolu = cheminResolu(chemin);
    // Only opening depends on the file type, checked on the resolved path; showing the file in its
    // folder is never refused by this test.
    if (ouvrir && !ouvrable(resolu))
        return serveur::envoyerJSON(r, erreur("ce type de fichier ne peut pas être ouvert depuis le logiciel"));
    c.dialogues.montrer(resolu, ouvrir);
    serveur::envoyerJSON(r, {{"ok", true}});
}

void ecrire(ContexteFichiers& c, const Requete& q, Reponse& r) {
    const CorpsJSON corps(q.corps);
    const std::string chemin = corps.texte("chemin");
    if (!ecritureAutorisee(chemin, c)) return serveur::envoyerJSON(r, erreur(NON_AUTORISE));
    // A project saved into a folder picked through the dialog stays writable after a restart.
    const bool parDialogue = c.dossiers.contient(chemin) || memorise(c, chemin);
    // With "sansEcraser" an existing file is kept and a free name is used instead, such as "Étude
    // (2).tsolar" beside "Étude.tsolar".
    const Remplacement remplacement = corps.booleen("sansEcraser") ? Remplacement::NomLibre : Remplacement::Ecraser;
    const nlohmann::json reponse = ecrireContenu(chemin, corps.texte("contenu"), false, c.fichiers, remplacement);
    serveur::envoyerJSON(r, parDialogue ? memoriserReussite(c, reponse) : reponse);
}

}  // namespace

// The checks run from the cheapest to the one that resolves links. In the last case both the name
// and the resolved target must be ".tsolar" and the target must lie below a projects location, so
// "Étude.TSOLAR" passes while a ".tsolar" link to a text file elsewhere does not.
bool ecritureAutorisee(const std::string& chemin, const ContexteFichiers& c) {
    if (!cheminAcceptable(chemin)) return false;
    if (c.fichiers.contient(chemin) || c.dossiers.contient(chemin) || memorise(c, chemin)) return true;
    const std::string resolu = cheminResolu(chemin);
    return finitParSansCasse(chemin, ".tsolar") && finitParSansCasse(resolu, ".tsolar") && sousUnLieuProjets(resolu);
}

void routeFichierInitial(serveur::TableRoutes& table, ContexteFichiers& c) {
    // Registered apart from the other routes; its handler takes no body.
    table.ajouter("/api/fichier", [&c](const Requete&, Reponse& r) { fichierInitial(c, r); });
}

// Only the two routes that carry a whole text file get LIMITE_TEXTE as body limit.
void routesFichiers(serveur::TableRoutes& table, ContexteFichiers& c) {
    table.ajouter("/api/ouvrir", [&c](const Requete&, Reponse& r) { ouvrir(c, r); });
    table.ajouter("/api/enregistrer", [&c](const Requete& q, Reponse& r) { enregistrer(c, q, r); }, LIMITE_TEXTE);
    table.ajouter("/api/choisir", [&c](const Requete& q, Reponse& r) { choisir(c, q, r); });
    table.ajouter("/api/choisir-dossier", [&c](const Requete& q, Reponse& r) { choisirUnDossier(c, q, r); });
    // The binary route has no ordinary handler; its streaming handler reads the body while the
    // route is being served, behind the guard, up to LIMITE_BINAIRE.
    Route binaire{"/api/ecrire-bin", nullptr, serveur::Acces::Garde, LIMITE_BINAIRE};
    binaire.gestionnaireFlux = [&c](const Requete& q, LecteurCorps& corps, Reponse& r) { ecrireBinaire(c, q, corps, r); };
    table.ajouter(std::move(binaire));
    // The projects listing is the only handler that does not use the context.
    table.ajouter("/api/projets", [](const Requete& q, Reponse& r) { projets(q, r); });
    table.ajouter("/api/lire", [&c](const Requete& q, Reponse& r) { lire(c, q, r); });
    table.ajouter("/api/montrer", [&c](const Requete& q, Reponse& r) { montrer(c, q, r); });
    table.ajouter("/api/ecrire", [&c](const Requete& q, Reponse& r) { ecrire(c, q, r); }, LIMITE_TEXTE);
}

}  // namespace tessaro::fichiers
