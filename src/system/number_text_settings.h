// The preference the byte-count texts read at each call: "KilobyteIs1024Bytes"
// (off by default, so a kilobyte is 1000 bytes). The preferences library
// lives above this one and installs its reader of the real preference at
// start-up (core/service_slot.h); until then the compiled default applies.
#pragma once

#include <memory>

namespace Utilities {

class NumberTextSettings {
public:
    virtual ~NumberTextSettings() = default;
    virtual bool KilobyteIs1024Bytes() = 0;
};

// nullptr restores the default.
void InstallNumberTextSettings(std::shared_ptr<NumberTextSettings> settings);

bool KilobyteIs1024BytesSetting();

inline constexpr bool kDefaultKilobyteIs1024Bytes = false;

}  // namespace Utilities
