// The one place where a connection's names and texts pass between the
// server's encoding and UTF-8, the system's own text.
//
// The names travel in the "PreferredEncoding" setting's encoding, except
// while that setting is left at its default on a connection whose server
// speaks UTF-8 (an FTP server that lists "UTF8" among its features, every
// SFTP server): then they travel as UTF-8, and a name that is not valid
// UTF-8 is read in the preferred encoding (or as Mac Roman) instead.
//
// A name is sent back as the bytes it was read from: a name read in a
// fall-back encoding, or one whose UTF-8 form differs from the bytes the
// server listed (another normalization form), is remembered with its bytes
// for as long as the connection's engine lives, so every listed item can be
// fetched, renamed and deleted. ASCII passes through without conversion.
#pragma once

#include "core/text_encoding.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class ServerNames {
public:
    // The server said whether it speaks UTF-8; names travel as UTF-8 from
    // now on when it does and the user has not chosen an encoding.
    void SetServerUsesUTF8(bool utf8);
    bool NamesInUTF8() const { return mUTF8; }
    // The encoding the connection's names travel in.
    Utilities::TextEncoding Encoding() const;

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

    bool mUTF8 = false;
    // UTF-8 name -> the bytes the server listed it as, where they differ
    // from what Encode makes of it.
    std::unordered_map<std::string, std::string> mSentAs;
};
