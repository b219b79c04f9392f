// A streaming zip writer: entries stored or deflated (zlib), sizes and CRC patched into each local
// header once its data are written. The records themselves (UTF-8 names, DOS dates, Zip64 when an
// entry or the archive passes the 32-bit limits) come from the program's one zip writer in core/.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/echanges/zip.h"

namespace tessaro::documents {

enum class Compression { Stockee, Deflate };

class EcrivainZip {
public:
    // Creates or empties the file.
    explicit EcrivainZip(const std::string& chemin);
    ~EcrivainZip();
    EcrivainZip(const EcrivainZip&) = delete;
    EcrivainZip& operator=(const EcrivainZip&) = delete;

    // Empty while everything went well, else the first error's text.
    const std::string& erreur() const { return erreur_; }

    // Copies a file into the archive under the name (with "/" separators), modification time mtime.
    bool ajouterFichier(const std::string& nom, const std::string& source, Compression compression, std::time_t mtime);
    // Writes the central directory and closes the file.
    bool terminer();
    std::size_t entrees() const { return entrees_.size(); }

private:
    using Entree = echanges::Membre;
    bool copier(std::FILE* source, Entree& e);
    void ecrire(const void* octets, std::size_t n);
    bool echec(std::string texte);

    std::FILE* f_ = nullptr;
    std::unique_ptr<char[]> tampon_;
    std::uint64_t position_ = 0;
    std::vector<Entree> entrees_;
    std::string erreur_;
};

// ".pdf", ".png", ".jpg", ".docx", ".xlsx", ".pptx", ".zip" (any case) are already compressed.
Compression compressionPour(const std::string& nom);

}  // namespace tessaro::documents
