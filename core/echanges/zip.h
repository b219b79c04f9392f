#pragma once
// The program's zip writer (PKWARE APPNOTE 6.3): members stored or deflated, UTF-8 names flagged as
// such (bit 11), DOS dates, and the Zip64 records once a size, an offset or the member count passes
// the classic limits. The record builders are shared with the host's streaming writer of batches, so
// one piece of code lays out every zip the program makes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::echanges {

// CRC-32 (ISO 3309, polynomial 0xEDB88320, initial and final inversion), continued from `crc`.
std::uint32_t crc32(std::string_view octets, std::uint32_t crc = 0);

// MS-DOS time and date of a member; the default is 1980-01-01 00:00, the first date DOS can hold.
struct DateDos {
  std::uint16_t heure = 0;
  std::uint16_t date = (1 << 5) | 1;
};
// From a local calendar time; years before 1980 give the default, after 2107 the last DOS year.
DateDos dateDos(int annee, int mois, int jour, int heure, int minute, int seconde);

enum class Compression { Stockee, Deflate };

// One member to write: its path inside the zip (UTF-8, "/" separators) and its bytes.
struct EntreeZip {
  std::string nom;
  std::string data;
  Compression compression = Compression::Deflate;
};

// The whole archive. A deflated member that would not shrink is stored instead.
std::string ecrireZip(const std::vector<EntreeZip>& entrees, DateDos date = {});

// ---- records, for writers that stream their members

struct Membre {
  std::string nom;
  std::uint16_t methode = 0;  // 0 stored, 8 deflated
  DateDos date;
  std::uint32_t crc = 0;
  std::uint64_t taille = 0;            // [bytes] uncompressed
  std::uint64_t tailleCompressee = 0;  // [bytes]
  std::uint64_t decalage = 0;          // [bytes] offset of the local header
};

// Local header; with `zip64` the sizes go into a Zip64 extra field (20 bytes) after the name.
std::string enteteLocal(const Membre& m, bool zip64);
// Offset of the CRC field in a local header, and of the Zip64 sizes (after the name), for patching.
constexpr std::size_t DECALAGE_CRC_LOCAL = 14;
inline std::size_t decalageTailles64(const Membre& m) { return 30 + m.nom.size() + 4; }
// Central directory header of one member.
std::string entreeCentrale(const Membre& m);
// Zip64 end records when needed, then the end of central directory record.
std::string finDArchive(std::uint64_t membres, std::uint64_t debutRepertoire, std::uint64_t tailleRepertoire);

}  // namespace tessaro::echanges
