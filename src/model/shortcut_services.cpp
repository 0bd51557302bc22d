#include "model/shortcut_services.h"

#include "core/throw_with_backtrace.h"
#include "platform/system_log.h"
#include "platform/value.h"

#include <stdexcept>

namespace {

std::shared_ptr<ShortcutServices>& InstalledServices()
{
    static std::shared_ptr<ShortcutServices> services;
    return services;
}

void LogMissingServices(const std::string& what)
{
    platform::SystemLog(platform::kLogSubsystem, "shortcuts", platform::LogLevel::Info,
                        "no shortcuts library installed: " + what);
}

}  // namespace

void InstallShortcutServices(std::shared_ptr<ShortcutServices> services)
{
    InstalledServices() = std::move(services);
}

std::string NewShortcutID()
{
    if (const auto& services = InstalledServices()) return services->NewShortcutID();
    return platform::Uuid::CreateRandom()->text();
}

PasteboardWriterPtr MakeShortcutPasteboardWriter(const ShortcutForAccessSpec& shortcut, DragSourceRef dragSource)
{
    if (const auto& services = InstalledServices()) return services->MakeShortcutPasteboardWriter(shortcut, dragSource);
    LogMissingServices("nothing is put on the pasteboard");
    return {};
}

namespace Deprecated {

void ShortcutsToURLBuffer(const std::vector<ShortcutForAccessSpec>& shortcuts, bool kindPrefixes,
                          EIncludeBrackets brackets, Utilities::TextEncoding encoding, bool authenticationLine,
                          bool preferWebAddress, Handle buffer)
{
    if (const auto& services = InstalledServices()) {
        services->ShortcutsToURLBuffer(shortcuts, kindPrefixes, brackets, encoding, authenticationLine,
                                       preferWebAddress, buffer);
        return;
    }
    // An empty text would pass for a written one: refuse instead.
    LogMissingServices("no address text is written");
    ThrowWithBacktrace(std::logic_error("No shortcuts library is installed to write address text"));
}

}  // namespace Deprecated
