// User defaults: one property-list file per domain under
// $XDG_CONFIG_HOME/ludra/<domain>.plist.
//
// Changes are kept in memory until synchronize, which writes the changed keys
// over what is on disk (so another process's changes to other keys survive),
// reads back the merged domain and reports a failed write to the caller.
// Each domain has its own lock, so instances may be used from any thread;
// processes writing the same folder take turns through an advisory lock.
#pragma once

#include "platform/value.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace platform {

inline constexpr const char* kApplicationDomain = "com.ludralabs.Ludra";

class UserDefaults {
public:
    // The domain's shared instance (created on first use, lives for the run).
    // Throws std::invalid_argument for a name that is not a plain file name
    // (empty, ".", "..", or holding "/" or NUL).
    static UserDefaults& Domain(const std::string& name);
    // Forgets every instance: tests use it to simulate a new process.
    static void ResetAllForTesting();

    const std::string& name() const;
    std::filesystem::path filePath() const;

    // The value under key (pending changes included), or an empty holder.
    ValueRef copyValue(const std::string& key);
    // An empty value removes the key. A key or value that a property list
    // cannot hold (a key that is not UTF-8 or holds NUL; a value that fails
    // IsPropertyListValue) is refused: false, and nothing changes, so one bad
    // value never blocks the writing of the others.
    bool setValue(const std::string& key, ValueRef value);
    void removeValue(const std::string& key) { setValue(key, nullptr); }
    // Every key and value, pending changes included.
    DictionaryRef copyAll();

    // Reads the file afresh, and when changes are pending writes them over
    // it atomically (other processes' changes to other keys are kept). An
    // error (the file unreadable, the write failed) leaves the pending
    // changes pending. A file that is not a property-list dictionary counts
    // as empty; before it is first replaced it is kept as
    // "<domain>.plist.unreadable" beside it.
    std::error_code synchronize();

    ~UserDefaults();

private:
    explicit UserDefaults(std::string name);
    struct State;
    std::unique_ptr<State> mState;
};

// The folder holding the domain files.
std::filesystem::path UserDefaultsFolder();

}  // namespace platform
