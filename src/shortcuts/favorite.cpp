// One favorite: its archived fields and their dictionary.
#include "shortcuts/favorite.h"

namespace {

std::optional<std::string> DecodeText(platform::KeyedDecoder& coder, std::string_view key)
{
    const platform::ArchivedObjectPtr object = coder.decodeObjectForKey(key);
    if (!object) return std::nullopt;
    std::optional<std::string> text = platform::ArchivedText(object);
    if (!text) coder.fail(key, "is not a text");
    return text;
}

void SetText(platform::DictionaryBuilder& dictionary, const std::string& key, const std::optional<std::string>& text)
{
    if (text) dictionary.set(key, platform::MakeString(*text));
}

}  // namespace

Favorite::Favorite(platform::KeyedDecoder& coder)
{
    mFields.nickname = DecodeText(coder, "nickname");
    mFields.server = DecodeText(coder, "server");
    mFields.initialRemotePath = DecodeText(coder, "initialRemotePath");
    mFields.initialLocalPath = DecodeText(coder, "initialLocalPath");
    mFields.password = DecodeText(coder, "password");
    mFields.protocol = DecodeText(coder, "protocol");
    mFields.username = DecodeText(coder, "username");
    mFields.stringEncoding = coder.decodeIntForKey("stringEncoding");
    mFields.folderLinkingEnabled = coder.decodeBoolForKey("folderLinkingEnabled");
    mFields.passiveModeEnabled = coder.decodeBoolForKey("passiveModeEnabled");
    mFields.dockSendEnabled = coder.decodeBoolForKey("dockSendEnabled");
    mFields.port = coder.decodeIntForKey("port");
    mFields.promptForPassword = coder.decodeBoolForKey("promptForPassword");
}

platform::DictionaryRef Favorite::dictionary() const
{
    platform::DictionaryBuilder dictionary;
    SetText(dictionary, "Nickname", mFields.nickname);
    SetText(dictionary, "RemoteHost", mFields.server);
    SetText(dictionary, "InitialPath", mFields.initialRemotePath);
    SetText(dictionary, "InitialLocalPath", mFields.initialLocalPath);
    SetText(dictionary, "RemotePassword", mFields.password);
    SetText(dictionary, "Protocol", mFields.protocol);
    SetText(dictionary, "RemoteUser", mFields.username);
    dictionary.set("StringEncoding", platform::Number::CreateInt32(mFields.stringEncoding));
    dictionary.set("FolderLinkingEnabled", platform::MakeBool(mFields.folderLinkingEnabled));
    dictionary.set("PassiveModeEnabled", platform::MakeBool(mFields.passiveModeEnabled));
    dictionary.set("RemotePort", platform::Number::CreateInt32(mFields.port));
    return dictionary.build();
}
