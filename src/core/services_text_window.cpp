/*
 * Routes text-window calls to whichever TextWindows object is in the slot and ties each handle to
 * the object that made it. Create and Open let that object fill the handle, then record it as the
 * maker; a handle counts as holding a window only while its maker is still the installed one. The
 * forwarding calls don't test the handle themselves, so an installed object has to cope with empty
 * and outdated handles, for which controller() gives nullptr.
 */
#include "core/services_text_window.h"

#include "core/exception_logging.h"
#include "core/service_slot.h"
#include "core/text_conversion.h"
#include "core/transcoding.h"

namespace {

// A process without windows: handles stay empty, so nothing is ever shown.
class QuietTextWindows final : public TextWindows {
public:
    // Assigning a fresh handle also releases the controller it held before, so a reused handle
    // does not cling to an old window.
    void Create(TextWindowRef& handle) override { handle = TextWindowRef(); }
    void Open(TextWindowRef& handle, const std::string&, bool, bool) override { handle = TextWindowRef(); }
    WindowRef Window(const TextWindowRef&) override { return nullptr; }
    void Prune(const TextWindowRef&, uint32_t, uint32_t) override {}
    void Append(const TextWindowRef&, const char*, size_t) override {}
    void ScrollToEnd(const TextWindowRef&) override {}
    void ScrollToBeginning(const TextWindowRef&) override {}
    void SetWindowThingTitle(const TextWindowRef&, const std::string&) override {}
    void SetWindowThingVisible(const TextWindowRef&, bool) override {}
    bool IsWindowThingVisible(const TextWindowRef&) override { return false; }
    void ShowWindowThing(const TextWindowRef&) override {}
};

Utilities::ServiceSlot<TextWindows>& Slot()
{
    return Utilities::StaticServiceSlot<TextWindows, QuietTextWindows>();
}

}  // namespace

void InstallTextWindows(std::shared_ptr<TextWindows> windows)
{
    Slot().Install(std::move(windows));
}

TextWindowRef::TextWindowRef(std::shared_ptr<TextWindowController> controller)
    : mController(std::move(controller)), mMaker(Slot().Get())
{
}

TextWindowRef::operator bool() const
{
    // mMaker shares ownership of its object, so no later object can take the same address while
    // this handle lives; comparing raw pointers is therefore enough.
    return mController != nullptr && Slot().IsCurrent(mMaker.get());
}

TextWindowController* TextWindowRef::controller() const
{
    return *this ? mController.get() : nullptr;
}

void TextWindowRef::Create(TextWindowRef& handle)
{
    // One copy of the pointer serves both the call and the record: the object stays alive until
    // the call is done, and the maker noted is the one that filled the handle, even when the slot
    // changes meanwhile.
    const std::shared_ptr<TextWindows> windows = Slot().Get();
    windows->Create(handle);
    handle.mMaker = windows;
}

void TextWindowRef::Open(TextWindowRef& handle, const std::string& title, bool inBackground, bool visible)
{
    const std::shared_ptr<TextWindows> windows = Slot().Get();
    windows->Open(handle, title, inBackground, visible);
    handle.mMaker = windows;
}

WindowRef TextWindowRef::Window(const TextWindowRef& handle)
{
    return Slot().Get()->Window(handle);
}

void TextWindowRef::Prune(const TextWindowRef& handle, uint32_t limit, uint32_t keep)
{
    Slot().Get()->Prune(handle, limit, keep);
}

void TextWindowRef::Append(const TextWindowRef& handle, const char* bytes, size_t length)
{
    Slot().Get()->Append(handle, bytes, length);
}

void TextWindowRef::PruneAndAppendEach(const TextWindowRef& handle, uint32_t limit, uint32_t keep,
                                       const std::vector<std::string_view>& texts)
{
    Slot().Get()->PruneAndAppendEach(handle, limit, keep, texts);
}

// Calls this object's own Prune and Append rather than going through the slot, so the whole batch
// reaches the same windows.
void TextWindows::PruneAndAppendEach(const TextWindowRef& handle, uint32_t limit, uint32_t keep,
                                     const std::vector<std::string_view>& texts)
{
    // A text that fails is reported and the next ones still go in, as with
    // separate calls.
    for (const std::string_view text : texts) {
        try {
            // Runs for an empty text too, which can therefore still trim the window; when it
            // throws, that text is not appended.
            Prune(handle, limit, keep);
            if (!text.empty()) Append(handle, text.data(), text.size());
        } catch (...) {
            LogCurrentException();
        }
    }
}

// The shortcut needs UTF-8 to be first in the list, since another encoding there could read the
// same bytes differently, as UTF-16 reads 0x41 0x42 as one character and not "AB". The emptiness
// test must come before encodings[0].
std::string TextWindowRef::ConvertForAppend(const char* bytes, size_t length,
                                            const Utilities::TextEncodingList& encodings,
                                            Utilities::TextEncoding targetEncoding)
{
    // ASCII read as UTF-8 into UTF-8 is the same bytes in every normalization
    // form; a log appends such lines by the thousand.
    if (targetEncoding == Utilities::encodingUTF8 && !encodings.empty() && encodings[0] == Utilities::encodingUTF8 &&
        Utilities::IsASCII(bytes, length))
        return std::string(bytes, length);
    return Utilities::Transcode<std::string>(bytes, length, encodings, targetEncoding);
}

void TextWindowRef::ScrollToEnd(const TextWindowRef& handle)
{
    Slot().Get()->ScrollToEnd(handle);
}

void TextWindowRef::ScrollToBeginning(const TextWindowRef& handle)
{
    Slot().Get()->ScrollToBeginning(handle);
}

void SetWindowThingTitle(const TextWindowRef& handle, const std::string& title)
{
    Slot().Get()->SetWindowThingTitle(handle, title);
}

void SetWindowThingVisible(const TextWindowRef& handle, bool visible)
{
    Slot().Get()->SetWindowThingVisible(handle, visible);
}

bool IsWindowThingVisible(const TextWindowRef& handle)
{
    return Slot().Get()->IsWindowThingVisible(handle);
}

void ShowWindowThing(const TextWindowRef& handle)
{
    Slot().Get()->ShowWindowThing(handle);
}
