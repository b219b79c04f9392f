#pragma once
// Raw DEFLATE compression (RFC 1951) for the zip writer: LZ77 over a 32 KiB window with a hash chain,
// coded in one block with the fixed Huffman codes of section 3.2.6. Fast and small rather than
// tight: documents of XML text shrink four- to tenfold.

#include <string>
#include <string_view>

namespace tessaro::echanges {

// The raw DEFLATE stream (no zlib header) of `donnees`, a single final block.
std::string deflater(std::string_view donnees);

}  // namespace tessaro::echanges
