// The web-view window binding on WebKitGTK 4.1 and GTK 3: a GtkWindow holding a WebKitWebView under
// a painted splash. The engine counts as started when its web process has shown a first, empty
// document; until then the splash stays on top and the start can time out or be closed.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <mutex>
#include <thread>

#include "window/demarrage_vue.h"
#include "window/file_actions.h"
#include "window/origine.h"
#include "window/vue.h"

namespace tessaro::vue {

namespace {

constexpr const char* CLASSE_DEFAUT = "webview";
constexpr const char* SOUS_TITRE_DEFAUT = "Démarrage…";
constexpr const char* PIED_ECRAN = "VELDORA Group  ·  Engineering • Supply • Training • Solutions";
constexpr const char* POLICE = "Segoe UI, Cantarell, DejaVu Sans, sans-serif";
// The first document of the engine: empty, in the window's own colour.
constexpr const char* DOCUMENT_SONDE = "<!DOCTYPE html><html><body style=\"background:#0b2545\"></body></html>";
constexpr GdkRGBA FOND{0x0b / 255.0, 0x25 / 255.0, 0x45 / 255.0, 1.0};

std::mutex verrouProcessus;
std::function<void(std::string_view)> ecrireJalon;
EchecCreation echecPrecedent;

void jalon(std::string_view texte) {
    std::function<void(std::string_view)> ecrire;
    {
        std::lock_guard garde(verrouProcessus);
        ecrire = ecrireJalon;
    }
    if (ecrire) ecrire(texte);
}

// A PNG image at the given square size (0: its own size), or null.
GdkPixbuf* imagePng(std::string_view png, int taille) {
    if (png.empty()) return nullptr;
    GdkPixbufLoader* chargeur = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!chargeur) return nullptr;
    if (taille > 0) gdk_pixbuf_loader_set_size(chargeur, taille, taille);
    gdk_pixbuf_loader_write(chargeur, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
    gdk_pixbuf_loader_close(chargeur, nullptr);
    GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(chargeur);
    if (image) g_object_ref(image);
    g_object_unref(chargeur);
    return image;
}

struct Couleur {
    double r, v, b;
};
constexpr Couleur BLANC{1, 1, 1};
constexpr Couleur GRIS_BLEU{0xb8 / 255.0, 0xcb / 255.0, 0xd8 / 255.0};
constexpr Couleur JAUNE{0xf5 / 255.0, 0xc5 / 255.0, 0x18 / 255.0};

struct Bande {
    double haut, hauteur;  // [px]
};

// One line of text centred across the width and vertically in the band.
void texteCentre(cairo_t* cr, const std::string& texte, int largeur, Bande bande, int taillePx, PangoWeight poids,
                 Couleur couleur) {
    PangoLayout* mise = pango_cairo_create_layout(cr);
    PangoFontDescription* police = pango_font_description_from_string(POLICE);
    pango_font_description_set_absolute_size(police, taillePx * PANGO_SCALE);
    pango_font_description_set_weight(police, poids);
    pango_layout_set_font_description(mise, police);
    pango_layout_set_text(mise, texte.c_str(), -1);
    pango_layout_set_width(mise, largeur * PANGO_SCALE);
    pango_layout_set_alignment(mise, PANGO_ALIGN_CENTER);
    pango_layout_set_ellipsize(mise, PANGO_ELLIPSIZE_END);
    int l = 0, h = 0;
    pango_layout_get_pixel_size(mise, &l, &h);
    cairo_set_source_rgb(cr, couleur.r, couleur.v, couleur.b);
    cairo_move_to(cr, 0, bande.haut + (bande.hauteur - h) / 2);
    pango_cairo_show_layout(cr, mise);
    pango_font_description_free(police);
    g_object_unref(mise);
}

}  // namespace

struct Fenetre::Impl {
    Options options;
    GtkWidget* fenetre = nullptr;
    WebKitWebView* vue = nullptr;
    GtkWidget* ecran = nullptr;
    GdkPixbuf* iconeEcran = nullptr;
    std::shared_ptr<FileActions> file = std::make_shared<FileActions>();
    DemarrageVue demarrage;
    bool prete = false;
    bool focusEnAttente = false;
    // The host itself is loading a document of its own (the probe, the start screen): until it is
    // shown, a document without a site may replace the page.
    bool chargementHote = false;
    GMainLoop* boucle = nullptr;

    explicit Impl(Options o) : options(std::move(o)) {}
    ~Impl() {
        file->vider();
        if (fenetre) gtk_widget_destroy(fenetre);
        if (iconeEcran) g_object_unref(iconeEcran);
    }

    void construireFenetre();
    void creerVue();
    bool demarrerMoteur();
    void devenirPrete();
    void donnerFocus();
};

namespace {

// ---- Window signals ----

gboolean surDemandeFermeture(GtkWidget*, GdkEvent*, Fenetre::Impl* f) {
    const bool garder = f->options.surFermeture && !f->options.surFermeture();
    return garder ? TRUE : FALSE;
}

void surDestruction(GtkWidget*, Fenetre::Impl* f) {
    f->fenetre = nullptr;
    f->vue = nullptr;
    f->ecran = nullptr;
    f->demarrage.fermeeParUtilisateur();
    if (f->boucle) g_main_loop_quit(f->boucle);
}

void surActivation(GObject* objet, GParamSpec*, Fenetre::Impl* f) {
    if (!f->options.focusActivation || !gtk_window_is_active(GTK_WINDOW(objet))) return;
    if (f->prete) f->donnerFocus();
    else f->focusEnAttente = true;
}

gboolean dessinerEcran(GtkWidget* zone, cairo_t* cr, Fenetre::Impl* f) {
    const int largeur = gtk_widget_get_allocated_width(zone);
    const int hauteur = gtk_widget_get_allocated_height(zone);
    const double cx = largeur / 2.0, cy = hauteur / 2.0;
    gdk_cairo_set_source_rgba(cr, &FOND);
    cairo_paint(cr);
    if (f->iconeEcran) {
        gdk_cairo_set_source_pixbuf(cr, f->iconeEcran, cx - 48, cy - 150);
        cairo_paint(cr);
    }
    const std::string& sousTitre = f->options.sousTitre.empty() ? SOUS_TITRE_DEFAUT : f->options.sousTitre;
    texteCentre(cr, f->options.titre, largeur, {cy - 40, 44}, 30, PANGO_WEIGHT_SEMIBOLD, BLANC);
    texteCentre(cr, sousTitre, largeur, {cy + 8, 28}, 16, PANGO_WEIGHT_NORMAL, GRIS_BLEU);
    cairo_set_source_rgb(cr, JAUNE.r, JAUNE.v, JAUNE.b);
    cairo_rectangle(cr, cx - 110, cy + 56, 220, 4);
    cairo_fill(cr);
    texteCentre(cr, PIED_ECRAN, largeur, {hauteur - 48.0, 28}, 13, PANGO_WEIGHT_NORMAL, GRIS_BLEU);
    return TRUE;
}

// ---- Engine signals ----

void surChargement(WebKitWebView* vue, WebKitLoadEvent evenement, Fenetre::Impl* f) {
    if (evenement == WEBKIT_LOAD_FINISHED) f->chargementHote = false;
    if (!f->prete) {
        if (evenement == WEBKIT_LOAD_COMMITTED && f->demarrage.moteurCree()) jalon("moteur WebKitGTK créé");
        if (evenement == WEBKIT_LOAD_FINISHED && f->demarrage.vuePrete()) jalon("zone web prête");
        return;
    }
    if (evenement != WEBKIT_LOAD_FINISHED) return;
    // The splash stays over the view until its first document after the start is there.
    if (f->ecran) gtk_widget_hide(f->ecran);
    jalon("page affichée");
    const char* uri = webkit_web_view_get_uri(vue);
    if (f->options.surNavigation) f->options.surNavigation(uri ? uri : "");
}

void echecDemarrage(Fenetre::Impl* f) {
    if (!f->prete && f->demarrage.echec()) jalon("moteur WebKitGTK refusé");
}

gboolean surEchecChargement(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, Fenetre::Impl* f) {
    echecDemarrage(f);
    return TRUE;  // no built-in error page
}

void surFinProcessus(WebKitWebView*, WebKitWebProcessTerminationReason, Fenetre::Impl* f) { echecDemarrage(f); }

// A document without a site (about:, data:, blob:) never replaces the application page: only the
// host's own documents are shown that way.
gboolean surReponse(WebKitResponsePolicyDecision* decision, Fenetre::Impl* f) {
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
    if (!uri || !remplacementRefuse(uri, f->chargementHote)) return FALSE;
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
}

gboolean surDecision(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, Fenetre::Impl* f) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return surReponse(WEBKIT_RESPONSE_POLICY_DECISION(decision), f);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || documentSansSite(uri) || origineAutorisee(uri, f->options.originesAutorisees)) return FALSE;
    webkit_policy_decision_ignore(decision);
    if (f->options.ouvrirAilleurs) f->options.ouvrirAilleurs(uri);
    return TRUE;
}

// Microphone, camera, screen, device list, position and clipboard: granted to the allowed origins
// only; notifications: always denied; anything else: the engine's default.
gboolean surPermission(WebKitWebView* vue, WebKitPermissionRequest* demande, Fenetre::Impl* f) {
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(demande)) {
        webkit_permission_request_deny(demande);
        return TRUE;
    }
    const bool accordable = WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(demande) ||
                            WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(demande) ||
                            WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(demande) ||
                            WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(demande);
    if (!accordable) return FALSE;
    const char* uri = webkit_web_view_get_uri(vue);
    if (uri && origineAutorisee(uri, f->options.originesAutorisees)) webkit_permission_request_allow(demande);
    else webkit_permission_request_deny(demande);
    return TRUE;
}

gboolean surMenuContextuel(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, Fenetre::Impl* f) {
    return f->options.modeDeveloppeur ? FALSE : TRUE;
}

gboolean surDelaiMoteur(gpointer donnees) {
    auto* f = static_cast<Fenetre::Impl*>(donnees);
    if (f->demarrage.delaiDepasse()) jalon("délai dépassé : mode de secours");
    return G_SOURCE_REMOVE;
}

// ---- Dispatch ----

gboolean executerFile(gpointer donnees) {
    auto& file = *static_cast<std::shared_ptr<FileActions>*>(donnees);
    for (auto& action : file->prendre()) action();
    return G_SOURCE_REMOVE;
}

void libererFile(gpointer donnees) { delete static_cast<std::shared_ptr<FileActions>*>(donnees); }

}  // namespace

void Fenetre::Impl::construireFenetre() {
    fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    const std::string& classe = options.classe.empty() ? CLASSE_DEFAUT : options.classe;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_window_set_wmclass(GTK_WINDOW(fenetre), classe.c_str(), classe.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_set_title(GTK_WINDOW(fenetre), options.titre.c_str());
    gtk_window_set_default_size(GTK_WINDOW(fenetre), options.largeur ? static_cast<int>(options.largeur) : 640,
                                options.hauteur ? static_cast<int>(options.hauteur) : 480);
    if (options.centree) gtk_window_set_position(GTK_WINDOW(fenetre), GTK_WIN_POS_CENTER);
    if (GdkPixbuf* icone = imagePng(options.icone, 0)) {
        gtk_window_set_icon(GTK_WINDOW(fenetre), icone);
        g_object_unref(icone);
    }
    iconeEcran = imagePng(options.icone, 96);

    // Whatever the view has not painted yet shows the splash's colour, not the theme's.
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, "window { background-color: #0b2545; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(fenetre), GTK_STYLE_PROVIDER(style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);

    GtkWidget* superposition = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(fenetre), superposition);
    creerVue();
    gtk_container_add(GTK_CONTAINER(superposition), GTK_WIDGET(vue));
    ecran = gtk_drawing_area_new();
    gtk_overlay_add_overlay(GTK_OVERLAY(superposition), ecran);
    g_signal_connect(ecran, "draw", G_CALLBACK(dessinerEcran), this);

    g_signal_connect(fenetre, "delete-event", G_CALLBACK(surDemandeFermeture), this);
    g_signal_connect(fenetre, "destroy", G_CALLBACK(surDestruction), this);
    g_signal_connect(fenetre, "notify::is-active", G_CALLBACK(surActivation), this);
    if (options.maximisee) gtk_window_maximize(GTK_WINDOW(fenetre));
    gtk_widget_show_all(fenetre);
    // Painted at once, before the engine is asked for anything.
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void Fenetre::Impl::creerVue() {
    const std::string cache = options.dossierDonnees + "/cache";
    WebKitWebsiteDataManager* donnees =
        webkit_website_data_manager_new("base-data-directory", options.dossierDonnees.c_str(), "base-cache-directory",
                                        cache.c_str(), nullptr);
    WebKitWebContext* contexte = webkit_web_context_new_with_website_data_manager(donnees);
    g_object_unref(donnees);
    // One local page that the server sends uncached: keep the engine's memory caches small.
    webkit_web_context_set_cache_model(contexte, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    vue = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(contexte));
    g_object_unref(contexte);

    WebKitSettings* reglages = webkit_web_view_get_settings(vue);
    webkit_settings_set_enable_developer_extras(reglages, options.modeDeveloppeur);
    webkit_settings_set_enable_media_stream(reglages, TRUE);
    webkit_settings_set_enable_webgl(reglages, TRUE);
    webkit_web_view_set_background_color(vue, &FOND);

    g_signal_connect(vue, "load-changed", G_CALLBACK(surChargement), this);
    g_signal_connect(vue, "load-failed", G_CALLBACK(surEchecChargement), this);
    g_signal_connect(vue, "web-process-terminated", G_CALLBACK(surFinProcessus), this);
    g_signal_connect(vue, "decide-policy", G_CALLBACK(surDecision), this);
    g_signal_connect(vue, "permission-request", G_CALLBACK(surPermission), this);
    g_signal_connect(vue, "context-menu", G_CALLBACK(surMenuContextuel), this);
}

// Starts the web process on an empty document and runs the loop until it has shown it, failed,
// timed out, or the window was closed.
bool Fenetre::Impl::demarrerMoteur() {
    jalon("création du moteur WebKitGTK demandée");
    chargementHote = true;
    webkit_web_view_load_html(vue, DOCUMENT_SONDE, nullptr);
    guint minuterie = 0;
    if (options.delaiMoteur.count() > 0)
        minuterie = g_timeout_add(static_cast<guint>(options.delaiMoteur.count()), surDelaiMoteur, this);
    while (!demarrage.termine()) g_main_context_iteration(nullptr, TRUE);
    if (minuterie && demarrage.etape() != EtapeDemarrage::DelaiDepasse) g_source_remove(minuterie);
    return demarrage.reussi();
}

void Fenetre::Impl::devenirPrete() {
    prete = true;
    if (focusEnAttente || gtk_window_is_active(GTK_WINDOW(fenetre))) donnerFocus();
}

void Fenetre::Impl::donnerFocus() {
    focusEnAttente = false;
    if (vue) gtk_widget_grab_focus(GTK_WIDGET(vue));
}

// ---- Interface ----

EchecCreation dernierEchec() {
    std::lock_guard garde(verrouProcessus);
    return echecPrecedent;
}

void definirJalons(std::function<void(std::string_view)> ecrire) {
    std::lock_guard garde(verrouProcessus);
    ecrireJalon = std::move(ecrire);
}

bool initialiser() { return gtk_init_check(nullptr, nullptr); }

void servirPendant(const std::function<void()>& travail) {
    GMainLoop* boucle = g_main_loop_new(nullptr, FALSE);
    std::thread aide([&travail, boucle] {
        travail();
        g_idle_add(
            [](gpointer b) {
                g_main_loop_quit(static_cast<GMainLoop*>(b));
                return G_SOURCE_REMOVE;
            },
            boucle);
    });
    g_main_loop_run(boucle);
    aide.join();
    g_main_loop_unref(boucle);
}

Fenetre::Fenetre(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Fenetre::~Fenetre() = default;

std::unique_ptr<Fenetre> Fenetre::Create(Options options) {
    auto impl = std::make_unique<Impl>(std::move(options));
    impl->construireFenetre();
    jalon("fenêtre affichée (écran de démarrage)");
    const bool demarre = impl->demarrerMoteur();
    {
        std::lock_guard garde(verrouProcessus);
        echecPrecedent = {impl->demarrage.etape() == EtapeDemarrage::FermeeParUtilisateur,
                          impl->demarrage.etape() == EtapeDemarrage::DelaiDepasse};
    }
    if (!demarre) return nullptr;
    impl->devenirPrete();
    return std::unique_ptr<Fenetre>(new Fenetre(std::move(impl)));
}

void Fenetre::SetHtml(std::string_view html) {
    if (!impl_->vue) return;
    impl_->chargementHote = true;
    webkit_web_view_load_html(impl_->vue, std::string(html).c_str(), nullptr);
}

void Fenetre::Eval(std::string_view script) {
    if (impl_->vue)
        webkit_web_view_evaluate_javascript(impl_->vue, script.data(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
}

void Fenetre::Present() {
    GtkWidget* w = impl_->fenetre;
    if (!w) return;
    GdkWindow* native = gtk_widget_get_window(w);
    if (native && GDK_IS_X11_WINDOW(native)) gtk_window_present_with_time(GTK_WINDOW(w), gdk_x11_get_server_time(native));
    else gtk_window_present(GTK_WINDOW(w));
}

void Fenetre::Dispatch(std::function<void()> action) {
    if (!action) return;
    if (impl_->file->ajouter(std::move(action)))
        g_idle_add_full(G_PRIORITY_DEFAULT, executerFile, new std::shared_ptr<FileActions>(impl_->file), libererFile);
}

void Fenetre::Destroy() {
    Impl* f = impl_.get();
    Dispatch([f] {
        f->options.surFermeture = nullptr;
        if (f->fenetre) gtk_widget_destroy(f->fenetre);
    });
}

void Fenetre::Run() {
    if (!impl_->fenetre) return;
    impl_->boucle = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(impl_->boucle);
    g_main_loop_unref(impl_->boucle);
    impl_->boucle = nullptr;
}

}  // namespace tessaro::vue
