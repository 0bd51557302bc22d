#include "system/number_text_settings.h"

#include <atomic>

namespace Utilities {

namespace {

std::atomic<NumberTextSettingReader> gKilobyteIs1024Bytes{nullptr};

}  // namespace

void InstallNumberTextSettings(NumberTextSettingReader kilobyteIs1024Bytes)
{
    gKilobyteIs1024Bytes.store(kilobyteIs1024Bytes);
}

bool KilobyteIs1024BytesSetting()
{
    NumberTextSettingReader reader = gKilobyteIs1024Bytes.load();
    return reader ? reader() : kDefaultKilobyteIs1024Bytes;
}

}  // namespace Utilities
