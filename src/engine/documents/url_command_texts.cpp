#include "engine/documents/url_command_texts.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/text_encoding_settings.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript_text.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/services/mirror_window_services.h"
#include "engine/services/server_paths.h"
#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"
#include "system/address_without_password.h"
#include "system/alias.h"
#include "system/fork.h"
#include "system/file_ref.h"
#include "system/resource_file.h"
#include "system/resource_map.h"

#include <boost/make_shared.hpp>

#include <vector>

namespace {

constexpr uint32_t kSourceFolderResourceType = 0x534F5243;  // 'SORC'
constexpr int16_t kSourceFolderResourceID = 128;
constexpr int32_t kResourceNotFound = -192;  // resNotFound

struct Mechanism {
    std::string_view word;  // after "AUTH "
    LegacyConnectionType type;
};
// The protection word follows the mechanism word and its blank.
constexpr Mechanism kMechanisms[] = {
    {"GSSAPI ", LegacyConnectionType::gssapi},
    {"KRB4 ", LegacyConnectionType::kerberosV4},
    {"TLS ", LegacyConnectionType::tls},
};

enum class Keyword { none, get, dir, fetch, mirror };

Keyword KeywordOf(std::string_view line)
{
    const std::string_view word = line.substr(0, 4);
    if (word == "GET " || word == "TXT ") return Keyword::get;
    if (word == "DIR ") return Keyword::dir;
    if (word == "FCH ") return Keyword::fetch;
    if (word == "MPT ") return Keyword::mirror;
    return Keyword::none;
}

RemoteItemSpecPtr ParseAddress(const std::string& text)
{
    RemoteItemSpecPtr spec =
        RemoteItemSpec::FromURL(text, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
    if (!spec) {
        spec = RemoteItemSpec::FromURL(text, Utilities::TextEncodingList(Utilities::CurrentPreferredEncoding()),
                                       nullptr, {});
    }
    return spec;
}

// The local folder that the document's 'SORC' 128 alias names.
std::filesystem::path SourceFolderOf(const std::filesystem::path& document)
{
    const Utilities::FileRef file(document.string(), true);
    const Utilities::ResourceFile resources(Utilities::fsRdPerm, false, file);
    const auto bytes = Utilities::FindResource(kSourceFolderResourceType, kSourceFolderResourceID, true);
    if (!bytes) ThrowWithBacktrace(OSError(kResourceNotFound));
    const Utilities::Alias alias(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    const std::optional<Utilities::FileRef> folder = alias.Resolve();
    if (!folder) ThrowWithBacktrace(OSError(-43));
    return folder->GetPath();
}

void CheckStarted(int32_t status)
{
    if (status != 0) ThrowWithBacktrace(OSError(status));
}

// "DIR " and "FCH ": one command at the address (or, for "FCH ", at its
// folder on the item's name).
void OpenOrFetch(Keyword keyword, const ItemAccessSpecPtr& access)
{
    CodedFFname entry = CodedFFnameFromItemAccessSpec(access, false);
    ItemAccessSpecConstPtr location = access;
    if (keyword == Keyword::dir) {
        entry.name[0] = '\0';
    } else if (RemoteItemSpecPtr parent = access->GetRemoteItemSpec()->GetParent()) {
        location = boost::make_shared<ItemAccessSpec>(parent, access->GetSessionOptions());
    } else {
        entry.name[0] = '\0';
    }
    CodedFFnameList items;
    items.Append(entry);
    CommandRequest request;
    request.command = keyword == Keyword::dir ? cmd_ChangeFolder : cmd_OpenOrGet;
    request.item = location;
    request.names = &items;
    CheckStarted(do_command(request));
}

// The download command of all "GET " lines: in a window at the folder of the
// first, which is named by its item's name; the others keep their addresses
// as names, without passwords, so that no error text or status line shows
// one (their windows find the password in the keychain or ask for it).
void StartDownloads(const std::vector<ItemAccessSpecPtr>& downloads)
{
    CodedFFnameList list;
    for (const ItemAccessSpecPtr& access : downloads) {
        CodedFFname entry = CodedFFnameFromItemAccessSpec(access, list.Count() > 0);
        entry.code = DOC_FF_CODE;
        const std::string name = list.Count() > 0 ? Utilities::AddressWithoutPassword(entry.name)
                                                  : access->GetRemoteItemSpec()->GetName();
        // A cut name would download another item.
        if (!entry.SetName(name.c_str())) ThrowWithBacktrace(ServerPathError::TooLong(name, kCodedNameSize - 1));
        list.Append(entry);
    }
    const ItemAccessSpecPtr& first = downloads.front();
    RemoteItemSpecConstPtr location = first->GetRemoteItemSpec();
    if (RemoteItemSpecPtr parent = location->GetParent()) location = parent;
    CommandRequest request;
    request.command = cmd_Get;
    request.item = boost::make_shared<ItemAccessSpec>(location, first->GetSessionOptions());
    request.names = &list;
    request.flags = encode_download_args(false, false, false, true, false);
    CheckStarted(do_command(request));
}

}  // namespace

std::vector<std::string_view> SplitCommandTextLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(std::string_view("\r\n\0", 3), start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool ParseLegacyAuthLine(std::string_view line, CodedURL& record)
{
    constexpr std::string_view kAuth = "AUTH ";
    if (line.substr(0, kAuth.size()) != kAuth) return false;
    const std::string_view rest = line.substr(kAuth.size());
    for (const Mechanism& mechanism : kMechanisms) {
        if (rest.substr(0, mechanism.word.size()) != mechanism.word) continue;
        const std::string_view protection = rest.substr(mechanism.word.size());
        record.authentication = uint8_t(mechanism.type);
        if (protection.substr(0, 5) != "CLEAR") record.encrypt = 1;
        return true;
    }
    return false;
}

int32_t do_url_commands(const std::filesystem::path& document, std::string_view text)
{
    try {
        std::vector<ItemAccessSpecPtr> downloads;
        ItemAccessSpecPtr current;
        const std::vector<std::string_view> lines = SplitCommandTextLines(text);
        for (size_t index = 0; index < lines.size(); ++index) {
            const std::string_view line = lines[index];
            const Keyword keyword = KeywordOf(line);
            if (keyword == Keyword::none) continue;
            const RemoteItemSpecPtr spec = ParseAddress(std::string(line.substr(4)));
            if (!spec) continue;
            CodedURL record = CodedURLFromRemoteItemSpec(spec, true);
            // The security line is also read as a line of its own later,
            // and skipped there: it starts with no keyword. It may give a
            // plain address its security, or its protection to an address of
            // the same mechanism; an address that names another mechanism
            // keeps its own.
            CodedURL secured = record;
            if (index + 1 < lines.size() && ParseLegacyAuthLine(lines[index + 1], secured) &&
                (record.authentication == 0 || secured.authentication == record.authentication)) {
                record = secured;
            }
            current = ItemAccessSpecFromCodedURL(record).get_shared();

            switch (keyword) {
            case Keyword::get:
                downloads.push_back(current);
                break;
            case Keyword::mirror:
                ShowMirrorWindowWithFolder(current, true, true, SourceFolderOf(document));
                break;
            case Keyword::dir:
            case Keyword::fetch:
                OpenOrFetch(keyword, current);
                break;
            case Keyword::none:
                break;
            }
        }
        if (!downloads.empty()) StartDownloads(downloads);
        return 0;
    } catch (...) {
        return OSStatusFromCurrentException();
    }
}
