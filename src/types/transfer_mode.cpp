/*
 * Keeps the modes in one constant table and searches it from the front, by identifier or by code.
 * Both searches return a reference into that static table, which holds for the rest of the run.
 */
#include "types/transfer_mode.h"

#include "core/assertion.h"

#include <algorithm>

const std::vector<TransferMode>& GetTransferModes()
{
    using Utilities::MakeFourCharCode;
    static const std::vector<TransferMode> modes = {
        {"Automatic", 1, MakeFourCharCode("tAut")},
        {"Text", 2, MakeFourCharCode("tTxt")},
        {"Binary", 3, MakeFourCharCode("tBin")},
        // The automatic mode as settings of the previous major version stored it.
        {"AutomaticFromLudra4", 0, MakeFourCharCode("tAut")},
    };
    return modes;
}

const TransferMode& TransferMode::WithIdentifier(const std::string& identifier)
{
    const auto found = std::find_if(GetTransferModes().begin(), GetTransferModes().end(),
                                    [&](const TransferMode& mode) { return mode.mIdentifier == identifier; });
    if (found == GetTransferModes().end()) {
        // The return below dereferences the iterator, so control must not come back from this
        // call.
        AssertionFailed("found != GetTransferModes().end()", __func__, __FILE__, __LINE__);
    }
    return *found;
}

const TransferMode& TransferMode::WithCode(uint32_t code)
{
    // Codes are not positions: 0 finds the last entry, "AutomaticFromLudra4", and 1 finds the
    // first.
    const auto found = std::find_if(GetTransferModes().begin(), GetTransferModes().end(),
                                    [&](const TransferMode& mode) { return mode.mCode == code; });
    if (found == GetTransferModes().end()) {
        AssertionFailed("found != GetTransferModes().end()", __func__, __FILE__, __LINE__);
    }
    return *found;
}
