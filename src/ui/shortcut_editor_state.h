// For which connection a password was last filled in from the keychain:
// the trimmed host and user, the port and the connection type's tag. The
// same four again need no new lookup.
#pragma once

#include <cstdint>
#include <string>

struct ShortcutEditorState {
    std::string host;
    std::string user;
    uint32_t port = 0;
    uint32_t connectUsingTag = 0;

    static ShortcutEditorState stateWithHost(std::string host, std::string user, uint32_t port, uint32_t tag)
    {
        return ShortcutEditorState{std::move(host), std::move(user), port, tag};
    }
    // Host and user exactly, case included.
    bool matchesHost(const std::string& otherHost, const std::string& otherUser, uint32_t otherPort,
                     uint32_t otherTag) const
    {
        return host == otherHost && user == otherUser && port == otherPort && connectUsingTag == otherTag;
    }
};
