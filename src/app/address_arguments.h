// Addresses given on the command line (the desktop entry's "ludra %U"):
// each ftp, ftps or sftp address opens a transfer window at the folder it
// names, or downloads the file it names, as an address handed over by
// another program does. A partial download file (Finder type "Ltmp") given
// by its path resumes its download.
#pragma once

#include "model/coded_ffname_list.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Whether the argument is an ftp, ftps or sftp address, or begins like one
// ("ftp:/host") and names no file.
bool IsTransferAddressArgument(const std::string& argument);

// What an address asks of the engine: open its folder (an empty entry) or
// download its file (the file's entry) at the folder's address, which
// keeps the password.
struct AddressCommand {
    int32_t command = 0;
    std::string location;
    CodedFFnameList names;
    uint64_t flags = 0;
};
// 0, or -1708 when the text is no address (read as UTF-8, else in the
// preferred encoding; characters an address escapes are taken as typed) or
// names a file the item record cannot hold whole; for no address, problem
// gets the text that says which part is wrong. "user:@host" loses its
// empty password, so that the user is asked. The command brings its window
// forward, active.
int32_t MakeAddressCommand(const std::string& address, AddressCommand& command, std::string* problem = nullptr);
// Why the text is no address, as an alert says it: "The address cannot be
// opened because the port number is invalid." and the part's explanation
// (together, the problem text above); nothing for an address.
struct AddressProblem {
    std::string message;
    std::string explanation;
};
std::optional<AddressProblem> FindAddressProblem(const std::string& address);
// Starts the command for one address: 0, -1708 when the text is no
// address (problem as above), or the engine's status.
int32_t OpenTransferAddress(const std::string& address, std::string* problem = nullptr);
// The addresses among the arguments, in order.
std::vector<std::string> TransferAddressArguments(int argc, char** argv);
// The arguments that name partial download files, in order.
std::vector<std::string> PartialDownloadArguments(int argc, char** argv);
// The other arguments that name existing files (documents to open), in
// order.
std::vector<std::filesystem::path> DocumentArguments(int argc, char** argv);
