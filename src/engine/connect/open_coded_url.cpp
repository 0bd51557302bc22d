#include "engine/connect/open_coded_url.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/services/server_paths.h"

#include <boost/make_shared.hpp>

namespace {

constexpr int32_t kParamErr = -50;

// A name that would make the local copy land elsewhere than a plain file
// of the download folder.
bool IsUnsafeItemName(const std::string& name)
{
    return name == "." || name == ".." || name.find('/') != std::string::npos ||
           name.find('\0') != std::string::npos;
}

}  // namespace

CodedFFname CodedEntryOfRecord(const CodedURL& record, const std::string& name)
{
    if (IsUnsafeItemName(name)) ThrowWithBacktrace(OSError(kParamErr));
    CodedFFname entry;
    entry.code = record.code;
    entry.ldate = record.date;
    entry.size = record.size;
    entry.authentication = record.authentication;
    entry.encrypt = record.encrypt;
    if (!entry.SetName(name.c_str())) ThrowWithBacktrace(ServerPathError::TooLong(name, kCodedNameSize - 1));
    return entry;
}

CodedURLCommand CodedURLCommandFor(const CodedURL& record)
{
    CodedURLCommand result;
    ItemAccessSpecConstPtr spec = ItemAccessSpecFromCodedURL(record).get_shared();
    std::string name;
    if (record.code == FOLDER_FF_CODE) {
        result.command = cmd_ChangeFolder;
    } else {
        const RemoteItemSpecConstPtr location = spec->GetRemoteItemSpec();
        name = location->GetName();
        result.command = record.code == DOC_FF_CODE && !name.empty() ? cmd_Get : cmd_OpenOrGet;
        if (RemoteItemSpecPtr parent = location->GetParent())
            spec = boost::make_shared<ItemAccessSpec>(parent, spec->GetSessionOptions());
    }
    result.names.Append(CodedEntryOfRecord(record, name));
    result.item = spec;
    result.flags = encode_download_args(false, false, true, false, false);
    if (record.code == FOLDER_FF_CODE) result.flags |= cmd_flag::folder_shortcut;
    return result;
}

int32_t open_coded_url(const CodedURL& record, bool newWindow)
{
    try {
        const CodedURLCommand command = CodedURLCommandFor(record);
        CommandRequest request;
        request.command = command.command;
        request.item = command.item;
        request.names = &command.names;
        request.flags = command.flags;
        request.new_window = newWindow;
        if (const int32_t status = do_command(request)) ThrowWithBacktrace(OSError(status));
        return 0;
    } catch (...) {
        const int32_t status = OSStatusFromCurrentException();
        return status != 0 ? status : kParamErr;
    }
}
