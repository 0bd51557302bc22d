// The permission text's three grammars and styles, the new bits each item
// gets from a change, the names a rename refuses, and how the permissions
// and owners of several items combine.
#include "ui/info/item_changes.h"
#include "ui/info/permissions_text.h"

#include "model/protocol.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

namespace {

TEST(PermissionsTextTest, GrammarsTakeWholeTextsInTheirOwnStyle)
{
    struct Case {
        const char* text;
        std::optional<uint16_t> bits;
        EUnixPermissionsStyle style;
    };
    const Case cases[] = {
        {"755", 0755, permissionsStyle_Octal},
        {"0755", 0755, permissionsStyle_Octal},
        {"000", 0, permissionsStyle_Octal},
        {"rwxr-xr-x", 0755, permissionsStyle_Letters},
        {"---------", 0, permissionsStyle_Letters},
        {"u=rwx,g=rx,o=", 0750, permissionsStyle_Symbolic},
        {"u=rwx,g=rx,o=rx", 0755, permissionsStyle_Symbolic},
        {"u=,g=,o=", 0, permissionsStyle_Symbolic},
        // Set-id and sticky bits as ls and chmod write them.
        {"4755", 04755, permissionsStyle_Octal},
        {"1777", 01777, permissionsStyle_Octal},
        {"rwsr-xr-x", 04755, permissionsStyle_Letters},
        {"rwxrwxrwt", 01777, permissionsStyle_Letters},
        {"rwSr-Sr-T", 07644, permissionsStyle_Letters},
        {"rwxr-sr-x", 02755, permissionsStyle_Letters},
        {"u=rwxs,g=rx,o=rx", 04755, permissionsStyle_Symbolic},
        {"u=rw,g=s,o=t", 03600, permissionsStyle_Symbolic},
        // Refused: special letters out of their places, capitals, blanks,
        // other orders, partial text.
        {"rwxrwxrws", std::nullopt, {}},
        {"rwtr-xr-x", std::nullopt, {}},
        {"rsxr-xr-x", std::nullopt, {}},
        {"u=rwxt,g=rx,o=rx", std::nullopt, {}},
        {"u=rwx,g=rx,o=rxs", std::nullopt, {}},
        {"u=srwx,g=rx,o=rx", std::nullopt, {}},
        {"8755", std::nullopt, {}},
        {"47555", std::nullopt, {}},
        {"RWXRWXRWX", std::nullopt, {}},
        {"u=rwx, g=rx, o=rx", std::nullopt, {}},
        {" 755", std::nullopt, {}},
        {"g=rx,u=rwx,o=", std::nullopt, {}},
        {"u=xr,g=,o=", std::nullopt, {}},
        {"u+rwx,g=rx,o=", std::nullopt, {}},
        {"75", std::nullopt, {}},
        {"758", std::nullopt, {}},
        {"00755", std::nullopt, {}},
        {"rwxr-xr-", std::nullopt, {}},
        {"", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TypedPermissions> typed = ParsePermissionsText(c.text);
        ASSERT_EQ(typed.has_value(), c.bits.has_value());
        if (!typed) continue;
        EXPECT_EQ(typed->bits, *c.bits);
        EXPECT_EQ(typed->style, c.style);
    }
}

TEST(PermissionsTextTest, RenderingInEachStyleAndEmptyWhenMixed)
{
    constexpr uint16_t kAll = kEveryPermissionBit;
    struct Case {
        uint16_t bits;
        const char* octal;
        const char* letters;
        const char* symbolic;
    };
    const Case cases[] = {
        {0640, "640", "rw-r-----", "u=rw,g=r,o="},
        {07, "007", "------rwx", "u=,g=,o=rwx"},
        {0754, "754", "rwxr-xr--", "u=rwx,g=rx,o=r"},
        // What the listing kept of the set-id and sticky bits is shown.
        {04755, "4755", "rwsr-xr-x", "u=rwxs,g=rx,o=rx"},
        {02750, "2750", "rwxr-s---", "u=rwx,g=rxs,o="},
        {01777, "1777", "rwxrwxrwt", "u=rwx,g=rwx,o=rwxt"},
        {07644, "7644", "rwSr-Sr-T", "u=rws,g=rs,o=rt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.octal);
        EXPECT_EQ(PermissionsText({c.bits, kAll}, permissionsStyle_Octal), c.octal);
        EXPECT_EQ(PermissionsText({c.bits, kAll}, permissionsStyle_Letters), c.letters);
        EXPECT_EQ(PermissionsText({c.bits, kAll}, permissionsStyle_Symbolic), c.symbolic);
    }
    for (int style = 0; style < 3; ++style) {
        EXPECT_EQ(PermissionsText({0600, kAll & ~044}, style), "");
        // Special bits not known (items that disagree on them): no text.
        EXPECT_EQ(PermissionsText({0600, 0x1FF}, style), "");
        // Every rendering reads back as the same bits in its own style.
        for (uint16_t bits : {0, 0777, 0640, 0105, 04755, 02070, 01777, 07000, 07777}) {
            SCOPED_TRACE(bits);
            const auto typed = ParsePermissionsText(PermissionsText({bits, kAll}, style));
            ASSERT_TRUE(typed.has_value());
            EXPECT_EQ(typed->bits, bits);
            EXPECT_EQ(typed->style, style);
        }
    }
    EXPECT_EQ(PermissionsText({0755, kAll}, 3), "");
}

TEST(PermissionsTextTest, StyleCycleForwardsAndWithAltBackwards)
{
    EXPECT_EQ(NextPermissionsStyle(0, false), 1);
    EXPECT_EQ(NextPermissionsStyle(1, false), 2);
    EXPECT_EQ(NextPermissionsStyle(2, false), 0);
    EXPECT_EQ(NextPermissionsStyle(0, true), 2);
    EXPECT_EQ(NextPermissionsStyle(2, true), 1);
    EXPECT_EQ(NextPermissionsStyle(1, true), 0);
}

TEST(PermissionChangesTest, EachItemKeepsItsMixedBitsAndItsSpecialBits)
{
    // 0644 and 0600 shown together: group and others read are mixed; owner
    // execute set.
    const PermissionsPair change{0700, uint16_t(0x1FF & ~044)};
    EXPECT_EQ(NewPermissionBits(0644, 0, change), 0744);
    EXPECT_EQ(NewPermissionBits(0600, 0, change), 0700);
    // The set-id and sticky bits a listing showed go on unchanged.
    EXPECT_EQ(NewPermissionBits(0755, 04000, {0750, 0x1FF}), 04750);
    EXPECT_EQ(NewPermissionBits(0777, 01000, {0775, 0x1FF}), 01775);
    // Typed special bits are part of the change, like the nine.
    EXPECT_EQ(NewPermissionBits(0755, 04000, {0755, kEveryPermissionBit}), 0755);
    EXPECT_EQ(NewPermissionBits(0755, 0, {01777, kEveryPermissionBit}), 01777);
    // Several items that disagree on a special bit each keep their own.
    EXPECT_EQ(NewPermissionBits(0755, 04000, {0775, uint16_t(kEveryPermissionBit & ~04000)}), 04775);
    EXPECT_EQ(NewPermissionBits(0755, 0, {0775, uint16_t(kEveryPermissionBit & ~04000)}), 0775);
    // Unknown permissions: only a change of every bit reaches the item,
    // never the bits of the others with zero for the rest.
    EXPECT_EQ(NewPermissionBits(std::nullopt, 0, change), std::nullopt);
    EXPECT_EQ(NewPermissionBits(std::nullopt, 0, {0644, 0x1FF}), 0644);
}

TEST(PermissionChangesTest, NamesThatCannotBeSentWhole)
{
    EXPECT_EQ(CheckNewName("new name.txt"), NameRefusal::none);
    EXPECT_EQ(CheckNewName(std::string(511, 'a')), NameRefusal::none);
    EXPECT_EQ(CheckNewName(std::string(512, 'a')), NameRefusal::tooLong);
    EXPECT_EQ(CheckNewName(std::string(600, 'a')), NameRefusal::tooLong);
    EXPECT_EQ(CheckNewName("../elsewhere"), NameRefusal::badCharacter);
    EXPECT_EQ(CheckNewName("a/b"), NameRefusal::badCharacter);
    EXPECT_EQ(CheckNewName("two\r\nDELE x"), NameRefusal::badCharacter);
    EXPECT_EQ(CheckNewName("line\nbreak"), NameRefusal::badCharacter);
    EXPECT_EQ(CheckNewName(std::string("nul\0x", 5)), NameRefusal::badCharacter);
    EXPECT_EQ(CheckNewName(""), NameRefusal::empty);
}

struct Facts {
    std::optional<uint16_t> permissions;
    std::optional<std::string> owner;
    std::optional<std::string> group;
};

std::vector<ItemAccessSpecPtr> Items(const std::vector<Facts>& facts)
{
    std::vector<ItemAccessSpecPtr> items;
    int n = 0;
    for (const Facts& f : facts) {
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "host", 21, "user", std::nullopt,
                                                       "/f" + std::to_string(n++), nullptr);
        auto info = boost::make_shared<RemoteItemInfo>();
        if (f.permissions) info->SetPermissions(*f.permissions);
        if (f.owner) info->SetOwner(*f.owner);
        if (f.group) info->SetGroup(*f.group);
        spec->SetInfo(info);
        items.push_back(boost::make_shared<ItemAccessSpec>(spec, SessionOptions()));
    }
    return items;
}

TEST(CombineOwnershipTest, PermissionsAndOwnersOfSeveralItems)
{
    struct Case {
        const char* what;
        std::vector<Facts> items;
        PermissionsPair permissions;
        std::string owner;
        std::string group;
        std::vector<uint16_t> special = {};
    };
    constexpr uint16_t kAll = kEveryPermissionBit;
    const Case cases[] = {
        {"agreeing", {{0644, "ann", "staff"}, {0644, "ann", "staff"}}, {0644, kAll}, "ann", "staff"},
        {"mixed read bits", {{0644, "ann", "staff"}, {0600, "ann", "staff"}}, {0600, kAll & ~044}, "ann", "staff"},
        {"two owners", {{0644, "ann", "staff"}, {0644, "bob", "staff"}}, {0644, kAll}, "multiple owners", "staff"},
        {"unknown after known", {{0644, "ann", "staff"}, {0644, {}, {}}}, {0644, kAll}, "multiple owners",
         "multiple groups"},
        {"known after unknown", {{0644, {}, {}}, {0644, "ann", "staff"}}, {0644, kAll}, "multiple owners",
         "multiple groups"},
        {"none known", {{0644, {}, {}}, {0644, {}, {}}}, {0644, kAll}, "unknown", "unknown"},
        // The second item has no permissions: every bit is mixed and the
        // owner comes from the first item alone.
        {"no permissions", {{0644, "ann", "staff"}, {{}, "bob", "wheel"}, {0600, "cy", "x"}}, {0644, 0}, "ann",
         "staff"},
        {"same set-id bit", {{0755, "ann", "staff"}, {0755, "ann", "staff"}}, {04755, kAll}, "ann", "staff",
         {04000, 04000}},
        {"one sticky", {{0777, "ann", "staff"}, {0777, "ann", "staff"}}, {0777, kAll & ~01000}, "ann", "staff",
         {01000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CombinedOwnership combined = CombineOwnership(Items(c.items), c.special);
        EXPECT_EQ(combined.permissions.mask, c.permissions.mask);
        EXPECT_EQ(combined.permissions.bits & combined.permissions.mask, c.permissions.bits & c.permissions.mask);
        EXPECT_EQ(OwnerText(combined.owner, combined.sameOwner, false), c.owner);
        EXPECT_EQ(OwnerText(combined.group, combined.sameGroup, true), c.group);
    }
}

}  // namespace
