// Turns one line of an FTP folder listing into one listing entry: kind, size,
// date, permissions, owner, group and name. Knows Unix "ls -l" lines with
// their date styles, DOS lines of Windows servers, VMS lines (names that wrap
// onto a second line included), VM/CMS lines, EPLF lines and "MLST" fact
// lines; the server type chooses the format. In turn the parser reports what
// the lines reveal: it counts lines that look like Unix listing lines and
// lines that do not, so that the listing code can stop asking for detailed
// listings, and it confirms or resets the server type through callbacks.
//
// Use: one parser per FTP engine for its whole life; Reset each time the
// control connection opens; ParseLine for every line, with the line in the
// entry's name field. Never fails on a malformed line: what it cannot read
// stays unknown, or the line is dropped (an empty name). A name that the
// connection's encoding cannot convert raises TextEncodingError.
#pragma once

#include "model/coded_ffname.h"
#include "core/interned_string_table.h"
#include "protocol/ftp/local_dates.h"
#include "protocol/recent_interned_names.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ListingParser {
public:
    ListingParser(InternedStringTable& names, std::function<int()> getServerType,
                  std::function<void(int)> setServerType, std::function<bool()> serverTypeKnown,
                  std::function<void(bool)> setServerTypeTentative);

    void Reset();
    // No line looked like a Unix listing line and at least six did not.
    bool NoUnixLines() const { return mUnixLines == 0 && mOtherLines >= 6; }

    // detailed: the line comes from "LIST" or an "MLST"/"STAT" reply rather
    // than "NLST"; noEntryYet: no entry was taken from this listing yet;
    // encoding: the connection's text encoding; factsLine: an "MLST" fact
    // line; maybeFacts: treat the line as a fact line when it has that form.
    void ParseLine(CodedFFname& entry, bool detailed, bool noEntryYet, uint32_t encoding, bool lowerCaseVMSNames,
                   bool stripVMSVersions, bool factsLine, bool maybeFacts);
    // The same for a line of any length. A name longer than an entry holds is
    // never cut (a cut name names another item): the entry is left without a
    // name and TooLongName() gives the name.
    // decodeName, when given, reads the name in place of the encoding (the
    // connection's own reading of its names, ServerNames).
    using NameDecoder = std::function<std::string(std::string_view bytes)>;
    void ParseText(CodedFFname& entry, std::string_view line, bool detailed, bool noEntryYet, uint32_t encoding,
                   bool lowerCaseVMSNames, bool stripVMSVersions, bool factsLine, bool maybeFacts,
                   const NameDecoder& decodeName = {});
    // The name the last parse refused for its length; empty when none.
    const std::string& TooLongName() const { return mTooLongName; }

    // Reads a Unix listing line: permissions, date, size, owner and group into
    // the entry; leaves only the name in the line.
    void ParseDate(std::string& line, int serverType, uint32_t encoding, InternedStringTable& names,
                          CodedFFname& entry);

    uint32_t UnixLines() const { return mUnixLines; }
    int32_t OtherLines() const { return mOtherLines; }

private:
    void ParseUnixTypeLine(std::string& line, CodedFFname& entry, int serverType, bool noEntryYet, uint32_t encoding);
    // The table index of an owner or group name in the connection's encoding.
    uint32_t InternOwnerOrGroup(InternedStringTable& names, std::string_view word, uint32_t encoding);
    bool ParseVMSLine(std::string& line, CodedFFname& entry, bool detailed, bool noEntryYet, uint32_t encoding,
                      bool lowerCaseVMSNames, bool stripVMSVersions);

    std::function<int()> GetServerType;
    std::function<void(int)> SetServerType;
    std::function<bool()> ServerTypeKnown;
    std::function<void(bool)> SetServerTypeTentative;
    uint32_t mUnixLines = 0;
    int32_t mOtherLines = 0;
    InternedStringTable* mNames;
    bool mVMSPending = false;
    std::string mVMSName;
    std::string mTooLongName;
    std::string mLine;  // the line being parsed
    LocalDates mDates;
    RecentInternedNames mRecentNames;  // of the table mNames, for ASCII names
};

bool LooksLikeUnixPermissions(const char* text);
// Letters and digits, and the characters allowed in fact names and values.
bool ListingSeparators(char c);
