/*
 * Parses HTML text into a Noeud tree in one left-to-right pass. Lecteur keeps an index into the
 * input and a stack of open elements, sends each '<' to tag handling and everything else to text,
 * and appends new nodes to the element on top of the stack. decoder turns character references
 * into UTF-8 through ajouterUtf8, for text and attribute values alike, while script and style
 * contents are stored undecoded. Adjacent text pieces end up in one node. The Noeud accessors at
 * the end only read the finished tree.
 */
#include "docx/html.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace tessaro::docx {

namespace {

// Elements never pushed on the stack, so whatever follows them goes to their parent.
constexpr std::string_view VIDES[] = {"AREA", "BASE", "BR", "COL", "EMBED", "HR", "IMG", "INPUT", "LINK", "META", "SOURCE", "WBR"};
// Elements whose content is taken verbatim up to their end tag, with no tags or references
// recognised inside.
constexpr std::string_view BRUTS[] = {"SCRIPT", "STYLE"};

bool dans(std::string_view nom, const std::string_view* debut, const std::string_view* fin) {
  return std::find(debut, fin, nom) != fin;
}

void ajouterUtf8(std::uint32_t c, std::string& s) {
  // Zero, values above U+10FFFF and surrogate halves become U+FFFD. Example: 0xE9 takes the
  // two-byte branch, giving 0xC3 0xA9.
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

struct Entite {
  std::string_view nom;
  std::uint32_t code;
};
constexpr Entite ENTITES[] = {{"amp", '&'},      {"lt", '<'},        {"gt", '>'},       {"quot", '"'},
                              {"apos", '\''},    {"nbsp", 0xA0},     {"eacute", 0xE9},  {"egrave", 0xE8},
                              {"agrave", 0xE0},  {"ccedil", 0xE7},   {"deg", 0xB0},     {"middot", 0xB7},
                              {"ndash", 0x2013}, {"mdash", 0x2014},  {"hellip", 0x2026}, {"laquo", 0xAB},
                              {"raquo", 0xBB},   {"times", 0xD7},    {"euro", 0x20AC},  {"copy", 0xA9}};

// Text with its character references decoded; an unknown reference stays as written.
std::string decoder(std::string_view t) {
  std::string s;
  s.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '&') {
      s += t[i];
      continue;
    }
    const std::size_t fin = t.find(';', i);
    // A reference must end with ';' at most 12 characters after the '&'; otherwise the '&' is kept
    // and scanning resumes on the next character.
    if (fin == std::string_view::npos || fin - i > 12) {
      s += '&';
      continue;
    }
    const std::string_view ref = t.substr(i + 1, fin - i - 1);
    bool lu = false;
    // A numeric reference needs at least one digit after # or #x: "&#;" falls through to the name
    // lookup and fails, and "&#x;" is kept as written.
    if (ref.size() > 1 && ref[0] == '#') {
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      std::uint32_t c = 0;
      bool chiffres = ref.size() > (hex ? 2u : 1u);
      for (std::size_t k = hex ? 2 : 1; k < ref.size() && chiffres; ++k) {
        const char ch = ref[k];
        const int v = std::isdigit(static_cast<unsigned char>(ch))   ? ch - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(ch)) ? (std::tolower(ch) - 'a' + 10)
                                                                    : -1;
        // The bound is checked before each digit is added, so c cannot overflow 32 bits. A number
        // that passes U+10FFFF only on its last digit reaches ajouterUtf8 and becomes U+FFFD; one
        // that passes it earlier is left as written.
        if (v < 0 || c > 0x10FFFF) chiffres = false;
        else c = c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
      }
      if (chiffres) {
        ajouterUtf8(c, s);
        lu = true;
      }
    } else {
      // Names are matched exactly and case-sensitively against the short table; any other name
      // stays literal.
      for (const Entite& e : ENTITES)
        if (e.nom == ref) {
          ajouterUtf8(e.code, s);
          lu = true;
          break;
        }
    }
    // Moving i onto the ';' lets the loop's increment step past the whole reference.
    if (lu) i = fin;
    else s += '&';
  }
  return s;
}

std::string majuscules(std::string_view t) {
  std::string s(t);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string minuscules(std::string_view t) {
  std::string s(t);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool espace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

class Lecteur {
 public:
  explicit Lecteur(std::string_view h) : h_(h) { racine_.balise = "#document"; }

  // Callable only on an rvalue because it moves the root out. The root stays at the bottom of the
  // stack, so text and elements outside any open element land in it.
  Noeud lire() && {
    pile_.push_back(&racine_);
    while (i_ < h_.size()) {
      if (h_[i_] == '<') balise();
      else texte();
    }
    return std::move(racine_);
  }

 private:
  Noeud& courant() { return *pile_.back(); }

  void texte() {
    const std::size_t fin = std::min(h_.find('<', i_), h_.size());
    ajouterTexte(decoder(h_.substr(i_, fin - i_)));
    i_ = fin;
  }

  void ajouterTexte(std::string t) {
    if (t.empty()) return;
    auto& enfants = courant().enfants;
    // Merging keeps a single text node when text is interrupted by a skipped comment or a literal
    // '<', e.g. "a<!-- -->b" gives "ab".
    if (!enfants.empty() && enfants.back().estTexte()) enfants.back().texte += t;
    else enfants.push_back(Noeud{"", std::move(t), {}, {}});
  }

  void sauterJusqua(std::string_view fin) {
    const std::size_t k = h_.find(fin, i_);
    i_ = k == std::string_view::npos ? h_.size() : k + fin.size();
  }

  void balise() {
    if (h_.compare(i_, 4, "<!--") == 0) return sauterJusqua("-->");
    // The doctype, other declarations and processing instructions are skipped through the next
    // '>'.
    if (i_ + 1 < h_.size() && (h_[i_ + 1] == '!' || h_[i_ + 1] == '?')) return sauterJusqua(">");
    if (i_ + 1 < h_.size() && h_[i_ + 1] == '/') return fermeture();
    // A '<' not followed by a letter, as in "a < b", is kept as text.
    if (i_ + 1 >= h_.size() || !std::isalpha(static_cast<unsigned char>(h_[i_ + 1]))) {
      ajouterTexte("<");
      ++i_;
      return;
    }
    ouverture();
  }

  std::string nom() {
    const std::size_t d = i_;
    while (i_ < h_.size() && !espace(h_[i_]) && h_[i_] != '>' && h_[i_] != '/' && h_[i_] != '=') ++i_;
    return std::string(h_.substr(d, i_ - d));
  }

  void sauterEspaces() {
    while (i_ < h_.size() && espace(h_[i_])) ++i_;
  }

  void ouverture() {
    ++i_;
    Noeud n;
    n.balise = majuscules(nom());
    bool fermee = false;
    while (i_ < h_.size()) {
      sauterEspaces();
      if (i_ >= h_.size()) break;
      if (h_[i_] == '>') {
        ++i_;
        break;
      }
      // A '/' anywhere in the tag marks it self-closing, which later keeps the element off the
      // stack.
      if (h_[i_] == '/') {
        fermee = true;
        ++i_;
        continue;
      }
      std::string a = minuscules(nom());
      // A character that cannot start a name, such as a stray '=', is skipped one at a time.
      if (a.empty()) {
        ++i_;
        continue;
      }
      sauterEspaces();
      std::string v;
      // An attribute without '=' gets an empty value. Every attribute is kept, duplicates
      // included, and attribut returns the first.
      if (i_ < h_.size() && h_[i_] == '=') {
        ++i_;
        sauterEspaces();
        if (i_ < h_.size() && (h_[i_] == '"' || h_[i_] == '\'')) {
          const char q = h_[i_++];
          // An unclosed quote takes the value to the end of the input.
          const std::size_t fin = std::min(h_.find(q, i_), h_.size());
          v = decoder(h_.substr(i_, fin - i_));
          i_ = std::min(fin + 1, h_.size());
        } else {
          const std::size_t d = i_;
          while (i_ < h_.size() && !espace(h_[i_]) && h_[i_] != '>') ++i_;
          v = decoder(h_.substr(d, i_ - d));
        }
      }
      n.attributs.emplace_back(std::move(a), std::move(v));
    }
    const std::string b = n.balise;
    courant().enfants.push_back(std::move(n));
    Noeud& ajoute = courant().enfants.back();
    if (dans(b, std::begin(BRUTS), std::end(BRUTS))) {
      const std::string fin = "</" + minuscules(b);
      std::size_t k = i_;
      while (k < h_.size() && minuscules(h_.substr(k, fin.size())) != fin) k = std::min(h_.find('<', k + 1), h_.size());
      if (k > i_) ajoute.enfants.push_back(Noeud{"", std::string(h_.substr(i_, k - i_)), {}, {}});
      i_ = k;
      sauterJusqua(">");
      return;
    }
    if (!fermee && !dans(b, std::begin(VIDES), std::end(VIDES))) pile_.push_back(&ajoute);
  }

  void fermeture() {
    i_ += 2;
    const std::string b = majuscules(nom());
    sauterJusqua(">");
    // k stops at 1, so the root is never popped. Resizing drops the matched element and every
    // element opened inside it.
    for (std::size_t k = pile_.size(); k-- > 1;) {
      if (pile_[k]->balise == b) {
        pile_.resize(k);
        return;
      }
    }
  }

  std::string_view h_;
  std::size_t i_ = 0;
  Noeud racine_;
  std::vector<Noeud*> pile_;  // open elements; each points into its parent's children, which only grow at the back
};

}  // namespace

std::string_view Noeud::attribut(std::string_view nom) const {
  // Returns the first match. Names are stored lower-cased, so nom must be lower-case to be found.
  for (const auto& [a, v] : attributs)
    if (a == nom) return v;
  return {};
}

bool Noeud::aLaClasse(std::string_view classe) const {
  const std::string_view c = attribut("class");
  std::size_t i = 0;
  // Splits the class attribute on whitespace and compares whole tokens, so "b" matches "a b" but
  // not "ab".
  while (i < c.size()) {
    while (i < c.size() && espace(c[i])) ++i;
    std::size_t j = i;
    while (j < c.size() && !espace(c[j])) ++j;
    if (c.substr(i, j - i) == classe) return true;
    i = j;
  }
  return false;
}

// Raw script and style contents are stored as text nodes, so they are included as well.
std::string Noeud::texteComplet() const {
  if (estTexte()) return texte;
  std::string s;
  for (const Noeud& e : enfants) s += e.texteComplet();
  return s;
}

Noeud analyserHtml(std::string_view html) { return Lecteur(html).lire(); }

}  // namespace tessaro::docx
