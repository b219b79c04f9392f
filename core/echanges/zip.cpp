/*
 * Writes a ZIP archive in memory. ecrireZip appends a local header and the data for each entry,
 * deflating it only when that is smaller, and records a Membre with the offset of that header. It
 * then appends one central-directory entry per member and the end records. Sizes, offsets or
 * counts too large for the classic fields switch to ZIP64 forms: a local extra field, a central
 * extra field, and a ZIP64 end record with its locator placed before the classic end record.
 * Octets writes every field little-endian.
 */
#include "echanges/zip.h"

#include <algorithm>
#include <array>

#include "echanges/deflate.h"

namespace tessaro::echanges {

namespace {

// Also the marker written in a 32-bit field whose real value sits in the ZIP64 extra field.
constexpr std::uint64_t MAX32 = 0xFFFFFFFFu;
// General-purpose bit 11: member names are UTF-8.
constexpr std::uint16_t DRAPEAU_UTF8 = 0x0800;
constexpr std::uint16_t VERSION_ZIP = 20;
constexpr std::uint16_t VERSION_ZIP64 = 45;

// The lookup table for the reflected CRC-32 used by ZIP, built once on the first call to crc32.
std::array<std::uint32_t, 256> tableCrc() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Little-endian record fields.
class Octets {
 public:
  // Low byte first. u32 and u64 are built from this, so every wider field is little-endian too.
  Octets& u16(std::uint16_t v) {
    o_ += static_cast<char>(v & 0xFF);
    o_ += static_cast<char>(v >> 8);
    return *this;
  }
  Octets& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v & 0xFFFF)).u16(static_cast<std::uint16_t>(v >> 16)); }
  Octets& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v & MAX32)).u32(static_cast<std::uint32_t>(v >> 32)); }
  Octets& texte(std::string_view t) {
    o_ += t;
    return *this;
  }
  // Rvalue-qualified: callers write std::move(o).str(), which hands over the buffer without a
  // copy.
  std::string str() && { return std::move(o_); }
  std::size_t taille() const { return o_.size(); }

 private:
  std::string o_;
};

// Values that do not fit are written as 0xFFFFFFFF, the ZIP64 marker.
std::uint32_t plafonne(std::uint64_t v) { return static_cast<std::uint32_t>(std::min(v, MAX32)); }

// True when any one of the three fields needs 64 bits, which puts a ZIP64 extra field in the
// central entry.
bool grandMembre(const Membre& m) { return m.taille >= MAX32 || m.tailleCompressee >= MAX32 || m.decalage >= MAX32; }

}  // namespace

std::uint32_t crc32(std::string_view octets, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = tableCrc();
  // The inversion on entry and exit lets the previous result be passed back as `crc` to continue a
  // running checksum.
  crc = ~crc;
  for (char o : octets) crc = table[(crc ^ static_cast<unsigned char>(o)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

DateDos dateDos(int annee, int mois, int jour, int heure, int minute, int seconde) {
  // An out-of-range date gives the default DateDos instead of a partly filled one.
  if (annee < 1980 || mois < 1 || mois > 12 || jour < 1 || jour > 31) return {};
  // The year is stored as a 7-bit offset from 1980, so 2107 is the last year that fits.
  annee = std::min(annee, 2107);
  DateDos d;
  // Hour in bits 11–15, minute in bits 5–10, seconds halved in bits 0–4. The date packs the year
  // offset in bits 9–15, the month in 5–8 and the day in 0–4.
  d.heure = static_cast<std::uint16_t>((std::clamp(heure, 0, 23) << 11) | (std::clamp(minute, 0, 59) << 5) |
                                       (std::clamp(seconde, 0, 59) / 2));
  d.date = static_cast<std::uint16_t>(((annee - 1980) << 9) | (mois << 5) | jour);
  return d;
}

std::string enteteLocal(const Membre& m, bool zip64) {
  Octets o;
  o.u32(0x04034b50).u16(zip64 ? VERSION_ZIP64 : VERSION_ZIP).u16(DRAPEAU_UTF8).u16(m.methode);
  o.u16(m.date.heure).u16(m.date.date).u32(m.crc);
  // In ZIP64 mode both sizes become the marker, and the real values follow in the extra field.
  o.u32(zip64 ? static_cast<std::uint32_t>(MAX32) : plafonne(m.tailleCompressee));
  o.u32(zip64 ? static_cast<std::uint32_t>(MAX32) : plafonne(m.taille));
  // Extra length 20 = 4 bytes of header (id 1, size 16) plus two 8-byte sizes, uncompressed first.
  o.u16(static_cast<std::uint16_t>(m.nom.size())).u16(zip64 ? 20 : 0).texte(m.nom);
  if (zip64) o.u16(1).u16(16).u64(m.taille).u64(m.tailleCompressee);
  return std::move(o).str();
}

std::string entreeCentrale(const Membre& m) {
  const bool grand = grandMembre(m);
  Octets champs;
  // Only the fields that overflow are included, in the order uncompressed size, compressed size,
  // offset, which matches the markers written below.
  if (m.taille >= MAX32) champs.u64(m.taille);
  if (m.tailleCompressee >= MAX32) champs.u64(m.tailleCompressee);
  if (m.decalage >= MAX32) champs.u64(m.decalage);
  const std::size_t tailleChamps = champs.taille();
  Octets o;
  // Made by Unix (3) so that the attributes give the file mode rw-r--r--.
  o.u32(0x02014b50).u16((3 << 8) | VERSION_ZIP64).u16(grand ? VERSION_ZIP64 : VERSION_ZIP).u16(DRAPEAU_UTF8);
  o.u16(m.methode).u16(m.date.heure).u16(m.date.date).u32(m.crc);
  o.u32(plafonne(m.tailleCompressee)).u32(plafonne(m.taille));
  o.u16(static_cast<std::uint16_t>(m.nom.size())).u16(static_cast<std::uint16_t>(grand ? 4 + tailleChamps : 0));
  // Comment length, disk number and internal attributes are 0. The high 16 bits of the external
  // attributes hold the Unix mode.
  o.u16(0).u16(0).u16(0).u32(0100644u << 16).u32(plafonne(m.decalage)).texte(m.nom);
  if (grand) o.u16(1).u16(static_cast<std::uint16_t>(tailleChamps)).texte(std::move(champs).str());
  return std::move(o).str();
}

std::string finDArchive(std::uint64_t membres, std::uint64_t debutRepertoire, std::uint64_t tailleRepertoire) {
  Octets o;
  // Also triggered by 0xFFFF or more members, since the classic record counts entries in 16 bits.
  if (membres >= 0xFFFF || debutRepertoire >= MAX32 || tailleRepertoire >= MAX32) {
    // The locator points at the ZIP64 end record, which starts right after the central directory.
    const std::uint64_t debut64 = debutRepertoire + tailleRepertoire;
    // 44 is the size of the rest of the ZIP64 end record after its size field.
    o.u32(0x06064b50).u64(44).u16((3 << 8) | VERSION_ZIP64).u16(VERSION_ZIP64).u32(0).u32(0);
    o.u64(membres).u64(membres).u64(tailleRepertoire).u64(debutRepertoire);
    o.u32(0x07064b50).u32(0).u64(debut64).u32(1);
  }
  // The classic end record is always written, with counts clamped and sizes replaced by markers
  // when the ZIP64 records hold the real values.
  const auto compte = static_cast<std::uint16_t>(std::min<std::uint64_t>(membres, 0xFFFF));
  o.u32(0x06054b50).u16(0).u16(0).u16(compte).u16(compte);
  o.u32(plafonne(tailleRepertoire)).u32(plafonne(debutRepertoire)).u16(0);
  return std::move(o).str();
}

std::string ecrireZip(const std::vector<EntreeZip>& entrees, DateDos date) {
  std::string zip;
  std::vector<Membre> membres;
  membres.reserve(entrees.size());
  for (const EntreeZip& e : entrees) {
    // The offset is the archive size before this header, and the CRC covers the uncompressed data.
    // Method 0 means stored.
    Membre m{e.nom, 0, date, crc32(e.data), e.data.size(), e.data.size(), zip.size()};
    std::string comprime;
    if (e.compression == Compression::Deflate && !e.data.empty()) comprime = deflater(e.data);
    // The entry is stored when compression was not asked for, the data is empty, or deflate does
    // not make it smaller.
    const bool deflate = !comprime.empty() && comprime.size() < e.data.size();
    if (deflate) {
      m.methode = 8;
      m.tailleCompressee = comprime.size();
    }
    // The local header switches to ZIP64 on the sizes alone. A large offset shows up only in the
    // central entry.
    zip += enteteLocal(m, m.taille >= MAX32 || m.tailleCompressee >= MAX32);
    zip += deflate ? comprime : e.data;
    membres.push_back(std::move(m));
  }
  const std::uint64_t debutRepertoire = zip.size();
  for (const Membre& m : membres) zip += entreeCentrale(m);
  // The directory size is the number of bytes appended since it began.
  zip += finDArchive(membres.size(), debutRepertoire, zip.size() - debutRepertoire);
  return zip;
}

}  // namespace tessaro::echanges
