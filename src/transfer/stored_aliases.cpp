/*
 * Turns file references into counted alias records for the saved form and back, with exceptions
 * from the alias code logged and returned as error codes.
 */
#include "transfer/stored_aliases.h"

#include "core/exception_logging.h"
#include "system/alias.h"
#include "transfer/outlet.h"

#include <vector>

OSErr AppendAliasRecord(std::string& out, const std::optional<Utilities::FileRef>& item)
{
    // No item, or one TryMake rejects, is written as length 0, which ResolveAliasRecord reads back
    // as success with no file.
    if (!item || !Utilities::FileRef::TryMake(*item)) {
        AppendLE32(out, 0);
        return 0;
    }
    try {
        const Utilities::Alias alias(*item);
        const auto& record = alias.GetRecord();
        AppendLE32(out, static_cast<uint32_t>(record.size()));
        out.append(reinterpret_cast<const char*>(record.data()), record.size());
        return 0;
    } catch (...) {
        LogCurrentException();
        return static_cast<OSErr>(OSStatusFromCurrentException());
    }
}

OSErr ResolveAliasRecord(const std::string& record, std::optional<Utilities::FileRef>& item)
{
    // Cleared first, so a failure never leaves an earlier file in item.
    item.reset();
    if (record.empty()) return 0;
    try {
        item = Utilities::Alias(std::vector<uint8_t>(record.begin(), record.end())).Resolve();
        return item ? OSErr(0) : OSErr(-43);  // fnfErr
    } catch (...) {
        LogCurrentException();
        return static_cast<OSErr>(OSStatusFromCurrentException());
    }
}
