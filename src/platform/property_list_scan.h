// Checks run on property-list bytes before the parser sees them. The parser
// recurses once per nesting level, expands every reference of a binary list
// into a copy and aborts on a dictionary key holding NUL: deep nesting would
// overflow the stack, a small file of shared references could expand to
// billions of nodes, and a damaged key would end the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::property_list_scan {

// How many nodes a binary list may expand to: generous for lists that share
// containers, far below what would exhaust memory.
size_t MaxExpandedNodes(size_t byteCount);

// Each gives an empty text when the bytes may be parsed, else the reason.
std::string CheckXmlStructure(std::string_view xml, size_t maxNesting);
std::string CheckBinaryStructure(std::string_view bytes, size_t maxNesting, size_t maxNodes);

}  // namespace platform::property_list_scan
