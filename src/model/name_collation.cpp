/*
 * Turns UTF-8 names and kind texts into ICU sort keys whose byte order is the collation order.
 * Each public key function picks one of three collators, which are built together on first use and
 * kept for the run, so a later change of the default locale has no effect. Keys can be compared
 * only with keys from the same order. The equality test at the end uses case folding and no
 * collator at all.
 */
#include "model/name_collation.h"

#include "platform/system_log.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

enum class ECollator { standardNames, caseSensitiveNames, kinds };

std::unique_ptr<icu::Collator> MakeCollator(ECollator which)
{
    icu::Locale locale = icu::Locale::getDefault();
    // The C and POSIX locales become en_US_POSIX, whose collation is the
    // code points' order ("Zeta" before "alpha"): names take the root
    // collation there instead.
    if (std::strcmp(locale.getVariant(), "POSIX") == 0) locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) return nullptr;
    // With normalization on, an accented letter sorts the same whether it is stored as one code
    // point or as a letter plus a combining mark. The attribute calls share one status, which is
    // checked once after the switch, because ICU calls do nothing when handed a failed status.
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    switch (which) {
    case ECollator::standardNames:
        // Case decides only between names equal in letters, accents and
        // digits: case-insensitive in order, yet never equal for two names
        // that differ only in case.
        collator->setStrength(icu::Collator::TERTIARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        break;
    case ECollator::caseSensitiveNames:
        collator->setStrength(icu::Collator::TERTIARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        // Case gets a level of its own, weighed after letters and accents of the whole name:
        // "apple" still precedes "Banana", while "File" precedes "file".
        collator->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, status);
        collator->setAttribute(UCOL_CASE_FIRST, UCOL_UPPER_FIRST, status);
        break;
    case ECollator::kinds:
        // Secondary strength stops at accents, so "Folder" and "folder" get the same key.
        collator->setStrength(icu::Collator::SECONDARY);
        break;
    }
    if (U_FAILURE(status)) return nullptr;
    return collator;
}

// Made once per order on first use; null when the locale has no collation.
const icu::Collator* CollatorFor(ECollator which)
{
    // The array is indexed by the enum's value, so its entries must stay in the order of
    // ECollator.
    static const std::unique_ptr<icu::Collator> collators[] = {
        MakeCollator(ECollator::standardNames), MakeCollator(ECollator::caseSensitiveNames),
        MakeCollator(ECollator::kinds)};
    const icu::Collator* collator = collators[int(which)].get();
    static bool reported = false;
    if (!collator && !reported) {
        reported = true;
        platform::SystemLog(platform::kLogSubsystem, "listing", platform::LogLevel::Error,
                            "no collation for the user's locale: names compare by code points");
    }
    return collator;
}

std::string SortKey(std::string_view utf8, ECollator which)
{
    const icu::Collator* collator = CollatorFor(which);
    // Without a collator all orders share this raw key: case counts, and digits compare one by
    // one, with "10" before "9".
    if (!collator) return std::string(utf8);
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size())));
    uint8_t small[256];
    // ICU returns the full length needed, including the closing zero byte, even when the buffer is
    // too small. A key of 256 bytes fits here; one of 257 is made again in a buffer of exactly
    // that size.
    int32_t length = collator->getSortKey(text, small, int32_t(sizeof small));
    if (length <= int32_t(sizeof small)) return std::string(reinterpret_cast<const char*>(small), size_t(length));
    std::vector<uint8_t> large(static_cast<size_t>(length));
    length = collator->getSortKey(text, large.data(), length);
    return std::string(reinterpret_cast<const char*>(large.data()), size_t(length));
}

}  // namespace

std::string NameCollationKey(std::string_view utf8, ENameCollation collation)
{
    return SortKey(utf8, collation == ENameCollation::caseSensitive ? ECollator::caseSensitiveNames
                                                                    : ECollator::standardNames);
}

std::string KindCollationKey(std::string_view utf8) { return SortKey(utf8, ECollator::kinds); }

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    const icu::UnicodeString first = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), int32_t(a.size())));
    const icu::UnicodeString second = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), int32_t(b.size())));
    // Full folding can change the length, so "STRASSE" equals "straße". Nothing is normalized, so
    // composed and decomposed accents stay different here.
    return first.caseCompare(second, U_FOLD_CASE_DEFAULT) == 0;
}
