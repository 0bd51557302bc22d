/*
 * Connects the model's shortcut services to this library through one installed object that has no
 * fields of its own. A request arrives as an access spec with an identifier, is wrapped in a
 * temporary Shortcut, and goes on to the clipboard writer or the URL text writer.
 */
#include "shortcuts/shortcut_library_services.h"

#include "model/shortcut_services.h"
#include "platform/value.h"
#include "shortcuts/shortcut_conversions.h"
#include "shortcuts/shortcuts_url_buffer.h"

#include <boost/make_shared.hpp>

#include <memory>

namespace {

class ShortcutLibraryServices : public ShortcutServices {
public:
    std::string NewShortcutID() override { return MakeShortcutID(); }

    PasteboardWriterPtr MakeShortcutPasteboardWriter(const ShortcutForAccessSpec& shortcut,
                                                     DragSourceRef dragSource) override
    {
        // The leading :: is needed: inside the class the plain name finds this member and hides
        // the free function.
        return ::MakeShortcutPasteboardWriter(ShortcutOf(shortcut), dragSource);
    }
    void ShortcutsToURLBuffer(const std::vector<ShortcutForAccessSpec>& shortcuts, bool withCommands,
                              EIncludeBrackets brackets, Utilities::TextEncoding encoding, bool securityLines,
                              bool webAddresses, Handle buffer) override
    {
        // Keeps the order of the specs and holds the temporary shortcuts until the buffer call
        // returns.
        std::vector<ShortcutPtr> list;
        list.reserve(shortcuts.size());
        for (const ShortcutForAccessSpec& shortcut : shortcuts) list.push_back(ShortcutOf(shortcut));
        Deprecated::ShortcutsToURLBuffer(list, withCommands, brackets, encoding, securityLines, webAddresses, buffer);
    }

private:
    // The temporary shortcut of the spec, its name proposed from the location.
    static ShortcutPtr ShortcutOf(const ShortcutForAccessSpec& shortcut)
    {
        return boost::make_shared<Shortcut>(shortcut.spec, shortcut.identifier);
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
