// Text windows as the code below the windowing library holds them: a plain
// window with one scrolling text view that shows a growing log (the
// transcript above all). A TextWindowRef is a handle on the window's
// controller; copies share it. The transcript and the engine call the plain
// functions below; they reach the TextWindows object installed at start-up
// (core/service_slot.h): the Qt library's, or a test's in-memory windows.
// While none is installed there are no windows: Create and Open leave the
// handle empty, and every operation on an empty handle does nothing.
// A handle belongs to the text windows that made it: once others are
// installed (or none), it holds no window for any call, so its holder opens
// a new one from the windows installed now, or drops it.
//
// Use: TextWindowRef::Open(handle, title, inBackground, visible) once, then
// Prune and Append for each addition; SetWindowThingVisible to show or hide.
#pragma once

#include "core/rect.h"
#include "core/services_alerts.h"
#include "core/text_encoding.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The windowing library's controller of one text window.
class TextWindowController;
class TextWindows;

class TextWindowRef {
public:
    TextWindowRef() = default;  // holds no window
    // A handle on a window of the text windows installed now.
    explicit TextWindowRef(std::shared_ptr<TextWindowController> controller);
    // Opens a window with the title, shown (in front unless inBackground),
    // as a server's messages window is. The window keeps its own frame:
    // callers pass their window-frame setting and true for the flag, which
    // this does not use.
    TextWindowRef(const char* title, const Rect& /*frame*/, bool /*flag*/, bool inBackground)
    {
        Open(*this, title != nullptr ? std::string(title) : std::string(), inBackground, true);
    }

    // Makes a controller (window hidden) and stores it in the handle. Its
    // window, when on screen as the last handle goes, stays there until the
    // user closes it.
    static void Create(TextWindowRef& handle);
    // As Create, but the window goes with the last handle; then set the
    // title; then: not in background: the window is
    // shown in front; in background and visible: put behind all others and
    // made visible; in background and not visible: left hidden. A failing
    // step leaves the handle empty and passes the failure on.
    static void Open(TextWindowRef& handle, const std::string& title, bool inBackground, bool visible);

    static WindowRef Window(const TextWindowRef& handle);
    // When the text is longer than limit characters, cuts whole lines from
    // its front so that it starts with the first line that begins within the
    // last keep characters; nothing when no line begins there.
    static void Prune(const TextWindowRef& handle, uint32_t limit, uint32_t keep);
    // Decodes the bytes (ConvertForAppend with UTF-8, the "PreferredEncoding"
    // setting, then Mac Roman), appends them in the window's fixed style and
    // scrolls to the end. Carriage returns, line feeds and their pairs are
    // line ends.
    static void Append(const TextWindowRef& handle, const char* bytes, size_t length);
    // For each text in order: Prune with limit and keep, then Append (an
    // empty text appends nothing), as that many calls would; the window's
    // work common to them is done once.
    static void PruneAndAppendEach(const TextWindowRef& handle, uint32_t limit, uint32_t keep,
                                   const std::vector<std::string_view>& texts);
    // The bytes decoded with the first encoding of the list that accepts
    // them, normalized, in the target encoding; throws TextEncodingError when
    // none does.
    static std::string ConvertForAppend(const char* bytes, size_t length, const Utilities::TextEncodingList& encodings,
                                        Utilities::TextEncoding targetEncoding);
    static void ScrollToEnd(const TextWindowRef& handle);
    static void ScrollToBeginning(const TextWindowRef& handle);

    // Whether the handle holds a window, made by the text windows that are
    // installed now.
    explicit operator bool() const;
    // The window's controller; nullptr when the handle holds none.
    TextWindowController* controller() const;

private:
    std::shared_ptr<TextWindowController> mController;
    std::shared_ptr<TextWindows> mMaker;  // the text windows that made it
};

// The window-thing operations on a text window's handle.
void SetWindowThingTitle(const TextWindowRef& handle, const std::string& title);
// Shows or hides the window without bringing it to the front.
void SetWindowThingVisible(const TextWindowRef& handle, bool visible);
bool IsWindowThingVisible(const TextWindowRef& handle);
// Shows the window in front.
void ShowWindowThing(const TextWindowRef& handle);

// What the library that owns the windows provides: each operation above but
// ConvertForAppend, which is the core's own.
class TextWindows {
public:
    virtual ~TextWindows() = default;
    virtual void Create(TextWindowRef& handle) = 0;
    virtual void Open(TextWindowRef& handle, const std::string& title, bool inBackground, bool visible) = 0;
    virtual WindowRef Window(const TextWindowRef& handle) = 0;
    virtual void Prune(const TextWindowRef& handle, uint32_t limit, uint32_t keep) = 0;
    virtual void Append(const TextWindowRef& handle, const char* bytes, size_t length) = 0;
    // Prune and Append for each text in turn, unless the windows do it faster.
    virtual void PruneAndAppendEach(const TextWindowRef& handle, uint32_t limit, uint32_t keep,
                                    const std::vector<std::string_view>& texts);
    virtual void ScrollToEnd(const TextWindowRef& handle) = 0;
    virtual void ScrollToBeginning(const TextWindowRef& handle) = 0;
    virtual void SetWindowThingTitle(const TextWindowRef& handle, const std::string& title) = 0;
    virtual void SetWindowThingVisible(const TextWindowRef& handle, bool visible) = 0;
    virtual bool IsWindowThingVisible(const TextWindowRef& handle) = 0;
    virtual void ShowWindowThing(const TextWindowRef& handle) = 0;
};

// The text windows every call above reaches; nullptr puts the quiet default
// (no windows) back.
void InstallTextWindows(std::shared_ptr<TextWindows> windows);
