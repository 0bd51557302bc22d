/*
 * Checks the type records behind AbstractType: how handles share them, how values are searched
 * through the super types, and what setters, flushes and lazy handles do to them. Tests register
 * types with AddUserType, then build handles by identifier and read the getters. Where a test is
 * about identity, it compares GetImplPtr, because two handles can be equal while they hold
 * different records. Records are cached and computed on demand, so several tests depend on the
 * order of their steps: a cache must be filled before its clearing can be seen, and a name read
 * before it is resolved.
 */
#include "types/abstract_type.h"

#include "type_fixtures.h"
#include "support/test_home.h"
#include "system/file_ref.h"
#include "types/type_windows.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

using namespace types_test;

constexpr FileType kSITX = 0x53495458;  // 'SITX'

// Lists the direct super types only, in the order a depth-first search takes them. It asks each
// LazyType for its name, which by itself resolves nothing, as LazyTypesShareOneResolution checks.
std::vector<std::string> SuperTypeIdentifiers(const AbstractType& type)
{
    std::vector<std::string> identifiers;
    for (const LazyType& superType : type.GetImpl().GetSuperTypes()) identifiers.push_back(superType.GetIdentifier());
    return identifiers;
}

// Counts the two notifications apart, so a test can tell how many setter calls really stored
// something.
class CountingWindows final : public TypeSettingsWindows {
public:
    void RecomputeKindsInAllWindows() override { ++recomputed; }
    void RefreshInfoWindows() override { ++refreshed; }
    int recomputed = 0;
    int refreshed = 0;
};

using AbstractTypeTest = TypeTest;

TEST_F(AbstractTypeTest, OneRecordPerIdentifierSharesItsSettings)
{
    const AbstractType first("public.plain-text");
    const AbstractType second("public.plain-text");
    // The record pointers are compared, not the handles: equal handles alone would not prove that
    // the settings are shared.
    EXPECT_EQ(first.GetImplPtr(), second.GetImplPtr());
    // The setter works on a const handle because the value goes into the shared record, which is
    // why the second handle sees it.
    first.SetAutoDecode(true);
    EXPECT_TRUE(second.GetAutoDecode());

    // Letter case makes another type: no source knows it, so it is bare.
    const AbstractType other("public.Plain-Text");
    EXPECT_NE(other, first);
    EXPECT_EQ(other.GetImpl().GetLevel(), kLevelNone);
    EXPECT_TRUE(other.GetImpl().IsExtrinsic());
    EXPECT_FALSE(other.IsDeclared());
    EXPECT_TRUE(SuperTypeIdentifiers(other).empty());
    // A type no source knows still gets one cached record, so asking again for the same spelling
    // returns it.
    EXPECT_EQ(AbstractType("public.Plain-Text").GetImplPtr(), other.GetImplPtr());
}

TEST_F(AbstractTypeTest, TypeWithoutValuesGetsTheDefaults)
{
    // With neither values of its own nor super types, each search ends with nothing found and the
    // getter's fallback shows.
    const AbstractType bare("com.example.nothing-known");
    EXPECT_EQ(bare.GetTransferMode(), TransferModeBinary);
    EXPECT_EQ(bare.GetTransferAction(), AbstractType::transferAction_Save);
    EXPECT_FALSE(bare.GetAutoDecode());
    EXPECT_FALSE(bare.GetAppendOutgoingExtension());
    EXPECT_EQ(bare.GetOutgoingType().GetIdentifier(), "com.ludralabs.resource-preserving");
    EXPECT_EQ(bare.GetExtension(), "");
    EXPECT_EQ(bare.GetFileType(), 0u);
    EXPECT_FALSE(bare.GetApplication());
    EXPECT_TRUE(bare.GetApplications().empty());
}

TEST_F(AbstractTypeTest, InheritanceIsDepthFirstAndSkipsTheTransferAction)
{
    // The search from t visits t, a, a2, b. Auto decode is true on a2, two steps away, and false
    // on b, one step away; a nearest-first search would give false, the depth-first one gives
    // true.
    TypeSettings deepSettings;
    deepSettings.autoDecode = UserValue(true);
    deepSettings.transferAction = UserValue(AbstractType::transferAction_Edit);
    deepSettings.transferMode = UserValue<TransferMode>(TransferModeText);
    TypeSettings nearSettings;
    nearSettings.autoDecode = UserValue(false);
    nearSettings.appendOutgoingExtension = UserValue(true);
    AddUserType("com.example.a2", {}, std::nullopt, deepSettings);
    AddUserType("com.example.a", {"com.example.a2"}, std::nullopt, {});
    AddUserType("com.example.b", {}, std::nullopt, nearSettings);
    AddUserType("com.example.t", {"com.example.a", "com.example.b"}, std::nullopt, {});

    const AbstractType type("com.example.t");
    // A's chain wins over the nearer B.
    EXPECT_TRUE(type.GetAutoDecode());
    EXPECT_EQ(type.GetTransferMode(), TransferModeText);
    // Only B has one: found after A's chain is searched.
    EXPECT_TRUE(type.GetAppendOutgoingExtension());
    // A super type that edits its downloads says nothing of its sub types.
    EXPECT_EQ(AbstractType("com.example.a2").GetTransferAction(), AbstractType::transferAction_Edit);
    // The a2 record holds Edit, yet t gets the default Save: the transfer action is read from the
    // type itself and skips the search that the other settings use.
    EXPECT_EQ(type.GetTransferAction(), AbstractType::transferAction_Save);
    EXPECT_TRUE(type.ConformsTo(AbstractType("com.example.a2")));
    EXPECT_FALSE(AbstractType("com.example.b").ConformsTo(type));
}

TEST_F(AbstractTypeTest, DeclarationListsInheritUnlessSet)
{
    AddUserType("com.example.base", {}, std::vector<std::string>{"One", "two"}, {}, std::vector<FileType>{kSITX});
    // A nullopt list means nothing is said here, so the search goes on to the base. The empty
    // vector of the next type is a value: it ends the search, and the type has no extension and
    // file type 0.
    AddUserType("com.example.inherits", {"com.example.base"}, std::nullopt, {});
    AddUserType("com.example.has-none", {"com.example.base"}, std::vector<std::string>{}, {},
                 std::vector<FileType>{});
    // Extensions are kept lower-cased.
    EXPECT_EQ(AbstractType("com.example.base").GetExtension(), "one");
    EXPECT_EQ(AbstractType("com.example.inherits").GetExtension(), "one");
    EXPECT_EQ(AbstractType("com.example.inherits").GetFileType(), kSITX);
    EXPECT_EQ(AbstractType("com.example.has-none").GetExtension(), "");
    EXPECT_EQ(AbstractType("com.example.has-none").GetFileType(), 0u);
}

TEST_F(AbstractTypeTest, CycleLosesTheEdgeOfTheFirstComputedSide)
{
    AddUserType("com.example.cycle-a", {"com.example.cycle-b"}, std::nullopt, {});
    AddUserType("com.example.cycle-b", {"com.example.cycle-a"}, std::nullopt, {});
    // Type a is built and asked before b, and the expected result rests on that order. Each names
    // the other as super type; a, computed first, loses its edge to b, while b keeps its edge to
    // a. That leaves a chain with an end.
    const AbstractType a("com.example.cycle-a");
    const AbstractType b("com.example.cycle-b");
    EXPECT_TRUE(SuperTypeIdentifiers(a).empty());
    EXPECT_EQ(SuperTypeIdentifiers(b), std::vector<std::string>{"com.example.cycle-a"});
    EXPECT_TRUE(b.ConformsTo(a));
    EXPECT_FALSE(a.ConformsTo(b));
    EXPECT_FALSE(a.GetAutoDecode());  // the walks end
}

TEST_F(AbstractTypeTest, SuperTypesMatchingWalksInPreOrderWithRepeats)
{
    AddUserType("com.example.top", {}, std::nullopt, {});
    AddUserType("com.example.left", {"com.example.top"}, std::nullopt, {});
    AddUserType("com.example.right", {"com.example.top"}, std::nullopt, {});
    AddUserType("com.example.bottom", {"com.example.left", "com.example.right"}, std::nullopt, {});
    std::vector<std::string> walked;
    // The predicate accepts everything, so the result shows the whole walk, not a selection from
    // it.
    for (const AbstractType& type :
         AbstractType("com.example.bottom").GetSuperTypesMatching([](const AbstractType&) { return true; })) {
        walked.push_back(type.GetIdentifier());
    }
    // The walk starts with the type itself and finishes left's branch before right's. Since top is
    // reached through both, it appears twice: repeats are not removed.
    EXPECT_EQ(walked, (std::vector<std::string>{"com.example.bottom", "com.example.left", "com.example.top",
                                                "com.example.right", "com.example.top"}));
}

TEST_F(AbstractTypeTest, ArchiveDeclarationsAreCompleted)
{
    const AbstractType binhex("com.apple.binhex-archive");
    // Stops the test on an empty list, where front() would be undefined.
    ASSERT_FALSE(SuperTypeIdentifiers(binhex).empty());
    // The first position matters because searches are depth-first: what public.text supplies wins
    // over later super types.
    EXPECT_EQ(SuperTypeIdentifiers(binhex).front(), "public.text");
    EXPECT_TRUE(binhex.ConformsTo(*StandardTypes::ResourcePreserving()));
    EXPECT_TRUE(binhex.IsDeclared());

    // Declared "sit", "sitx" and 'SIT5', 'SITX': the newer format first.
    const AbstractType stuffit("com.allume.stuffit-archive");
    EXPECT_EQ(stuffit.GetExtension(), "sitx");
    EXPECT_EQ(stuffit.GetFileType(), kSITX);
    EXPECT_TRUE(stuffit.ConformsTo(*StandardTypes::ResourcePreserving()));
    EXPECT_FALSE(AbstractType("com.ludralabs.stuffit-decodable").ConformsTo(*StandardTypes::ResourcePreserving()));

    // A declaration the program makes itself is not the system's.
    EXPECT_FALSE(AbstractType("com.ludralabs.unknown-file").IsDeclared());
    // The level alone does not tell who declared a type: this one has the uniform types' level
    // although IsDeclared is false. An unknown identifier has kLevelNone instead.
    EXPECT_EQ(AbstractType("com.ludralabs.unknown-file").GetImpl().GetLevel(), kLevelUniformTypes);
}

TEST_F(AbstractTypeTest, SettersStoreOnceAndTellTheWindows)
{
    auto windows = std::make_shared<CountingWindows>();
    InstallTypeSettingsWindows(windows);
    // The lambda is called on the spot, to fill in one field within the argument list.
    AddUserType("com.example.parent", {}, std::nullopt, [] {
                     TypeSettings settings;
                     settings.autoDecode = UserValue(true);
                     return settings;
                 }());
    AddUserType("com.example.child", {"com.example.parent"}, std::nullopt, {});
    const AbstractType child("com.example.child");

    // The first call of a run stores, even the value the type already has.
    child.SetAutoDecode(true);
    EXPECT_EQ(windows->recomputed, 1);
    EXPECT_EQ(child.GetImpl().Settings().autoDecode.level, kLevelUser);
    child.SetAutoDecode(true);
    EXPECT_EQ(windows->recomputed, 1) << "unchanged own value: nothing saved";
    child.SetAutoDecode(false);
    EXPECT_FALSE(child.GetAutoDecode());
    EXPECT_TRUE(AbstractType("com.example.parent").GetAutoDecode()) << "never stored on a super type";
    child.SetTransferAction(AbstractType::transferAction_SaveAndOpen);
    child.SetTransferMode(TransferModeText);
    EXPECT_EQ(child.GetTransferAction(), AbstractType::transferAction_SaveAndOpen);
    EXPECT_EQ(child.GetTransferMode(), TransferModeText);
    // Four stores: auto decode true, then false, the transfer action and the transfer mode. The
    // repeated true added nothing, and each store notified both methods once.
    EXPECT_EQ(windows->recomputed, 4);
    EXPECT_EQ(windows->refreshed, 4);
    // Takes the counter out again, so that setters in later tests do not reach it. The checks
    // above are all EXPECT, so a failed one does not skip this line.
    InstallTypeSettingsWindows(nullptr);
}

TEST_F(AbstractTypeTest, ApplicationsAreInheritedWhileInstalled)
{
    const auto folder = test_support::MakeScratchFolder();
    const auto entry = folder / "org.example.Viewer.desktop";
    test_support::WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/bin/true %f\n");
    const Utilities::ApplicationRef viewer(Utilities::FileRef(entry.string(), false));
    AddUserType("com.example.notes", {"public.plain-text"}, std::vector<std::string>{"notes"});
    const AbstractType text("public.plain-text");
    const AbstractType notes("com.example.notes");

    // Reading the description fills the cache that the next checks look at; without it, the cache
    // could be empty for a reason other than the setter.
    const std::string kind = text.GetDescription();
    text.SetEditor(viewer);
    EXPECT_TRUE(text.GetImpl().DescriptionCache()) << "the editor leaves the kind text";
    text.SetApplication(viewer);
    EXPECT_FALSE(text.GetImpl().DescriptionCache()) << "the application changes it";
    EXPECT_FALSE(text.GetImpl().IconCache());
    EXPECT_EQ(text.GetDescription(), kind);
    // The notes type sets no application itself and finds the one of public.plain-text. ASSERT is
    // used because the next line dereferences the optional.
    ASSERT_TRUE(notes.GetApplication());
    EXPECT_EQ(notes.GetApplication()->GetFile(), viewer.GetFile());
    ASSERT_TRUE(notes.GetEditor());
    EXPECT_EQ(notes.GetEditor()->GetFile(), viewer.GetFile());

    // An application that is gone counts as none.
    std::filesystem::remove(entry);
    // No setter or flush runs between the removal and these checks, so the getters must look at
    // the file when they are called.
    EXPECT_FALSE(notes.GetApplication());
    EXPECT_FALSE(text.GetEditor());
}

TEST_F(AbstractTypeTest, LazyTypesShareOneResolution)
{
    const LazyType named("public.plain-text");
    // Copied before anything is resolved, so that equal addresses below prove a shared resolution
    // and not a copied result.
    const LazyType copy = named;
    EXPECT_EQ(named.GetIdentifier(), "public.plain-text");
    // Must come before the first dereference, which resolves the type and puts it in the cache.
    EXPECT_EQ(AbstractType::Registry::GetTypeCache().count("public.plain-text"), 0u) << "not resolved by its name";
    EXPECT_EQ(&*named, &*copy);
    EXPECT_EQ(named->GetImplPtr(), AbstractType("public.plain-text").GetImplPtr());
    // Drops the resolution through one handle; the other can still be dereferenced afterwards and
    // gives the same type.
    named.Reset();
    EXPECT_EQ(copy->GetIdentifier(), "public.plain-text");
    EXPECT_TRUE(named == LazyType("public.plain-text"));
    EXPECT_TRUE(AbstractType("public.plain-text").Equals(copy));
}

TEST_F(AbstractTypeTest, FlushBuildsNewRecords)
{
    const AbstractType before = AbstractType::TypeForFileName("a.txt", StandardTypes::Data());
    // Takes the AbstractType out by value: the constant resolves anew after the flush, and this
    // copy is what its new record is compared with.
    const AbstractType constantBefore = StandardTypes::Data().GetType();
    AbstractType::Registry::FlushCaches();
    const AbstractType after = AbstractType::TypeForFileName("a.txt", StandardTypes::Data());
    // Equality survives the flush although the records differ, so code that keeps a handle across
    // one may compare it, but must not expect to see the new record's settings.
    EXPECT_EQ(after, before);
    EXPECT_NE(after.GetImplPtr(), before.GetImplPtr());
    EXPECT_NE(StandardTypes::Data()->GetImplPtr(), constantBefore.GetImplPtr());
    EXPECT_EQ(StandardTypes::Data()->GetImplPtr(), AbstractType("public.data").GetImplPtr());
}

TEST_F(AbstractTypeTest, DynamicIdentifiersAreNewEveryTime)
{
    const std::string first = AbstractType::Registry::NewDynamicIdentifier();
    const std::string second = AbstractType::Registry::NewDynamicIdentifier();
    EXPECT_NE(first, second);
    for (const std::string& identifier : {first, second}) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. ASSERT keeps substr below from cutting an identifier of another form.
        ASSERT_EQ(identifier.rfind("com.ludralabs.Ludra.dyn.", 0), 0u) << identifier;
        const std::string uuid = identifier.substr(std::string("com.ludralabs.Ludra.dyn.").size());
        // 32 hexadecimal digits and 4 hyphens; the hyphens at 8 and 23 are the first and the last
        // of them.
        EXPECT_EQ(uuid.size(), 36u);
        EXPECT_EQ(uuid.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << "upper-case hexadecimal";
        EXPECT_EQ(uuid[8], '-');
        EXPECT_EQ(uuid[23], '-');
        EXPECT_TRUE(AbstractType::Registry::IsDynamicIdentifier(identifier));
    }
    EXPECT_TRUE(AbstractType::Registry::IsDynamicIdentifier("dyn.e7a"));
    // The prefix is compared with its case: a small l in "ludra" is enough to make the identifier
    // an ordinary one.
    EXPECT_FALSE(AbstractType::Registry::IsDynamicIdentifier("com.ludralabs.ludra.dyn.x"));
}

}  // namespace
