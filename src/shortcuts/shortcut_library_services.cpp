#include "shortcuts/shortcut_library_services.h"

#include "core/throw_with_backtrace.h"
#include "model/shortcut_services.h"
#include "platform/system_log.h"
#include "platform/value.h"

#include <memory>
#include <stdexcept>

namespace {

class ShortcutLibraryServices : public ShortcutServices {
public:
    std::string NewShortcutID() override { return MakeShortcutID(); }

    // The shortcut pasteboard and the legacy address text come with the
    // shortcut conversions; until then nothing is put on the pasteboard and
    // no text is passed off as written.
    PasteboardWriterPtr MakeShortcutPasteboardWriter(const ShortcutForAccessSpec&, DragSourceRef) override
    {
        platform::SystemLog(platform::kLogSubsystem, "shortcuts", platform::LogLevel::Info,
                            "shortcuts cannot be put on the pasteboard yet");
        return {};
    }
    void ShortcutsToURLBuffer(const std::vector<ShortcutForAccessSpec>&, bool, EIncludeBrackets,
                              Utilities::TextEncoding, bool, bool, Handle) override
    {
        ThrowWithBacktrace(std::logic_error("Shortcuts cannot be written as address text yet"));
    }
};

}  // namespace

std::string MakeShortcutID()
{
    return platform::Uuid::CreateRandom()->text();
}

void InstallShortcutLibraryServices()
{
    InstallShortcutServices(std::make_shared<ShortcutLibraryServices>());
}
