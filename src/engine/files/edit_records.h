// The local copies of remote files being edited in other applications (or
// shown as previews): one record per copy, newest first, for the whole run.
// Each copy is watched, with its folder, so that a save that changed its
// size or date uploads it back to the folder it came from; one upload per
// copy runs at a time, and saves made meanwhile give one more upload.
#pragma once

#include "core/domain_error.h"
#include "model/coded_ffname.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct EditRecord;

// 0, or the error that kept the record from being made.
int16_t save_edit_info(const CodedFFname& item, const std::string& address, const std::filesystem::path& file,
                       uint64_t flags, const std::filesystem::path& editor);
// The first record whose address, item name and editor are these.
const EditRecord* find_edit_record(const std::string& address, const std::string& name,
                                   const std::filesystem::path& editor);
bool has_edit_record(const std::filesystem::path& path);
std::filesystem::path edit_record_copy(const EditRecord& record);
// Takes the record out and deletes its copy and temporary folder.
void remove_edit_record(const std::filesystem::path& path);
// The editor is done with the copy (closed it, or saved it elsewhere): a
// save not yet sent is uploaded first, and the record and its copy go once
// the last upload has succeeded. After a failed upload the record goes but
// the copy stays, and the transcript says where.
void close_edit_record(const std::filesystem::path& path);
// Deletes a copy and the temporary folder made for it.
void delete_edit_copy(const std::filesystem::path& file);
// Watches the copy (again): 0, or the error that keeps it from being
// watched (the copy is gone, the system's watch limit is reached), after
// which no save of it would be seen.
DomainError watch_edited_copy(const std::filesystem::path& path);

// Uploads the copy when its size or date changed; 0, -1728 when no record
// has the path, or the error of the snapshot or of the put command.
// from_event: an editor reported the save itself (no watch to renew).
int32_t UploadFileBeingEdited(const std::filesystem::path& path, bool from_event);
void UploadFileBeingEditedIgnoreErrors(const std::filesystem::path& path);
// A change report of the watch: the upload is tried a second later.
void edited_file_changed(const std::filesystem::path& path);

// A copy whose last save has not reached the server: kept for the user.
struct KeptEditCopy {
    std::string name;  // the remote item's name
    std::filesystem::path copy;
};
// Ends every edit session, as at Quit: no copy is watched any more, every
// record goes, and each copy whose saves all reached the server is deleted
// with its temporary folder. A copy with a save not (or not yet) uploaded
// stays where it is, the transcript says where, and it is in the answer;
// with tell, one alert lists those copies for the user.
std::vector<KeptEditCopy> end_edit_sessions(bool tell);

// Forgets every record (tests).
void clear_edit_records_for_testing();
