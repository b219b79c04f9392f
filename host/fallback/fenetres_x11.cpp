/*
 * Finds the fallback browser's top-level windows on an X11 display and acts on them, either
 * raising and activating them through the window manager or writing icon data decoded from a PNG
 * with gdk-pixbuf. Each public call opens its own short-lived Connexion, lists the client windows
 * and keeps those whose title and class match. Each connection is registered in a mutex-guarded
 * list, so one process-wide error handler can silence protocol errors on them while passing others
 * on. TacheIcone repeats the icon pass on a thread that sleeps on a condition variable until its
 * destructor sets the stop flag.
 */
#include "fallback/fenetres_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tessaro::secours {

namespace {

// Xlib's default answer to a protocol error ends the process, and a window may vanish between
// the listing and the next request: errors on these connections are ignored, those of any other
// connection (GTK's) go to the handler that was there before.
std::mutex verrouConnexions;
std::vector<Display*> connexions;
XErrorHandler gestionnairePrecedent = nullptr;

int ignorerNosErreurs(Display* d, XErrorEvent* e) {
    {
        std::lock_guard garde(verrouConnexions);
        // Returning 0 tells Xlib the error was handled. The lock is released before any previous
        // handler runs.
        if (std::find(connexions.begin(), connexions.end(), d) != connexions.end()) return 0;
    }
    return gestionnairePrecedent ? gestionnairePrecedent(d, e) : 0;
}

// One connection to the display for the length of a task; nothing without a display.
class Connexion {
public:
    Connexion() : d_(std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr) {
        static std::once_flag installe;
        // Installed once per process by the first Connexion, even when no display opens. The
        // handler found at that moment is kept for chaining.
        std::call_once(installe, [] { gestionnairePrecedent = XSetErrorHandler(ignorerNosErreurs); });
        std::lock_guard garde(verrouConnexions);
        if (d_) connexions.push_back(d_);
    }
    // The display is unregistered only after XCloseDisplay returns, so errors reported while it
    // closes are still ignored.
    ~Connexion() {
        if (!d_) return;
        XCloseDisplay(d_);
        std::lock_guard garde(verrouConnexions);
        connexions.erase(std::find(connexions.begin(), connexions.end(), d_));
    }
    Connexion(const Connexion&) = delete;
    Connexion& operator=(const Connexion&) = delete;
    Display* operator->() const { return d_; }
    operator Display*() const { return d_; }
    explicit operator bool() const { return d_ != nullptr; }

private:
    Display* d_;
};

// A window property as 32-bit items (longs, as Xlib hands them), empty when absent.
std::vector<unsigned long> proprieteLongue(Display* d, Window w, const char* nom, Atom type) {
    Atom t;
    int format;
    unsigned long n = 0, reste = 0;
    unsigned char* donnees = nullptr;
    std::vector<unsigned long> v;
    // The length is counted in 32-bit units, so up to 4 MiB is read. A property of another type or
    // format leaves the vector empty.
    if (XGetWindowProperty(d, w, XInternAtom(d, nom, False), 0, 1 << 20, False, type, &t, &format, &n, &reste,
                           &donnees) == Success &&
        donnees && format == 32) {
        const auto* l = reinterpret_cast<const unsigned long*>(donnees);
        v.assign(l, l + n);
    }
    if (donnees) XFree(donnees);
    return v;
}

std::string titreDe(Display* d, Window w) {
    Atom t;
    int format;
    unsigned long n = 0, reste = 0;
    unsigned char* donnees = nullptr;
    std::string titre;
    // _NET_WM_NAME in UTF-8 comes first. When it is empty or missing, the title falls back to the
    // legacy name through XFetchName.
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &t, &format, &n, &reste, &donnees) == Success &&
        donnees && format == 8)
        titre.assign(reinterpret_cast<const char*>(donnees), n);
    if (donnees) XFree(donnees);
    if (titre.empty()) {
        char* nom = nullptr;
        if (XFetchName(d, w, &nom) && nom) titre = nom;
        if (nom) XFree(nom);
    }
    return titre;
}

std::string classeDe(Display* d, Window w) {
    XClassHint indice{};
    std::string classe;
    if (XGetClassHint(d, w, &indice)) {
        if (indice.res_class) classe = indice.res_class;
        if (indice.res_name) XFree(indice.res_name);
        if (indice.res_class) XFree(indice.res_class);
    }
    return classe;
}

// The top-level client windows: the window manager's list, else the root's children.
std::vector<Window> fenetresDuBureau(Display* d) {
    const Window racine = DefaultRootWindow(d);
    std::vector<Window> liste;
    for (unsigned long w : proprieteLongue(d, racine, "_NET_CLIENT_LIST", XA_WINDOW)) liste.push_back(w);
    if (!liste.empty()) return liste;
    Window r, parent, *enfants = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, racine, &r, &parent, &enfants, &n) && enfants) liste.assign(enfants, enfants + n);
    if (enfants) XFree(enfants);
    return liste;
}

std::vector<Window> fenetresNavigateur(Display* d, std::string_view produit) {
    std::vector<Window> trouvees;
    for (Window w : fenetresDuBureau(d))
        if (fenetreDuNavigateur(titreDe(d, w), classeDe(d, w), produit)) trouvees.push_back(w);
    return trouvees;
}

void activer(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // asked by a pager: the user's own request, honoured as such
    e.xclient.data.l[1] = CurrentTime;
    // The request goes to the root window with these masks so the window manager receives it.
    // XMapRaised then maps a minimised window and raises it.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XMapRaised(d, w);
}

}  // namespace

bool fenetreDuNavigateur(std::string_view titre, std::string_view classe, std::string_view produit) {
    // An empty product would match every title, since every string starts with "", so it matches
    // nothing instead. The title prefix is case-sensitive.
    if (produit.empty() || !titre.starts_with(produit)) return false;
    std::string c(classe);
    std::transform(c.begin(), c.end(), c.begin(), [](unsigned char x) { return static_cast<char>(std::tolower(x)); });
    // The class is lowercased first, so "Chromium", "chromium-browser" and "Google-chrome" all
    // contain "chrom".
    return c.find("chrom") != std::string::npos;
}

std::vector<unsigned long> donneesIcone(std::string_view png, const std::vector<int>& tailles) {
    GdkPixbufLoader* chargeur = gdk_pixbuf_loader_new();
    const bool lu = gdk_pixbuf_loader_write(chargeur, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
    const bool fini = gdk_pixbuf_loader_close(chargeur, nullptr);
    // The decoded pixbuf belongs to the loader and is released with it at the end. Iterating over
    // an empty list when decoding failed yields an empty result.
    GdkPixbuf* image = lu && fini ? gdk_pixbuf_loader_get_pixbuf(chargeur) : nullptr;
    std::vector<unsigned long> donnees;
    for (int t : image ? tailles : std::vector<int>{}) {
        GdkPixbuf* p = gdk_pixbuf_scale_simple(image, t, t, GDK_INTERP_BILINEAR);
        if (!p) continue;
        // add_alpha returns a new pixbuf with an alpha channel, so each pixel read below is 4
        // bytes in RGBA order.
        GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(p) ? p : gdk_pixbuf_add_alpha(p, FALSE, 0, 0, 0);
        const int pas = gdk_pixbuf_get_rowstride(rgba);
        const guchar* px = gdk_pixbuf_read_pixels(rgba);
        donnees.push_back(static_cast<unsigned long>(t));
        donnees.push_back(static_cast<unsigned long>(t));
        for (int y = 0; y < t; ++y)
            for (int x = 0; x < t; ++x) {
                const guchar* q = px + y * pas + x * 4;
                // Each pixel becomes one ARGB item, with alpha in bits 24–31, then red, green and
                // blue. For sizes {48, 16} the result has 2 + 2304 + 2 + 256 = 2564 items.
                donnees.push_back((static_cast<unsigned long>(q[3]) << 24) | (static_cast<unsigned long>(q[0]) << 16) |
                                  (static_cast<unsigned long>(q[1]) << 8) | q[2]);
            }
        if (rgba != p) g_object_unref(rgba);
        g_object_unref(p);
    }
    g_object_unref(chargeur);
    return donnees;
}

int activerFenetresNavigateur(std::string_view produit) {
    Connexion d;
    if (!d) return 0;
    const std::vector<Window> fenetres = fenetresNavigateur(d, produit);
    for (Window w : fenetres) activer(d, w);
    XFlush(d);
    return static_cast<int>(fenetres.size());
}

int iconeSurFenetresNavigateur(std::string_view produit, const std::vector<unsigned long>& icone) {
    Connexion d;
    if (!d || icone.empty()) return 0;
    int donnees = 0;
    const Atom nom = XInternAtom(d, "_NET_WM_ICON", False);
    for (Window w : fenetresNavigateur(d, produit)) {
        // Windows already carrying identical data are skipped, so repeated passes change nothing
        // and the count covers only windows written.
        if (proprieteLongue(d, w, "_NET_WM_ICON", XA_CARDINAL) == icone) continue;
        XChangeProperty(d, w, nom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(icone.data()),
                        static_cast<int>(icone.size()));
        ++donnees;
    }
    XFlush(d);
    return donnees;
}

// Shared by the owner and the thread. The thread holds a raw pointer to it, which stays valid
// because the destructor joins before etat_ is freed.
struct TacheIcone::Etat {
    std::mutex verrou;
    std::condition_variable reveil;
    bool fin = false;
    std::thread fil;
};

TacheIcone::TacheIcone(std::string produit, std::string_view png) : etat_(std::make_unique<Etat>()) {
    std::vector<unsigned long> icone = donneesIcone(png, {48, 16});
    // With an unreadable PNG no thread starts, and the destructor's joinable check then skips the
    // join.
    if (icone.empty()) return;
    etat_->fil = std::thread([e = etat_.get(), produit = std::move(produit), icone = std::move(icone)] {
        using namespace std::chrono_literals;
        for (int passe = 0;; ++passe) {
            iconeSurFenetresNavigateur(produit, icone);
            std::unique_lock garde(e->verrou);
            // The predicate form returns true as soon as fin is set, so destruction ends the wait
            // at once instead of after up to 4 s. The lock is dropped before the next pass, so X
            // requests run unlocked.
            if (e->reveil.wait_for(garde, passe < 40 ? 500ms : 4s, [e] { return e->fin; })) return;
        }
    });
}

TacheIcone::~TacheIcone() {
    {
        std::lock_guard garde(etat_->verrou);
        // fin is set under the lock so the thread cannot check the predicate and then start
        // waiting between the change and the notification.
        etat_->fin = true;
    }
    etat_->reveil.notify_all();
    if (etat_->fil.joinable()) etat_->fil.join();
}

}  // namespace tessaro::secours
