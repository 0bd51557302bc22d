/*
 * Turns shortcuts into clipboard records and back, and passes requests for a pasteboard writer to
 * a replaceable service. Outgoing records are built from the shortcut's access spec; incoming
 * bytes must form a whole record or an error is thrown. Until a service is installed, the slot's
 * default logs the request and returns an empty writer.
 */
#include "shortcuts/shortcut_conversions.h"

#include "core/error.h"
#include "core/localized_string.h"
#include "core/service_slot.h"
#include "core/throw_with_backtrace.h"
#include "model/item_access_spec.h"
#include "platform/system_log.h"

#include <boost/assert.hpp>

namespace {

class NoPasteboardWriter : public ShortcutPasteboardWriterServices {
public:
    PasteboardWriterPtr WriterWithShortcut(Utilities::required_ptr<Shortcut>, DragSourceRef) override
    {
        platform::SystemLog(platform::kLogSubsystem, "shortcuts", platform::LogLevel::Info,
                            "no shortcut windows installed: the shortcut is not put on the clipboard");
        // An empty writer is a possible result of MakeShortcutPasteboardWriter, so callers have to
        // allow for it.
        return {};
    }
};

Utilities::ServiceSlot<ShortcutPasteboardWriterServices>& Slot()
{
    return Utilities::StaticServiceSlot<ShortcutPasteboardWriterServices, NoPasteboardWriter>();
}

}  // namespace

CodedURL CodedURLForShortcut(const ShortcutPtr& shortcut, bool includePassword)
{
    BOOST_ASSERT(shortcut);
    CodedURL record = CodedURLFromItemAccessSpec(shortcut->GetConstItemAccessSpec().get_shared(), includePassword);
    // The record is made from the access spec alone, so the shortcut's own name has to be set
    // separately.
    CodedURLSetName(record, shortcut->GetName());
    return record;
}

CodedFFname CodedFFnameForShortcut(const ShortcutPtr& shortcut, bool nameIsURL)
{
    BOOST_ASSERT(shortcut);
    return CodedFFnameFromItemAccessSpec(shortcut->GetConstItemAccessSpec().get_shared(), nameIsURL);
}

Utilities::required_ptr<Shortcut> ShortcutForPasteboardItem(const void* data, size_t size)
{
    // One record at most: longer data is no record of this type. The record
    // is measured within the data only.
    const std::optional<CodedURL> record =
        data && size <= kCodedURLMaxSize ? CodedURLFromBytes(data, size) : std::nullopt;
    // Null data, data above the size limit and bytes that do not parse all arrive here as an empty
    // record and raise the same error.
    if (!record) {
        ThrowWithBacktrace(Error(LocalizedString("The shortcut on the clipboard is damaged",
                                                 "Clipboard shortcut data that is not one whole record"),
                                 LocalizedString("Copy the shortcut again.",
                                                 "Clipboard shortcut data unreadable explanation")));
    }
    return ShortcutFromCodedURL(*record);
}

void InstallShortcutPasteboardWriterServices(std::shared_ptr<ShortcutPasteboardWriterServices> services)
{
    Slot().Install(std::move(services));
}

PasteboardWriterPtr MakeShortcutPasteboardWriter(const ShortcutPtr& shortcut, DragSourceRef dragSource)
{
    BOOST_ASSERT(shortcut);
    // The service is looked up on each call, so a writer requested after an installation comes
    // from the new service.
    return Slot().Get()->WriterWithShortcut(shortcut, dragSource);
}
