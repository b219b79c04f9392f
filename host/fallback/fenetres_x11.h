// The browser fallback's windows on an X11 desktop: bringing them to the front on a second start and
// putting the program's icon on them. Chromium's application windows are recognised the way a
// desktop would: a title that begins with the product title and a window class of Chromium's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::secours {

// Whether a window with that title and class (WM_CLASS's second part) is one of the fallback's.
bool fenetreDuNavigateur(std::string_view titre, std::string_view classe, std::string_view produit);

// _NET_WM_ICON data of a PNG image at the given sizes (width, height, then ARGB pixels row by row,
// for each size); empty when the image cannot be read.
std::vector<unsigned long> donneesIcone(std::string_view png, const std::vector<int>& tailles);

// Brings the fallback's windows to the front (restored when minimised, then activated through the
// window manager). The number of windows asked; 0 without a display or without such a window.
int activerFenetresNavigateur(std::string_view produit);

// Puts the icon data on the fallback's windows that lack it. The number of windows given the icon.
int iconeSurFenetresNavigateur(std::string_view produit, const std::vector<unsigned long>& icone);

// Puts the program icon (48 × 48 and 16 × 16) on the fallback's windows in the background: every
// 500 ms for the first 40 passes, then every 4 s, until the returned object is destroyed.
class TacheIcone {
public:
    TacheIcone(std::string produit, std::string_view png);
    ~TacheIcone();
    TacheIcone(const TacheIcone&) = delete;
    TacheIcone& operator=(const TacheIcone&) = delete;

private:
    struct Etat;
    std::unique_ptr<Etat> etat_;
};

}  // namespace tessaro::secours
