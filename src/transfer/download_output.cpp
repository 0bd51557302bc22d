#include "transfer/download_output.h"

#include "core/exception_logging.h"
#include "core/finder_info.h"
#include "core/text_conversion.h"
#include "platform/xattr.h"
#include "prefs/preferences_table.h"
#include "system/binding.h"
#include "system/fork.h"
#include "system/local_files.h"
#include "system/name_extensions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace download_output {

namespace {

// The fields of one output file. The stored block is packed: its 32-bit
// fork number is read and written by value, never through a reference.
struct SlotFields {
    Downloader& d;
    Slot slot;
    std::optional<Utilities::FileRef>& file;
    uint16_t& staged;
    char* stage;
    uint8_t& dataFork;

    int32_t Fork() const { return slot == Slot::Main ? d.out_fork : d.binhex_fork; }
    void SetFork(int32_t fork)
    {
        if (slot == Slot::Main)
            d.out_fork = fork;
        else
            d.binhex_fork = fork;
    }
};

SlotFields Fields(Downloader& d, Slot slot)
{
    if (slot == Slot::Main) return {d, slot, d.out_file, d.out_staged, d.out_stage, d.out_data_fork};
    return {d, slot, d.binhex_file, d.binhex_staged, d.binhex_stage, d.binhex_data_fork};
}

// Cuts a UTF-8 text to at most max bytes without splitting a character.
std::string CutUTF8(std::string text, size_t max)
{
    if (text.size() <= max) return text;
    size_t end = max;
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// The name made safe as one component of a local path; empty when refused.
std::string SafeLocalName(std::string name)
{
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return {};
    }
    std::replace(name.begin(), name.end(), '/', ':');
    name = CutUTF8(std::move(name), 255);
    if (name.empty() || name == "." || name == "..") return {};
    return name;
}

}  // namespace

uint32_t ReadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t ReadBE16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

std::string NameFromStream(const uint8_t* bytes, size_t length, size_t maxBytes)
{
    length = std::min(length, maxBytes);
    if (std::memchr(bytes, 0, length) != nullptr) return {};
    return SafeLocalName(Utilities::FromMacRoman(std::string(reinterpret_cast<const char*>(bytes), length)));
}

OSErr CreateFile(Downloader& d, Slot slot, const std::string& streamName, bool fromStream)
{
    SlotFields f = Fields(d, slot);
    if (!d.dest_folder) return -35;  // nsvErr: no folder to create it in
    std::string name = fromStream ? streamName : std::string();
    if (name.empty()) {
        name = SafeLocalName(std::string(d.file_name, strnlen(d.file_name, sizeof d.file_name)));
        if (name.empty()) name = "untitled";
    }
    // Only the name the user asked for may replace a file; a name that the
    // stream carries gets a free name instead.
    const bool replace = d.replace && !fromStream;
    std::optional<Utilities::FileRef> made;
    if (OSErr error = createFileWithTypeCreator(*d.dest_folder, name.c_str(), kPartialFileCreator, kPartialFileType,
                                                replace, made);
        error != 0)
        return error;
    f.file = made;
    if (QuarantineDownloads.Get()) {
        try {
            Utilities::SetQuarantineAttributes(*made, std::nullopt, std::nullopt);
        } catch (...) {
            LogCurrentException();
            return static_cast<OSErr>(OSStatusFromCurrentException());
        }
    }
    return 0;
}

OSErr OpenFork(Downloader& d, Slot slot, bool dataFork)
{
    SlotFields f = Fields(d, slot);
    if (!f.file) return -43;
    FSIORefNum ref = 0;
    if (OSErr error = openFork(*f.file, !dataFork, Utilities::fsWrPerm, ref); error != 0) return error;
    f.SetFork(ref);
    f.staged = 0;
    f.dataFork = dataFork ? 1 : 0;
    return 0;
}

OSErr Write(Downloader& d, Slot slot, const void* bytes, int64_t length)
{
    SlotFields f = Fields(d, slot);
    if (f.Fork() == 0) return -51;  // rfNumErr
    if (length <= 0) return 0;
    uint64_t count = static_cast<uint64_t>(length);
    const OSErr error =
        writeForkBuffered(static_cast<FSIORefNum>(f.Fork()), f.staged, f.stage, count, bytes, false);
    d.bytes_written += static_cast<int64_t>(count);
    return error;
}

OSErr CloseFork(Downloader& d, Slot slot)
{
    SlotFields f = Fields(d, slot);
    const auto fork = static_cast<FSIORefNum>(f.Fork());
    if (fork == 0) return 0;
    uint64_t count = 0;
    OSErr error = writeForkBuffered(fork, f.staged, f.stage, count, nullptr, true);
    const OSErr closeError = closeFork(fork);
    f.SetFork(0);
    f.staged = 0;
    return error != 0 ? error : closeError;
}

OSErr SwitchToResourceFork(Downloader& d, Slot slot)
{
    if (OSErr error = CloseFork(d, slot); error != 0) return error;
    return OpenFork(d, slot, false);
}

void CleanFinderFlags(uint8_t* finderInfo)
{
    uint16_t flags = ReadBE16(finderInfo + 8);
    flags &= static_cast<uint16_t>(~(0x0001 | 0x0100 | 0x0200));
    finderInfo[8] = static_cast<uint8_t>(flags >> 8);
    finderInfo[9] = static_cast<uint8_t>(flags);
}

// No flush to disk here: a file that replaces another was flushed before
// it took the old one's place (finishReplacingFile), and a new file that a
// crash leaves incomplete loses nothing that was ever whole. Flushing each
// new file and its folder would cost more than the transfer of a small file.
void RefreshFolderOf(const Utilities::FileRef& file)
{
    touchParentFolder(file);
    forceFinderUpdate(file);
}

OSErr FinishDecodedFile(Downloader& d, Slot slot, const FinalInfo& info, FinishedFiles& finished,
                        uint32_t donePhase)
{
    SlotFields f = Fields(d, slot);
    if (!f.file) return -43;
    const Utilities::FileRef file = *f.file;
    FinderInfoBytes finder{};
    std::copy(info.finderInfo.begin(), info.finderInfo.end(), finder.begin());
    CleanFinderFlags(finder.data());
    if (int32_t error = SetFileFinderInfo(file.GetPath(), finder); error != 0) return static_cast<OSErr>(error);
    if (info.extendedFinderInfo) {
        std::string attribute;
        platform::ReadExtendedAttribute(file.GetPath(), kFinderInfoAttribute, attribute);
        attribute.resize(32, '\0');
        attribute.replace(16, 16, reinterpret_cast<const char*>(info.extendedFinderInfo), 16);
        platform::WriteExtendedAttribute(file.GetPath(), kFinderInfoAttribute, attribute);
    }
    const uint32_t date = info.modifyDate != 0 ? info.modifyDate : info.createDate;
    if (date != 0 && !DontPreserveDates.Get()) setItemDates(file, date);
    if (!info.comment.empty()) setFinderComment(file, info.comment.c_str());
    Utilities::FileRef placed = file;
    if (OSErr error = finishReplacingFile(placed); error != 0) return error;
    f.file = placed;
    RefreshFolderOf(placed);
    CurrentDownloadGlue().PostProcess({placed, std::nullopt, d.decode != 0, false}, finished);
    d.decoding = 0;
    d.phase = donePhase;
    return 0;
}

bool IsRunnableFile(const Utilities::FileRef& file)
{
    std::string extension = Utilities::GetNameExtension(file.GetName());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const kRunnable[] = {"desktop", "appimage", "sh", "bash", "csh", "zsh", "ksh",
                                            "py",      "pl",       "rb", "run",  "command"};
    for (const char* runnable : kRunnable)
        if (extension == runnable) return true;
    // Scripts and binaries are known by their first bytes whatever their name.
    try {
        Utilities::Fork fork(Utilities::fsRdPerm, false, file);
        if (fork.Size() < 4) return false;
        char head[4];
        fork.Read(head, sizeof head);
        return (head[0] == '#' && head[1] == '!') || std::memcmp(head, "\x7f" "ELF", 4) == 0;
    } catch (...) {
        LogCurrentException();
        return true;  // unreadable: never launch it
    }
}

}  // namespace download_output
