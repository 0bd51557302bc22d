// Droplets: small launchers that stand for an upload folder. A droplet is a
// desktop entry copied from the program's template "DropletTemplate"; its
// launch hands the items dropped on it to the running program, which reads
// the destination back from the droplet's extended attribute
// "user.com.ludralabs.Ludra.DropletShortcut.DestinationInfo": the folder's
// address, the upload format code and the quit flag, one to a line.
#pragma once

#include "system/file_ref.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class QWidget;

inline constexpr const char* kDropletDestinationAttribute = "user.com.ludralabs.Ludra.DropletShortcut.DestinationInfo";

// The attribute's text: "address\ncode\n1\n" or "...\n0\n".
std::string DropletDestinationText(const std::string& destination, int32_t formatCode, bool quitAfterUploading);

// "name" with ".desktop" added unless it ends in exactly ".desktop".
std::string DropletFileName(const std::string& name);

// The droplet's desktop entry: the template's text with its Name set to
// the droplet's name and its Exec line naming the program by its path
// (quoted, as a path may hold spaces), so that the droplet starts it
// whether or not it is on PATH. Both as the desktop entry rules escape them.
std::string DropletEntryText(const std::string& templateText, const std::string& name,
                             const std::filesystem::path& program);

// Makes the droplet in the folder, named as its file is (without
// ".desktop"), its Exec line naming the program that runs. An item of that name goes to the Trash
// when `replace`, else the droplet takes the first free numbered name. The
// droplet is built in a hidden folder beside it and moved into place only
// whole; nothing is left behind on failure. Raises OSError (-43 without the
// template; the file system's code when the copy, the attribute or the move
// fails).
void CreateDropletShortcut(const std::string& fileName, bool replace, const std::string& destination,
                           int32_t formatCode, bool quitAfterUploading, std::optional<Utilities::FileRef>* result,
                           const Utilities::FileRef& folder);

// The save sheet on the window: where to save, with which upload format and
// whether the droplet quits after uploading. Returns at once; a failure is
// shown on the window.
void RunSaveDropletShortcutPanel(QWidget* parent, const std::string& destination, const std::string& proposedName,
                                 int32_t formatCode);
