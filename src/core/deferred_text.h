// A text made only when someone first reads it, then kept: for texts that
// are set far more often than they are read, such as the description of what
// a window is doing, which only an error message shows. Copies share one
// text, so it is made at most once however many hold it.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

class DeferredText {
public:
    // The empty text.
    DeferredText();
    // A text that is ready now.
    DeferredText(std::string text);  // NOLINT(google-explicit-constructor): a ready text is a text
    DeferredText(const char* text);  // NOLINT(google-explicit-constructor)
    // The text `make` returns, asked for on the first read (on any thread;
    // the first reader makes it). `make` must not throw.
    static DeferredText Later(std::function<std::string()> make);

    const std::string& str() const;
    bool empty() const { return str().empty(); }
    void clear() { *this = DeferredText(); }

private:
    struct Shared;  // none for the empty text
    explicit DeferredText(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> mShared;
};

bool operator==(const DeferredText& text, const std::string& other);
bool operator==(const DeferredText& text, const char* other);
std::ostream& operator<<(std::ostream& stream, const DeferredText& text);
