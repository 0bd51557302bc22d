// URL command texts: short texts of lines, each an action keyword ("GET ",
// "TXT ", "DIR ", "FCH ", "MPT ") and the address of a remote item, each
// optionally followed by an "AUTH " line that sets that address's security.
// Old-style shortcut files carry them. Reading a text only starts work:
// every command goes through the dispatcher, and the transfers run later in
// their windows.
#pragma once

#include "model/coded_url.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

// The lines of a command text or a mirror document: each ends at a CR, a LF
// or a NUL byte, so a CR LF pair leaves an empty line between two others.
std::vector<std::string_view> SplitCommandTextLines(std::string_view text);

// Applies an "AUTH " security line to the record: "AUTH GSSAPI <word>",
// "AUTH KRB4 <word>" or "AUTH TLS <word>" set the mechanism; a word other
// than one starting "CLEAR" sets the encryption mark. False, and the record
// unchanged, for any other line.
bool ParseLegacyAuthLine(std::string_view line, CodedURL& record);

// Carries out the text's lines in order: all "GET " and "TXT " lines make one
// download command at the folder of the first, "DIR " opens a window at the
// address, "FCH " opens the address's folder and opens or gets the item,
// "MPT " seeds the mirror window to upload the local folder that the
// document's resource fork names. Lines end at CR, LF or NUL; unknown lines
// and addresses that do not parse are skipped. 0, or the status of the first
// failure, after which the rest of the text is not read and the downloads
// are not started.
int32_t do_url_commands(const std::filesystem::path& document, std::string_view text);
