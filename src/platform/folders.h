// Where the program keeps its files, per the XDG base-directory rules (an
// unset, empty or relative variable falls back to the folder under $HOME):
// each folder is created (mode 0700) on first use; an existing one is left
// as it is. A folder that cannot be created is still named: the caller's
// file operations then report the failure.
#pragma once

#include <filesystem>

namespace platform {

std::filesystem::path ConfigFolder();   // $XDG_CONFIG_HOME/ludra, else ~/.config/ludra
std::filesystem::path DataFolder();     // $XDG_DATA_HOME/ludra, else ~/.local/share/ludra
std::filesystem::path StateFolder();    // $XDG_STATE_HOME/ludra, else ~/.local/state/ludra
std::filesystem::path CacheFolder();    // $XDG_CACHE_HOME/ludra, else ~/.cache/ludra
std::filesystem::path LogsFolder();     // StateFolder()/Logs

// $XDG_RUNTIME_DIR/ludra, or /tmp/ludra-run-<uid> when that variable names
// no folder (never the temporary items' $TMPDIR/ludra-<uid>); always mode
// 0700 and owned by this user. Throws std::system_error when the folder is
// not a real folder of this user's (someone else may have made it to catch
// what is put there) or cannot be made private.
std::filesystem::path RuntimeFolder();

}  // namespace platform
