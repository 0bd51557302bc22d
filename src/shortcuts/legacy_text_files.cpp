#include "shortcuts/legacy_text_files.h"

#include "core/error.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "shortcuts/storage_names.h"
#include "system/fork.h"

namespace LegacyTextFiles {

std::string ReadDataFork(const Utilities::FileRef& file)
{
    Utilities::Fork fork(Utilities::fsRdPerm, false, file);
    std::string bytes(size_t(fork.Size()), '\0');
    if (!bytes.empty()) fork.Read(bytes.data(), bytes.size());
    fork.Close();
    return bytes;
}

const boost::spirit::classic::chset<>& LineBreak()
{
    static const boost::spirit::classic::chset<> lineBreak(kLegacyLineBreakCharacters);
    return lineBreak;
}

const boost::spirit::classic::rule<>& LineBreaks()
{
    static const boost::spirit::classic::rule<> breaks = *LineBreak();
    return breaks;
}

void ThrowDamagedFile()
{
    ThrowWithBacktrace(Error(LocalizedString("the shortcuts file is damaged", "Shortcuts file unreadable error"),
                             LocalizedString("For further assistance, please contact Ludra technical support.",
                                             "Shortcuts file unreadable error explanation")));
}

}  // namespace LegacyTextFiles
