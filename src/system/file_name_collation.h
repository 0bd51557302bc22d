// The collation by which file names (and the texts that sort like them)
// are ordered: the root locale's order, case and width ignored, canonical
// equivalents equal, digit runs compared as numbers. compareFileNames
// compares two texts with it; a sort key turns a text into bytes that
// compare as the texts do, so a long list sorts with one collation per item
// instead of one per comparison.
#pragma once

#include <string>

// Bytes that compare (as unsigned bytes, std::string's order) as the text
// compares under compareFileNames: equal keys for texts it finds equal. Text
// that is not UTF-8 is read with U+FFFD for each bad sequence, as the
// comparison reads it. A collation that fails is logged and gives an empty
// key.
std::string fileNameSortKey(const std::string& text);
