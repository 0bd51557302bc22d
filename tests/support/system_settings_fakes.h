// Settings that a test sets by hand for the system library's readers
// (system/*_settings.h), used as those of settings_fakes.h are.
#pragma once

#include "system/number_text_settings.h"
#include "system/transfer_names_settings.h"

namespace test_support {

struct FakeNumberTextSettings final : Utilities::NumberTextSettings {
    bool kilobyteIs1024Bytes = Utilities::kDefaultKilobyteIs1024Bytes;

    bool KilobyteIs1024Bytes() override { return kilobyteIs1024Bytes; }
};

struct FakeTransferNameSettings final : Utilities::TransferNameSettings {
    bool stripTrailingSpacesOnUpload = Utilities::kDefaultStripTrailingSpacesOnUpload;
    bool encodedNames = Utilities::kDefaultEncodedNames;
    bool useFTPSTOUCommand = Utilities::kDefaultUseFTPSTOUCommand;

    bool StripTrailingSpacesOnUpload() override { return stripTrailingSpacesOnUpload; }
    bool EncodedNames() override { return encodedNames; }
    bool UseFTPSTOUCommand() override { return useFTPSTOUCommand; }
};

}  // namespace test_support
