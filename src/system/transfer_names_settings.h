// The preferences the name rules read at each call: "StripTrailingSpacesOnUpload"
// (on by default), "EncodedNames" (off) and "UseFTPSTOUCommand" (off). The
// preferences library lives above this one, so the code that links both
// installs readers of the real preferences here; until then the compiled
// defaults apply. The text encoding of names is the core's
// "PreferredEncoding" setting (core/text_encoding_settings.h).
#pragma once

namespace Utilities {

using TransferNameSettingReader = bool (*)();

// Any reader may be null, which restores that setting's default.
void InstallTransferNameSettings(TransferNameSettingReader stripTrailingSpacesOnUpload,
                                 TransferNameSettingReader encodedNames,
                                 TransferNameSettingReader useFTPSTOUCommand);

bool StripTrailingSpacesOnUploadSetting();
bool EncodedNamesSetting();
bool UseFTPSTOUCommandSetting();

inline constexpr bool kDefaultStripTrailingSpacesOnUpload = true;
inline constexpr bool kDefaultEncodedNames = false;
inline constexpr bool kDefaultUseFTPSTOUCommand = false;

}  // namespace Utilities
