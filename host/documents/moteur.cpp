#include "documents/moteur.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "commun/codage.h"
#include "instance/journal.h"
#include "platform/systeme.h"
#include "server/http.h"

namespace tessaro::documents {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

const ReglagesOnglet ONGLET_PERSISTANT{400, 40ms, 120ms, true, 800};
const ReglagesOnglet ONGLET_CDP{200, 150ms, 400ms, false, 0};

constexpr auto DEMARRAGE_MAX = 30s;
constexpr auto VIE_MAX = 3s;
constexpr auto FERMETURE_ONGLET_MAX = 5s;
constexpr auto IMPRESSION_MAX = 100s;
constexpr auto CDP_MAX = 120s;
constexpr int MORCEAU_PDF = 4 << 20;

// The readiness test: the document file is loaded, its images are complete and its fonts loaded.
constexpr const char* PRET_AVEC_POLICES =
    "location.protocol==='file:'&&document.readyState==='complete'&&document.images.length===[].filter.call("
    "document.images,function(i){return i.complete}).length&&(!document.fonts||document.fonts.status==='loaded')";
constexpr const char* PRET_SANS_POLICES =
    "location.protocol==='file:'&&document.readyState==='complete'&&document.images.length===[].filter.call("
    "document.images,function(i){return i.complete}).length";

constexpr const char* POLITIQUE_LOCALE =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
    "style-src 'unsafe-inline' data:; font-src data:; media-src data:\">";

Echeance dans(std::chrono::steady_clock::duration d) { return std::chrono::steady_clock::now() + d; }

std::string texte(const json& objet, const char* cle) {
    auto it = objet.find(cle);
    return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A member of a browser's message, null when the message is not an object or lacks it: a malformed message
// must not throw on the reading thread (an exception there ends the program).
const json& membre(const json& objet, const char* cle) {
    static const json nul;
    auto it = objet.find(cle);
    return it != objet.end() ? *it : nul;
}

bool vrai(const json& objet, const char* cle) {
    const json& v = membre(objet, cle);
    return v.is_boolean() && v.get<bool>();
}

bool ecrireDocument(const std::string& chemin, std::string_view html, std::string& erreur) {
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    if (f) f.write(html.data(), static_cast<std::streamsize>(html.size()));
    if (f && f.flush()) return true;
    erreur = chemin + " : " + std::strerror(errno);
    return false;
}

// A private folder in the system's temporary folder, removed with everything in it.
class DossierJetable {
public:
    DossierJetable() {
        std::error_code ec;
        std::string modele = (fs::temp_directory_path(ec) / "telec-pdf-XXXXXX").string();
        if (::mkdtemp(modele.data())) chemin_ = modele;
        else erreur_ = modele + " : " + std::strerror(errno);
    }
    ~DossierJetable() {
        std::error_code ec;
        if (!chemin_.empty()) fs::remove_all(chemin_, ec);
    }
    const std::string& chemin() const { return chemin_; }
    const std::string& erreur() const { return erreur_; }

private:
    std::string chemin_;
    std::string erreur_;
};

// Runs a function when the scope ends, whatever the way out.
template <class F>
class AlaFin {
public:
    explicit AlaFin(F f) : f_(std::move(f)) {}
    ~AlaFin() { f_(); }
    AlaFin(const AlaFin&) = delete;
    AlaFin& operator=(const AlaFin&) = delete;

private:
    F f_;
};

// The URL without its fragment, percent-decoded, so that two spellings of one file compare equal.
std::string urlComparable(std::string_view url) {
    return serveur::decoderPourcent(url.substr(0, url.find('#')), false);
}

// Every request of the tab pauses here: the document itself and data: URLs go on, the rest fails.
void filtrerRequetes(ClientDevTools& client, const std::string& session, const std::string& document) {
    const std::string attendu = urlComparable(document);
    client.surEvenements(session, [&client, session, attendu](const json& m) {
        if (texte(m, "method") != "Fetch.requestPaused") return;
        const json& p = membre(m, "params");
        const std::string id = texte(p, "requestId");
        const std::string url = texte(membre(p, "request"), "url");
        if (url.rfind("data:", 0) == 0 || urlComparable(url) == attendu)
            client.envoyer("Fetch.continueRequest", {{"requestId", id}}, session);
        else
            client.envoyer("Fetch.failRequest", {{"requestId", id}, {"errorReason", "BlockedByClient"}}, session);
    });
}

bool documentPret(ClientDevTools& client, const std::string& session, const ReglagesOnglet& r, Echeance limite,
                  std::string& erreur) {
    const char* expression = r.attendrePolices ? PRET_AVEC_POLICES : PRET_SANS_POLICES;
    for (int essai = 0; essai < r.essaisPret; ++essai) {
        Resultat v = client.appeler("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}},
                                    session, limite);
        if (!v.ok() && !client.ouvert()) {
            erreur = v.erreur;
            return false;
        }
        if (vrai(membre(v.valeur, "result"), "value")) return true;
        if (std::chrono::steady_clock::now() + r.entreEssais >= limite) break;
        std::this_thread::sleep_for(r.entreEssais);
    }
    return true;  // after the last attempt printing goes ahead anyway
}

// Prints the tab's page and reads the PDF back in chunks, so no message comes near the cap.
ResultatPDF imprimerPage(ClientDevTools& client, const std::string& session, Echeance limite) {
    Resultat impression = client.appeler("Page.printToPDF",
                                         {{"printBackground", true},
                                          {"preferCSSPageSize", true},
                                          {"displayHeaderFooter", false},
                                          {"transferMode", "ReturnAsStream"}},
                                         session, limite);
    if (!impression.ok()) return {{}, impression.erreur};
    const std::string flux = texte(impression.valeur, "stream");
    if (flux.empty()) {
        auto pdf = decoderBase64(texte(impression.valeur, "data"));
        return pdf ? ResultatPDF{std::move(*pdf), {}} : ResultatPDF{{}, "PDF illisible (base64)"};
    }
    ResultatPDF r;
    for (;;) {
        Resultat morceau = client.appeler("IO.read", {{"handle", flux}, {"size", MORCEAU_PDF}}, session, limite);
        if (!morceau.ok()) {
            r.erreur = morceau.erreur;
            break;
        }
        const std::string donnees = texte(morceau.valeur, "data");
        if (vrai(morceau.valeur, "base64Encoded")) {
            auto octets = decoderBase64(donnees);
            if (!octets) {
                r.erreur = "PDF illisible (base64)";
                break;
            }
            r.pdf += *octets;
        } else {
            r.pdf += donnees;
        }
        if (vrai(morceau.valeur, "eof")) break;
    }
    client.envoyer("IO.close", {{"handle", flux}}, session);
    if (!r.ok()) r.pdf.clear();
    return r;
}

// Starts a browser on the pipe and waits until it answers; null and the reason otherwise.
struct Navigateur {
    std::unique_ptr<ProcessusNavigateur> processus;
    std::unique_ptr<ClientDevTools> client;
    ~Navigateur() {
        if (processus) processus->tuer();
        client.reset();
    }
};

bool demarrerSurTube(Navigateur& n, const std::vector<std::string>& arguments, const char* pasDeReponse,
                     std::string& erreur) {
    n.processus = ProcessusNavigateur::demarrer(arguments, true, erreur);
    if (!n.processus) return false;
    n.client = std::make_unique<ClientDevTools>(n.processus->prendreCanal());
    if (n.client->appeler("Browser.getVersion", json::object(), "", dans(DEMARRAGE_MAX)).ok()) return true;
    erreur = pasDeReponse;
    return false;
}

// The browser given, else the one named by TESSARO_NAVIGATEUR (none when that file is not a
// program), else the system's.
std::string cheminNavigateur(const std::string& donne) {
    if (!donne.empty()) return donne;
    const char* impose = std::getenv("TESSARO_NAVIGATEUR");
    if (!impose) return systeme::navigateur();
    return ::access(impose, X_OK) == 0 ? std::string(impose) : std::string();
}

}  // namespace

std::string urlFichier(const std::string& chemin) {
    static const char* HEXA = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : chemin) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '~' || c == '-') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += HEXA[c >> 4];
            url += HEXA[c & 15];
        }
    }
    return url;
}

std::string avecPolitiqueLocale(std::string_view html) {
    // After the opening "<head…>" when there is one, else in front of everything but a doctype.
    std::string bas(html.substr(0, std::min<std::size_t>(html.size(), 1 << 16)));
    for (char& c : bas) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t position = 0;
    for (std::size_t i = bas.find("<head"); i != std::string::npos; i = bas.find("<head", i + 1)) {
        char suivant = i + 5 < bas.size() ? bas[i + 5] : '\0';
        if (suivant == '>' || std::isspace(static_cast<unsigned char>(suivant))) {
            std::size_t fin = bas.find('>', i);
            if (fin != std::string::npos) position = fin + 1;
            break;
        }
    }
    if (position == 0 && bas.rfind("<!doctype", 0) == 0) {
        std::size_t fin = bas.find('>');
        if (fin != std::string::npos) position = fin + 1;
    }
    std::string sortie;
    sortie.reserve(html.size() + std::strlen(POLITIQUE_LOCALE));
    sortie.append(html.substr(0, position)).append(POLITIQUE_LOCALE).append(html.substr(position));
    return sortie;
}

ResultatPDF imprimerDansOnglet(ClientDevTools& client, const std::string& fichier, const ReglagesOnglet& reglages,
                               Echeance limite) {
    Resultat cible = client.appeler("Target.createTarget", {{"url", "about:blank"}}, "", limite);
    if (!cible.ok()) return {{}, cible.erreur};
    const std::string idCible = texte(cible.valeur, "targetId");
    if (idCible.empty()) return {{}, "onglet PDF indisponible"};
    AlaFin fermerOnglet([&] {
        client.appeler("Target.closeTarget", {{"targetId", idCible}}, "", dans(FERMETURE_ONGLET_MAX));
    });
    Resultat attache = client.appeler("Target.attachToTarget", {{"targetId", idCible}, {"flatten", true}}, "", limite);
    const std::string session = texte(attache.valeur, "sessionId");
    if (!attache.ok() || session.empty()) return {{}, attache.ok() ? "onglet PDF indisponible" : attache.erreur};
    const std::string url = urlFichier(fichier);
    filtrerRequetes(client, session, url);
    AlaFin oublier([&] { client.oublierSession(session); });

    Resultat filtre = client.appeler("Fetch.enable", {{"patterns", json::array({{{"urlPattern", "*"}}})}}, session, limite);
    if (!filtre.ok()) return {{}, filtre.erreur};
    Resultat navigation = client.appeler("Page.navigate", {{"url", url}}, session, limite);
    if (!navigation.ok()) return {{}, navigation.erreur};
    if (!texte(navigation.valeur, "errorText").empty()) return {{}, texte(navigation.valeur, "errorText")};

    std::string erreur;
    if (!documentPret(client, session, reglages, limite, erreur)) return {{}, erreur};
    std::this_thread::sleep_for(reglages.avantImpression);
    ResultatPDF pdf = imprimerPage(client, session, limite);
    if (pdf.ok() && pdf.pdf.size() < reglages.tailleMin) return {{}, "PDF vide"};
    return pdf;
}

ResultatPDF pdfImpression(const std::string& html, const std::string& navigateur) {
    const std::string programme = cheminNavigateur(navigateur);
    if (programme.empty()) return {{}, NAVIGATEUR_INTROUVABLE};
    DossierJetable dossier;
    if (dossier.chemin().empty()) return {{}, dossier.erreur()};
    const std::string document = dossier.chemin() + "/document.html";
    const std::string sortie = dossier.chemin() + "/document.pdf";
    std::string erreur;
    if (!ecrireDocument(document, avecPolitiqueLocale(html), erreur)) return {{}, erreur};

    std::vector<std::string> arguments = {programme};
    for (auto& a : argumentsCommuns(dossier.chemin() + "/profil")) arguments.push_back(std::move(a));
    for (const char* a : {"--no-pdf-header-footer", "--run-all-compositor-stages-before-draw",
                          "--virtual-time-budget=6000", "--host-resolver-rules=MAP * ~NOTFOUND"})
        arguments.emplace_back(a);
    arguments.push_back("--print-to-pdf=" + sortie);
    arguments.push_back(urlFichier(document));

    auto processus = ProcessusNavigateur::demarrer(arguments, false, erreur);
    std::string raison = erreur;
    if (processus) {
        if (processus->attendre(IMPRESSION_MAX)) raison = processus->raisonFin();
        else raison = "délai dépassé (100 s)";
        processus->tuer();
    }
    auto pdf = lireFichier(sortie);
    if (pdf && pdf->size() >= 1000) return {std::move(*pdf), {}};
    return {{}, raison.empty() ? "impression : fichier PDF vide" : "impression : " + raison};
}

ResultatPDF pdfCDP(const std::string& html, const std::string& navigateur) {
    const std::string programme = cheminNavigateur(navigateur);
    if (programme.empty()) return {{}, NAVIGATEUR_INTROUVABLE};
    DossierJetable dossier;
    if (dossier.chemin().empty()) return {{}, dossier.erreur()};
    const std::string document = dossier.chemin() + "/doc.html";
    std::string erreur;
    if (!ecrireDocument(document, html, erreur)) return {{}, erreur};

    std::vector<std::string> arguments = {programme};
    for (auto& a : argumentsCommuns(dossier.chemin() + "/profil")) arguments.push_back(std::move(a));
    arguments.emplace_back("--remote-debugging-pipe");
    arguments.emplace_back("about:blank");
    Navigateur n;  // killed before the folder goes
    if (!demarrerSurTube(n, arguments, "DevTools : le moteur PDF ne démarre pas", erreur)) return {{}, erreur};
    return imprimerDansOnglet(*n.client, document, ONGLET_CDP, dans(CDP_MAX));
}

struct MoteurPDF::Instance : Navigateur {};

MoteurPDF::MoteurPDF(MemoireProcessus& memoire, std::string dossier)
    : memoire_(memoire), dossier_(std::move(dossier)) {}

MoteurPDF::~MoteurPDF() { arreter(); }

pid_t MoteurPDF::pid() const {
    std::lock_guard verrou(mu_);
    return courant_ && !courant_->processus->fini() ? courant_->processus->pid() : 0;
}

void MoteurPDF::arreter() {
    std::lock_guard verrou(mu_);
    arreterSansVerrou();
}

void MoteurPDF::arreterSansVerrou() {
    if (!courant_) return;
    // Killed now; conversions still holding the instance see their calls fail.
    courant_->processus->tuer();
    courant_.reset();
}

std::shared_ptr<MoteurPDF::Instance> MoteurPDF::assurer(std::string& erreur) {
    std::lock_guard verrou(mu_);
    if (courant_) {
        if (!courant_->processus->fini() && courant_->client->ouvert() &&
            courant_->client->appeler("Browser.getVersion", json::object(), "", dans(VIE_MAX)).ok())
            return courant_;
        arreterSansVerrou();
    }
    const std::string programme = cheminNavigateur(navigateur_);
    if (programme.empty()) {
        erreur = NAVIGATEUR_INTROUVABLE;
        return nullptr;
    }
    if (!systeme::creerDossier(dossier_ + "/pages") || !systeme::creerDossier(dossier_ + "/profil")) {
        erreur = dossier_ + " : " + std::strerror(errno);
        return nullptr;
    }
    std::vector<std::string> arguments = {programme};
    for (auto& a : argumentsCommuns(dossier_ + "/profil")) arguments.push_back(std::move(a));
    for (const char* a : {"--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                          "--renderer-process-limit=2", "--disable-features=Translate,MediaRouter,OptimizationHints",
                          "--remote-debugging-pipe", "about:blank"})
        arguments.emplace_back(a);
    auto instance = std::make_shared<Instance>();
    if (!demarrerSurTube(*instance, arguments, "le moteur PDF ne démarre pas", erreur)) return nullptr;
    journal::journal("PDF : moteur persistant démarré");
    courant_ = instance;
    return instance;
}

ResultatPDF MoteurPDF::pdfPersistant(const std::string& html, std::chrono::milliseconds limite) {
    memoire_.profil();
    Place place(memoire_.semaphore());
    ++enCours_;
    AlaFin fin([this] { --enCours_; });
    std::string erreur;
    auto instance = assurer(erreur);
    if (!instance) return {{}, erreur};
    const std::string fichier =
        dossier_ + "/pages/doc_" + std::to_string(::getpid()) + "_" + std::to_string(++n_) + ".html";
    if (!ecrireDocument(fichier, html, erreur)) {
        ::unlink(fichier.c_str());
        return {{}, erreur};
    }
    AlaFin effacer([&fichier] { ::unlink(fichier.c_str()); });
    return imprimerDansOnglet(*instance->client, fichier, ONGLET_PERSISTANT, dans(limite));
}

}  // namespace tessaro::documents
