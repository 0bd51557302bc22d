// What the readers of the legacy text forms share (the tab-separated shortcut
// list and the bookmark file): the whole data fork in one read, the rule of a
// run of line breaks, and the error of a file that does not parse.
#pragma once

#include "system/file_ref.h"

#include <boost/spirit/include/classic_chset.hpp>
#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_loops.hpp>

#include <string>

namespace LegacyTextFiles {

// The file's data fork, whole; the resource fork is not used.
std::string ReadDataFork(const Utilities::FileRef& file);

// One line-break byte: CR or LF (kLegacyLineBreakCharacters).
const boost::spirit::classic::chset<>& LineBreak();
// Zero or more of them, in any mix.
const boost::spirit::classic::rule<>& LineBreaks();

// The Error of a file that does not parse to its end.
[[noreturn]] void ThrowDamagedFile();

}  // namespace LegacyTextFiles
