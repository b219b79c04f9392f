// Small encodings shared by the host: base64, hexadecimal random secrets, safe file writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Standard base64 with "=" padding, no line breaks.
std::string encoderBase64(std::string_view octets);
// Strict decoding: nullopt on any character outside the alphabet or a bad length.
std::optional<std::string> decoderBase64(std::string_view texte);

// n bytes from the system's cryptographic generator, as 2n lowercase hexadecimal digits.
std::string hexaAleatoire(std::size_t n);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> lireFichier(const std::string& chemin);

}  // namespace tessaro
