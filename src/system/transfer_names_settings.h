// The preferences the name rules read at each call: "StripTrailingSpacesOnUpload"
// (on by default), "EncodedNames" (off) and "UseFTPSTOUCommand" (off). The
// preferences library lives above this one and installs its reader of the
// real preferences at start-up (core/service_slot.h); until then the
// compiled defaults apply. The text encoding of names is the core's
// "PreferredEncoding" setting (core/text_encoding_settings.h).
#pragma once

#include <memory>

namespace Utilities {

class TransferNameSettings {
public:
    virtual ~TransferNameSettings() = default;
    virtual bool StripTrailingSpacesOnUpload() = 0;
    virtual bool EncodedNames() = 0;
    virtual bool UseFTPSTOUCommand() = 0;
};

// nullptr restores the defaults.
void InstallTransferNameSettings(std::shared_ptr<TransferNameSettings> settings);

bool StripTrailingSpacesOnUploadSetting();
bool EncodedNamesSetting();
bool UseFTPSTOUCommandSetting();

inline constexpr bool kDefaultStripTrailingSpacesOnUpload = true;
inline constexpr bool kDefaultEncodedNames = false;
inline constexpr bool kDefaultUseFTPSTOUCommand = false;

}  // namespace Utilities
