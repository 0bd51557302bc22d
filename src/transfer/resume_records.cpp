/*
 * Keeps the in-memory list of resumable downloads in step with a dictionary in the user defaults.
 * LoadResumeRecords fills the list from the store, and UpdateResumeRecord replaces a file's entry
 * in both, using RemoveResumeRecord for the old one. Records are matched to files by their partial
 * file and to dictionary entries by record_key. Changes to the store read the whole dictionary,
 * alter a builder's copy and write it back. The list is handled without a lock.
 */
#include "transfer/resume_records.h"

#include "core/exception_logging.h"
#include "core/finder_info.h"
#include "platform/ticks.h"
#include "platform/user_defaults.h"
#include "system/fork_io.h"
#include "system/local_files.h"
#include "transfer/resume_window_services.h"
#include "transfer/stored_aliases.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr char kRecordTag[4] = {'6', 'T', 'S', 'R'};
constexpr uint32_t kRecordLength = 232;

std::vector<RestartInfoPtr>& List()
{
    static std::vector<RestartInfoPtr> records;
    return records;
}

platform::UserDefaults& Defaults()
{
    return platform::UserDefaults::Domain(platform::kApplicationDomain);
}

platform::DictionaryRef StoredDictionary()
{
    return platform::As<platform::Dictionary>(Defaults().copyValue(kResumeDownloadRecordsKey));
}

// Failures of the preference system while writing are not reported.
void Store(const platform::DictionaryRef& dictionary)
{
    Defaults().setValue(kResumeDownloadRecordsKey, dictionary);
    Defaults().synchronize();
}

// A key text as the signed 16-bit number it names; raises for any other text.
int16_t KeyFromText(const std::string& text)
{
    // stol raises by itself when no number is found or it does not fit a long. The test on end
    // rejects trailing text such as "12x", the limits a number such as 40000.
    size_t end = 0;
    const long value = std::stol(text, &end, 10);
    if (end != text.size() || value < std::numeric_limits<int16_t>::min() ||
        value > std::numeric_limits<int16_t>::max())
        throw std::out_of_range("resume record key " + text);
    return static_cast<int16_t>(value);
}

// Whether the record's partial file is still what the record says it left.
bool PartialFileIsIntact(const RestartInfo& record)
{
    if (!record.partial_file) return false;
    uint64_t data = 0, rsrc = 0;
    if (getForkSizes(*record.partial_file, data, rsrc) != 0) return false;
    // The forks may be longer than recorded, since the download may have gone on after the record
    // was made, but not shorter: for 1000 recorded bytes 1200 pass and 900 fail.
    if (int64_t(data) < record.data_fork_length || int64_t(rsrc) < record.rsrc_fork_length) return false;
    uint32_t type = 0, creator = 0;
    return ReadFileTypeAndCreator(record.partial_file->GetPath(), type, creator) &&
           type == kPartialFileType && creator == kPartialFileCreator;
}

void ReloadWindows()
{
    CurrentResumeWindowReload().ReloadResumeDownloadWindow();
    CurrentDownloadGlue().RefreshAllTransferWindowStates();
}

}  // namespace

bool ReadFileTypeAndCreator(const std::filesystem::path& file, uint32_t& type, uint32_t& creator)
{
    FinderInfoBytes info{};
    if (GetFileFinderInfo(file, info) != 0) return false;
    // The codes are big-endian in the Finder information: the type at bytes 0 to 3, the creator at
    // 4 to 7. "Ltmp" reads as 0x4C746D70.
    const auto code = [&info](size_t at) {
        return (uint32_t(info[at]) << 24) | (uint32_t(info[at + 1]) << 16) | (uint32_t(info[at + 2]) << 8) |
               uint32_t(info[at + 3]);
    };
    type = code(0);
    creator = code(4);
    return true;
}

OSErr WriteRestartInfo(const RestartInfo& record, std::string& out)
{
    out.append(kRecordTag, 4);
    AppendLE32(out, kRecordLength);
    // The cast to the base limits the copy to the plain 232 bytes; the strings and file references
    // of RestartInfo cannot be stored as raw memory and follow in counted form.
    out.append(reinterpret_cast<const char*>(static_cast<const RestartInfoBlock*>(&record)), kRecordLength);
    AppendLE32(out, static_cast<uint32_t>(record.url.size()));
    out += record.url;
    // An error here leaves out partly written, so the caller must discard it.
    if (OSErr error = AppendAliasRecord(out, record.partial_file); error != 0) return error;
    if (OSErr error = AppendAliasRecord(out, record.second_file); error != 0) return error;
    AppendLE32(out, static_cast<uint32_t>(record.download_state.size()));
    out += record.download_state;
    return 0;
}

OSErr ReadRestartInfo(const std::string& stored, RestartInfo& record)
{
    size_t offset = 0;
    uint32_t length = 0;
    if (stored.size() < 8 || std::memcmp(stored.data(), kRecordTag, 4) != 0) return kErrNotSavedState;
    offset = 4;
    if (!ReadLE32(stored, offset, length) || length != kRecordLength || stored.size() - offset < kRecordLength)
        return kErrNotSavedState;
    // Everything is read into a local and moved out at the end, so a failure leaves the caller's
    // record untouched.
    RestartInfo read;
    std::memcpy(static_cast<RestartInfoBlock*>(&read), stored.data() + offset, kRecordLength);
    offset += kRecordLength;
    std::string partialAlias, secondAlias;
    // The order must match WriteRestartInfo, because the parts carry no names, only lengths. An
    // alias of length 0 is valid and means no file.
    if (!ReadCounted(stored, offset, read.url) || !ReadCounted(stored, offset, partialAlias) ||
        !ReadCounted(stored, offset, secondAlias) || !ReadCounted(stored, offset, read.download_state))
        return kErrNotSavedState;
    if (OSErr error = ResolveAliasRecord(partialAlias, read.partial_file); error != 0) return error;
    if (OSErr error = ResolveAliasRecord(secondAlias, read.second_file); error != 0) return error;
    record = std::move(read);
    return 0;
}

std::vector<RestartInfoPtr> GetResumeDownloadRecords()
{
    std::vector<RestartInfoPtr> records;
    const platform::DictionaryRef stored = StoredDictionary();
    if (!stored) return records;
    // Removals go into this copy while the loop walks the stored dictionary itself.
    platform::DictionaryBuilder cleaned(stored);
    bool dropped = false;
    for (const auto& [key, value] : *stored) {
        try {
            const auto data = platform::As<platform::Data>(value);
            auto record = std::make_shared<RestartInfo>();
            if (!data || ReadRestartInfo(std::string(data->view()), *record) != 0 || !PartialFileIsIntact(*record)) {
                cleaned.remove(key);
                dropped = true;
                continue;
            }
            // The dictionary key is what counts. The stored block was written before its key was
            // assigned and holds 0 in record_key. A key text that raises here leads to the catch
            // below.
            record->record_key = KeyFromText(key);
            if (record->record_key == 0) {  // a key is never 0
                cleaned.remove(key);
                dropped = true;
                continue;
            }
            records.insert(records.begin(), record);
        } catch (...) {
            LogCurrentException();  // neither listed nor dropped
        }
    }
    // The preferences are written only if something was dropped.
    if (dropped) Store(cleaned.build());
    return records;
}

OSErr AddResumeDownloadRecord(const std::string& stored, int16_t key, int16_t& keyUsed)
{
    const platform::DictionaryRef current = StoredDictionary();
    platform::DictionaryBuilder dictionary = current ? platform::DictionaryBuilder(current) : platform::DictionaryBuilder();
    if (key == 0) {
        do {
            // The low 16 bits are taken as a signed number, so 0xFFFF becomes the key "-1".
            // Drawing repeats until the key is neither 0 nor in use; a nonzero key from the caller
            // skips this and overwrites its entry.
            key = static_cast<int16_t>(static_cast<uint16_t>(random() & 0xFFFF));
        } while (key == 0 || dictionary.find(std::to_string(key)));
    }
    dictionary.set(std::to_string(key), platform::Data::Create(std::string_view(stored)));
    Store(dictionary.build());
    keyUsed = key;
    return 0;
}

OSErr RemoveResumeDownloadRecord(int16_t key)
{
    const platform::DictionaryRef current = StoredDictionary();
    // With no dictionary there is nothing to remove, which counts as success.
    if (!current) return 0;
    Store(platform::DictionaryBuilder(current).remove(std::to_string(key)).build());
    return 0;
}

void LoadResumeRecords()
{
    List() = GetResumeDownloadRecords();
    // No transfer window exists yet: a record stored while its download ran,
    // or left so by a crash, is free, or it could never be resumed.
    for (const RestartInfoPtr& record : List()) {
        // Changes only the records in memory; the stored copies keep their flags until the record
        // is next stored.
        record->in_use = 0;
        record->window_id = 0;
    }
}

const std::vector<RestartInfoPtr>& ResumeRecords()
{
    return List();
}

RestartInfoPtr FindResumeRecord(const Utilities::FileRef& file)
{
    for (const auto& record : List())
        if (record->partial_file && sameFSRef(*record->partial_file, file)) return record;
    return nullptr;
}

void RemoveResumeRecord(const Utilities::FileRef& file)
{
    auto& list = List();
    const auto found = std::find_if(list.begin(), list.end(), [&](const RestartInfoPtr& record) {
        return record->partial_file && sameFSRef(*record->partial_file, file);
    });
    if (found == list.end()) return;
    // This copy keeps the record alive, since erase destroys the list's pointer and invalidates
    // found. The key is still needed below.
    const RestartInfoPtr record = *found;
    list.erase(found);
    // Key 0 marks a record that has not been given a place in the store.
    if (record->record_key != 0) RemoveResumeDownloadRecord(record->record_key);
    ReloadWindows();
}

bool UpdateResumeRecord(const ResumeDownloadContext& context, bool inUse)
{
    Downloader& downloader = context.downloader;
    // The fallback when no new record can be made. For a stopped download it frees the file's
    // existing record so that it can be resumed, and answers true if there was one. While the
    // download runs it changes nothing and answers false.
    const auto notStored = [&] {
        if (inUse) return false;
        std::optional<Utilities::FileRef> file;
        if (downloader.get_download_fsref(file) != 0) return false;
        const RestartInfoPtr existing = FindResumeRecord(*file);
        if (!existing) return false;
        existing->in_use = 0;
        existing->window_id = 0;
        return true;
    };
    if (downloader.last_result() < 0) return notStored();
    auto record = std::make_shared<RestartInfo>();
    SavedDownload saved;
    if (downloader.save_state(saved, record->download_state) != 0) return notStored();
    if (!context.url || context.url->empty()) return notStored();
    record->url = *context.url + '\0';
    record->partial_file = saved.file;
    record->second_file = saved.secondFile;
    // These sizes become the minimum fork lengths that PartialFileIsIntact demands when the
    // records are next loaded.
    record->data_fork_length = static_cast<int64_t>(saved.dataForkSize);
    record->rsrc_fork_length = static_cast<int64_t>(saved.rsrcForkSize);
    record->format_code = static_cast<uint16_t>(saved.format);
    record->bytes_received = saved.bytesReceived;
    record->binary_xfer = context.binaryXfer ? 1 : 0;
    record->macbin_xfer = context.macbinXfer ? 1 : 0;
    record->binhex_text = saved.format == 5 ? 1 : 0;
    record->saved_tick = platform::TickCount();
    record->total_size = context.totalSize;
    record->in_use = inUse ? 1 : 0;
    record->window_id = inUse ? context.windowId : 0;
    record->auth_code = context.authCode;
    record->encrypt = context.encrypt ? 1 : 0;
    record->hidden = 0;

    // 0 asks AddResumeDownloadRecord for a new key. A file that already has a record passes its
    // old key on, so its entry keeps the same name in the dictionary.
    int16_t key = 0;
    if (record->partial_file) {
        // Holding old by shared pointer keeps it valid through the removal, which must come before
        // the insert below: both records name the same file, and RemoveResumeRecord takes the
        // first match.
        if (const RestartInfoPtr old = FindResumeRecord(*record->partial_file)) {
            key = old->record_key;
            RemoveResumeRecord(*record->partial_file);
        }
    }
    List().insert(List().begin(), record);
    std::string stored;
    int16_t used = 0;
    if (WriteRestartInfo(*record, stored) != 0 || AddResumeDownloadRecord(stored, key, used) != 0)
        return notStored();
    // Known only after storing, so it is set in the listed record and not in the bytes just
    // stored.
    record->record_key = used;
    ReloadWindows();
    return true;
}
