// Applications on the local disk. An application is a desktop entry (its
// .desktop file), which plays the part of a bundle: its desktop-file id is
// the bundle identifier, Name= the display name, and its keys the
// information dictionary. Any other file (a program without an entry) is an
// application that is not a bundle.
//
// ApplicationRef is one application: its file, its creator code, and what
// is found out about it on demand, each computed at most once while the
// file is there. LazyApplicationRef is an application known only by what a
// setting says of it (creator code, bundle identifier, name) until Resolve
// finds it.
#pragma once

#include "platform/value.h"
#include "system/file_ref.h"

#include <optional>

#include <memory>
#include <string>

namespace platform {
struct DesktopApp;
}

namespace Utilities {

// The bundle of an application: its parsed desktop entry.
using ApplicationBundle = std::shared_ptr<const platform::DesktopApp>;

class ApplicationRef {
public:
    // The file must exist (a failed assertion "this->is_initialized()"
    // otherwise). The creator code is the entry's "X-Ludra-Creator" key, or
    // for a file without an entry the creator of its Finder information.
    explicit ApplicationRef(FileRef file);

    const FileRef& GetFile() const { return mFile; }
    OSType GetCreator() const { return mCreator; }
    // The display name; "" (not remembered) when the file is gone.
    std::string GetName() const;
    // The bundle's "CFBundleShortVersionString"; else the display name.
    // Never remembered.
    std::string GetVersion() const;
    // The desktop-file id; "" (not remembered) when the file is gone or
    // has no id that leads to it.
    std::string GetBundleIdentifier() const;
    // The desktop entry; null (not remembered, so the next call tries
    // again) for a file that is not one.
    ApplicationBundle GetBundle() const;
    // The entry's keys, with its id under "CFBundleIdentifier" and its name
    // under "CFBundleName"; null when the file is gone or is no entry. The
    // file is only ever read.
    platform::DictionaryRef GetInfoDictionary() const;

    // The same creator code (not 0), or else the same non-empty bundle
    // identifier, byte for byte.
    bool IsSameApplication(const ApplicationRef& other) const;

private:
    bool Exists() const;

    FileRef mFile;
    mutable std::optional<std::string> mName;
    OSType mCreator = 0;
    mutable std::optional<std::string> mBundleIdentifier;
    mutable ApplicationBundle mBundle;
};

class LazyApplicationRef {
public:
    // A creator code of 0 is no creator code.
    explicit LazyApplicationRef(OSType creator);
    LazyApplicationRef(OSType creator, const std::optional<std::string>& bundleIdentifier,
                       const std::optional<std::string>& name);
    explicit LazyApplicationRef(const FileRef& file);
    explicit LazyApplicationRef(const ApplicationRef& application);

    // What the held application reports (a creator code only when not 0),
    // or else what the reference was made with.
    std::optional<OSType> GetCreator();
    std::optional<std::string> GetBundleIdentifier();
    std::optional<std::string> GetName();

    // The held application while its file exists; otherwise the one that
    // FindApplication finds now by creator code, bundle identifier and name
    // (kept), or nothing (and the next call searches again).
    std::optional<ApplicationRef> Resolve();

private:
    std::optional<ApplicationRef> mApplication;
    std::optional<std::string> mName;
    std::optional<OSType> mCreator;
    std::optional<std::string> mBundleIdentifier;
};

}  // namespace Utilities
