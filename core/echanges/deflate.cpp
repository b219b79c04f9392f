/*
 * Compresses into one DEFLATE block with fixed codes, using greedy LZ77. At each position, the
 * hash of the next three bytes picks the newest earlier position with that hash, and precedent
 * links lead to older ones, up to 24 tries within the window. The longest match, of 3 to 258
 * bytes, becomes a length/distance pair; otherwise the byte goes out as a literal. Bits packs the
 * output least significant bit first, with Huffman codes reversed. Each position with three bytes
 * left is inserted into the chains as it is passed, and the stream ends with symbol 256 and a
 * flush.
 */
#include "echanges/deflate.h"

#include <cstdint>
#include <vector>

namespace tessaro::echanges {

namespace {

constexpr std::size_t FENETRE = 32768;
constexpr std::size_t BITS_HACHAGE = 15;
constexpr std::size_t MIN_CORRESPONDANCE = 3;
constexpr std::size_t MAX_CORRESPONDANCE = 258;
constexpr int MAX_MAILLONS = 24;  // candidates tried per position: speed against ratio

// Bits written least significant first, as DEFLATE packs them.
class Bits {
 public:
  explicit Bits(std::string& sortie) : sortie_(sortie) {}
  // Bytes leave as soon as 8 bits are pending, so fewer than 8 bits remain between calls, and a
  // 32-bit value shifted past them fits in the 64-bit accumulator.
  void ecrire(std::uint32_t valeur, int n) {
    accumulateur_ |= static_cast<std::uint64_t>(valeur) << nombre_;
    nombre_ += n;
    while (nombre_ >= 8) {
      sortie_ += static_cast<char>(accumulateur_ & 0xFF);
      accumulateur_ >>= 8;
      nombre_ -= 8;
    }
  }
  // A Huffman code goes most significant bit first.
  void code(std::uint32_t code, int longueur) {
    // Reverses the bit order: code 110 of length 3 is written as 011.
    std::uint32_t inverse = 0;
    for (int i = 0; i < longueur; ++i) inverse |= ((code >> i) & 1u) << (longueur - 1 - i);
    ecrire(inverse, longueur);
  }
  void vider() {
    // The last partial byte is padded with zero bits.
    if (nombre_ > 0) sortie_ += static_cast<char>(accumulateur_ & 0xFF);
    accumulateur_ = 0;
    nombre_ = 0;
  }

 private:
  std::string& sortie_;
  std::uint64_t accumulateur_ = 0;
  int nombre_ = 0;
};

// Fixed literal/length code (RFC 1951 3.2.6).
void symbole(Bits& bits, unsigned s) {
  // Example: 'A' (65) gives 0x30 + 65 = 0x71 in 8 bits, and the end of block 256 gives seven zero
  // bits.
  if (s < 144) bits.code(0x30 + s, 8);
  else if (s < 256) bits.code(0x190 + (s - 144), 9);
  else if (s < 280) bits.code(s - 256, 7);
  else bits.code(0xC0 + (s - 280), 8);
}

constexpr std::uint16_t BASE_LONGUEUR[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t EXTRA_LONGUEUR[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t BASE_DISTANCE[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                             33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t EXTRA_DISTANCE[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void correspondance(Bits& bits, unsigned longueur, unsigned distance) {
  // Searches down from the last base: length 12 falls under base 11 at index 9, which gives symbol
  // 266 with one extra bit of value 1.
  unsigned l = 28;
  while (BASE_LONGUEUR[l] > longueur) --l;
  symbole(bits, 257 + l);
  bits.ecrire(longueur - BASE_LONGUEUR[l], EXTRA_LONGUEUR[l]);
  unsigned d = 29;
  while (BASE_DISTANCE[d] > distance) --d;
  bits.code(d, 5);
  bits.ecrire(distance - BASE_DISTANCE[d], EXTRA_DISTANCE[d]);
}

// Reads three bytes, so it is only called where i + 3 ≤ n.
std::uint32_t hachage(const unsigned char* p) {
  return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & ((1u << BITS_HACHAGE) - 1);
}

}  // namespace

std::string deflater(std::string_view donnees) {
  std::string sortie;
  sortie.reserve(donnees.size() / 3 + 64);
  Bits bits(sortie);
  bits.ecrire(1, 1);  // BFINAL
  bits.ecrire(1, 2);  // BTYPE = 01, fixed codes

  const auto* octets = reinterpret_cast<const unsigned char*>(donnees.data());
  const std::size_t n = donnees.size();
  // tete keeps the latest position for each hash. precedent, a ring indexed modulo the window,
  // links each position to the previous one with the same hash. -1 means none.
  std::vector<std::int32_t> tete(std::size_t{1} << BITS_HACHAGE, -1);
  std::vector<std::int32_t> precedent(FENETRE, -1);
  auto inserer = [&](std::size_t i) {
    const std::uint32_t h = hachage(octets + i);
    precedent[i % FENETRE] = tete[h];
    tete[h] = static_cast<std::int32_t>(i);
  };

  std::size_t i = 0;
  while (i < n) {
    std::size_t meilleure = 0, distance = 0;
    if (i + MIN_CORRESPONDANCE <= n) {
      const std::size_t maximum = std::min(MAX_CORRESPONDANCE, n - i);
      std::int32_t candidat = tete[hachage(octets + i)];
      for (int maillon = 0; candidat >= 0 && maillon < MAX_MAILLONS; ++maillon) {
        const auto c = static_cast<std::size_t>(candidat);
        if (i - c > FENETRE - 1) break;
        // A candidate can beat the best match only if it agrees at the byte just past that match's
        // length, so the full comparison is skipped otherwise.
        if (octets[c + meilleure] == octets[i + meilleure]) {
          std::size_t l = 0;
          while (l < maximum && octets[c + l] == octets[i + l]) ++l;
          if (l > meilleure) {
            meilleure = l;
            distance = i - c;
            if (l == maximum) break;
          }
        }
        const std::int32_t suivant = precedent[c % FENETRE];
        if (suivant >= candidat) break;  // the slot was overwritten by a newer position
        candidat = suivant;
      }
    }
    if (meilleure >= MIN_CORRESPONDANCE) {
      correspondance(bits, static_cast<unsigned>(meilleure), static_cast<unsigned>(distance));
      // Positions inside a match are hashed too, so later data can refer back to them. The choice
      // is greedy, with no lazy matching.
      for (std::size_t k = 0; k < meilleure; ++k, ++i) {
        if (i + MIN_CORRESPONDANCE <= n) inserer(i);
      }
    } else {
      symbole(bits, octets[i]);
      if (i + MIN_CORRESPONDANCE <= n) inserer(i);
      ++i;
    }
  }
  symbole(bits, 256);
  bits.vider();
  return sortie;
}

}  // namespace tessaro::echanges
