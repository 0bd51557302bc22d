// The preference the byte-count texts read at each call: "KilobyteIs1024Bytes"
// (off by default, so a kilobyte is 1000 bytes). The preferences library
// lives above this one, so the code that links both installs a reader of the
// real preference here; until then the compiled default applies.
#pragma once

namespace Utilities {

using NumberTextSettingReader = bool (*)();

// A null reader restores the default.
void InstallNumberTextSettings(NumberTextSettingReader kilobyteIs1024Bytes);

bool KilobyteIs1024BytesSetting();

inline constexpr bool kDefaultKilobyteIs1024Bytes = false;

}  // namespace Utilities
