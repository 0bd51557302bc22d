// A stand-in for the shortcuts library in model tests: records every call
// and writes each shortcut's address, password and all, as one line of the
// address text, so a test sees exactly what reached the library.
#pragma once

#include "model/shortcut_services.h"

#include <cstring>
#include <string>
#include <vector>

namespace test_support {

class RecordingShortcutServices : public ShortcutServices {
public:
    struct BufferCall {
        std::vector<ShortcutForAccessSpec> shortcuts;
        bool kindPrefixes;
        EIncludeBrackets brackets;
        Utilities::TextEncoding encoding;
        bool authenticationLine;
        bool preferWebAddress;
    };
    class Writer : public PasteboardWriter {
    public:
        explicit Writer(ShortcutForAccessSpec shortcut) : shortcut(std::move(shortcut)) {}
        ShortcutForAccessSpec shortcut;
    };

    std::string NewShortcutID() override
    {
        return "ID-" + std::to_string(++identifiers);
    }

    PasteboardWriterPtr MakeShortcutPasteboardWriter(const ShortcutForAccessSpec& shortcut,
                                                     DragSourceRef dragSource) override
    {
        dragSources.push_back(dragSource);
        return std::make_shared<Writer>(shortcut);
    }

    void ShortcutsToURLBuffer(const std::vector<ShortcutForAccessSpec>& shortcuts, bool kindPrefixes,
                              EIncludeBrackets brackets, Utilities::TextEncoding encoding, bool authenticationLine,
                              bool preferWebAddress, Handle buffer) override
    {
        bufferCalls.push_back({shortcuts, kindPrefixes, brackets, encoding, authenticationLine, preferWebAddress});
        std::string text;
        for (const ShortcutForAccessSpec& shortcut : shortcuts) {
            text += shortcut.spec->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, true, false) + "\r";
        }
        PtrToXHand(text.data(), buffer, long(text.size()));
    }

    int identifiers = 0;
    std::vector<DragSourceRef> dragSources;
    std::vector<BufferCall> bufferCalls;
};

}  // namespace test_support
