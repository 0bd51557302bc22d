/*
 * Hands access specs to the shortcut writers after taking the password out of each one. Pasteboard
 * and address text both wrap the stripped spec in a shortcut with a new identifier, and a location
 * file is that same address text saved to disk. The file is made in a fixed sequence: build the
 * text, create the file, write, close, flush, then finish the replacement. A failure after
 * creation removes the new file before the error is thrown.
 */
#include "model/item_access_writers.h"

#include "core/error.h"
#include "core/memory_handle.h"
#include "core/throw_with_backtrace.h"
#include "system/icon.h"
#include "system/fork.h"
#include "system/fork_io.h"
#include "system/local_files.h"
#include "system/temporary_items.h"

#include <boost/make_shared.hpp>

namespace {

// The shortcuts keep the order of the specs, and an empty list gives an empty result. An empty
// pointer among the specs is a failed assertion.
std::vector<ShortcutForAccessSpec> TemporaryShortcuts(const std::vector<ItemAccessSpecPtr>& specs)
{
    std::vector<ShortcutForAccessSpec> shortcuts;
    shortcuts.reserve(specs.size());
    for (const ItemAccessSpecPtr& spec : specs) {
        if (!spec) AssertionFailed("inSpec", __func__, __FILE__, __LINE__);
        shortcuts.push_back({ItemAccessSpecWithoutPassword(spec), NewShortcutID()});
    }
    return shortcuts;
}

void ThrowIfError(OSErr status)
{
    if (status != 0) ThrowWithBacktrace(OSError(status));
}

// After a failed write: the new file goes, and a file it was to replace stays.
void RemoveUnfinishedFile(const Utilities::FileRef& file)
{
    abandonReplacingFile(file);
    if (Utilities::FileRef::TryMake(file)) Utilities::DeleteObjectRecursively(&file);
}

}  // namespace

ItemAccessSpecPtr ItemAccessSpecWithoutPassword(const ItemAccessSpecPtr& spec)
{
    if (!spec) AssertionFailed("inSpec", __func__, __FILE__, __LINE__);
    const RemoteItemSpecConstPtr location = spec->GetRemoteItemSpec();
    // Without a password the caller gets its own object back, not a copy, so changes made through
    // the result would show in the original.
    if (!location->GetPassword()) return spec;
    // Security options and facts are duplicated so that the copy shares neither with the original.
    // The empty optional stands in the password's place; a new field of the location has to be
    // carried over here as well.
    auto copy = boost::make_shared<RemoteItemSpec>(
        *location->GetProtocol(), location->GetHost(), location->GetPort(), location->GetUser(), std::nullopt,
        location->GetPath(), boost::make_shared<SecurityOptions>(*location->GetSecurityOptions()));
    // The constructor call above takes no facts, so they are set separately.
    copy->SetInfo(boost::make_shared<RemoteItemInfo>(*location->GetInfo()));
    return boost::make_shared<ItemAccessSpec>(copy, spec->GetSessionOptions());
}

PasteboardWriterPtr PasteboardWriterForItemAccessSpec(ItemAccessSpecPtr spec, DragSourceRef dragSource)
{
    // The pasteboard is readable by every program of the session.
    return MakeShortcutPasteboardWriter({ItemAccessSpecWithoutPassword(spec), NewShortcutID()}, dragSource);
}

void URLBufferForItemAccessSpecs(const std::vector<ItemAccessSpecPtr>& specs, bool kindPrefixes,
                                 EIncludeBrackets brackets, Utilities::TextEncoding encoding, bool authenticationLine,
                                 bool preferWebAddress, Handle buffer)
{
    Deprecated::ShortcutsToURLBuffer(TemporaryShortcuts(specs), kindPrefixes, brackets, encoding, authenticationLine,
                                     preferWebAddress, buffer);
}

void WriteLocationFile(const std::vector<ItemAccessSpecPtr>& specs, const Utilities::FileRef& folder,
                       const std::string& name, bool replace, std::optional<Utilities::FileRef>& file)
{
    Utilities::Handle text;
    // The text is complete before any file exists, so an exception while building it leaves
    // nothing on disk to remove.
    URLBufferForItemAccessSpecs(specs, true, includeBrackets_None, Utilities::encodingUTF8, true, false, text.Get());

    std::optional<Utilities::FileRef> made;
    // A failed creation throws directly, without the cleanup below, which dereferences the created
    // file and so may run only once there is one.
    ThrowIfError(createFileWithTypeCreator(folder, name.c_str(), Utilities::MakeFourCharCode("LdRa"),
                                           Utilities::MakeFourCharCode("AURL"), replace, made));
    const auto failIfError = [&](OSErr status) {
        if (status == 0) return;
        RemoveUnfinishedFile(*made);
        ThrowWithBacktrace(OSError(status));
    };
    FSIORefNum fork = 0;
    failIfError(openFork(*made, false, Utilities::fsWrPerm, fork));
    uint64_t count = uint64_t(GetHandleSize(text.Get()));
    // The status is held until the fork is closed. Throwing at once would leave the fork open and
    // delete a file still in use.
    const OSErr written = writeFork(fork, count, *text.Get());
    closeFork(fork);
    failIfError(written);
    failIfError(flushVolumeOf(*made));
    // Only a whole new file takes the old one's place.
    failIfError(finishReplacingFile(*made));
    // Assigned last, so the caller's optional is untouched when any step throws.
    file = made;
}
