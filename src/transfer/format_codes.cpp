/*
 * Translates between the engine's format codes, four-character commands, file types and
 * status-line suffixes by looking them up in constant tables. Going from a code is an index into
 * kFormats; going back is a search of kCommands or kTypeCodes that stops at the first match. The
 * two directions are not inverses, since several codes share a command or a type and the way back
 * yields a single code for it. No state is kept between calls.
 */
#include "transfer/format_codes.h"

#include "core/assertion.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/transcript.h"

#include <array>
#include <string_view>

namespace {

// A row's position in kFormats is its format code, so rows can't be moved or dropped. Row 9 holds
// null pointers: code 9 has to be caught before suffix or typeIdentifier is used.
struct FormatRow {
    uint32_t command;
    const char* suffix;
    const char* typeIdentifier;
};

// Indexed by format code 0 to 14.
constexpr std::array<FormatRow, 15> kFormats{{
    {0, "", "public.data"},
    {FourCharCode("fTXT"), " as text file", "public.text"},
    {FourCharCode("fTXT"), " as text file", "public.data"},
    {FourCharCode("fMBN"), " as MacBinary", "com.apple.macbinary-archive"},
    {FourCharCode("fBIN"), " as binary data", "public.data"},
    {FourCharCode("fHQX"), " as BinHex", "com.apple.binhex-archive"},
    {FourCharCode("fAPS"), " as AppleSingle", "com.ludralabs.applesingle"},
    {FourCharCode("fMBN"), " as MacHost", "public.data"},
    {FourCharCode("fMBN"), " as MacBinary", "public.data"},
    {FourCharCode("fAUT"), nullptr, nullptr},
    {FourCharCode("fMBN"), " as MacBinary", "public.data"},
    {FourCharCode("fSTX"), " as StuffIt X Archive", "com.stuffit.archive.sitx"},
    {FourCharCode("fGZP"), " as Gzip", "org.gnu.gnu-zip-archive"},
    {FourCharCode("fZIP"), " as Zip Archive", "public.zip-archive"},
    {FourCharCode("fTRG"), " as Gzipped Tar Archive", "org.gnu.gnu-zip-tar-archive"},
}};

struct CommandRow {
    uint32_t command;
    int code;
};

// Each command leads to one code, so a round trip can change the code: 7 becomes 'fMBN', which
// comes back as 3, and 2 becomes 'fTXT', which comes back as 1.
constexpr std::array<CommandRow, 10> kCommands{{
    {FourCharCode("fTXT"), 1},
    {FourCharCode("fMBN"), 3},
    {FourCharCode("fBIN"), 4},
    {FourCharCode("fHQX"), 5},
    {FourCharCode("fAPS"), 6},
    {FourCharCode("fAUT"), 9},
    {FourCharCode("fSTX"), 11},
    {FourCharCode("fGZP"), 12},
    {FourCharCode("fZIP"), 13},
    {FourCharCode("fTRG"), 14},
}};

// Type identifiers compared in this order by AbstractTypeToFormatCode.
constexpr std::array<std::pair<std::string_view, int>, 8> kTypeCodes{{
    {"public.text", 1},
    {"com.apple.macbinary-archive", 3},
    {"com.ludralabs.applesingle", 6},
    {"com.apple.binhex-archive", 5},
    {"com.stuffit.archive.sitx", 11},
    {"org.gnu.gnu-zip-archive", 12},
    {"public.zip-archive", 13},
    {"org.gnu.gnu-zip-tar-archive", 14},
}};

}  // namespace

bool IsValidFormatCode(int code)
{
    return code >= 1 && code <= 14;
}

uint32_t FormatCodeToCommand(int code)
{
    // Code 0 has a row but fails this test, so it gives 'fBIN' and not the 0 stored there; 9
    // passes and gives 'fAUT'.
    if (!IsValidFormatCode(code)) {
        tprintf("FormatCodeToCommand(): not IsValidFormatCode(%d)\n", code);
        return FourCharCode("fBIN");
    }
    return kFormats[static_cast<size_t>(code)].command;
}

bool IsValidFormatCommand(uint32_t command)
{
    for (const auto& row : kCommands)
        if (row.command == command) return true;
    return false;
}

int CommandToFormatCode(uint32_t command)
{
    for (const auto& row : kCommands)
        if (row.command == command) return row.code;
    tprintf("CommandToFormatCode(): not IsValidFormatCommand(0x%lx)\n", static_cast<unsigned long>(command));
    return kFormatBinary;
}

bool IsArchiveFormatCode(int)
{
    return false;
}

AbstractType FormatCodeToAbstractType(int code)
{
    if (code == AUTOMATIC_FORMAT)
        AssertionFailed("inFormatCode != AUTOMATIC_FORMAT", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    if (code < 0 || code > 14) return AbstractType("public.data");
    return AbstractType(kFormats[static_cast<size_t>(code)].typeIdentifier);
}

int AbstractTypeToFormatCode(const AbstractType& type)
{
    // "public.data" has no row here, so codes 2, 7, 8 and 10, which carry it, come back as 4.
    for (const auto& [identifier, code] : kTypeCodes)
        if (type.GetIdentifier() == identifier) return code;
    return kFormatBinary;
}

std::string GetFormatString(int code)
{
    // An exception from the assertion or the lookup ends here as a log entry and an empty suffix.
    try {
        if (code == kFormatNone) return {};
        if (code < 0 || code > 14 || code == AUTOMATIC_FORMAT)
            AssertionFailed("false", __PRETTY_FUNCTION__, __FILE__, __LINE__);
        return LocalizedString(kFormats[static_cast<size_t>(code)].suffix, "Transfer Window: status format string");
    } catch (...) {
        LogCurrentException();
        return {};
    }
}
