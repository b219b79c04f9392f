/*
 * Writes a zip archive in one forward pass. Each added file gets a local header, then its bytes,
 * stored or raw-deflated through one reusable buffer while the CRC-32 and sizes are counted; a
 * seek back then patches those fields into the header. Every entry is kept in entrees_, and
 * terminer appends the central directory and end records built from that list by the echanges
 * functions. The first failure is kept in erreur_, and later additions are refused, so a caller
 * can add files in a row and check erreur() once.
 */
#include "documents/zip.h"

#include "core/echanges/zip.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/types.h>

namespace tessaro::documents {

namespace {

constexpr std::size_t TAMPON = 256 * 1024;
constexpr std::uint64_t MAX32 = 0xFFFFFFFFu;
// Deflate may grow incompressible data a little: entries this close to 4 GiB get Zip64 sizes.
constexpr std::uint64_t SEUIL_ZIP64 = 0xFFFF0000u;
// Local calendar time of a file as a DOS date (1980-01-01 for anything older).
echanges::DateDos dateDosDe(std::time_t t) {
    std::tm l{};
    localtime_r(&t, &l);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted back to calendar values.
    return echanges::dateDos(l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec);
}

}  // namespace

Compression compressionPour(const std::string& nom) {
    std::size_t point = nom.find_last_of('.');
    std::size_t barre = nom.find_last_of('/');
    // A dot before the last slash belongs to a directory name, so "g.pdf/h" has no extension and
    // is deflated.
    if (point == std::string::npos || (barre != std::string::npos && point < barre)) return Compression::Deflate;
    std::string ext = nom.substr(point);
    // Lowercased so that "A.PDF" matches. The extension keeps its dot, and ".jpeg" is not in the
    // list, so it is deflated.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* deja : {".pdf", ".png", ".jpg", ".docx", ".xlsx", ".pptx", ".zip"})
        if (ext == deja) return Compression::Stockee;
    return Compression::Deflate;
}

// If fopen fails, f_ stays null and the reason is kept, so ajouterFichier and terminer both return
// false.
EcrivainZip::EcrivainZip(const std::string& chemin) : tampon_(new char[TAMPON]) {
    f_ = std::fopen(chemin.c_str(), "wb");
    if (!f_) erreur_ = chemin + " : " + std::strerror(errno);
}

EcrivainZip::~EcrivainZip() {
    if (f_) std::fclose(f_);
}

// Keeps only the first message and always returns false, so a caller can write return echec(...).
bool EcrivainZip::echec(std::string texte) {
    if (erreur_.empty()) erreur_ = std::move(texte);
    return false;
}

void EcrivainZip::ecrire(const void* octets, std::size_t n) {
    if (f_ && std::fwrite(octets, 1, n, f_) != n) echec(std::strerror(errno));
    position_ += n;
}

bool EcrivainZip::copier(std::FILE* source, Entree& e) {
    std::unique_ptr<char[]> sortie(e.methode == 8 ? new char[TAMPON] : nullptr);
    z_stream z{};
    // Window bits of -15 give a raw deflate stream with no zlib header or trailer, which is what a
    // zip entry holds.
    if (e.methode == 8 && deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return echec("deflate indisponible");
    uLong crc = crc32(0, nullptr, 0);
    bool fin = false;
    while (!fin && erreur_.empty()) {
        std::size_t n = std::fread(tampon_.get(), 1, TAMPON, source);
        // A short read means end of file or an error, so this is the last chunk and it is deflated
        // with Z_FINISH. An empty file reads 0 bytes once, which leaves the CRC at 0.
        if (n < TAMPON) {
            if (std::ferror(source)) echec(std::strerror(errno));
            fin = true;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(tampon_.get()), static_cast<uInt>(n));
        e.taille += n;
        if (e.methode == 0) {
            ecrire(tampon_.get(), n);
            e.tailleCompressee += n;
            continue;
        }
        z.next_in = reinterpret_cast<Bytef*>(tampon_.get());
        z.avail_in = static_cast<uInt>(n);
        // deflate is called again while it fills the whole output buffer, because a full buffer
        // may hide pending output. It stops once there is room left, meaning all input was taken
        // (or, with Z_FINISH, the stream was closed).
        do {
            z.next_out = reinterpret_cast<Bytef*>(sortie.get());
            z.avail_out = static_cast<uInt>(TAMPON);
            deflate(&z, fin ? Z_FINISH : Z_NO_FLUSH);
            std::size_t produit = TAMPON - z.avail_out;
            ecrire(sortie.get(), produit);
            e.tailleCompressee += produit;
        } while (z.avail_out == 0);
    }
    if (e.methode == 8) deflateEnd(&z);
    e.crc = static_cast<std::uint32_t>(crc);
    return erreur_.empty();
}

bool EcrivainZip::ajouterFichier(const std::string& nom, const std::string& source, Compression compression,
                                 std::time_t mtime) {
    if (!f_ || !erreur_.empty()) return false;
    std::FILE* entree = std::fopen(source.c_str(), "rb");
    if (!entree) return echec(source + " : " + std::strerror(errno));
    std::fseek(entree, 0, SEEK_END);
    // The size is measured before copying because the header is written first and must already
    // reserve the Zip64 field for a large file.
    const long tailleSource = std::ftell(entree);
    std::fseek(entree, 0, SEEK_SET);

    // position_ is the offset of this entry's local header. It is read back later as e.decalage
    // for the patch and for the central directory.
    Entree e{nom, static_cast<std::uint16_t>(compression == Compression::Deflate ? 8 : 0), dateDosDe(mtime), 0, 0, 0, position_};
    const bool zip64 = static_cast<std::uint64_t>(tailleSource) >= SEUIL_ZIP64;
    // Local header with CRC and sizes left for later; a Zip64 field is reserved for a large file.
    const std::string local = echanges::enteteLocal(e, zip64);
    ecrire(local.data(), local.size());
    const bool copie = copier(entree, e);
    std::fclose(entree);
    if (!copie) return false;
    // Without a reserved Zip64 field, the header cannot hold a size of 4 GiB or more, for example
    // when the file grew during the copy.
    if (!zip64 && (e.taille >= MAX32 || e.tailleCompressee >= MAX32))
        return echec(nom + " : fichier trop gros pour l'archive");

    // Back to the header: CRC and sizes (or the Zip64 field), then on to the end again.
    const auto fin = static_cast<off_t>(position_);
    const std::string complet = echanges::enteteLocal(e, zip64);
    const std::size_t debutTailles = echanges::DECALAGE_CRC_LOCAL;
    // The 12 bytes from DECALAGE_CRC_LOCAL are the CRC and the two 32-bit sizes. For a Zip64
    // entry, the 16 bytes at decalageTailles64 are its two 64-bit sizes. The patch bypasses
    // ecrire, so position_ still marks the end of the data.
    bool ok = fseeko(f_, static_cast<off_t>(e.decalage + debutTailles), SEEK_SET) == 0 &&
              std::fwrite(complet.data() + debutTailles, 1, 12, f_) == 12;
    if (ok && zip64) {
        const std::size_t debut64 = echanges::decalageTailles64(e);
        ok = fseeko(f_, static_cast<off_t>(e.decalage + debut64), SEEK_SET) == 0 &&
             std::fwrite(complet.data() + debut64, 1, 16, f_) == 16;
    }
    ok = ok && fseeko(f_, fin, SEEK_SET) == 0;
    if (!ok) return echec(std::strerror(errno));
    entrees_.push_back(std::move(e));
    return true;
}

bool EcrivainZip::terminer() {
    if (!f_) return false;
    const std::uint64_t debutRepertoire = position_;
    for (const Entree& e : entrees_) {
        const std::string c = echanges::entreeCentrale(e);
        ecrire(c.data(), c.size());
    }
    const std::string fin = echanges::finDArchive(entrees_.size(), debutRepertoire, position_ - debutRepertoire);
    ecrire(fin.data(), fin.size());
    // f_ is cleared so that the destructor does not close the file again and a second terminer
    // returns false.
    if (std::fclose(f_) != 0) echec(std::strerror(errno));
    f_ = nullptr;
    return erreur_.empty();
}

}  // namespace tessaro::documents
