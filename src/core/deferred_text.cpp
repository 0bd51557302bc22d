/*
 * Keeps a text in a block shared by its copies: a ready text is stored at once, a deferred one is
 * filled in by the first str(). Comparison and streaming read through str(), so they trigger the
 * making too.
 */
#include "core/deferred_text.h"

#include <mutex>
#include <ostream>

struct DeferredText::Shared {
    // Set before the block is shared and never changed afterwards, so str() can test it without a
    // lock.
    std::function<std::string()> make;
    std::once_flag made;
    std::string text;
};

DeferredText::DeferredText() = default;

DeferredText::DeferredText(std::string text) : mShared(std::make_shared<Shared>())
{
    mShared->text = std::move(text);
}

DeferredText::DeferredText(const char* text) : DeferredText(std::string(text)) {}

DeferredText::DeferredText(std::shared_ptr<Shared> shared) : mShared(std::move(shared)) {}

DeferredText DeferredText::Later(std::function<std::string()> make)
{
    auto shared = std::make_shared<Shared>();
    shared->make = std::move(make);
    return DeferredText(std::move(shared));
}

// The reference to a stored text is valid only while some copy holds the block. Other readers wait
// in call_once while `make` runs, so `make` must not read this same text.
const std::string& DeferredText::str() const
{
    static const std::string kEmpty;
    if (!mShared) return kEmpty;
    Shared& shared = *mShared;
    if (shared.make) {
        std::call_once(shared.made, [&shared] { shared.text = shared.make(); });
    }
    return shared.text;
}

bool operator==(const DeferredText& text, const std::string& other)
{
    return text.str() == other;
}

bool operator==(const DeferredText& text, const char* other)
{
    return text.str() == other;
}

std::ostream& operator<<(std::ostream& stream, const DeferredText& text)
{
    return stream << text.str();
}
