// Figures of the Word writer on a document of the final dossier's size: 30 text chapters with tables,
// 6 JPEG photographs of 400 kB (1600 × 1000, as the page captures them) and 4 A3 plates as 300 kB PNG.

#include <benchmark/benchmark.h>

#include <string>

#include "data/classeur.h"
#include "docx/docx.h"

namespace tessaro::docx {
namespace {

// Returns tete followed by xorshift32 bytes from a fixed seed until the string holds taille bytes,
// so every run encodes the same picture. A tete already that long is returned unchanged.
std::string octets(std::string tete, std::size_t taille) {
  std::string o = std::move(tete);
  std::uint32_t x = 2463534242u;
  while (o.size() < taille) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    o += static_cast<char>(x & 0xFF);
  }
  return o;
}

// Builds the HTML once. The same JPEG data URL appears on the title page and after every fifth
// chapter, seven times in all, and a PNG plate section follows chapters 8, 16 and 24.
std::string dossier() {
  const std::string jpeg = "data:image/jpeg;base64," +
      classeur::encoderBase64(octets(std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x03\xE8\x06\x40", 11), 400000));
  const std::string png = "data:image/png;base64," +
      classeur::encoderBase64(octets(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x06\x40\0\0\x04\x1a", 24), 300000));
  std::string h = "<!doctype html><html><head><title>Dossier</title><style>body{}</style></head><body>"
                  "<div class=\"pied\">Société – 2026</div><section class=\"garde\"><div class=\"titre\">Étude</div>"
                  "<img class=\"photo\" src=\"" + jpeg + "\"></section>";
  for (int c = 1; c <= 30; ++c) {
    h += "<section><h2>" + std::to_string(c) + ". Chapitre</h2><p>Un paragraphe de texte avec <b>du gras</b> et des "
         "nombres 12&nbsp;424 Wh/j.</p><table><tr><th>Élément</th><th>Valeur</th><th>Origine</th></tr>";
    for (int r = 0; r < 20; ++r) h += "<tr><td>Ligne " + std::to_string(r) + "</td><td>1 234,5 W</td><td>fiche</td></tr>";
    h += "</table>";
    if (c % 5 == 0) h += "<figure><img src=\"" + jpeg + "\"><p class=\"src\">Vue</p></figure>";
    h += "</section>";
    if (c % 8 == 0) h += "<section class=\"a3\"><h2>Planche</h2><div class=\"planche\"><img src=\"" + png + "\"></div></section>";
  }
  return h + "</body></html>";
}

// Times parties and ecrire together in each iteration. The HTML is built outside the loop so its
// cost is not measured, and the counter reports the input size in megabytes.
void DossierEnWord(benchmark::State& state) {
  const std::string html = dossier();
  for (auto _ : state) {
    const Document d = parties(html, {"Dossier", false, "2026-12-16T12:00:00Z"});
    benchmark::DoNotOptimize(ecrire(d, "2026-12-16T12:00:00Z"));
  }
  state.counters["Mo HTML"] = static_cast<double>(html.size()) / 1e6;
}
BENCHMARK(DossierEnWord)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tessaro::docx
