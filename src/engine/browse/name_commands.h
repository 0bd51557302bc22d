// The entry points through which the windows start commands on items given
// by name: a list of names, optionally at an address of their folder. Every
// command goes through the dispatcher (do_command).
#pragma once

#include "model/coded_ffname_list.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

struct TransferWindow;
namespace Utilities {
class ApplicationRef;
}

struct NameCommand {
    int32_t command = 0;
    TransferWindow* window = nullptr;
    const char* address = nullptr;  // the names' folder as address text (UTF-8), or none
    const CodedFFnameList* names = nullptr;
    const std::vector<std::filesystem::path>* files = nullptr;
    uint64_t flags = 0;
    std::shared_ptr<const Utilities::ApplicationRef> application;
    bool from_event = false;
    TransferWindow** chosen_window = nullptr;
    bool new_window = false;
    bool queue = false;
};

// An address that does not parse counts as none. The dispatcher's status;
// never throws.
int32_t do_name_command(const NameCommand& command);

// Downloads the names (an empty list shows the get-by-name sheet); a
// refusal is reported on the window.
void do_get_names(TransferWindow* tw, const CodedFFnameList& names, bool new_window);
// Opens or downloads the selected rows; with the Command key, folders open
// in new windows.
void do_double_click(TransferWindow* tw, bool command_key);
