// The applications the desktop associates with a type, on fixture desktop
// entries in the test home: asked by the MIME types of the type's own
// extensions, stored at level 4 and never saved with the user's settings.
#include "types/type_registry.h"

#include "platform/desktop_fixture.h"
#include "platform/user_defaults.h"
#include "system/file_ref.h"
#include "types/application_corrections.h"
#include "types/application_names.h"
#include "types/standard_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using Registry = AbstractType::Registry;
using test_support::DesktopFixture;

// The initializer runs before main, which registers the fixture in time for the first test;
// GoogleTest then owns and deletes the object. Neither twin entry has a MimeType line, so no type
// gets them from the desktop: they appear only where a test names them. Their names differ in case
// alone, for the tests of naming and sorting.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {
        {"org.example.Writer.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Writer\n"
                                       "Exec=@RECORD@ writer %F\nMimeType=text/plain;\n"},
        {"org.example.Painter.desktop", "[Desktop Entry]\nType=Application\nName=another painter\n"
                                        "Exec=@RECORD@ painter %F\nMimeType=image/png;\n"},
        {"org.example.TwinOne.desktop", "[Desktop Entry]\nType=Application\nName=Twin\nExec=@RECORD@ one %F\n"},
        {"org.example.TwinTwo.desktop", "[Desktop Entry]\nType=Application\nName=twin\nExec=@RECORD@ two %F\n"},
    },
    "[Default Applications]\ntext/plain=org.example.Writer.desktop\nimage/png=org.example.Painter.desktop\n"));

std::string Entry(const std::string& id)
{
    return (DesktopFixture::ApplicationsFolder() / id).string();
}

// Gives an absent application a visible text, so that a missing and a wrong application are both
// compared, and printed on failure, as strings.
std::string FileOf(const std::optional<Utilities::ApplicationRef>& application)
{
    return application ? application->GetFile().GetPath() : "(none)";
}

std::vector<std::string> Labels(const ApplicationList& applications)
{
    std::vector<std::string> labels;
    for (const auto& [label, application] : applications) labels.push_back(label);
    return labels;
}

// Saved settings, user types, corrections and cached records outlive a single test, so they are
// cleared both before and after each one.
class TypeApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override { Forget(); }
    void TearDown() override { Forget(); }
    static void Forget()
    {
        platform::UserDefaults::Domain(platform::kApplicationDomain).removeValue("Types v2");
        Registry::GetUserTypeSettings().clear();
        SetApplicationCorrectionsForTesting(nullptr, nullptr);
        // Comes last: a record built before the settings and corrections were cleared could still
        // hold values taken from them.
        Registry::FlushCaches();
    }
};

// Builds the nested form the corrections have: role, then type identifier, then a list of desktop
// entry names.
platform::DictionaryRef ForPlainText(const char* role, std::initializer_list<const char*> ids)
{
    platform::ArrayBuilder list;
    for (const char* id : ids) list.append(platform::MakeString(id));
    return platform::Dictionary::Create(
        {{role, platform::Dictionary::Create({{"public.plain-text", list.build()}})}});
}

TEST_F(TypeApplicationsTest, TheDesktopsDefaultOpensAndEditsTheType)
{
    const AbstractType text = AbstractType::TypeForFileName("x.txt", StandardTypes::Data());
    EXPECT_EQ(FileOf(text.GetApplication()), Entry("org.example.Writer.desktop"));
    EXPECT_EQ(FileOf(text.GetEditor()), Entry("org.example.Writer.desktop"));
    // The level tells where the value came from: the same application set by a user would stand at
    // kLevelUser.
    EXPECT_EQ(text.GetImpl().Settings().application.level, kLevelLaunchServices);
    const std::vector<std::string> labels = Labels(text.GetApplications());
    // Looks for one label instead of comparing the whole list, which leaves room for further
    // applications.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Fixture Writer"), labels.end());

    // C source is plain text to the MIME database: the text application
    // edits it too.
    const std::vector<std::string> editors =
        Labels(AbstractType::TypeForFileName("x.c", StandardTypes::Data()).GetEditors());
    EXPECT_NE(std::find(editors.begin(), editors.end(), "Fixture Writer"), editors.end());

    // A type with no extension or file type of its own asks nothing and
    // inherits.
    const AbstractType generic("public.text");
    // Called only for its effect, so that level none below means asked and nothing found, not yet
    // to be asked.
    generic.GetApplications();
    EXPECT_EQ(generic.GetImpl().Applications().level, kLevelNone);
}

TEST_F(TypeApplicationsTest, TheBundlesCorrectionsApplyByRole)
{
    // The first argument excludes, the second includes. Writer is excluded as a viewer but
    // included as an editor, which shows that a correction for one role leaves the other alone.
    SetApplicationCorrectionsForTesting(
        ForPlainText("kLSRolesViewer", {"org.example.Writer.desktop"}),
        ForPlainText("kLSRolesEditor", {"org.example.Writer.desktop", "org.example.TwinOne.desktop"}));
    // Flushed so that the type below is built under the new corrections.
    Registry::FlushCaches();
    const AbstractType text = AbstractType::TypeForFileName("x.txt", StandardTypes::Data());
    const std::vector<std::string> viewers = Labels(text.GetApplications());
    EXPECT_EQ(std::find(viewers.begin(), viewers.end(), "Fixture Writer"), viewers.end());
    // Writer is the desktop's default for plain text, so its exclusion takes away the default
    // application as well as the list entry.
    EXPECT_FALSE(text.GetApplication());
    // The editors keep the viewer-excluded application, once, beside the
    // included one.
    const std::vector<std::string> editors = Labels(text.GetEditors());
    // Writer comes from two sources, the desktop and the inclusions, and must be merged into one
    // entry.
    EXPECT_EQ(std::count(editors.begin(), editors.end(), "Fixture Writer"), 1);
    EXPECT_EQ(std::count(editors.begin(), editors.end(), "Twin"), 1);
    EXPECT_EQ(FileOf(text.GetEditor()), Entry("org.example.Writer.desktop"));
}

// Lists that came from any level, not only the desktop's, leave out the
// applications the bundle excludes for the type.
TEST_F(TypeApplicationsTest, TheBundlesExclusionsApplyToListsOfEveryLevel)
{
    // Unlike ForPlainText, this leaves out the role, so that two roles can stand in one
    // dictionary.
    const auto list = [](const char* id) {
        platform::ArrayBuilder ids;
        ids.append(platform::MakeString(id));
        return platform::Dictionary::Create({{"public.plain-text", ids.build()}});
    };
    SetApplicationCorrectionsForTesting(
        platform::Dictionary::Create({{"kLSRolesViewer", list("org.example.Writer.desktop")},
                                      {"kLSRolesEditor", list("org.example.TwinOne.desktop")}}),
        nullptr);
    Registry::FlushCaches();
    const AbstractType text = AbstractType::TypeForFileName("x.txt", StandardTypes::Data());
    const Utilities::ApplicationRef writer(Utilities::FileRef(Entry("org.example.Writer.desktop"), false));
    const Utilities::ApplicationRef twin(Utilities::FileRef(Entry("org.example.TwinOne.desktop"), false));
    const ApplicationList both = {{"Writer", writer}, {"Twin", twin}};
    // The desktop's level is not in the list, since the tests above take their values from the
    // desktop itself.
    for (uint32_t level : {kLevelLegacyMapping, kLevelBuiltin, kLevelUniformTypes, kLevelUser}) {
        SCOPED_TRACE(level);
        // Writes straight into the record, as no setter takes a level. The assignment replaces the
        // previous round's list.
        text.GetImpl().Applications() = TypeSetting<ApplicationList>(level, both);
        text.GetImpl().Editors() = TypeSetting<ApplicationList>(level, both);
        // Without this mark the getters would load the settings themselves instead of using the
        // lists just written.
        text.GetImpl().MarkLoaded(kSettingApplications | kSettingEditors);
        // Both roles hold the same two applications and exclude a different one, so mixing up the
        // roles would swap the results.
        EXPECT_EQ(Labels(text.GetApplications()), std::vector<std::string>{"Twin"});
        // Stored under the label "Writer" but returned as "Fixture Writer": the getter labels each
        // application by its own name, not by the stored label.
        EXPECT_EQ(Labels(text.GetEditors()), std::vector<std::string>{"Fixture Writer"});
    }
}

TEST_F(TypeApplicationsTest, DataOffersTheCommonTypesDefaults)
{
    const AbstractType binary = AbstractType::TypeForFileName("x.bin", StandardTypes::Data());
    const std::vector<std::string> labels = Labels(binary.GetApplications());
    // Sorted without regard to case.
    EXPECT_EQ(labels, (std::vector<std::string>{"another painter", "Fixture Writer"}));
}

TEST_F(TypeApplicationsTest, DesktopValuesAreNotSaved)
{
    const AbstractType text = AbstractType::TypeForFileName("x.txt", StandardTypes::Data());
    // Besides checking, this loads the desktop's application into the record before the save, so
    // there is a value that could wrongly be written.
    ASSERT_TRUE(text.GetApplication());
    // Storing any user setting writes the type's entry, which the rest of the test reads back.
    text.SetAutoDecode(true);
    const auto stored = platform::As<platform::Dictionary>(
        platform::UserDefaults::Domain(platform::kApplicationDomain).copyValue("Types v2"));
    ASSERT_TRUE(stored);
    const auto entry = platform::As<platform::Dictionary>(stored->find(text.GetIdentifier()));
    ASSERT_TRUE(entry);
    // Proves that the entry was really written, so the two absences below mean left out and not
    // merely unsaved.
    EXPECT_TRUE(entry->contains("AutoDecode"));
    EXPECT_FALSE(entry->contains("Application"));
    EXPECT_FALSE(entry->contains("Editor"));
}

Utilities::ApplicationRef App(const std::string& id)
{
    return Utilities::ApplicationRef(Utilities::FileRef(Entry(id), false));
}

// A type of the user's settings whose editors are given.
AbstractType TypeWithEditors(const std::string& identifier, const std::vector<std::string>& ids,
                             const std::optional<std::string>& editor)
{
    const AbstractType type(identifier);
    ApplicationList editors;
    for (const std::string& id : ids) editors.emplace_back(App(id).GetName(), App(id));
    // The list is put in at user level and marked as loaded, so the desktop's editors cannot take
    // its place. The single editor is separate: it need not be in the list, and without one the
    // type has none of its own.
    type.GetImpl().Editors() = TypeSetting<ApplicationList>(kLevelUser, editors);
    type.GetImpl().MarkLoaded(kSettingEditors);
    if (editor) type.SetEditor(App(*editor));
    return type;
}

TEST_F(TypeApplicationsTest, ListsNameEachApplicationOnceSortedWithoutCase)
{
    // Five applications go in and four come out, because Writer is given twice. Duplicates are
    // recognised by application, not by name, or the twins would shrink to one.
    const ApplicationList named = NameAndSortApplications(
        {App("org.example.TwinOne.desktop"), App("org.example.Writer.desktop"), App("org.example.TwinTwo.desktop"),
         App("org.example.Writer.desktop"), App("org.example.Painter.desktop")});
    const std::vector<std::string> labels = Labels(named);
    // ASSERT because the indexes and begin() + 2 below need four elements.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0], "another painter");
    EXPECT_EQ(labels[1], "Fixture Writer");
    // Two applications of one name stay two entries.
    EXPECT_EQ(std::set<std::string>(labels.begin() + 2, labels.end()), (std::set<std::string>{"Twin", "twin"}));
}

TEST_F(TypeApplicationsTest, EditorsSharedBySeveralTypes)
{
    const std::string writer = "org.example.Writer.desktop";
    const std::string painter = "org.example.Painter.desktop";
    // Types c and d have Writer as their editor though their lists hold only a twin, which
    // separates the common editor from the common list.
    const AbstractType a = TypeWithEditors("com.example.a", {painter, writer}, writer);
    const AbstractType b = TypeWithEditors("com.example.b", {painter}, std::nullopt);
    const AbstractType c = TypeWithEditors("com.example.c", {"org.example.TwinOne.desktop"}, writer);
    const AbstractType d = TypeWithEditors("com.example.d", {"org.example.TwinTwo.desktop"}, writer);
    struct Case {
        const char* what;
        std::vector<AbstractType> types;
        std::vector<std::string> editorFiles;
        std::string editor;
    };
    // For c and d the lists share no file, but "Twin" and "twin" match without case, and the entry
    // kept is the last type's, TwinTwo. For a and b only Painter is in both lists, and Writer is
    // dropped as the common editor because b has none. An empty selection gives an empty list and
    // no editor.
    const Case cases[] = {
        {"one type repeated", {a, a, a}, {Entry(painter), Entry(writer)}, Entry(writer)},
        {"no shared name", {b, c}, {}, "(none)"},
        {"two applications of one name", {c, d}, {Entry("org.example.TwinTwo.desktop")}, Entry(writer)},
        {"the first type's editor another lacks", {a, b}, {Entry(painter)}, "(none)"},
        {"nothing selected", {}, {}, "(none)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<std::string> files;
        for (const auto& [label, application] : AbstractType::GetCommonEditors(test.types)) {
            files.push_back(application.GetFile().GetPath());
        }
        // Files are compared, not labels: for the twins, the label would hardly show which of the
        // two applications was kept.
        EXPECT_EQ(files, test.editorFiles);
        EXPECT_EQ(FileOf(AbstractType::GetCommonEditor(test.types)), test.editor);
    }
}

}  // namespace
