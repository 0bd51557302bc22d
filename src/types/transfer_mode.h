// How a file's bytes travel: decided from the file's type, as text, or as
// binary. The modes are one fixed table built once; the program refers to a
// mode by a reference into it, finds it by identifier (file-type settings) or
// by code (the default download mode, download commands), and compares modes
// by identifier.
#pragma once

#include "system/icon.h"

#include <cstdint>
#include <string>
#include <vector>

class TransferMode {
public:
    TransferMode(std::string identifier, uint32_t code, Utilities::FourCharCode fourCharCode)
        : mIdentifier(std::move(identifier)), mCode(code), mFourCharCode(fourCharCode)
    {
    }

    // The first mode with exactly that identifier (case counts); a failed
    // assertion when there is none.
    static const TransferMode& WithIdentifier(const std::string& identifier);
    // The first mode with that code; a failed assertion when there is none.
    static const TransferMode& WithCode(uint32_t code);

    std::string GetIdentifier() const { return mIdentifier; }
    uint32_t GetCode() const { return mCode; }
    Utilities::FourCharCode GetFourCharCode() const { return mFourCharCode; }

    // By identifier only: the automatic mode of earlier settings shares the
    // four-character code of "Automatic" but is a mode of its own.
    bool operator==(const TransferMode& other) const { return mIdentifier == other.mIdentifier; }
    bool operator!=(const TransferMode& other) const { return !(*this == other); }

private:
    std::string mIdentifier;
    uint32_t mCode;
    Utilities::FourCharCode mFourCharCode;
};

// "Automatic" 1, "Text" 2, "Binary" 3, "AutomaticFromLudra4" 0, built on
// first use; the entries never move.
const std::vector<TransferMode>& GetTransferModes();

// Inline, so that they are set before any static object of a file that
// includes this header.
inline const TransferMode& TransferModeAutomatic = TransferMode::WithIdentifier("Automatic");
inline const TransferMode& TransferModeBinary = TransferMode::WithIdentifier("Binary");
inline const TransferMode& TransferModeText = TransferMode::WithIdentifier("Text");
