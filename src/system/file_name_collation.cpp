/*
 * Turns UTF-8 text into ICU sort keys with one collator, which is built on the first call and then
 * kept. The key function borrows that collator from the getter, and a failure on the way ends in
 * an empty key.
 */
#include "system/file_name_collation.h"

#include "core/exception_logging.h"
#include "system/file_name_collator.h"

#include <unicode/unistr.h>

#include <memory>

// The root locale's order, with case and width differences ignored (the
// secondary strength keeps accents significant), canonical equivalents
// equal, and runs of digits compared as numbers.
icu::Collator* FileNameCollator(UErrorCode& status)
{
    // A null result is kept as well, so a failed build is not tried again.
    static icu::Collator* collator = [] {
        UErrorCode made = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> created(icu::Collator::createInstance(icu::Locale::getRoot(), made));
        if (U_FAILURE(made) || !created) return static_cast<icu::Collator*>(nullptr);
        created->setStrength(icu::Collator::SECONDARY);
        created->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, made);
        created->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, made);
        created->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, made);
        // One check is enough for the three attributes: ICU calls do nothing once the status they
        // are given holds a failure.
        return U_SUCCESS(made) ? created.release() : nullptr;
    }();
    if (!collator) status = U_INTERNAL_PROGRAM_ERROR;
    return collator;
}

std::string fileNameSortKey(const std::string& text)
{
    try {
        UErrorCode status = U_ZERO_ERROR;
        icu::Collator* collator = FileNameCollator(status);
        if (!collator) return {};
        const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
        std::string key(64, '\0');
        for (;;) {
            // ICU returns the full length needed, zero byte included, even when the buffer is too
            // small. A 90-byte key fails the first pass at 64, fits the second at 90 and is
            // returned as 89 bytes.
            const int32_t length = collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
            if (length <= 0) return {};
            if (size_t(length) <= key.size()) {
                key.resize(size_t(length) - 1);  // without the terminating zero byte
                return key;
            }
            key.resize(size_t(length));
        }
    } catch (...) {
        LogCurrentException();
        return {};
    }
}
