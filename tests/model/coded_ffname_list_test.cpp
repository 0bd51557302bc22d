/*
 * Exercises the list behind a file listing: sorting, inserting, merging, searching by name and the
 * kind and icon of its rows. Tests build small lists from plain records, act on them and compare
 * the names in order. The fixture replaces the kind lookup with one that depends on the extension
 * and turns both sorting preferences off, so results do not hang on the user's settings. Entries
 * are numbered from 1, but Merge reports rows from 0. Copies of a list share their row objects, so
 * a change to a row shows in each copy.
 */
#include "model/coded_ffname_list.h"

#include "core/interned_string_table.h"
#include "model/listing_type_services.h"
#include "prefs/preferences_table.h"

#include "system/icon.h"
#include "types/abstract_type.h"
#include "types/standard_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The name passes as a C string and so ends at the first zero byte.
CodedFFname Entry(const std::string& name, int16_t code = DOC_FF_CODE, int64_t size = 0, int64_t date = 0)
{
    CodedFFname entry;
    entry.SetName(name.c_str());
    entry.code = code;
    entry.size = size;
    entry.ldate = date;
    return entry;
}

// Append keeps the given order and any repeated names, so a list starts unsorted until a test
// sorts it.
CodedFFnameList ListOf(const std::vector<CodedFFname>& entries)
{
    CodedFFnameList list;
    for (const CodedFFname& entry : entries) list.Append(entry);
    return list;
}

CodedFFnameList ListOfNames(const std::vector<std::string>& names)
{
    CodedFFnameList list;
    for (const std::string& name : names) list.Append(Entry(name));
    return list;
}

std::vector<std::string> Names(const CodedFFnameList& list)
{
    std::vector<std::string> names;
    // Entry numbers run from 1 up to and including the count.
    for (int index = 1; index <= list.Count(); ++index) names.push_back(list.ItemAt(index)->GetRawName());
    return names;
}

// Gives a readable mark for an index without an entry, so that a wrong result fails the comparison
// and does not follow a null pointer.
std::string NameAt(const CodedFFnameList& list, int index)
{
    const CodedItemPtr item = list.ItemAt(index);
    return item ? item->GetRawName() : "(none)";
}

// Kinds by extension, counting the lookups: "Document" for names without a
// known extension, "folder" (lower case) for folders, "Plain text" for .txt,
// none for .none.
class ExtensionKinds : public ListingTypeServices {
public:
    bool KindIndexForFileName(const char* name, int32_t& index, bool folder) override
    {
        // Counted before any return, so lookups that find no kind count as well.
        ++lookups;
        const std::string text = name;
        // Reports success but leaves the index alone, which the list has to read as "no kind".
        if (text.ends_with(".none")) return true;
        // The folder test comes first, so a folder called "folder.txt" is still a folder.
        // "document" and "Document" differ in case alone, which shows whether sorting by kind
        // ignores case.
        const char* kind = folder                   ? "folder"
                           : text.ends_with(".txt") ? "Plain text"
                           : text.ends_with(".doc") ? "document"
                                                    : "Document";
        index = int32_t(KindTextTable().Intern(kind));
        return true;
    }
    int32_t AliasKindIndex() override { return int32_t(KindTextTable().Intern("Alias")); }
    std::shared_ptr<const Utilities::Icon> IconForEntry(const std::string&, int16_t) override { return nullptr; }

    int lookups = 0;
};

// Sets a preference for one scope and puts the old value back, even when a failed assertion leaves
// the test early. Nested uses undo themselves in reverse order.
class ScopedPreference {
public:
    // The old value is read in the initialiser, before the body overwrites it.
    ScopedPreference(Preference<bool>& preference, bool value) : mPreference(preference), mOld(preference.Get())
    {
        mPreference.Set(value);
    }
    ~ScopedPreference() { mPreference.Set(mOld); }

private:
    Preference<bool>& mPreference;
    bool mOld;
};

class CodedFFnameListTest : public testing::Test {
protected:
    // The test keeps its own pointer to the installed services, so it can read the lookup count
    // later.
    void SetUp() override
    {
        kinds = std::make_shared<ExtensionKinds>();
        InstallListingTypeServices(kinds);
    }
    void TearDown() override { InstallListingTypeServices(nullptr); }

    std::shared_ptr<ExtensionKinds> kinds;
    // As members these act before SetUp and are undone after TearDown, so a test body starts with
    // both preferences off.
    ScopedPreference foldersFirst{FoldersFirstSorting, false};
    ScopedPreference caseSensitive{CaseSensitiveNames, false};
};

// Five entries that every order tells apart in its own way: a folder, equal
// sizes and equal dates, and names whose digits must compare as numbers.
std::vector<CodedFFname> MixedEntries()
{
    return {
        Entry("b.txt", DOC_FF_CODE, 10, 300),     Entry("zeta", FOLDER_FF_CODE, -1, 100),
        Entry("c.txt", DOC_FF_CODE, 30, 200),     Entry("server 9", DOC_FF_CODE, 20, 200),
        Entry("Server 10", DOC_FF_CODE, 20, 400),
    };
}

TEST_F(CodedFFnameListTest, EachSortOrderPutsTheEntriesInItsOrder)
{
    // "server 9" stands before "Server 10" because 9 is less than 10 and case does not separate
    // them; compared by characters, "1" would come before "9".
    const std::vector<std::string> byName = {"b.txt", "c.txt", "server 9", "Server 10", "zeta"};
    const std::vector<std::string> appended = {"b.txt", "zeta", "c.txt", "server 9", "Server 10"};
    struct Case {
        int32_t order;
        std::vector<std::string> expected;
    };
    // Orders 1, 4, 6 and 7 all mean by name. 0, 8 and -1 name no order, and the entries stay as
    // they were appended.
    const Case cases[] = {
        {1, byName},
        {4, byName},
        {6, byName},
        {7, byName},
        // Newest first; the two entries of date 200 in ascending name order.
        {2, {"Server 10", "b.txt", "c.txt", "server 9", "zeta"}},
        // Largest first; the two of size 20 in ascending name order.
        {3, {"c.txt", "server 9", "Server 10", "b.txt", "zeta"}},
        // Kinds without regard to case: Document, folder, Plain text.
        {5, {"server 9", "Server 10", "zeta", "b.txt", "c.txt"}},
        {0, appended},
        {8, appended},
        {-1, appended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sort order " + std::to_string(c.order));
        CodedFFnameList list = ListOf(MixedEntries());
        list.Sort(c.order);
        EXPECT_EQ(Names(list), c.expected);
        // A list counts as sorted exactly when its order has descriptors, so the three unknown
        // orders must leave it unsorted.
        EXPECT_EQ(list.IsSorted(), !SortDescriptorsForSortOrder(c.order).empty());
    }
}

// Sorts the same list under each mix of preferences, comparator and direction, then checks the
// result against the plain comparison function. A shortcut in the sort that disagrees with that
// function shows up as a misordered pair.
TEST_F(CodedFFnameListTest, EveryOrderAgreesWithItsComparatorsOnManyEntries)
{
    // Names, kinds, sizes and dates with many ties, so that every shortcut
    // of the sort (numbers, kind ranks, key prefixes) meets its fall-backs.
    static const char* kStems[] = {"file", "File", "FILE", "file0", "fi", "Zeta", "\xC3\xA9t\xC3\xA9", "e\xCC\x81te"};
    static const char* kEndings[] = {"", "1", "01", "10", "9.txt", ".TXT", ".doc", " 2"};
    std::mt19937 random(120);
    CodedFFnameList list;
    for (int i = 0; i < 400; ++i) {
        // There are 64 possible names for 400 entries, so repeats are certain. The last two stems
        // spell an accented letter as one character and as a letter with a combining mark.
        const std::string name = std::string(kStems[random() % 8]) + kEndings[random() % 8];
        // About a quarter are folders, and a fifth of the remainder are aliases.
        const int16_t code = random() % 4 == 0 ? FOLDER_FF_CODE : (random() % 5 == 0 ? ALIAS_FF_CODE : DOC_FF_CODE);
        // Sizes run from -1 to 2 and dates are 0, 1000 or 2000, which leaves many ties for the
        // names to settle.
        list.Append(Entry(name, code, int64_t(random() % 4) - 1, int64_t(random() % 3) * 1000));
    }
    const ECodedItemComparator comparators[] = {ECodedItemComparator::byName, ECodedItemComparator::reverseByName,
                                                ECodedItemComparator::byKind, ECodedItemComparator::bySize,
                                                ECodedItemComparator::byDate};
    for (const bool folders : {false, true}) {
        for (const bool sensitive : {false, true}) {
            ScopedPreference foldersOn(FoldersFirstSorting, folders);
            ScopedPreference caseOn(CaseSensitiveNames, sensitive);
            // The comparison function takes the preferences as an argument, so this must hold the
            // same two values that were just set for the list.
            const NameOrder order{folders, sensitive};
            for (const ECodedItemComparator comparator : comparators) {
                for (const bool ascending : {true, false}) {
                    SCOPED_TRACE("comparator " + std::to_string(int(comparator)) + (ascending ? " up" : " down") +
                                 (folders ? ", folders first" : "") + (sensitive ? ", case-sensitive" : ""));
                    const CodedItemSortDescriptors descriptors{{comparator, ascending}};
                    // Setting the descriptors sorts the list at once; no call to Sort follows.
                    list.SetSortDescriptors(descriptors);
                    int misordered = 0;
                    // Checking neighbours is enough when the comparison is transitive. Equal pairs
                    // are allowed, and counting gives one failure for a combination instead of
                    // hundreds.
                    for (int index = 1; index < list.Count(); ++index)
                        misordered +=
                            CompareWithDescriptors(descriptors, *list.ItemAt(index), *list.ItemAt(index + 1), order) > 0;
                    EXPECT_EQ(misordered, 0);
                }
            }
        }
    }
}

// The setting decides between names that are equal but for case: "apple" leads normally and
// "Apple" when case counts. It does not move capitals ahead of other letters, so "banana" still
// precedes "Item 9", and numbers compare as numbers either way.
TEST_F(CodedFFnameListTest, CaseSensitiveNamesPutCapitalsFirstAmongEqualLetters)
{
    for (const bool sensitive : {false, true}) {
        SCOPED_TRACE(sensitive ? "case-sensitive" : "standard");
        ScopedPreference on(CaseSensitiveNames, sensitive);
        CodedFFnameList list = ListOfNames({"banana", "Apple", "apple", "item 10", "Item 9"});
        list.Sort(1);
        EXPECT_EQ(Names(list), sensitive ? (std::vector<std::string>{"Apple", "apple", "banana", "Item 9", "item 10"})
                                         : (std::vector<std::string>{"apple", "Apple", "banana", "Item 9", "item 10"}));
    }
}

TEST_F(CodedFFnameListTest, FoldersComeFirstAscendingAndLastDescending)
{
    ScopedPreference on(FoldersFirstSorting, true);
    CodedFFnameList list = ListOf(MixedEntries());
    list.Append(Entry("alpha", FOLDER_FF_CODE));
    list.Sort(1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "zeta", "b.txt", "c.txt", "server 9", "Server 10"}));
    // Reversing the descriptor turns the folder rule round along with the names, so the result is
    // the exact mirror of the ascending list.
    list.SetSortDescriptors({list.SortDescriptors()[0].Reversed()});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Server 10", "server 9", "c.txt", "b.txt", "zeta", "alpha"}));
}

TEST_F(CodedFFnameListTest, NamesDifferingOnlyInCaseOrDigitsStayDistinct)
{
    // Equal under the collation but not the same name: neither may replace
    // or hide the other.
    CodedFFnameList list;
    // Sorting the empty list gives it an order; without one, InsertSorted would just append and
    // the second "file1" would be kept.
    list.Sort(1);
    // Five insertions leave four entries, because the second "file1" replaces the first while
    // "file01" and the two spellings of "ABC" stay apart.
    for (const char* name : {"file1", "file01", "ABC", "abc", "file1"}) list.InsertSorted(Entry(name));
    EXPECT_EQ(list.Count(), 4);
    // "file001" and "Abc" are new and "abc" is already there, so two rows are reported and the
    // count goes from 4 to 6.
    const std::vector<int32_t> rows = list.Merge(ListOfNames({"file001", "Abc", "abc"}));
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(list.Count(), 6);
}

// The result is the entry's place after insertion. "c" goes second among b, d, f; "g" then ends
// the list as fifth; "a" moves everything down by one.
TEST_F(CodedFFnameListTest, InsertSortedPlacesNewEntriesAndReplacesEqualOnes)
{
    CodedFFnameList list = ListOfNames({"b", "d", "f"});
    list.Sort(1);
    EXPECT_EQ(list.InsertSorted(Entry("c")), 2);
    EXPECT_EQ(list.InsertSorted(Entry("g")), 5);
    EXPECT_EQ(list.InsertSorted(Entry("a")), 1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c", "d", "f", "g"}));

    // Inserting a name that exists puts the new record in its place: the count stays 6 and the
    // size becomes 777.
    EXPECT_EQ(list.InsertSorted(Entry("d", DOC_FF_CODE, 777)), 4);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.ItemAt(4)->GetSize(), 777);
}

// With three entries the valid places are 1 to 4, so 0 and -3 become 1 and 8 becomes 4. The list
// loses its order even when the new entry happens to fit, as "new" does at the end, because Insert
// follows the caller's index.
TEST_F(CodedFFnameListTest, InsertClampsItsIndexAndLeavesTheListUnsorted)
{
    struct Case {
        int index;
        int expected;
    };
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{2, 2}, Case{4, 4}, Case{8, 4}}) {
        SCOPED_TRACE("insert at " + std::to_string(c.index));
        CodedFFnameList list = ListOfNames({"a", "c", "e"});
        list.Sort(1);
        EXPECT_EQ(list.Insert(c.index, Entry("new")), c.expected);
        EXPECT_EQ(NameAt(list, c.expected), "new");
        EXPECT_FALSE(list.IsSorted());
        // Unsorted, a sorted insertion appends.
        EXPECT_EQ(list.InsertSorted(Entry("b")), 5);
        // Starts as true so that a call that forgets to set it fails the test.
        bool found = true;
        // "a" is in the list, but a sorted search is not possible in an unsorted one, so the
        // answer is not found, with the place after the last of five entries.
        EXPECT_EQ(list.SortedIndexOf(*CodedItem::FromCodedFFname(Entry("a")), &found), 6);
        EXPECT_FALSE(found);
    }
}

// The new place is counted without the entry being moved. Replacing "a" by "d" in a, c, e takes
// "a" out first, so "d" lands second between "c" and "e"; counting the old entry would give 3. An
// index without an entry gives -1 and changes nothing.
TEST_F(CodedFFnameListTest, ReplaceAndRepositionMovesARenamedEntry)
{
    struct Case {
        int index;
        std::string name;
        int expected;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {1, "d", 2, {"c", "d", "e"}},  // moves down
        {3, "b", 2, {"a", "b", "c"}},  // moves up
        {2, "b", 2, {"a", "b", "e"}},  // stays: its place is its own
        {2, "d", 2, {"a", "d", "e"}},  // stays: its place is just after it
        {1, "z", 3, {"c", "e", "z"}},
        {4, "x", -1, {"a", "c", "e"}},  // no such entry
        {0, "x", -1, {"a", "c", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("replace " + std::to_string(c.index) + " by " + c.name);
        CodedFFnameList list = ListOfNames({"a", "c", "e"});
        list.Sort(1);
        EXPECT_EQ(list.ReplaceAndReposition(c.index, Entry(c.name)), c.expected);
        EXPECT_EQ(Names(list), c.after);
    }
    // Unsorted: replaced in place.
    CodedFFnameList unsorted = ListOfNames({"a", "c", "e"});
    EXPECT_EQ(unsorted.ReplaceAndReposition(1, Entry("z")), 1);
    EXPECT_EQ(Names(unsorted), (std::vector<std::string>{"z", "c", "e"}));
}

// The reported rows are those of the finished list, counted from 0 and rising. In the first case
// "d" is there already and the second "g" repeats the first, so a, c, e and g are new and sit at
// rows 0, 2, 4 and 6. An unsorted list does not look for duplicates and appends the second "a" as
// well.
TEST_F(CodedFFnameListTest, MergeInsertsNewEntriesAndReportsTheirRows)
{
    struct Case {
        std::string what;
        int32_t order;
        std::vector<CodedFFname> existing;
        std::vector<CodedFFname> arriving;
        std::vector<int32_t> rows;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"by name",
         1,
         {Entry("b"), Entry("d"), Entry("f")},
         {Entry("e"), Entry("a"), Entry("c"), Entry("d"), Entry("g"), Entry("g")},
         {0, 2, 4, 6},
         {"a", "b", "c", "d", "e", "f", "g"}},
        {"all there already",
         1,
         {Entry("b"), Entry("d")},
         {Entry("d"), Entry("b")},
         {},
         {"b", "d"}},
        {"newest first",
         2,
         {Entry("old", DOC_FF_CODE, 0, 100), Entry("new", DOC_FF_CODE, 0, 300)},
         {Entry("mid b", DOC_FF_CODE, 0, 200), Entry("mid a", DOC_FF_CODE, 0, 200),
          Entry("oldest", DOC_FF_CODE, 0, 50)},
         {1, 2, 4},
         {"new", "mid a", "mid b", "old", "oldest"}},
        {"unsorted appends",
         0,
         {Entry("b"), Entry("a")},
         {Entry("d"), Entry("a")},
         {2, 3},
         {"b", "a", "d", "a"}},
        {"into an empty list", 1, {}, {Entry("b"), Entry("a")}, {0, 1}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodedFFnameList list = ListOf(c.existing);
        list.Sort(c.order);
        // The batch is const and left unsorted, though its entries have to be placed in the order
        // of the receiving list.
        const CodedFFnameList arriving = ListOf(c.arriving);
        EXPECT_EQ(list.Merge(arriving), c.rows);
        EXPECT_EQ(Names(list), c.after);
        // The batch itself keeps its order.
        EXPECT_EQ(NameAt(arriving, 1), c.arriving.empty() ? "(none)" : c.arriving[0].name);
    }
}

// Merge keeps the row object already in the list, size 1 included, while InsertSorted replaces it.
// Holders of the old pointer therefore still point at a listed row after a merge.
TEST_F(CodedFFnameListTest, MergeKeepsTheExistingEntryOfAName)
{
    CodedFFnameList list = ListOf({Entry("a", DOC_FF_CODE, 1)});
    list.Sort(1);
    const CodedItemPtr before = list.ItemAt(1);
    EXPECT_TRUE(list.Merge(ListOf({Entry("a", DOC_FF_CODE, 2)})).empty());
    EXPECT_EQ(list.ItemAt(1), before);
    EXPECT_EQ(list.ItemAt(1)->GetSize(), 1);
}

// The list is never sorted, yet the search goes by name order: alpha, Beta, delta 9, delta 10,
// gamma. Forward finds the smallest name after the typed text and backward the greatest before it,
// both leaving out an equal name, so typing "Beta" gives "delta 9" and "alpha". At either end the
// outermost name is returned instead of nothing, and -1 is kept for an empty list.
TEST_F(CodedFFnameListTest, TypeSelectFindsTheNextNameEachWay)
{
    const CodedFFnameList list = ListOfNames({"gamma", "alpha", "delta 10", "Beta", "delta 9"});
    struct Case {
        std::string typed;
        std::string forward;
        std::string backward;
    };
    const Case cases[] = {
        {"", "alpha", "alpha"},  // nothing is before the empty name: the smallest
        {"a", "alpha", "alpha"},
        {"alpha", "Beta", "alpha"},
        {"b", "Beta", "alpha"},
        {"Beta", "delta 9", "alpha"},
        {"delta 9", "delta 10", "Beta"},
        {"delta 10", "gamma", "delta 9"},
        {"e", "gamma", "delta 10"},
        {"zzz", "gamma", "gamma"},  // past the end: the greatest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        EXPECT_EQ(NameAt(list, list.NextItemForward(c.typed, false)), c.forward);
        EXPECT_EQ(NameAt(list, list.NextItemBackward(c.typed, false)), c.backward);
    }
    EXPECT_EQ(CodedFFnameList().NextItemForward("a", false), -1);
    EXPECT_EQ(CodedFFnameList().NextItemBackward("a", true), -1);
}

TEST_F(CodedFFnameListTest, TypeSelectTakesTheEarliestOfEqualNamesAndHonoursCase)
{
    const CodedFFnameList twins = ListOf({Entry("b"), Entry("a", DOC_FF_CODE, 1), Entry("a", DOC_FF_CODE, 2)});
    // Both "a" entries come just before "b", and the lower index, 2, wins over 3.
    EXPECT_EQ(twins.NextItemBackward("b", false), 2);

    // Case-sensitively capitals go first among names equal in letters.
    const CodedFFnameList list = ListOfNames({"banana", "apple", "Apple"});
    EXPECT_EQ(NameAt(list, list.NextItemForward("Apple", true)), "apple");
    EXPECT_EQ(NameAt(list, list.NextItemForward("apple", true)), "banana");
    // Without case sensitivity the two spellings still have an order, "apple" before "Apple", so
    // stepping forward reaches both and does not skip to "banana".
    EXPECT_EQ(NameAt(list, list.NextItemForward("apple", false)), "Apple");
}

// A raw search wants the same bytes. The other kind takes the first entry equal but for case, so
// once "abc" is appended as entry 3 it still answers 2. A whole name is needed both times: "abcd"
// is no match for "abc".
TEST_F(CodedFFnameListTest, FindByNameRawMatchesBytesOtherwiseIgnoresCase)
{
    CodedFFnameList list = ListOfNames({"abcd", "ABC"});
    EXPECT_EQ(list.FindByName("abc", true), -1);
    EXPECT_EQ(list.FindByName("abc", false), 2);
    EXPECT_EQ(list.FindByName("ABC", true), 2);
    list.Append(Entry("abc"));
    EXPECT_EQ(list.FindByName("abc", true), 3);
    EXPECT_EQ(list.FindByName("abc", false), 2);  // the first match
    EXPECT_EQ(list.FindByName("ab", false), -1);
    EXPECT_EQ(CodedFFnameList().FindByName("abc", false), -1);
}

TEST_F(CodedFFnameListTest, SearchFilterMatchesPartsOfNamesWithoutCase)
{
    const CodedFFnameList list = ListOfNames({"Report.txt"});
    struct Case {
        std::string filter;
        int index;
        bool matches;
    };
    // An empty filter matches an existing entry but not an index outside the list. A filter longer
    // than the name, like the one with a final dot, cannot match.
    const Case cases[] = {
        {"", 1, true},         {"report", 1, true}, {"TXT", 1, true}, {"REPORT.TXT", 1, true},
        {"port.t", 1, true},   {"xls", 1, false},   {"Report.txt.", 1, false},
        {"", 0, false},        {"", 2, false},      {"report", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.filter + "\" on entry " + std::to_string(c.index));
        EXPECT_EQ(list.MatchesSearchFilter(c.index, c.filter), c.matches);
    }
}

TEST_F(CodedFFnameListTest, OutOfRangeIndexesReachNoEntry)
{
    CodedFFnameList list = ListOfNames({"a", "b"});
    for (const int index : {0, -1, 3}) {
        SCOPED_TRACE("index " + std::to_string(index));
        // The record holds recognisable values, so the byte comparison below reveals any write by
        // a failed Get.
        CodedFFname record = Entry("untouched", ALIAS_FF_CODE, 42, 7);
        const CodedFFname copy = record;
        EXPECT_FALSE(list.Get(index, record));
        EXPECT_EQ(std::memcmp(&record, &copy, sizeof record), 0);
        EXPECT_EQ(list.ItemAt(index), nullptr);
        // The failed Remove gets the record too, and the count shows that no entry was taken out.
        EXPECT_FALSE(list.Remove(index, &record));
        EXPECT_EQ(list.Count(), 2);
    }
    CodedFFname removed;
    // A successful Remove hands back the entry it removed, and the entries behind it move up.
    EXPECT_TRUE(list.Remove(1, &removed));
    EXPECT_STREQ(removed.name, "a");
    EXPECT_EQ(Names(list), std::vector<std::string>{"b"});
}

TEST_F(CodedFFnameListTest, RecordsRoundTripAndLongNamesAreCut)
{
    CodedFFname entry = Entry("name", ALIAS_FF_CODE, 1234, 5678);
    entry.permissions = 0xFFFFF1ED;
    entry.kindindex = 3;
    entry.ownerindex = 4;
    entry.groupindex = 5;
    entry.authentication = 4;
    entry.encrypt = 1;
    const CodedFFname back = CodedItem::FromCodedFFname(entry)->ToCodedFFname();
    // Compares the whole record, so the bytes of the name field after its terminator have to agree
    // as well as the fields set above.
    EXPECT_EQ(std::memcmp(&back, &entry, sizeof entry), 0);

    struct Case {
        size_t length;
        size_t kept;
    };
    // At most 511 bytes are kept, leaving room for the terminator: a name of 512 loses one byte
    // and one of 600 loses 89.
    for (const Case c : {Case{511, 511}, Case{512, 511}, Case{600, 511}, Case{0, 0}}) {
        SCOPED_TRACE("raw name of " + std::to_string(c.length) + " bytes");
        CodedItem item;
        item.SetRawName(std::string(c.length, 'x'));
        CodedFFname record;
        // Filling the field with "y" makes sure that the conversion writes the terminator itself
        // and does not rely on a field that was zero before, which matters most for the empty
        // name.
        std::memset(record.name, 'y', sizeof record.name);
        item.ToCodedFFname(record);
        EXPECT_EQ(std::string(record.name), std::string(c.kept, 'x'));
        EXPECT_EQ(record.name[c.kept], '\0');
    }
}

// Sorting or shortening a copy leaves the first list alone, but both point to the same row
// objects. "b" is entry 1 in the list and entry 2 in the sorted copy, and IndexOf finds it there
// by pointer.
TEST_F(CodedFFnameListTest, CopiesShareRowsButNotTheirOrder)
{
    CodedFFnameList list = ListOfNames({"b", "a"});
    CodedFFnameList copy = list;
    copy.Sort(1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(copy.ItemAt(2), list.ItemAt(1));
    EXPECT_EQ(copy.IndexOf(list.ItemAt(1).get()), 2);
    copy.Remove(1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
}

TEST_F(CodedFFnameListTest, KindsAreLookedUpOnceUntilRecomputed)
{
    CodedFFnameList list = ListOf({Entry("a.txt"), Entry("x.none"), Entry("link.txt", ALIAS_FF_CODE),
                                   Entry("folder.txt", FOLDER_FF_CODE)});
    struct Case {
        int index;
        std::string kind;
    };
    // Reading each kind once makes the list look it up, and the numbers below depend on that first
    // pass.
    for (const Case& c : {Case{1, "Plain text"}, Case{2, ""}, Case{3, "Alias"}, Case{4, "folder"}}) {
        SCOPED_TRACE(NameAt(list, c.index));
        EXPECT_EQ(list.ItemAt(c.index)->GetKind(), c.kind);
    }
    // -1 records that a lookup was made and found nothing, as opposed to 0, which means not looked
    // up yet.
    EXPECT_EQ(list.ItemAt(2)->GetKindIndex(), -1);
    const int lookups = kinds->lookups;
    // The second pass must add no lookups, not even for the entry without a kind, whose empty
    // result is remembered too.
    for (int index = 1; index <= list.Count(); ++index) list.ItemAt(index)->GetKind();
    EXPECT_EQ(kinds->lookups, lookups);

    // A copy sees the kinds looked up again through the list.
    const CodedFFnameList copy = list;
    list.RecomputeKinds();
    // The copy was made before the kinds were cleared and still sees 0, because the rows are
    // shared. The next GetKind then costs exactly one lookup.
    EXPECT_EQ(copy.ItemAt(1)->GetKindIndex(), 0);
    copy.ItemAt(1)->GetKind();
    EXPECT_EQ(kinds->lookups, lookups + 1);
}

TEST_F(CodedFFnameListTest, RowsTakeKindTextsAndIconsFromTheFileTypes)
{
    // Takes out the fixture's kinds, so that the rows below ask the real file types.
    InstallListingTypeServices(nullptr);
    const CodedItemPtr file = CodedItem::FromCodedFFname(Entry("a.txt", DOC_FF_CODE));
    EXPECT_FALSE(file->GetKind().empty());
    EXPECT_EQ(file->GetKind(), AbstractType::TypeForFileName("a.txt", StandardTypes::Data()).GetDescription());
    ASSERT_NE(file->GetIcon(), nullptr);
    EXPECT_TRUE(file->GetIcon()->BadgeName().empty());

    // A link is of the alias kind and wears the link badge; one whose
    // name's type nothing knows shows the unknown-item image under it.
    const CodedItemPtr link = CodedItem::FromCodedFFname(Entry("a.txt", ALIAS_FF_CODE));
    EXPECT_EQ(link->GetKind(), StandardTypes::Alias()->GetDescription());
    ASSERT_NE(link->GetIcon(), nullptr);
    EXPECT_EQ(link->GetIcon()->BadgeName(), "emblem-symbolic-link");
    const CodedItemPtr unknown = CodedItem::FromCodedFFname(Entry("a.zzqqx", ALIAS_FF_CODE));
    ASSERT_NE(unknown->GetIcon(), nullptr);
    // The badge is separate from the image, so a link of unknown type still shows that it is a
    // link.
    EXPECT_EQ(unknown->GetIcon()->Name(), "mysteryitem");
    EXPECT_EQ(unknown->GetIcon()->BadgeName(), "emblem-symbolic-link");
}

TEST_F(CodedFFnameListTest, NewestDateSkipsNamesWithThePrefix)
{
    // The prefix is compared without case, which rules out the dates 500 and 900. ".ca" is shorter
    // than the prefix and still counts, but its 200 is less than the 300 of "b".
    const CodedFFnameList list = ListOf({Entry(".cache", DOC_FF_CODE, 0, 500), Entry(".CACHE-x", DOC_FF_CODE, 0, 900),
                                         Entry("a", DOC_FF_CODE, 0, 100), Entry("b", DOC_FF_CODE, 0, 300),
                                         Entry(".ca", DOC_FF_CODE, 0, 200)});
    EXPECT_EQ(list.FindByRawNameAndDate(".cache"), 300);
    // With no entry to take a date from, the result is 0.
    EXPECT_EQ(CodedFFnameList().FindByRawNameAndDate(".cache"), 0);
}

TEST_F(CodedFFnameListTest, ARenamedRowIsOrderedByItsNewName)
{
    CodedFFnameList list = ListOfNames({"beta", "gamma"});
    list.Sort(1);
    const CodedItemPtr item = list.ItemAt(2);
    // Read before the rename on purpose, after a sort that also used the old name: anything the
    // row remembered from "gamma" would give a wrong name or order afterwards.
    EXPECT_EQ(item->GetName(), "gamma");
    item->SetRawName("alpha");
    EXPECT_EQ(item->GetName(), "alpha");
    // The row was renamed through its pointer, behind the list's back, so the list is sorted again
    // before the order is checked.
    list.Sort(1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "beta"}));
}

}  // namespace
