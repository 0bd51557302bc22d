// Settings that a test sets by hand, for the libraries whose settings the
// preferences answer in the program (core/*_settings.h,
// system/*_settings.h). A test makes one, installs it through the same
// Install call start-up uses, changes its fields as it goes, and installs
// nullptr when it is done, which puts the compiled defaults back. Each
// field starts at its compiled default.
#pragma once

#include "core/error_alerts_settings.h"
#include "core/text_encoding_settings.h"
#include "core/transcript_settings.h"

#include <string>

namespace test_support {

struct FakeTranscriptSettings final : Utilities::TranscriptSettings {
    bool inDebugLog = Utilities::kDefaultTranscriptInDebugLog;
    bool visible = Utilities::kDefaultTranscriptVisible;

    bool TranscriptInDebugLog() override { return inDebugLog; }
    bool TranscriptVisible() override { return visible; }
};

struct FakeErrorAlertSettings final : Utilities::ErrorAlertSettings {
    std::string notifySound;

    std::string NotifySound() override { return notifySound; }
};

struct FakeTextEncodingSettings final : Utilities::TextEncodingSettings {
    unsigned int preferredEncoding = Utilities::kDefaultPreferredEncoding;
    unsigned int normalizationForm = Utilities::kDefaultNormalizationForm;

    unsigned int PreferredEncoding() override { return preferredEncoding; }
    unsigned int PreferredNormalizationForm() override { return normalizationForm; }
};

}  // namespace test_support
