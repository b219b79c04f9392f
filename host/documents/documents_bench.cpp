// Figures of the document engine: HTML to PDF with the persistent engine (first document with
// the browser's start, then the following ones) and the engine's memory; merging 200 PDFs of 10
// pages with the time and the process's peak memory against the inputs' total size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "commun/codage.h"
#include "files/ecriture.h"
#include "documents/fusion_pdf.h"
#include "documents/moteur.h"

namespace tessaro::documents {
namespace {

namespace fs = std::filesystem;

std::string dossierTemporaire(const char* nom) {
    std::string modele = (fs::temp_directory_path() / (std::string(nom) + "-XXXXXX")).string();
    return ::mkdtemp(modele.data());
}

// A rendered view as the report images are made: 1600 × 1000, a sky gradient, a ground, panel
// rows of random shades, a little sensor noise; JPEG at quality 90.
std::string imageJPEG(std::mt19937& hasard) {
    constexpr int W = 1600, H = 1000;
    std::uniform_int_distribution<int> teinte(20, 90), bruit(0, 6);
    std::vector<int> teintes(6);
    for (int& t : teintes) t = teinte(hasard);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int r = 120 + y / 8, g = 170 + y / 12, b = 235;
            if (y > H / 2) r = g = b = 90 + (x + y) % 40;
            const int rangee = (y - H / 2) / (H / 13);
            if (y > H / 2 && rangee % 2 == 1 && x % 120 > 8) r = g = b = teintes[static_cast<std::size_t>(rangee / 2) % 6];
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * W + x) * 3];
            p[0] = static_cast<unsigned char>(std::min(255, r + bruit(hasard)));
            p[1] = static_cast<unsigned char>(std::min(255, g + bruit(hasard)));
            p[2] = static_cast<unsigned char>(std::min(255, b + bruit(hasard)));
        }
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* sortie = nullptr;
    unsigned long taille = 0;
    jpeg_mem_dest(&c, &sortie, &taille);
    c.image_width = W;
    c.image_height = H;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW ligne = &pixels[static_cast<std::size_t>(c.next_scanline) * W * 3];
        jpeg_write_scanlines(&c, &ligne, 1);
    }
    jpeg_finish_compress(&c);
    std::string jpeg(reinterpret_cast<char*>(sortie), taille);
    jpeg_destroy_compress(&c);
    std::free(sortie);
    return jpeg;
}

// A 20-page report: a title, text and one report image per A4 page.
std::string rapport20Pages() {
    std::mt19937 hasard(7);
    std::ostringstream html;
    html << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>@page{size:A4;margin:15mm}"
            "section{page-break-after:always;font-family:sans-serif}img{width:100%}</style></head><body>";
    for (int p = 1; p <= 20; ++p) {
        html << "<section><h1>Chapitre " << p << "</h1>";
        for (int k = 0; k < 6; ++k) html << "<p>Production annuelle estimée, pertes par ombrage et câblage, page " << p << ".</p>";
        html << "<img src=\"data:image/jpeg;base64," << encoderBase64(imageJPEG(hasard)) << "\"></section>";
    }
    html << "</body></html>";
    return html.str();
}

// Proportional resident memory [MiB] of every process of the group (shared pages counted once
// over the processes that share them).
double memoireGroupeMo(pid_t groupe) {
    double ko = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string ligne;
        if (!std::getline(stat, ligne)) continue;
        std::istringstream champs(ligne.substr(ligne.rfind(')') + 2));
        char etat;
        long parent, pgrp;
        champs >> etat >> parent >> pgrp;
        if (pgrp != groupe) continue;
        std::ifstream rollup(e.path() / "smaps_rollup");
        for (std::string l; std::getline(rollup, l);)
            if (l.rfind("Pss:", 0) == 0) ko += std::stod(l.substr(4));
    }
    return ko / 1024;
}

void PDF20PagesPremierDocument(benchmark::State& etat) {
    const std::string html = rapport20Pages();
    const std::string dossier = dossierTemporaire("bench-moteur");
    for (auto _ : etat) {
        MemoireProcessus memoire;
        MoteurPDF moteur(memoire, dossier + "/MoteurPDF");
        ResultatPDF r = moteur.pdfPersistant(html, std::chrono::seconds(60));
        if (!r.ok()) etat.SkipWithError(r.erreur.c_str());
        etat.counters["pdfKo"] = static_cast<double>(r.pdf.size()) / 1024;
        etat.counters["htmlKo"] = static_cast<double>(html.size()) / 1024;
    }
    fs::remove_all(dossier);
}
BENCHMARK(PDF20PagesPremierDocument)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void PDF20PagesMoteurChaud(benchmark::State& etat) {
    const std::string html = rapport20Pages();
    const std::string dossier = dossierTemporaire("bench-moteur");
    MemoireProcessus memoire;
    MoteurPDF moteur(memoire, dossier + "/MoteurPDF");
    if (!moteur.pdfPersistant(html, std::chrono::seconds(60)).ok()) etat.SkipWithError("moteur indisponible");
    double pic = 0;
    for (auto _ : etat) {
        ResultatPDF r = moteur.pdfPersistant(html, std::chrono::seconds(60));
        if (!r.ok()) etat.SkipWithError(r.erreur.c_str());
        pic = std::max(pic, memoireGroupeMo(moteur.pid()));
    }
    etat.counters["moteurMo"] = pic;
    moteur.arreter();
    fs::remove_all(dossier);
}
BENCHMARK(PDF20PagesMoteurChaud)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 10-page PDF whose pages each draw their own 300 KB image (stored, as a photograph would be).
std::string pdfDixPagesImages(std::mt19937& hasard) {
    std::vector<std::size_t> decalages;
    std::string s = "%PDF-1.4\n";
    auto objet = [&](const std::string& corps) {
        decalages.push_back(s.size());
        s += std::to_string(decalages.size()) + " 0 obj\n" + corps + "\nendobj\n";
    };
    std::string kids;
    for (int i = 0; i < 10; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
    objet("<< /Type /Catalog /Pages 2 0 R >>");
    objet("<< /Type /Pages /Count 10 /MediaBox [0 0 595 842] /Kids [" + kids + "] >>");
    for (int i = 0; i < 10; ++i) {
        const int n = 3 + 3 * i;
        std::string pixels(100 * 1000 * 3, '\0');
        for (char& c : pixels) c = static_cast<char>(hasard() & 0xFF);
        const std::string dessin = "q 500 0 0 350 50 400 cm /Im Do Q";
        objet("<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im " + std::to_string(n + 2) +
              " 0 R >> >> /Contents " + std::to_string(n + 1) + " 0 R >>");
        objet("<< /Length " + std::to_string(dessin.size()) + " >>\nstream\n" + dessin + "\nendstream");
        objet("<< /Type /XObject /Subtype /Image /Width 1000 /Height 100 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
              "/Length " + std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream");
    }
    s += "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    return s;
}

void Fusion200PDFDe10Pages(benchmark::State& etat) {
    const std::string dossier = dossierTemporaire("bench-fusion");
    std::mt19937 hasard(11);
    std::vector<EntreePDF> entrees;
    std::uintmax_t total = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string chemin = dossier + "/site" + std::to_string(i) + ".pdf";
        ecrireFichierSur(chemin, pdfDixPagesImages(hasard));
        total += fs::file_size(chemin);
        entrees.push_back({chemin, "Document " + std::to_string(i), "Site " + std::to_string(i / 4)});
    }
    for (auto _ : etat) {
        ResultatFusion r = fusionnerPDF(dossier + "/tout.pdf", entrees);
        if (!r.ok() || r.pages != 2000) etat.SkipWithError("fusion incomplète");
    }
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    etat.counters["entreesMo"] = static_cast<double>(total) / (1 << 20);
    etat.counters["picProcessusMo"] = static_cast<double>(u.ru_maxrss) / 1024;
    fs::remove_all(dossier);
}
// The process peak is the merge's own when run alone (--benchmark_filter=Fusion).
BENCHMARK(Fusion200PDFDe10Pages)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaro::documents
