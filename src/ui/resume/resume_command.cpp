/*
 * Turns a resume record and its partial file into one engine command and runs it. The record
 * supplies the authentication code, the encryption flag, the file name and the folder address,
 * while the partial file's path travels in a list of its own. A status other than 0 leaves as an
 * OSError.
 */
#include "ui/resume/resume_command.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "engine/browse/name_commands.h"
#include "engine/commands/commands.h"
#include "model/coded_ffname_list.h"
#include "model/remote_item_spec.h"
#include "system/text_utilities.h"
#include "ui/resume/resume_download_rows.h"

#include <vector>

void StartResumeCommand(const RestartInfo& record, const std::filesystem::path& partial)
{
    CodedFFname entry;
    entry.authentication = record.auth_code;
    entry.encrypt = record.encrypt;
    strlcpyUTF8(entry.name, ResumeRecordName(record).c_str(), sizeof entry.name);
    CodedFFnameList names;
    names.Append(entry);

    // The folder's address, with the password when the address holds one.
    std::string folder;
    if (const RemoteItemSpecPtr spec = RemoteItemSpec::FromURL(
            record.url.c_str(), Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {})) {
        const RemoteItemSpecPtr parent = spec->GetParent();
        folder = (parent ? *parent : *spec).GetURLString(Utilities::encodingUTF8, true, false);
    }
    const std::vector<std::filesystem::path> files{partial};
    NameCommand command;
    command.command = cmd_ResumeGet;
    // An address that does not parse leaves folder empty, and the command then gets a null
    // address. command points into folder, names and files, so these locals must outlive the call
    // below.
    command.address = folder.empty() ? nullptr : folder.c_str();
    command.names = &names;
    command.files = &files;
    if (const int32_t status = do_name_command(command); status != 0) ThrowWithBacktrace(OSError(status));
}
