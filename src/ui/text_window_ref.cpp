// The text-window handle's operations on the Qt text windows.
#include "core/services_text_window.h"

#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "core/text_encoding_settings.h"
#include "core/throw_with_backtrace.h"
#include "ui/text_window_controller.h"
#include "ui/window_ref.h"
#include "ui/window_services.h"

#include <QApplication>
#include <QWidget>

#include <stdexcept>

namespace {

// Server text is tried as UTF-8, then in the preferred encoding, then as
// Mac Roman, which reads every byte sequence.
Utilities::TextEncodingList AppendEncodings()
{
    Utilities::TextEncodingList encodings(Utilities::encodingUTF8);
    encodings.Add(Utilities::CurrentPreferredEncoding());
    encodings.Add(Utilities::encodingMacRoman);
    return encodings;
}

// The texts, from the ASCII one before `next` on, that go into the window
// in one append as they would one at a time, and their bytes: those that
// follow it in the same buffer, are ASCII, and would not have been pruned,
// for the text before each is within the limit (bytes count at least what
// they append). A return that ends one text and a line feed that begins the
// next stay apart: together they would make one line end, not two.
struct AsciiRun {
    size_t texts = 1;
    size_t bytes = 0;
};

AsciiRun AsciiRunFrom(const std::vector<std::string_view>& texts, size_t next, qsizetype length, uint32_t limit)
{
    const std::string_view first = texts[next - 1];
    AsciiRun run{1, first.size()};
    if (length < 0) return run;
    length += qsizetype(first.size());
    for (; next < texts.size() && length <= qsizetype(limit); ++next) {
        const std::string_view text = texts[next];
        if (!text.empty()) {
            const char* end = first.data() + run.bytes;
            if (text.data() != end || (end[-1] == '\r' && text.front() == '\n') ||
                !Utilities::IsASCII(text.data(), text.size()))
                break;
            run.bytes += text.size();
            length += qsizetype(text.size());
        }
        ++run.texts;
    }
    return run;
}

QWidget* WindowOf(const TextWindowRef& handle)
{
    return handle ? handle.controller()->window() : nullptr;
}

void RequireWindows()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        ThrowWithBacktrace(std::logic_error("A text window needs the application's windows, which this process lacks"));
    }
}

// The engine's own text windows (a file viewed as text, a folder's verbose
// listing) are the user's once shown: the engine lets go of its handle as
// soon as the text is in, and a window on screen then stays until the user
// closes it. One never shown (a view that failed) goes with the handle.
void ReleaseEngineTextWindow(TextWindowController* controller)
{
    QWidget* window = controller->window();
    if (QCoreApplication::instance() != nullptr && window != nullptr && window->isVisible()) {
        controller->deleteWhenClosed();
        return;
    }
    delete controller;
}

}  // namespace

void QtTextWindows::Create(TextWindowRef& handle)
{
    RequireWindows();
    handle = TextWindowRef(std::shared_ptr<TextWindowController>(new TextWindowController, ReleaseEngineTextWindow));
}

void QtTextWindows::Open(TextWindowRef& handle, const std::string& title, bool inBackground, bool visible)
{
    try {
        // The windows opened so (the transcript, a server's messages) go
        // with their last handle.
        RequireWindows();
        handle = TextWindowRef(std::make_shared<TextWindowController>());
        SetWindowThingTitle(handle, title);
        QWidget* window = WindowOf(handle);
        if (!inBackground) {
            ShowWindowThing(handle);
        } else if (visible) {
            // Behind the others, and the keys stay where they are.
            const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
            window->setAttribute(Qt::WA_ShowWithoutActivating, true);
            window->lower();
            SetWindowThingVisible(handle, true);
            window->lower();
            window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
        }
    } catch (...) {
        handle = TextWindowRef();
        throw;
    }
}

WindowRef QtTextWindows::Window(const TextWindowRef& handle)
{
    return ToWindowRef(WindowOf(handle));
}

void QtTextWindows::Prune(const TextWindowRef& handle, uint32_t limit, uint32_t keep)
{
    if (handle) handle.controller()->pruneIfLongerThan(limit, keep);
}

void QtTextWindows::Append(const TextWindowRef& handle, const char* bytes, size_t length)
{
    if (!handle) return;
    const std::string text = TextWindowRef::ConvertForAppend(bytes, length, AppendEncodings(), Utilities::encodingUTF8);
    handle.controller()->appendUtf8(text.data(), text.size());
    handle.controller()->changeSelectionAndScrollToEnd();
}

void QtTextWindows::PruneAndAppendEach(const TextWindowRef& handle, uint32_t limit, uint32_t keep,
                                       const std::vector<std::string_view>& texts)
{
    if (!handle) return;
    // The encodings are read once; each text is still decoded on its own,
    // and the scroll to the end waits with the appended text anyway.
    const Utilities::TextEncodingList encodings = AppendEncodings();
    TextWindowController* controller = handle.controller();
    bool appended = false;
    for (size_t index = 0; index < texts.size();) {
        const std::string_view text = texts[index++];
        try {
            controller->pruneIfLongerThan(limit, keep);
            if (text.empty()) continue;
            // ASCII is the same bytes after ConvertForAppend; the rest is decoded.
            if (!Utilities::IsASCII(text.data(), text.size())) {
                const std::string converted =
                    TextWindowRef::ConvertForAppend(text.data(), text.size(), encodings, Utilities::encodingUTF8);
                controller->appendUtf8(converted.data(), converted.size());
                appended = true;
                continue;
            }
            const AsciiRun run = AsciiRunFrom(texts, index, controller->textLength(), limit);
            index += run.texts - 1;
            controller->appendAscii(text.data(), run.bytes);
            appended = true;
        } catch (...) {
            // Reported as a separate call's failure would be; the next texts still go in.
            LogCurrentException();
        }
    }
    if (appended) controller->changeSelectionAndScrollToEnd();
}

void QtTextWindows::ScrollToEnd(const TextWindowRef& handle)
{
    if (handle) handle.controller()->changeSelectionAndScrollToEnd();
}

void QtTextWindows::ScrollToBeginning(const TextWindowRef& handle)
{
    if (handle) handle.controller()->changeSelectionAndScrollToBeginning();
}

void QtTextWindows::SetWindowThingTitle(const TextWindowRef& handle, const std::string& title)
{
    if (QWidget* window = WindowOf(handle)) window->setWindowTitle(QString::fromStdString(title));
}

void QtTextWindows::SetWindowThingVisible(const TextWindowRef& handle, bool visible)
{
    QWidget* window = WindowOf(handle);
    if (window == nullptr || window->isVisible() == visible) return;
    if (visible) {
        // Shown where it is in the window order, without taking the focus.
        const bool wasWithoutActivating = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, wasWithoutActivating);
    } else {
        window->hide();
    }
}

bool QtTextWindows::IsWindowThingVisible(const TextWindowRef& handle)
{
    QWidget* window = WindowOf(handle);
    return window != nullptr && window->isVisible();
}

void QtTextWindows::ShowWindowThing(const TextWindowRef& handle)
{
    if (QWidget* window = WindowOf(handle)) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}
