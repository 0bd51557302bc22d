// The one place where a connection's names and texts pass between the
// server's encoding and UTF-8, the system's own text.
//
// An encoding the user chose ("PreferredEncoding" stored by the user or by
// an earlier version) is the encoding of every name and text. While none was
// chosen, a name that is valid UTF-8 is read as UTF-8 and any other in the
// preferred encoding (or as Mac Roman); a name the user gives (an upload, a
// rename, a new folder) is sent as UTF-8 when the server speaks UTF-8 (an
// FTP server that lists "UTF8" among its features, every SFTP server) and,
// on a server that does not say, unless the names of the folder listed last
// were read in the preferred encoding: servers that do not announce UTF-8
// mostly store the bytes they are given, and today's file systems hold
// UTF-8. A name that the preferred encoding cannot hold goes as UTF-8 then
// too, unless the user chose the encoding.
//
// A name is sent back as the bytes it was read from: a name read in a
// fall-back encoding, or one whose UTF-8 form differs from the bytes the
// server listed (another normalization form), is remembered with its bytes
// for as long as the connection's engine lives, so every listed item can be
// fetched, renamed and deleted. ASCII passes through without conversion.
#pragma once

#include "core/text_encoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class ServerNames {
public:
    // The server said whether it speaks UTF-8 (at each login); the user's
    // choice of an encoding is looked at anew.
    void SetServerUsesUTF8(bool utf8);
    // Whether the names the user gives are sent as UTF-8 now.
    bool NamesInUTF8() const;
    // The encoding the names the user gives are sent in now.
    Utilities::TextEncoding Encoding() const;
    // A folder's listing begins: once it has shown a name that is not ASCII,
    // its names decide in which encoding new names go.
    void ListingBegins();

    // A name (one path component) from the server. Without orMacRoman, bytes
    // that no candidate encoding reads raise TextEncodingError.
    std::string NameFromServer(std::string_view bytes, bool orMacRoman = false);
    // A path from the server: each component as NameFromServer reads it.
    std::string PathFromServer(std::string_view bytes, bool orMacRoman = false);
    // Text to show (replies, listing lines for the transcript): never fails,
    // remembers nothing.
    std::string TextFromServer(std::string_view bytes) const;
    // A name or path to send: each component that was read from other bytes
    // goes back as those bytes, the rest in the connection's encoding.
    // Raises TextEncodingError when the encoding lacks a character.
    std::string ToServer(const std::string& utf8) const;

private:
    std::string Encode(const std::string& utf8) const;
    bool Chosen() const;
    // Names that are not ASCII, read as UTF-8 or in another encoding.
    struct Seen {
        int utf8 = 0;
        int other = 0;
        bool Any() const { return utf8 + other > 0; }
    };

    bool mServerUTF8 = false;
    // Whether the user chose the encoding, looked up on first use.
    mutable std::optional<bool> mChosen;
    // In the listing being read, and in the last one that showed such names.
    Seen mListing;
    Seen mEarlier;
    // UTF-8 name -> the bytes the server listed it as, where they differ
    // from what Encode makes of it.
    std::unordered_map<std::string, std::string> mSentAs;
};
