// The walk over the items of a recursive upload: the chosen items from the
// last back to the first, and depth first inside folders, one item per
// call: a folder start, a file set up for its format, or a folder end.
// Symbolic links to folders are never followed, so a link that points back
// up the tree cannot make the walk go round; a link to a file sends the
// file. The walk opens at most kMaximumWalkDepth folder levels.
#include "core/dates1904.h"
#include "core/exception_logging.h"
#include "core/transcript.h"
#include "model/coded_ffname.h"
#include "prefs/preferences_table.h"
#include "system/apple_double.h"
#include "system/local_files.h"
#include "system/name_extensions.h"
#include "system/text_utilities.h"
#include "system/transfer_names.h"
#include "transfer/format_codes.h"
#include "transfer/upload_folder_iterator.h"
#include "transfer/upload_services.h"
#include "transfer/uploader.h"

#include <system_error>

namespace {

constexpr uint16_t kInvisibleFlag = 0x4000;
constexpr int16_t kErrTooManyFolderLevels = -42;  // tmfoErr: too many open folders
constexpr size_t kLongestRemoteName = 511;

// For a link to a file, ref, catalog and path describe the target, while name stays the link's, so
// the file is uploaded under the name the user sees.
struct WalkItem {
    Utilities::FileRef ref;
    Utilities::CatalogInfo catalog;
    std::string name;
    std::string path;  // the item's path when the walk took it
};

// The Finder flags are bytes 8 and 9, high byte first, so the flag is bit 0x40 of byte 8.
bool IsInvisible(const Utilities::CatalogInfo& catalog)
{
    return ((uint16_t(catalog.finderInfo[8]) << 8 | catalog.finderInfo[9]) & kInvisibleFlag) != 0;
}

// 0 would tell the caller that the walk is finished, so an exception without a status becomes -50.
int16_t StatusOfCurrentException()
{
    const int32_t status = OSStatusFromCurrentException();
    return status == 0 ? int16_t(-50) : static_cast<int16_t>(status);
}

// A file is set up for its format exactly as a single upload is; its name
// is the server's form with the format's extension rules. Its type and fork
// sizes are read once for the whole set-up, its date and data size from the
// status the walk has just read.
int16_t ProduceFile(Uploader& u, const WalkItem& item, CodedFFname& entry, bool& binary, bool& macbinary,
                    std::optional<Utilities::FileRef>& fileOut)
{
    entry.code = DOC_FF_CODE;
    entry.ldate = MacSecondsFromUnixTime(item.catalog.modificationTime);  // as getContentModTime counts
    UploadForkSizes sizes;
    try {
        auto& types = CurrentUploadFileTypes();
        const std::string fileType = types.TypeForLocalFile(item.ref);
        sizes = read_upload_fork_sizes(item.catalog, item.path);
        // The local type picks which of the two formats given to init_upload() applies.
        u.upload_format = types.ConformsTo(fileType, "public.text") ? u.text_files_format : u.other_files_format;
        std::string outgoing;
        if (u.upload_format == AUTOMATIC_FORMAT) {
            outgoing = automatic_upload_type(item.ref, fileType, sizes);
            u.upload_format = static_cast<int16_t>(AbstractTypeToFormatCode(AbstractType(outgoing)));
        } else {
            outgoing = FormatCodeToAbstractType(u.upload_format).GetIdentifier();
        }
        // Taken from the outgoing type and not from the format code, so the automatic and the
        // chosen format go through the same test.
        binary = !types.ConformsTo(outgoing, "public.text");
        macbinary = types.ConformsTo(outgoing, "com.apple.macbinary-archive");
        std::string extension;
        const std::string name = outgoing_upload_name(remoteNameForUpload(item.name, int32_t(u.server_type), u.utf8_names),
                                                      outgoing, fileType, extension);
        strlcpyUTF8(entry.name, name.c_str(), kLongestRemoteName + 1);
        u.file_ref = item.ref;
        u.encoded_size = encoded_upload_size(sizes, u.upload_format, u.text_eol);
        entry.size = u.encoded_size;
    } catch (...) {
        LogCurrentException();
        return StatusOfCurrentException();
    }
    // Set before the checks below, so that the caller can tell which file was refused.
    fileOut = u.file_ref;
    // Tested before the preflight, so a file that breaks a limit is refused without its forks
    // being opened. Sizes that could not be read pass here and leave the error to the preflight.
    if (!fork_sizes_fit_format(sizes, u.upload_format) || !name_fits_format(item.ref, u.upload_format))
        return kErrForkTooLargeForFormat;
    if (const OSErr status = preflight_upload(u); status != 0) return status;
    return 1;
}

// Opens a level without reading it: the new slot stays empty until TakeFolderItem() fills it from
// current_ref, so current_ref must still name this folder at the next call.
void FolderStart(Uploader& u, const WalkItem& item, CodedFFname& entry, bool& folderStart)
{
    entry.code = FOLDER_FF_CODE;
    entry.size = -1;
    entry.ldate = getContentModTime(item.ref);
    strlcpyUTF8(entry.name, remoteNameForUpload(item.name, int32_t(u.server_type), u.utf8_names).c_str(), kLongestRemoteName + 1);
    folderStart = true;
    u.current_ref = item.ref;
    ++u.walk_depth;
    // Keeps the number of slots at walk_depth + 1; the first folder takes the depth from -1 to 0
    // and gets slot 0.
    u.walk_iterators.resize(size_t(u.walk_depth) + 1);
    u.walk_iterators.back().reset();
}

bool IsSymbolicLink(const Utilities::FileRef& item)
{
    std::error_code error;
    // symlink_status() looks at the link itself and not at its target. An item whose status cannot
    // be read counts as no link.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(item.GetPath(), error));
}

void NoteLinkNotFollowed(const Utilities::FileRef& link)
{
    tprintf("%s is a link to a folder or to nothing and is not uploaded\n", link.GetPath().c_str());
}

// The item a link stands for: a file through any chain of links; nothing
// for a link to a folder, a missing target or a loop.
std::optional<Utilities::FileRef> LinkTarget(const Utilities::FileRef& folder, const std::string& name)
{
    Utilities::FileRef target(folder, name, true);
    // Still a link after resolving means that the target is missing or the chain is a loop.
    if (IsSymbolicLink(target)) return std::nullopt;
    if (target.GetCatalogInfo().isFolder) return std::nullopt;
    return target;
}

// Returns 1 with an item, 0 when the list is used up, or an error. Links that cannot be sent and
// invisible items are passed over inside the loop, so they do not cost the caller a step.
int16_t TakeTopLevelItem(Uploader& u, CodedFFname& entry, bool& folderStart, bool& binary, bool& macbinary,
                         std::optional<Utilities::FileRef>& fileOut)
{
    u.current_ref.reset();
    std::optional<WalkItem> item;
    while (!item && !u.item_refs.empty()) {
        Utilities::FileRef ref = u.item_refs.back();
        // Removed before it is examined, so an item that fails is not met again by the next call.
        u.item_refs.pop_back();
        try {
            // Read before ref is replaced by the link's target, which may have another name.
            const std::string name = ref.GetName();
            if (IsSymbolicLink(ref)) {
                std::optional<Utilities::FileRef> target = LinkTarget(ref.GetParent(), name);
                if (!target) {
                    NoteLinkNotFollowed(ref);
                    continue;
                }
                ref = *target;
            }
            WalkItem candidate{ref, ref.GetCatalogInfo(), name, ref.GetPath()};
            if (!IsInvisible(candidate.catalog)) item = std::move(candidate);
        } catch (...) {
            LogCurrentException();
            return StatusOfCurrentException();
        }
    }
    if (!item) return 0;
    entry.SetName(item->name.c_str());
    u.current_ref = item->ref;
    if (item->catalog.isFolder) {
        u.file_ref = item->ref;
        // A top-level folder starts a fresh stack, and FolderStart() makes it level 0.
        u.walk_depth = -1;
        u.walk_iterators.clear();
        FolderStart(u, *item, entry, folderStart);
        return 1;
    }
    return ProduceFile(u, *item, entry, binary, macbinary, fileOut);
}

bool IsSkippedInFolder(const Utilities::FileRef& folder, const std::string& name)
{
    // Skipped whatever the preference for dot files says.
    if (name == ".DS_Store") return true;
    if (name.starts_with('.') && DontUploadDotFiles.Get()) return true;
    // Our own sidecars carry their neighbour's resource fork, which goes with it.
    if (name.starts_with("._") && name.size() > 2 && folder.TryGetChild(name.substr(2)) &&
        Utilities::IsAppleDoubleFile(folder.GetPath() + "/" + name))
        return true;
    return false;
}

int16_t TakeFolderItem(Uploader& u, CodedFFname& entry, bool& folderStart, bool& binary, bool& macbinary,
                       std::optional<Utilities::FileRef>& fileOut)
{
    // A reference into the vector: FolderStart() may move the slots and pop_back() destroys this
    // one, so level must not be used after either.
    auto& level = u.walk_iterators[size_t(u.walk_depth)];
    if (!level) level = std::make_unique<UploadFolderIterator>(*u.current_ref);
    for (;;) {
        std::optional<WalkItem> item;
        const std::optional<std::string> name = level->Next();
        if (!name) break;
        try {
            const Utilities::FileRef& folder = level->Folder();
            if (IsSkippedInFolder(folder, *name)) continue;
            // Names the entry itself, even if it is a link; LinkTarget() resolves it below when
            // needed.
            Utilities::FileRef ref(folder, *name, false);
            std::string path = level->EntryPath();
            if (level->EntryIsSymbolicLink()) {
                std::optional<Utilities::FileRef> target = LinkTarget(folder, *name);
                if (!target) {
                    NoteLinkNotFollowed(ref);
                    continue;
                }
                ref = *target;
                // The listing's path is the link's, but the fork sizes must be read from the
                // target.
                path = ref.GetPath();
            }
            item = WalkItem{ref, ref.GetCatalogInfo(), *name, std::move(path)};
            if (IsInvisible(item->catalog)) continue;
        } catch (...) {
            LogCurrentException();
            // The listing has already moved on to this entry, so another call continues with the
            // one after it.
            return StatusOfCurrentException();
        }
        entry.SetName(item->name.c_str());
        if (item->catalog.isFolder) {
            // Level 0 is the top-level folder, so the deepest level allowed is kMaximumWalkDepth -
            // 1. The refused folder is not opened and the depth is unchanged, so another call goes
            // on with its next sibling.
            if (u.walk_depth + 1 >= kMaximumWalkDepth) {
                tprintf("%s lies more than %d folders deep and is not uploaded\n", item->ref.GetPath().c_str(),
                        kMaximumWalkDepth);
                return kErrTooManyFolderLevels;
            }
            FolderStart(u, *item, entry, folderStart);
            return 1;
        }
        u.current_ref = item->ref;
        return ProduceFile(u, *item, entry, binary, macbinary, fileOut);
    }
    // The folder has ended.
    entry.code = FOLDER_FF_CODE;
    folderStart = false;
    // Both references are taken from the level before it is removed, because it owns the folder
    // they are copied from.
    u.current_ref = level->Folder();
    u.folder_ref = level->Folder();
    u.walk_iterators.pop_back();
    // Goes down together with the slot. Ending the top-level folder gives -1, which sends the next
    // call back to the list of chosen items.
    --u.walk_depth;
    return 1;
}

// A code that is neither file nor folder matches an item of either kind.
bool FindInFolder(const Utilities::FileRef& folder, const std::string& name, int16_t code)
{
    if (code == DOC_FF_CODE) return findFile(folder, name.c_str(), nullptr);
    if (code == FOLDER_FF_CODE) return findSubfolder(folder, name.c_str(), nullptr);
    return findSubfolder(folder, name.c_str(), nullptr) || findFile(folder, name.c_str(), nullptr);
}

}  // namespace

UploadFolderIterator::UploadFolderIterator(const Utilities::FileRef& folder) : mFolder(folder)
{
    std::error_code error;
    mIterator = std::filesystem::directory_iterator(folder.GetPath(), error);
}

bool UploadFolderIterator::EntryIsSymbolicLink() const
{
    // Needs an entry from Next(), as the end of the listing has none to ask. An error counts as no
    // link.
    std::error_code error;
    return mIterator->is_symlink(error);
}

std::optional<std::string> UploadFolderIterator::Next()
{
    std::error_code error;
    // The constructor already stands on the first entry, so the first call must not advance or
    // that entry would be lost. Moving on only at the next call keeps the iterator on the entry
    // given last, which EntryPath() and EntryIsSymbolicLink() rely on. An end iterator must not be
    // incremented.
    if (!mFirst && mIterator != std::filesystem::directory_iterator()) mIterator.increment(error);
    mFirst = false;
    if (error || mIterator == std::filesystem::directory_iterator()) {
        // An error ends the listing for good: later calls find the end iterator and give nothing
        // again.
        mIterator = std::filesystem::directory_iterator();
        return std::nullopt;
    }
    return mIterator->path().filename().string();
}

// One step of the walk: 1 with an item, 0 when no item is left, otherwise an error. All of its
// progress is kept in the record, in item_refs, walk_depth, walk_iterators and current_ref, so
// these must not be changed between calls.
int16_t enumerate_upload_items(Uploader& u, CodedFFname& entry, bool& folderStart, bool& binary, bool& macbinary,
                               bool& storeUnique, std::optional<Utilities::FileRef>& file)
{
    u.upload_state = 0;
    storeUnique = u.store_unique;
    folderStart = false;
    if (u.walk_depth < 0) return TakeTopLevelItem(u, entry, folderStart, binary, macbinary, file);
    return TakeFolderItem(u, entry, folderStart, binary, macbinary, file);
}

// Without a folder_ref there is nowhere to look and the answer is false. The server's name is
// first turned into its local form, since that is what the folder would hold.
bool has_local_counterpart(const Uploader& u, const CodedFFname& entry, uint32_t serverType)
{
    if (!u.folder_ref) return false;
    char name[256];
    strlcpyUTF8(name, entry.name, sizeof name);
    makeLocalNameInPlace(name, sizeof name, int32_t(serverType));
    if (FindInFolder(*u.folder_ref, name, entry.code)) return true;
    // The extension may have been added for the upload, so "Photo.bin" is looked for as it is and
    // then as "Photo".
    if (Utilities::GetNameExtension(name) != "bin") return false;
    return FindInFolder(*u.folder_ref, Utilities::RemoveNameExtension(name), entry.code);
}
