// Another file-transfer client's favorites, as its archives hold them: the
// classes below carry its class names, so that such an archive decodes into
// objects of ours, and each object turns itself into a plain dictionary with
// our own key names, ready to become shortcuts. They only decode. Nothing in
// the program reads such an archive yet (AddFavoriteClasses registers them
// for whoever will).
#pragma once

#include "platform/keyed_archive.h"
#include "platform/value.h"

#include <cstdint>
#include <optional>
#include <string>

// What a collection's contents hold: favorites and nested collections.
class FavoriteItem : public platform::ArchivedObject {
public:
    // The fields under our key names.
    virtual platform::DictionaryRef dictionary() const = 0;
};

// One saved server of the other client.
class Favorite final : public FavoriteItem {
public:
    struct Fields {
        std::optional<std::string> nickname;
        std::optional<std::string> server;
        std::optional<std::string> initialRemotePath;
        std::optional<std::string> initialLocalPath;
        std::optional<std::string> password;
        std::optional<std::string> protocol;
        std::optional<std::string> username;
        int32_t stringEncoding = 0;
        bool folderLinkingEnabled = false;
        bool passiveModeEnabled = false;
        bool dockSendEnabled = false;
        int32_t port = 0;
        bool promptForPassword = false;
    };

    // Reads the fields under the other client's keys; a missing one is
    // absent, 0 or false. A field of the wrong kind throws KeyedArchiveError.
    explicit Favorite(platform::KeyedDecoder& coder);

    const Fields& fields() const { return mFields; }

    // "Nickname", "RemoteHost", "InitialPath", "InitialLocalPath",
    // "RemotePassword", "Protocol" and "RemoteUser" when present;
    // "StringEncoding" and "RemotePort" as numbers and "FolderLinkingEnabled"
    // and "PassiveModeEnabled" as booleans, always. The dock-send and
    // prompt-for-password flags are not passed on.
    platform::DictionaryRef dictionary() const override;

private:
    Fields mFields;
};
