// A shortcut: its constructors, its stream form (which never carries the
// identifier) and the identifier order.
#include "shortcuts/shortcut.h"

#include "shortcuts/shortcut_fixtures.h"
#include "shortcuts/shortcut_library_services.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using namespace shortcut_fixtures;

namespace {

TEST(Shortcut, NameIsProposedFromTheLastPathComponentOrTheHost)
{
    struct Case {
        const char* url;
        const char* name;
    } const cases[] = {
        {"ftp://ann@ftp.example.com/pub/docs/", "docs"},
        {"sftp://ann@files.example.com/", "files.example.com"},
        {"ftp://ftp.example.com", "ftp.example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const Shortcut shortcut(boost::make_shared<ItemAccessSpec>(Location(c.url), SessionOptions()), "ID");
        EXPECT_EQ(shortcut.GetName(), c.name);
        EXPECT_EQ(shortcut.GetID(), "ID");
    }
}

TEST(Shortcut, TheSpecIsSharedNotCopied)
{
    auto spec = boost::make_shared<ItemAccessSpec>(Location("ftp://h.example.com/a"), SessionOptions());
    const Shortcut first("one", spec, "1");
    const Shortcut second("two", spec, "2");
    EXPECT_EQ(first.GetItemAccessSpec().get(), second.GetItemAccessSpec().get());
    EXPECT_EQ(first.GetConstItemAccessSpec().get(), spec.get());
}

TEST(Shortcut, StreamFormRoundTripsWithANewIdentifierEachRead)
{
    const ShortcutPtr written = Make("Work files", "ftp://ann@ftp.example.com:2121/pub/", "FIXED-ID");
    std::stringstream stream;
    SizedTextWriter writer(stream);
    WriteShortcut(writer, *written);
    const std::string bytes = stream.str();

    std::stringstream first(bytes), second(bytes);
    SizedTextReader firstReader(first), secondReader(second);
    const Shortcut readOnce(firstReader);
    const Shortcut readTwice(secondReader);
    EXPECT_EQ(readOnce.GetName(), "Work files");
    EXPECT_TRUE(*readOnce.GetConstItemAccessSpec() == *written->GetConstItemAccessSpec());
    EXPECT_NE(readOnce.GetID(), "FIXED-ID");
    EXPECT_NE(readOnce.GetID(), readTwice.GetID());
}

TEST(Shortcut, AnEmptyNameIsEightZeroBytesAtTheEnd)
{
    const ShortcutPtr shortcut = Make("", "ftp://ftp.example.com/");
    std::stringstream stream;
    SizedTextWriter writer(stream);
    shortcut->GetConstItemAccessSpec()->Write(writer);
    const size_t specLength = stream.str().size();
    WriteShortcut(writer, *shortcut);
    const std::string bytes = stream.str();
    ASSERT_EQ(bytes.size(), 2 * specLength + 8);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string(8, '\0'));

    std::stringstream back(bytes.substr(specLength));
    SizedTextReader reader(back);
    EXPECT_EQ(Shortcut(reader).GetName(), "");
}

TEST(Shortcut, AShortStreamMakesNoShortcut)
{
    std::stringstream stream;
    SizedTextWriter writer(stream);
    WriteShortcut(writer, *Make("cut", "ftp://ftp.example.com/"));
    std::stringstream cut(stream.str().substr(0, stream.str().size() - 2));
    SizedTextReader reader(cut);
    EXPECT_ANY_THROW(Shortcut{reader});
}

TEST(Shortcut, IdentifierOrderAndEquality)
{
    struct Case {
        const char* first;
        const char* second;
        bool less;
        bool equal;
    } const cases[] = {
        {"A", "AB", true, false},
        {"AB", "B", true, false},
        {"B", "AB", false, false},
        {"AB", "AB", false, true},
        {"A", "A\xC3", true, false},
        {"\xC3", "a", false, false},  // bytes compare unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        const ShortcutPtr a = Make("x", "ftp://h.example.com/", c.first);
        const ShortcutPtr b = Make("x", "ftp://h.example.com/", c.second);
        EXPECT_EQ(ShortcutLessByID(a, b), c.less);
        EXPECT_EQ(ShortcutIDsEqual(*a, *b), c.equal);
        if (c.equal) EXPECT_FALSE(ShortcutLessByID(b, a));
    }
}

TEST(Shortcut, NewIdentifiersAreUpperCaseUUIDText)
{
    const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    const std::string first = MakeShortcutID();
    EXPECT_TRUE(std::regex_match(first, uuid)) << first;
    EXPECT_NE(first, MakeShortcutID());

    InstallShortcutLibraryServices();
    const std::string installed = NewShortcutID();
    EXPECT_TRUE(std::regex_match(installed, uuid)) << installed;
    InstallShortcutServices(nullptr);
}

}  // namespace
