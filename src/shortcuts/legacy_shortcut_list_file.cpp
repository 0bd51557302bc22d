// The tab-separated shortcut lists of earlier versions (Finder type 'LLST'):
// one shortcut a line, name, address, kind, size and a reserved number, then
// optionally the legacy authentication code and encryption flag. Read only.
#include "shortcuts/legacy_text_files.h"
#include "shortcuts/shortcut_collection_saved_data.h"

#include "core/text_conversion.h"
#include "core/text_encoding.h"
#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "model/shortcut_services.h"
#include "system/text_utilities.h"

#include <boost/make_shared.hpp>
#include <boost/spirit/include/classic_actor.hpp>

#include <cstdint>
#include <iostream>
#include <string>

namespace {

namespace classic = boost::spirit::classic;

// What the grammar reads from one line.
struct LegacyLine {
    std::string name;
    std::string url;
    uint32_t kind = 0;
    int64_t size = 0;
    uint64_t reserved = 0;
    uint32_t mechanism = 0;
    uint32_t protection = 0;
};

// The address field holds its password scrambled in the bytes with the high
// bit set; the others stand as they are.
std::string UnscrambleURLField(const std::string& field)
{
    const std::string unscrambled = UnscrambleLegacyPassword(field);
    std::string url = field;
    for (size_t index = 0; index < url.size(); ++index) {
        if (static_cast<unsigned char>(field[index]) >= 0x80) url[index] = unscrambled[index];
    }
    return url;
}

// Throws the address's parse error, also when the line's security fields
// name another mechanism than its address does (an ftps address with SSH
// fields, say): the two cannot be merged.
void AddLegacyShortcut(ShortcutCollection& collection, const LegacyLine& line)
{
    const std::string url = UnscrambleURLField(line.url);
    const Utilities::required_ptr<SecurityOptions> options =
        SecurityOptionsFromLegacy(LegacyConnectionType(line.mechanism & 0xff), uint8_t(line.protection & 0xff));
    auto location = boost::make_shared<RemoteItemSpec>(url, Utilities::encodingsUTF8OrMacRoman, options.get_shared(),
                                                       std::vector<const IProtocol*>());
    const auto info = location->GetInfoPtr();
    if (line.size != -1) info->SetSize(uint64_t(line.size));
    if (line.kind == 1) info->SetIsFolder(true);
    if (line.kind == 3) info->SetIsFile(true);
    auto spec = boost::make_shared<ItemAccessSpec>(location, SessionOptions());
    collection.Append(boost::make_shared<Shortcut>(Utilities::FromUTF8OrMacRoman(line.name), spec, NewShortcutID()));
}

// Run for every line that matches; a line whose address does not parse, or
// does not go with its security fields, is left out with a note on standard
// error. The next line starts from cleared values.
void AddLegacyShortcutLine(ShortcutCollection& collection, LegacyLine& line)
{
    try {
        AddLegacyShortcut(collection, line);
    } catch (const RemoteItemSpec::URLParseError&) {
        std::cerr << "Bad shortcut ignored (name: " << line.name << ")" << std::endl;
    }
    line = LegacyLine();
}

// The file: lines, each followed by any run of line breaks. No white space
// is skipped: every byte counts.
bool ParseLegacyList(const std::string& bytes, ShortcutCollection& collection)
{
    using namespace classic;
    static const chset<> fieldChar = ~(chset<>('\t') | LegacyTextFiles::LineBreak());
    static const int_parser<int32_t> signed32;
    static const uint_parser<uint32_t> unsigned32;
    LegacyLine line;
    const rule<> lineRule = (*fieldChar)[assign_a(line.name)] >> ch_p('\t') >> (*fieldChar)[assign_a(line.url)] >>
                            ch_p('\t') >> signed32[assign_a(line.kind)] >> ch_p('\t') >>
                            signed32[assign_a(line.size)] >> ch_p('\t') >> unsigned32[assign_a(line.reserved)] >>
                            !(ch_p('\t') >> unsigned32[assign_a(line.mechanism)] >> ch_p('\t') >>
                              unsigned32[assign_a(line.protection)]) >>
                            *fieldChar;
    const auto add = [&](const char*, const char*) { AddLegacyShortcutLine(collection, line); };
    const rule<> fileRule = *(lineRule[add] >> LegacyTextFiles::LineBreaks());
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    return classic::parse(begin, end, fileRule).full;
}

}  // namespace

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromLudraShortcutListFile(const Utilities::FileRef& file)
{
    const std::string bytes = LegacyTextFiles::ReadDataFork(file);
    auto collection = boost::make_shared<ShortcutCollection>("");
    if (!ParseLegacyList(bytes, *collection)) LegacyTextFiles::ThrowDamagedFile();
    return boost::make_shared<ShortcutCollectionSavedData>(format_LudraShortcutListFile, file, collection,
                                                           boost::make_shared<ShortcutCollectionPreferences>());
}
