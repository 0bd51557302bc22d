#include "protocol/server_names.h"

#include "core/text_conversion.h"
#include "core/text_encoding_settings.h"
#include "core/throw_with_backtrace.h"
#include "prefs/preferred_encoding_choice.h"
#include "protocol/ascii_server_text.h"

namespace {

// Calls each(component) for the parts of a path between its '/'.
template <class Each>
void ForEachComponent(std::string_view path, Each each)
{
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        each(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return;
        start = slash + 1;
    }
}

}  // namespace

void ServerNames::SetServerUsesUTF8(bool utf8)
{
    mServerUTF8 = utf8;
    mChosen = PreferredEncodingChosen();
}

bool ServerNames::Chosen() const
{
    if (!mChosen) mChosen = PreferredEncodingChosen();
    return *mChosen;
}

Utilities::TextEncoding ServerNames::Encoding() const
{
    if (Chosen()) return Utilities::CurrentPreferredEncoding();
    if (mServerUTF8) return Utilities::encodingUTF8;
    // The folder's own names, else those of the folder listed before.
    const Seen& seen = mListing.Any() ? mListing : mEarlier;
    return seen.other > 0 && seen.utf8 == 0 ? Utilities::CurrentPreferredEncoding() : Utilities::encodingUTF8;
}

bool ServerNames::NamesInUTF8() const
{
    return Encoding() == Utilities::encodingUTF8;
}

void ServerNames::ListingBegins()
{
    if (mListing.Any()) mEarlier = mListing;
    mListing = {};
}

std::string ServerNames::NameFromServer(std::string_view bytes, bool orMacRoman)
{
    if (IsUnconvertedASCII(bytes, Encoding().value())) return std::string(bytes);
    const Utilities::TextEncoding preferred = Utilities::CurrentPreferredEncoding();
    Utilities::TextEncodingList candidates;
    if (!Chosen()) {
        const bool utf8 = Utilities::IsValidUTF8(bytes.data(), bytes.size());
        ++(utf8 ? mListing.utf8 : mListing.other);
        candidates.Add(Utilities::encodingUTF8);
    }
    candidates.Add(preferred);
    if (orMacRoman) candidates.Add(Utilities::encodingMacRoman);
    std::string name =
        Utilities::Transcode<std::string>(bytes.data(), bytes.size(), candidates, Utilities::encodingUTF8);
    // On a server that does not say what it speaks, the encoding of new
    // names follows the folders listed: every name read goes back as its
    // own bytes, whichever encoding the next folder takes.
    bool sameBytes = false;
    if (Chosen() || mServerUTF8) {
        try {
            sameBytes = Encode(name) == bytes;
        } catch (...) {
            // The connection's encoding cannot say it: the listed bytes can.
        }
    }
    if (sameBytes)
        mSentAs.erase(name);
    else
        mSentAs[name] = std::string(bytes);
    return name;
}

std::string ServerNames::PathFromServer(std::string_view bytes, bool orMacRoman)
{
    // A '/' byte is a separator only where no character's bytes can hold
    // one: in UTF-8 and the encodings that keep ASCII as it is.
    if (Chosen() && !AsciiMapsToItself(Encoding().value())) return NameFromServer(bytes, orMacRoman);
    if (Utilities::IsASCII(bytes.data(), bytes.size())) return std::string(bytes);
    std::string path;
    bool first = true;
    ForEachComponent(bytes, [&](std::string_view component) {
        if (!first) path += '/';
        first = false;
        path += NameFromServer(component, orMacRoman);
    });
    return path;
}

std::string ServerNames::TextFromServer(std::string_view bytes) const
{
    if (IsUnconvertedASCII(bytes, Encoding().value())) return std::string(bytes);
    Utilities::TextEncodingList candidates;
    if (!Chosen()) candidates.Add(Utilities::encodingUTF8);
    candidates.Add(Utilities::CurrentPreferredEncoding());
    candidates.Add(Utilities::encodingMacRoman);
    return Utilities::Transcode<std::string>(bytes.data(), bytes.size(), candidates, Utilities::encodingUTF8);
}

std::string ServerNames::Encode(const std::string& utf8) const
{
    if (Encoding() != Utilities::encodingUTF8) {
        try {
            return Utilities::ToPreferredEncoding(utf8);
        } catch (const Utilities::TextEncodingError&) {
            // The folder's names are in the preferred encoding, which lacks
            // a character of this one: unless the user chose that encoding,
            // the name goes as UTF-8, as on a server that speaks it, rather
            // than not at all.
            if (Chosen()) throw;
        }
    }
    // Sent as the user or the listing gave it, in its own normalization form.
    if (!Utilities::IsValidUTF8(utf8.data(), utf8.size()))
        ThrowWithBacktrace(Utilities::TextEncodingError(Utilities::encodingUTF8));
    return utf8;
}

std::string ServerNames::ToServer(const std::string& utf8) const
{
    if (IsUnconvertedASCII(utf8, Encoding().value())) return utf8;
    if (mSentAs.empty()) return Encode(utf8);
    if (const auto whole = mSentAs.find(utf8); whole != mSentAs.end()) return whole->second;
    bool remembered = false;
    ForEachComponent(utf8, [&](std::string_view component) {
        remembered = remembered || mSentAs.count(std::string(component)) != 0;
    });
    if (!remembered) return Encode(utf8);
    std::string bytes;
    bool first = true;
    ForEachComponent(utf8, [&](std::string_view component) {
        if (!first) bytes += '/';
        first = false;
        const std::string text(component);
        const auto found = mSentAs.find(text);
        bytes += found != mSentAs.end() ? found->second : Encode(text);
    });
    return bytes;
}
