#include "system/transfer_names_settings.h"

#include <atomic>

namespace Utilities {

namespace {

std::atomic<TransferNameSettingReader> gStripTrailingSpaces{nullptr};
std::atomic<TransferNameSettingReader> gEncodedNames{nullptr};
std::atomic<TransferNameSettingReader> gUseSTOU{nullptr};

bool Read(const std::atomic<TransferNameSettingReader>& reader, bool fallback)
{
    TransferNameSettingReader function = reader.load();
    return function ? function() : fallback;
}

}  // namespace

void InstallTransferNameSettings(TransferNameSettingReader stripTrailingSpacesOnUpload,
                                 TransferNameSettingReader encodedNames, TransferNameSettingReader useFTPSTOUCommand)
{
    gStripTrailingSpaces.store(stripTrailingSpacesOnUpload);
    gEncodedNames.store(encodedNames);
    gUseSTOU.store(useFTPSTOUCommand);
}

bool StripTrailingSpacesOnUploadSetting()
{
    return Read(gStripTrailingSpaces, kDefaultStripTrailingSpacesOnUpload);
}

bool EncodedNamesSetting()
{
    return Read(gEncodedNames, kDefaultEncodedNames);
}

bool UseFTPSTOUCommandSetting()
{
    return Read(gUseSTOU, kDefaultUseFTPSTOUCommand);
}

}  // namespace Utilities
