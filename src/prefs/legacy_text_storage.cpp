#include "prefs/legacy_text_storage.h"

#include "core/text_conversion.h"

#include <algorithm>

boost::optional<std::string> ResourcePreferenceStorage<std::string>::ReadFieldBytes() const
{
    const auto bytes = Utilities::FindResource(mType, mID, mCurrentFileOnly);
    if (!bytes || mOffset > bytes->size()) return boost::none;
    const auto start = bytes->begin() + static_cast<std::ptrdiff_t>(mOffset);
    return std::string(start, std::find(start, bytes->end(), uint8_t{0}));
}

boost::optional<std::string> ResourcePreferenceStorage<std::string>::Read()
{
    boost::optional<std::string> field = ReadFieldBytes();
    if (!field) return boost::none;
    return Utilities::FromMacRoman(*field);
}
