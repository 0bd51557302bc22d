#include "app/address_arguments.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "engine/browse/name_commands.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "model/address_text.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "prefs/text_encoding_preferences.h"
#include "transfer/downloader.h"
#include "transfer/resume_records.h"

#include <boost/format.hpp>
#include <boost/logic/tribool.hpp>
#include <boost/make_shared.hpp>

#include <cctype>

namespace {

constexpr int32_t kEventNotHandled = -1708;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t at = 0; prefix[at] != '\0'; ++at) {
        if (at >= text.size() || std::tolower(static_cast<unsigned char>(text[at])) != prefix[at]) return false;
    }
    return true;
}

// The file's Finder type is the partial-download type.
bool IsPartialDownloadFile(const std::string& path)
{
    uint32_t type = 0, creator = 0;
    return ReadFileTypeAndCreator(path, type, creator) && type == kPartialFileType;
}

}  // namespace

bool IsTransferAddressArgument(const std::string& argument)
{
    if (StartsWithNoCase(argument, "ftp://") || StartsWithNoCase(argument, "ftps://") ||
        StartsWithNoCase(argument, "sftp://"))
        return true;
    // A scheme with too few slashes is an address typed wrong, reported as
    // such, unless a file of that name exists.
    if (!StartsWithNoCase(argument, "ftp:") && !StartsWithNoCase(argument, "ftps:") &&
        !StartsWithNoCase(argument, "sftp:") && !StartsWithNoCase(argument, "x-ftps:"))
        return false;
    std::error_code error;
    return !std::filesystem::exists(argument, error);
}

namespace {

AddressProblem ProblemOf(const RemoteItemSpec::URLParseError& error)
{
    return {(boost::format(LocalizedString("The address cannot be opened because %1%.",
                                           "Address from the command line or another program refused; %1% = the "
                                           "part at fault")) %
             error.GetMessage())
                .str(),
            error.GetExplanation()};
}

// Addresses are UTF-8 by construction; a server's own encoding is the
// fallback for bytes that are not. What a person types or a desktop hands
// over may hold characters an address must escape.
std::optional<RemoteItemSpec::URLParseError> ParseAddress(const std::string& address, RemoteItemSpec& parsed)
{
    return parsed.ParseURL(
        EscapeTypedAddress(address),
        Utilities::TextEncodingList(Utilities::encodingUTF8, Utilities::TextEncoding(PreferredEncoding.Get())),
        nullptr, {});
}

}  // namespace

std::optional<AddressProblem> FindAddressProblem(const std::string& address)
{
    RemoteItemSpec parsed;
    if (const std::optional<RemoteItemSpec::URLParseError> error = ParseAddress(address, parsed))
        return ProblemOf(*error);
    return std::nullopt;
}

int32_t MakeAddressCommand(const std::string& address, AddressCommand& command, std::string* problem)
{
    RemoteItemSpec parsed;
    if (const std::optional<RemoteItemSpec::URLParseError> error = ParseAddress(address, parsed)) {
        if (problem != nullptr) {
            const AddressProblem words = ProblemOf(*error);
            *problem = words.message + " " + words.explanation;
        }
        return kEventNotHandled;
    }
    RemoteItemSpecPtr spec = boost::make_shared<RemoteItemSpec>(parsed);
    // Folder or file is decided before the password is looked at.
    const bool folder = bool(spec->GetInfo()->IsFolder() == true);
    if (const std::optional<std::string> password = spec->GetPassword(); password && password->empty()) {
        spec = boost::make_shared<RemoteItemSpec>(*spec->GetProtocol(), spec->GetHost(), spec->GetPort(),
                                                  spec->GetUser(), std::nullopt, spec->GetPath(),
                                                  spec->GetSecurityOptions());
    }
    CodedFFname entry;
    LegacyConnectionType authentication = LegacyConnectionType::plain;
    SecurityOptionsToLegacy(spec->GetSecurityOptions(), authentication, entry.encrypt);
    entry.authentication = uint8_t(authentication);
    if (folder) {
        command.location = spec->GetURLString(Utilities::encodingUTF8, true, false);
        command.command = cmd_ChangeFolder;
    } else {
        const RemoteItemSpecPtr parent = spec->GetParent();
        command.location = (parent ? *parent : *spec).GetURLString(Utilities::encodingUTF8, true, false);
        // A name the item record cannot hold whole is refused: a cut one
        // could name another file.
        if (!entry.SetName(spec->GetName().c_str())) return kEventNotHandled;
        command.command = cmd_OpenOrGet;
    }
    command.names = CodedFFnameList();
    command.names.Append(entry);
    // An address comes from a launch the user made (this one's, or a later
    // one's handed over): the window that takes it comes forward and takes
    // the keys, as the desktop itself would make the program active.
    command.flags = encode_download_args(false, false, false, false, true) | cmd_flag::activate_application;
    return 0;
}

int32_t OpenTransferAddress(const std::string& address, std::string* problem)
{
    try {
        AddressCommand parts;
        if (const int32_t status = MakeAddressCommand(address, parts, problem); status != 0) return status;
        NameCommand command;
        command.command = parts.command;
        command.address = parts.location.c_str();
        command.names = &parts.names;
        command.flags = parts.flags;
        return do_name_command(command);
    } catch (...) {
        LogCurrentException();
        return OSStatusFromCurrentException();
    }
}

std::vector<std::string> TransferAddressArguments(int argc, char** argv)
{
    std::vector<std::string> addresses;
    for (int at = 1; at < argc; ++at) {
        if (IsTransferAddressArgument(argv[at])) addresses.emplace_back(argv[at]);
    }
    return addresses;
}

std::vector<std::string> PartialDownloadArguments(int argc, char** argv)
{
    std::vector<std::string> files;
    for (int at = 1; at < argc; ++at) {
        if (argv[at][0] != '-' && !IsTransferAddressArgument(argv[at]) && IsPartialDownloadFile(argv[at]))
            files.emplace_back(argv[at]);
    }
    return files;
}

std::vector<std::filesystem::path> DocumentArguments(int argc, char** argv)
{
    std::vector<std::filesystem::path> files;
    for (int at = 1; at < argc; ++at) {
        if (argv[at][0] == '-' || IsTransferAddressArgument(argv[at]) || IsPartialDownloadFile(argv[at])) continue;
        std::error_code error;
        if (std::filesystem::is_regular_file(argv[at], error)) files.emplace_back(argv[at]);
    }
    return files;
}
