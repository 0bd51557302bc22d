/*
 * Describes an application by its file and the desktop entry read from that file, and finds one
 * again from partial knowledge. ApplicationRef takes its creator code once, when made, and reads
 * name, identifier and bundle on demand, keeping what it found. LazyApplicationRef holds either an
 * application or the criteria for one, and Resolve passes those criteria to FindApplication. The
 * file can vanish at any time, so existence is asked anew rather than remembered.
 */
#include "system/application_ref.h"

#include "core/assertion.h"
#include "core/text_conversion.h"
#include "platform/desktop_apps.h"
#include "system/application_lookup.h"

#include <exception>

namespace Utilities {

namespace {

constexpr const char* kVersionKey = "CFBundleShortVersionString";

// The entry's "X-Ludra-Creator": four characters of Mac Roman, else no code.
OSType CreatorOfEntry(const std::string& text)
{
    if (text.empty()) return 0;
    try {
        unsigned char buffer[256] = {};
        StringToPascalString(text, buffer, sizeof buffer);
        UTF8ToMacRomanInPlace(buffer, sizeof buffer);
        // The first byte of a Pascal string is its length, here counted after conversion to Mac
        // Roman: "Café" is five bytes in UTF-8 but four here, so it passes.
        if (buffer[0] != 4) return 0;
    } catch (const std::exception&) {
        // Text that cannot be converted counts as no code, so a bad entry does not stop the
        // ApplicationRef from being made.
        return 0;
    }
    return FourCharCodeFromString(text);
}

}  // namespace

ApplicationRef::ApplicationRef(FileRef file) : mFile(std::move(file))
{
    if (!Exists()) AssertionFailed("this->is_initialized()", __func__, __FILE__, __LINE__);
    // Once the file has an entry, the entry alone decides: without a usable code there the creator
    // is 0, and the file's own creator is not asked.
    if (auto entry = platform::DesktopAppFromFile(mFile.GetPath())) {
        mCreator = CreatorOfEntry(entry->creator);
    } else {
        mCreator = mFile.GetCreator();
    }
}

bool ApplicationRef::Exists() const
{
    return FileRef::TryMake(mFile).has_value();
}

std::string ApplicationRef::GetName() const
{
    // A name once read is still returned after the file has gone; the empty name of a missing file
    // is not kept.
    if (mName) return *mName;
    if (!Exists()) return {};
    if (ApplicationBundle bundle = GetBundle()) {
        mName = bundle->name;
    } else {
        mName = mFile.GetDisplayName();
    }
    return *mName;
}

// The name stands in wherever no version can be had: a missing file, no entry, or a version key
// that is absent or not a string.
std::string ApplicationRef::GetVersion() const
{
    if (!Exists()) return GetName();
    // A program without a desktop entry has no version of its own to read:
    // Linux programs carry no version resource.
    if (GetBundle()) {
        if (auto dictionary = GetInfoDictionary()) {
            if (auto version = platform::As<platform::String>(dictionary->find(kVersionKey))) return version->utf8();
        }
    }
    return GetName();
}

std::string ApplicationRef::GetBundleIdentifier() const
{
    if (mBundleIdentifier) return *mBundleIdentifier;
    if (!Exists()) return {};
    ApplicationBundle bundle = GetBundle();
    // An empty identifier is not stored, so the next call looks again.
    if (!bundle || bundle->id.empty()) return {};
    mBundleIdentifier = bundle->id;
    return *mBundleIdentifier;
}

ApplicationBundle ApplicationRef::GetBundle() const
{
    // Only a found entry is kept. Without one, each call reads the file again and returns null.
    if (mBundle) return mBundle;
    if (auto entry = platform::DesktopAppFromFile(mFile.GetPath())) {
        mBundle = std::make_shared<const platform::DesktopApp>(std::move(*entry));
    }
    return mBundle;
}

platform::DictionaryRef ApplicationRef::GetInfoDictionary() const
{
    if (!Exists()) return nullptr;
    ApplicationBundle bundle = GetBundle();
    // Another program's file is only read: nothing is ever added to it.
    if (!bundle) return nullptr;
    platform::DictionaryBuilder builder;
    for (const auto& [key, value] : bundle->keys) {
        if (auto text = platform::MakeString(value)) builder.set(key, text);
    }
    if (!bundle->id.empty()) builder.set("CFBundleIdentifier", platform::MakeString(bundle->id));
    builder.set("CFBundleName", platform::MakeString(bundle->name));
    return builder.build();
}

bool ApplicationRef::IsSameApplication(const ApplicationRef& other) const
{
    // Equal creator codes settle it, but different ones do not rule it out: the identifiers are
    // compared next. Code 0 means unknown, and two unknowns must not match.
    if (mCreator != 0 && mCreator == other.mCreator) return true;
    const std::string identifier = GetBundleIdentifier();
    if (identifier.empty()) return false;
    return identifier == other.GetBundleIdentifier();
}

LazyApplicationRef::LazyApplicationRef(OSType creator)
{
    if (creator != 0) mCreator = creator;
}

LazyApplicationRef::LazyApplicationRef(OSType creator, const std::optional<std::string>& bundleIdentifier,
                                       const std::optional<std::string>& name)
    : mName(name), mBundleIdentifier(bundleIdentifier)
{
    if (creator != 0) mCreator = creator;
}

LazyApplicationRef::LazyApplicationRef(const FileRef& file) : mApplication(ApplicationRef(file)) {}

LazyApplicationRef::LazyApplicationRef(const ApplicationRef& application) : mApplication(application) {}

std::optional<OSType> LazyApplicationRef::GetCreator()
{
    // An application without a creator code leaves the one given earlier in place, unlike the
    // identifier and name below, which the application's answer replaces even when empty.
    if (mApplication && mApplication->GetCreator() != 0) mCreator = mApplication->GetCreator();
    return mCreator;
}

std::optional<std::string> LazyApplicationRef::GetBundleIdentifier()
{
    if (mApplication) mBundleIdentifier = mApplication->GetBundleIdentifier();
    return mBundleIdentifier;
}

std::optional<std::string> LazyApplicationRef::GetName()
{
    if (mApplication) mName = mApplication->GetName();
    return mName;
}

std::optional<ApplicationRef> LazyApplicationRef::Resolve()
{
    // An application whose file still exists is returned without a new search. Otherwise it is
    // dropped and sought by the criteria held, which include what the getters last copied from it.
    if (mApplication && FileRef::TryMake(mApplication->GetFile())) return mApplication;
    mApplication.reset();
    mApplication = FindApplication(mCreator.value_or(0), mBundleIdentifier, mName);
    return mApplication;
}

}  // namespace Utilities
