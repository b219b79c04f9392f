#include "data/classeur.h"

#include <cstdint>
#include <cstdlib>

#include "data/inflation.h"

namespace tessaro::classeur {

namespace {

// ---- base64

int valeurBase64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// ---- zip (APPNOTE.TXT: end of central directory, central directory headers, local headers)

constexpr std::uint32_t SIGNATURE_FIN = 0x06054b50;
constexpr std::uint32_t SIGNATURE_CENTRALE = 0x02014b50;
constexpr std::uint32_t SIGNATURE_LOCALE = 0x04034b50;
constexpr std::size_t TAILLE_MAX_MEMBRE = TAILLE_ZIP_MAX;  // refuses archives that would inflate beyond this
constexpr std::string_view ILLISIBLE = "Fichier ZIP / XLSX illisible";
constexpr std::string_view TROP_GROS = "Archive ZIP refusée : plus de 256 Mo une fois décompressée";
constexpr std::string_view TROP_DE_MEMBRES = "Archive ZIP refusée : plus de 10 000 fichiers";

std::uint32_t lire16(std::string_view o, std::size_t i) {
  return static_cast<unsigned char>(o[i]) | (static_cast<unsigned char>(o[i + 1]) << 8);
}
std::uint32_t lire32(std::string_view o, std::size_t i) { return lire16(o, i) | (lire16(o, i + 2) << 16); }

// Offset of the end-of-central-directory record, searched backwards over the comment; npos if none.
std::size_t finDuRepertoire(std::string_view archive) {
  if (archive.size() < 22) return std::string_view::npos;
  const std::size_t plusBas = archive.size() >= 22 + 65535 ? archive.size() - 22 - 65535 : 0;
  for (std::size_t i = archive.size() - 22;; --i) {
    if (lire32(archive, i) == SIGNATURE_FIN) return i;
    if (i == plusBas) return std::string_view::npos;
  }
}

std::optional<std::string> donneesDuMembre(std::string_view archive, std::size_t entete, std::uint32_t methode,
                                           std::size_t compresse, std::size_t taille) {
  if (entete + 30 > archive.size() || lire32(archive, entete) != SIGNATURE_LOCALE) return std::nullopt;
  const std::size_t debut = entete + 30 + lire16(archive, entete + 26) + lire16(archive, entete + 28);
  if (debut > archive.size() || compresse > archive.size() - debut || taille > TAILLE_MAX_MEMBRE) {
    return std::nullopt;
  }
  const std::string_view donnees = archive.substr(debut, compresse);
  if (methode == 0) return taille == compresse ? std::optional<std::string>(donnees) : std::nullopt;
  if (methode == 8) return inflater(donnees, taille);
  return std::nullopt;
}

// ---- XML of the workbook parts: a small scanner over tags, enough for the parts Excel and
// LibreOffice write (no DTD, no CDATA in these parts).

struct Balise {
  std::string_view nom;        // local name, without a namespace prefix: "c", "row"…
  std::string_view attributs;  // the text after the name
  bool fermante = false;       // "</x>"
  bool vide = false;           // "<x/>"
  std::size_t fin = 0;         // offset just after '>'

  bool ouvre(std::string_view n) const { return !fermante && nom == n; }
  bool ferme(std::string_view n) const { return fermante && nom == n; }
};

// The next tag at or after `depuis`, skipping comments and declarations; nullopt at the end.
std::optional<Balise> baliseSuivante(std::string_view xml, std::size_t depuis) {
  for (std::size_t i = xml.find('<', depuis); i != std::string_view::npos; i = xml.find('<', i + 1)) {
    const std::size_t fin = xml.find('>', i);
    if (fin == std::string_view::npos) return std::nullopt;
    std::string_view contenu = xml.substr(i + 1, fin - i - 1);
    if (!contenu.empty() && (contenu.front() == '?' || contenu.front() == '!')) continue;
    Balise balise;
    balise.fin = fin + 1;
    if (!contenu.empty() && contenu.front() == '/') {
      balise.fermante = true;
      contenu.remove_prefix(1);
    }
    if (!contenu.empty() && contenu.back() == '/') {
      balise.vide = true;
      contenu.remove_suffix(1);
    }
    const std::size_t espace = contenu.find_first_of(" \t\r\n");
    balise.nom = contenu.substr(0, espace);
    if (espace != std::string_view::npos) balise.attributs = contenu.substr(espace);
    const std::size_t deuxPoints = balise.nom.find(':');
    if (deuxPoints != std::string_view::npos) balise.nom.remove_prefix(deuxPoints + 1);
    return balise;
  }
  return std::nullopt;
}

std::string_view attribut(std::string_view attributs, std::string_view nom) {
  for (std::size_t i = attributs.find(nom); i != std::string_view::npos; i = attributs.find(nom, i + 1)) {
    const bool debutDeNom = i == 0 || attributs[i - 1] == ' ' || attributs[i - 1] == '\t' || attributs[i - 1] == '\n' ||
                            attributs[i - 1] == '\r';
    const std::size_t egal = i + nom.size();
    if (!debutDeNom || egal + 1 >= attributs.size() || attributs[egal] != '=') continue;
    const char guillemet = attributs[egal + 1];
    const std::size_t fin = attributs.find(guillemet, egal + 2);
    if (fin == std::string_view::npos) return {};
    return attributs.substr(egal + 2, fin - egal - 2);
  }
  return {};
}

void ajouterUtf8(std::uint32_t point, std::string& sortie) {
  if (point < 0x80) {
    sortie += static_cast<char>(point);
  } else if (point < 0x800) {
    sortie += static_cast<char>(0xC0 | (point >> 6));
    sortie += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    sortie += static_cast<char>(0xE0 | (point >> 12));
    sortie += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    sortie += static_cast<char>(0xF0 | (point >> 18));
    sortie += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    sortie += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// Character data with the five predefined entities and numeric references decoded.
void ajouterTexteXml(std::string_view texte, std::string& sortie) {
  static constexpr std::pair<std::string_view, char> entites[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if (texte[i] != '&') {
      sortie += texte[i];
      continue;
    }
    const std::string_view reste = texte.substr(i + 1);
    bool lu = false;
    for (const auto& [nom, c] : entites) {
      if (reste.substr(0, nom.size()) == nom) {
        sortie += c;
        i += nom.size();
        lu = true;
        break;
      }
    }
    const std::size_t pointVirgule = reste.find(';');
    if (!lu && !reste.empty() && reste[0] == '#' && pointVirgule != std::string_view::npos && pointVirgule < 10) {
      const bool hexa = reste.size() > 1 && (reste[1] == 'x' || reste[1] == 'X');
      const std::string chiffres(reste.substr(hexa ? 2 : 1, pointVirgule - (hexa ? 2 : 1)));
      ajouterUtf8(static_cast<std::uint32_t>(std::strtoul(chiffres.c_str(), nullptr, hexa ? 16 : 10)), sortie);
      i += pointVirgule + 1;
      lu = true;
    }
    if (!lu) sortie += '&';
  }
}

// The text of every <t> element between `debut` and the closing tag `fermeture` (rich-text runs
// joined); `fin` receives the offset after the closing tag.
std::string textesJusqua(std::string_view xml, std::size_t debut, std::string_view fermeture, std::size_t& fin) {
  std::string texte;
  std::size_t i = debut;
  while (const auto balise = baliseSuivante(xml, i)) {
    i = balise->fin;
    if (balise->ferme(fermeture)) break;
    if (balise->ouvre("t") && !balise->vide) {
      const std::size_t finTexte = xml.find('<', i);
      if (finTexte == std::string_view::npos) break;
      ajouterTexteXml(xml.substr(i, finTexte - i), texte);
      i = finTexte;
    }
  }
  fin = i;
  return texte;
}

Json textesPartages(std::string_view xml) {
  Json textes = Json::array();
  std::size_t i = 0;
  while (const auto balise = baliseSuivante(xml, i)) {
    i = balise->fin;
    if (!balise->ouvre("si")) continue;
    if (balise->vide) {
      textes.push_back("");
      continue;
    }
    textes.push_back(textesJusqua(xml, i, "si", i));
  }
  return textes;
}

// Column index of a cell reference ("C12" → 2), or -1.
long colonneDe(std::string_view reference) {
  long colonne = 0;
  std::size_t n = 0;
  for (; n < reference.size() && reference[n] >= 'A' && reference[n] <= 'Z'; ++n) {
    colonne = colonne * 26 + (reference[n] - 'A' + 1);
  }
  return n == 0 ? -1 : colonne - 1;
}

long ligneDe(std::string_view reference) {
  std::size_t n = 0;
  while (n < reference.size() && reference[n] >= 'A' && reference[n] <= 'Z') ++n;
  const std::string chiffres(reference.substr(n));
  return chiffres.empty() ? -1 : std::strtol(chiffres.c_str(), nullptr, 10) - 1;
}

Json valeurDeCellule(std::string_view type, const std::string& brut, const Json& partages) {
  if (type == "s") {
    const Json& texte = element(partages, static_cast<std::size_t>(std::strtoul(brut.c_str(), nullptr, 10)));
    return texte.is_string() ? texte : Json();
  }
  if (type == "str" || type == "inlineStr" || type == "e") return brut;
  if (type == "b") return brut == "1";
  if (brut.empty()) return nullptr;
  char* fin = nullptr;
  const double x = std::strtod(brut.c_str(), &fin);
  return (fin && *fin == '\0') ? Json(x) : Json(brut);
}

// Places a cell into the rows, growing them as needed (at most 1,048,576 rows × 16,384 columns).
void placerCellule(Json& lignes, long ligne, long colonne, Json valeur) {
  if (ligne < 0 || colonne < 0 || ligne >= 1048576 || colonne >= 16384) return;
  while (lignes.size() <= static_cast<std::size_t>(ligne)) lignes.push_back(Json::array());
  Json& cellules = lignes[static_cast<std::size_t>(ligne)];
  while (cellules.size() <= static_cast<std::size_t>(colonne)) cellules.push_back(nullptr);
  cellules[static_cast<std::size_t>(colonne)] = std::move(valeur);
}

Json lignesDeFeuille(std::string_view xml, const Json& partages) {
  Json lignes = Json::array();
  long ligne = -1;
  long colonne = -1;
  std::size_t i = 0;
  while (const auto balise = baliseSuivante(xml, i)) {
    i = balise->fin;
    if (balise->ouvre("row")) {
      const std::string_view r = attribut(balise->attributs, "r");
      ligne = r.empty() ? ligne + 1 : std::strtol(std::string(r).c_str(), nullptr, 10) - 1;
      colonne = -1;
      if (ligne >= 0 && ligne < 1048576) placerCellule(lignes, ligne, -1, nullptr);
      continue;
    }
    if (!balise->ouvre("c")) continue;
    const std::string_view reference = attribut(balise->attributs, "r");
    colonne = reference.empty() ? colonne + 1 : colonneDe(reference);
    if (!reference.empty() && ligneDe(reference) >= 0) ligne = ligneDe(reference);
    if (balise->vide) continue;
    const std::string_view type = attribut(balise->attributs, "t");
    std::string brut;
    if (type == "inlineStr") {
      brut = textesJusqua(xml, i, "c", i);
    } else {
      while (const auto interieure = baliseSuivante(xml, i)) {
        i = interieure->fin;
        if (interieure->ferme("c")) break;
        if (interieure->ouvre("v") && !interieure->vide) {
          const std::size_t finValeur = xml.find('<', i);
          if (finValeur == std::string_view::npos) break;
          ajouterTexteXml(xml.substr(i, finValeur - i), brut);
          i = finValeur;
        }
      }
    }
    placerCellule(lignes, ligne, colonne, valeurDeCellule(type, brut, partages));
  }
  return lignes;
}

// Path of the workbook's first sheet, from workbook.xml and its relationships; the usual path when
// those parts say nothing.
std::string cheminPremiereFeuille(std::string_view archive) {
  const auto classeur = extraireDuZip(archive, "xl/workbook.xml");
  const auto liens = extraireDuZip(archive, "xl/_rels/workbook.xml.rels");
  if (!classeur || !liens) return "xl/worksheets/sheet1.xml";
  std::string_view idLien;
  for (std::size_t i = 0; const auto balise = baliseSuivante(*classeur, i);) {
    i = balise->fin;
    if (balise->ouvre("sheet")) {
      idLien = attribut(balise->attributs, "r:id");
      break;
    }
  }
  for (std::size_t i = 0; const auto balise = baliseSuivante(*liens, i);) {
    i = balise->fin;
    if (!balise->ouvre("Relationship") || attribut(balise->attributs, "Id") != idLien) continue;
    std::string cible(attribut(balise->attributs, "Target"));
    if (!cible.empty() && cible.front() == '/') return cible.substr(1);
    return "xl/" + cible;
  }
  return "xl/worksheets/sheet1.xml";
}

// ---- CSV

char separateurCsv(std::string_view premiereLigne) {
  std::size_t pointsVirgules = 0, virgules = 0, tabulations = 0;
  for (char c : premiereLigne) {
    pointsVirgules += c == ';';
    virgules += c == ',';
    tabulations += c == '\t';
  }
  if (tabulations > pointsVirgules && tabulations > virgules) return '\t';
  return virgules > pointsVirgules ? ',' : ';';
}

}  // namespace

std::optional<std::string> decoderBase64(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size() / 4 * 3);
  std::uint32_t accumulateur = 0;
  int bits = 0;
  for (char c : texte) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') break;
    const int v = valeurBase64(c);
    if (v < 0) return std::nullopt;
    accumulateur = (accumulateur << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      octets += static_cast<char>((accumulateur >> bits) & 0xFF);
    }
  }
  return octets;
}

std::string encoderBase64(std::string_view octets) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string texte;
  texte.reserve((octets.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= octets.size(); i += 3) {
    const std::uint32_t v = (static_cast<unsigned char>(octets[i]) << 16) |
                            (static_cast<unsigned char>(octets[i + 1]) << 8) | static_cast<unsigned char>(octets[i + 2]);
    texte += alphabet[v >> 18];
    texte += alphabet[(v >> 12) & 63];
    texte += alphabet[(v >> 6) & 63];
    texte += alphabet[v & 63];
  }
  const std::size_t reste = octets.size() - i;
  if (reste > 0) {
    std::uint32_t v = static_cast<unsigned char>(octets[i]) << 16;
    if (reste == 2) v |= static_cast<unsigned char>(octets[i + 1]) << 8;
    texte += alphabet[v >> 18];
    texte += alphabet[(v >> 12) & 63];
    texte += reste == 2 ? alphabet[(v >> 6) & 63] : '=';
    texte += '=';
  }
  return texte;
}

namespace {

struct EntreeCentrale {
  std::string_view nom;
  std::size_t entete, methode, compresse, taille;
};

// Calls `voir(entree)` for each central directory entry until it returns false; an error text when
// the directory is unreadable or passes the caps (its declared sizes are summed before any inflating).
template <typename Voir>
std::string_view parcourirRepertoire(std::string_view archive, Voir voir) {
  const std::size_t fin = finDuRepertoire(archive);
  if (fin == std::string_view::npos) return ILLISIBLE;
  const std::size_t entrees = lire16(archive, fin + 10);
  if (entrees > MEMBRES_ZIP_MAX) return TROP_DE_MEMBRES;
  std::size_t i = lire32(archive, fin + 16);
  std::uint64_t total = 0;
  for (std::size_t n = 0; n < entrees; ++n) {
    if (i + 46 > archive.size() || lire32(archive, i) != SIGNATURE_CENTRALE) return ILLISIBLE;
    const std::size_t longueurNom = lire16(archive, i + 28);
    if (i + 46 + longueurNom > archive.size()) return ILLISIBLE;
    // A Zip64 size (0xFFFFFFFF here) is beyond the cap anyway.
    total += lire32(archive, i + 24);
    if (total > TAILLE_ZIP_MAX) return TROP_GROS;
    const EntreeCentrale e{archive.substr(i + 46, longueurNom), lire32(archive, i + 42), lire16(archive, i + 10),
                           lire32(archive, i + 20), lire32(archive, i + 24)};
    if (!voir(e)) return {};
    i += 46 + longueurNom + lire16(archive, i + 30) + lire16(archive, i + 32);
  }
  return {};
}

}  // namespace

std::optional<std::string> extraireDuZip(std::string_view archive, std::string_view nom) {
  std::optional<std::string> trouve;
  const std::string_view erreur = parcourirRepertoire(archive, [&](const EntreeCentrale& e) {
    if (e.nom != nom) return true;
    trouve = donneesDuMembre(archive, e.entete, static_cast<std::uint32_t>(e.methode), e.compresse, e.taille);
    return false;
  });
  return erreur.empty() ? trouve : std::nullopt;
}

std::string controlerZip(std::string_view archive) {
  return std::string(parcourirRepertoire(archive, [](const EntreeCentrale&) { return true; }));
}

Archive lireZip(std::string_view archive) {
  Archive lu;
  std::string_view erreur = parcourirRepertoire(archive, [&](const EntreeCentrale& e) {
    auto octets = donneesDuMembre(archive, e.entete, static_cast<std::uint32_t>(e.methode), e.compresse, e.taille);
    if (!octets) return false;
    lu.membres.emplace_back(std::string(e.nom), std::move(*octets));
    return true;
  });
  // A member that does not decode stops the walk early: the archive is unreadable.
  const std::size_t attendus = erreur.empty() ? lire16(archive, finDuRepertoire(archive) + 10) : 0;
  if (erreur.empty() && lu.membres.size() != attendus) erreur = ILLISIBLE;
  if (!erreur.empty()) lu = Archive{{}, std::string(erreur)};
  return lu;
}

Lecture lireXlsx(std::string_view octets) {
  Lecture lecture;
  lecture.erreur = controlerZip(octets);
  if (!lecture.erreur.empty()) return lecture;
  if (!extraireDuZip(octets, "[Content_Types].xml")) {
    lecture.erreur = ILLISIBLE;
    return lecture;
  }
  const auto feuille = extraireDuZip(octets, cheminPremiereFeuille(octets));
  if (!feuille) {
    lecture.erreur = "Aucune feuille dans ce classeur";
    return lecture;
  }
  const auto partages = extraireDuZip(octets, "xl/sharedStrings.xml");
  lecture.lignes = lignesDeFeuille(*feuille, partages ? textesPartages(*partages) : Json::array());
  return lecture;
}

Json lireCsv(std::string_view texte) {
  if (texte.substr(0, 3) == "\xEF\xBB\xBF") texte.remove_prefix(3);
  const char separateur = separateurCsv(texte.substr(0, texte.find('\n')));
  Json lignes = Json::array();
  Json ligne = Json::array();
  std::string cellule;
  bool entreGuillemets = false;
  bool ligneEntamee = false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    ligneEntamee = true;
    if (entreGuillemets) {
      if (c != '"') {
        cellule += c;
      } else if (i + 1 < texte.size() && texte[i + 1] == '"') {
        cellule += '"';
        ++i;
      } else {
        entreGuillemets = false;
      }
    } else if (c == '"') {
      entreGuillemets = true;
    } else if (c == separateur) {
      ligne.push_back(std::move(cellule));
      cellule.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n') ++i;
      ligne.push_back(std::move(cellule));
      cellule.clear();
      lignes.push_back(std::move(ligne));
      ligne = Json::array();
      ligneEntamee = false;
    } else {
      cellule += c;
    }
  }
  if (ligneEntamee) {
    ligne.push_back(std::move(cellule));
    lignes.push_back(std::move(ligne));
  }
  return lignes;
}

}  // namespace tessaro::classeur
