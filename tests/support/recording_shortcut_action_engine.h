// A stand-in for what a shortcut list window's commands hand the engine:
// every call is kept as one line of text, in call order, and nothing runs
// unless the test asks for it. The modifier keys, the status of an open,
// the answer to the many-pages question and whether the preview shows are
// the test's to set.
#pragma once

#include "core/error.h"
#include "ui/shortcuts/shortcut_list_actions.h"

#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

// Installs itself on construction and writes the commands it receives as lines in calls, which
// grows until the test clears it. With forward set, ShortcutsCommand, SelectionCommandDlog and
// OpenURL go on to the base class after recording, so whatever the base calls back on this object
// is listed after the call that led to it. The other overrides stop here and answer, where an
// answer is due, from the public fields. IsQuickLookShowing and KeyboardModifiers leave no line.
class RecordingShortcutActionEngine : public ShortcutActionEngine {
public:
    RecordingShortcutActionEngine() { Install(this); }
    // Leaves nullptr installed, whatever was there before this object.
    ~RecordingShortcutActionEngine() override { Install(nullptr); }

    void SelectionCommand(int32_t command, BookmarkWindow*, const ShortcutRows& rows, uint64_t flags, bool ask,
                          std::shared_ptr<const Utilities::ApplicationRef> application) override
    {
        calls.push_back("selection " + std::to_string(command) + " " + Hex(flags) + " rows " + Rows(rows) +
                        (ask ? " ask" : "") + (application ? " application" : ""));
    }
    void ShortcutsCommand(int32_t command, const std::vector<ShortcutPtr>& shortcuts, uint64_t flags) override
    {
        std::string names;
        // Every pointer in the list must be set, since each is dereferenced for its name; names A
        // and B become "A,B".
        for (const ShortcutPtr& shortcut : shortcuts) names += (names.empty() ? "" : ",") + shortcut->GetName();
        calls.push_back("shortcuts " + std::to_string(command) + " " + Hex(flags) + " " + names);
        // The qualified name calls the base version directly; a plain call would come back to this
        // override and recurse.
        if (forward) ShortcutActionEngine::ShortcutsCommand(command, shortcuts, flags);
    }
    void SelectionCommandDlog(int32_t command, BookmarkWindow* window, uint64_t flags, bool ask) override
    {
        calls.push_back("dlog " + std::to_string(command) + " " + Hex(flags) + (ask ? " ask" : ""));
        if (forward) ShortcutActionEngine::SelectionCommandDlog(command, window, flags, ask);
    }
    int32_t OpenCodedURL(const CodedURL& record, bool newWindow) override
    {
        calls.push_back(std::string("open ") + CodedURLLocation(record) + " code " + std::to_string(record.code) +
                        (newWindow ? " new window" : ""));
        return openStatus;
    }
    void NewConnectionWindow(const CodedURL& record) override
    {
        calls.push_back(std::string("new connection ") + CodedURLLocation(record));
    }
    void PutToShortcut(BookmarkWindow*, const ItemAccessSpecConstPtr& spec) override
    {
        calls.push_back("put " + spec->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, false, false));
    }
    void ChooseEditor(BookmarkWindow*, const ShortcutRows& rows) override
    {
        calls.push_back("choose editor rows " + Rows(rows));
    }
    bool IsQuickLookShowing() override { return quickLookShowing; }
    // Leaves quickLookShowing as it is, so IsQuickLookShowing goes on answering true after a close
    // until the test changes the field.
    void CloseQuickLook() override { calls.push_back("close preview"); }
    void OpenURL(const std::string& address) override
    {
        calls.push_back("page " + address);
        if (forward) ShortcutActionEngine::OpenURL(address);
    }
    bool ConfirmOpeningPages(std::size_t count) override
    {
        calls.push_back("confirm " + std::to_string(count) + " pages");
        // The question is recorded whatever the answer, and the default answer is no.
        return confirmPages;
    }
    void SetUpWebViewMapping(QWidget*, RemoteItemSpecPtr location, bool viewAfterwards) override
    {
        calls.push_back("mapping sheet " + location->GetURLString(Utilities::encodingUTF8, false, false) +
                        (viewAfterwards ? " then view" : ""));
    }
    void ReportFailure(BookmarkWindow*) override
    {
        // The bare throw raises the exception now being handled again, to learn its type. This
        // must therefore be called from inside a catch block; with no exception in flight the
        // program would terminate.
        try {
            throw;
        } catch (const NumericError& error) {
            // A NumericError with code -43 gives "alert -43"; anything else gives a bare "alert"
            // and goes no further.
            calls.push_back("alert " + std::to_string(error.GetCode()));
        } catch (...) {
            calls.push_back("alert");
        }
    }
    Qt::KeyboardModifiers KeyboardModifiers() override { return modifiers; }

    std::vector<std::string> calls;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int32_t openStatus = 0;
    bool quickLookShowing = false;
    bool confirmPages = false;
    // The asking step and the pages go on to the engine and the desktop.
    bool forward = false;

private:
    static std::string Hex(uint64_t value)
    {
        char text[24];
        // The cast matches the argument to %llx on platforms where uint64_t is unsigned long.
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        return text;
    }
    static std::string Rows(const ShortcutRows& rows)
    {
        std::string text;
        // Rows 0 and 4 give "0,4" without braces, in the order the container holds them. No rows
        // give empty text, so a selection line then ends in "rows " with its trailing space.
        for (uint32_t row : rows) text += (text.empty() ? "" : ",") + std::to_string(row);
        return text;
    }
};

}  // namespace test_support
