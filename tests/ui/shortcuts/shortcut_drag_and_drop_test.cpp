// Shortcuts in drags: the records and text a dragged or copied shortcut
// carries (little-endian, 31 bytes plus its texts, no password), the file a
// drag promises, drops onto a list (links, shortcuts, addresses, local
// files on one row, damaged records), the promise bookkeeping of one drag
// against a recording download starter, and droplets on disk.
#include "core/text_encoding.h"
#include "model/coded_url.h"
#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "model/shortcut_services.h"
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_library_services.h"
#include "shortcuts/storage_names.h"
#include "support/test_home.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/direct_save_mime_data.h"
#include "ui/shortcuts/document_icon_drag.h"
#include "ui/shortcuts/droplets.h"
#include "ui/shortcuts/shortcut_list_drop.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_pasteboard_writers.h"
#include "ui/shortcuts/shortcut_promises.h"
#include "ui/transfer/dragged_items.h"
#include "../ui_test_support.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

RemoteItemSpecPtr Location(const std::string& url)
{
    RemoteItemSpecPtr location =
        RemoteItemSpec::FromURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), {}, {});
    if (!location) ADD_FAILURE() << "no address: " << url;
    return location;
}

ShortcutPtr MakeShortcut(const std::string& name, const RemoteItemSpecPtr& location)
{
    return boost::make_shared<Shortcut>(name, boost::make_shared<ItemAccessSpec>(location, SessionOptions()),
                                        "ID-" + name);
}

template <typename T>
T Field(const QByteArray& record, size_t offset)
{
    T value;
    std::memcpy(&value, record.constData() + offset, sizeof value);
    return value;
}

std::unique_ptr<QMimeData> DataOf(const std::vector<ShortcutPtr>& shortcuts, ShortcutPromiseDragSource* source)
{
    std::vector<PasteboardWriterPtr> writers;
    for (const ShortcutPtr& shortcut : shortcuts)
        writers.push_back(ShortcutPasteboardWriterWithPromise::writerWithShortcut(shortcut, source));
    return std::unique_ptr<QMimeData>(MimeDataForWriters(writers));
}

TEST(ShortcutWriters, RecordsAreLittleEndianExactlySizedAndAlikeUnderBothTypesWithoutPassword)
{
    struct Case {
        const char* url;
        std::optional<SecurityOptions::ProtectionType> tls;
        int16_t code;
        uint8_t authentication;
        uint8_t encrypt;
    } const cases[] = {
        {"ftp://kim:secret@h.example.com/", {}, 1, 0, 0},  // a server's top folder
        {"ftp://kim:secret@h.example.com/pub/readme", {}, -1, 0, 0},
        {"sftp://kim:secret@h.example.com/home/kim/a.txt", {}, -1, 3, 1},
        {"ftps://kim:secret@h.example.com/pub/", SecurityOptions::prot_Private, 1, 4, 1},
        {"ftps://kim:secret@h.example.com/pub/", SecurityOptions::prot_Clear, 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        RemoteItemSpecPtr location = Location(c.url);
        if (c.tls) location->SetSecurityOptions(boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS, *c.tls));
        const auto data = DataOf({MakeShortcut("Name", location)}, nullptr);
        EXPECT_EQ(data->formats().mid(0, 3),
                  (QStringList{kRemoteItemMimeType, kShortcutMimeType, QStringLiteral("text/plain")}));
        const QByteArray record = data->data(kShortcutMimeType);
        EXPECT_EQ(record, data->data(kRemoteItemMimeType));
        const std::string address = location->GetURLString(Utilities::encodingUTF8, false, false);
        EXPECT_EQ(size_t(record.size()), 31 + std::strlen("Name") + address.size());
        EXPECT_EQ(Field<int64_t>(record, 0), 0) << "no date";
        EXPECT_EQ(Field<int64_t>(record, 8), -1) << "size unknown";
        EXPECT_EQ(Field<int16_t>(record, 24), c.code);
        EXPECT_EQ(Field<uint8_t>(record, 26), c.authentication);
        EXPECT_EQ(Field<uint8_t>(record, 27), c.encrypt);
        EXPECT_EQ(std::string(record.constData() + 28), "Name");
        EXPECT_EQ(std::string(record.constData() + 33), address);
        EXPECT_EQ(record.indexOf("secret"), -1);
        EXPECT_EQ(data->data("text/plain").indexOf("secret"), -1);
    }
}

TEST(ShortcutWriters, PromisedFilesAreNamedAndTypedAfterTheItem)
{
    struct Case {
        const char* url;
        const char* name;
        const char* type;
    } const cases[] = {
        {"ftp://h.example.com/", "h.example.com", "inode/directory"},  // the top folder, by its host
        {"ftp://h.example.com/pub/", "pub", "inode/directory"},
        {"ftp://h.example.com/pub/notes.txt", "notes.txt", "text/plain"},
        {"ftp://h.example.com/pub/data.zz-unknown", "data.zz-unknown", "application/octet-stream"},
        {"ftp://h.example.com/pub/%2E%2E", "h.example.com", nullptr},
        {"ftp://h.example.com/pub/a%00b", "a_b", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const RemoteItemSpecPtr location = Location(c.url);
        const auto writer = ShortcutPasteboardWriterWithPromise::writerWithShortcut(MakeShortcut("x", location), nullptr);
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->fileName(), c.name);
        if (c.type != nullptr) {
            EXPECT_EQ(writer->fileType().toStdString(), c.type);
        }
        writer->setShortcutDrag();
        EXPECT_EQ(writer->fileName(), std::string(c.name) + ".desktop");
    }
}

TEST(ShortcutPromises, AnItemHasOneKeyWhateverItsPasswordAndTrailingSlashes)
{
    const std::string key = PromiseItemKey(*Location("ftp://kim@h.example.com:2121/pub/"));
    for (const char* url : {"ftp://kim:@h.example.com:2121/pub", "ftp://kim:secret@h.example.com:2121/pub//"})
        EXPECT_EQ(PromiseItemKey(*Location(url)), key) << url;
    EXPECT_EQ(key.find("secret"), std::string::npos);
    EXPECT_NE(PromiseItemKey(*Location("ftp://other@h.example.com:2121/pub/")), key);
}

// ---- Drops onto a list ----

class ListDropTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        window.setDocumentChanged([this] { ++changes; });
        auto list = boost::make_shared<ShortcutCollection>(std::string("list"));
        const RemoteItemSpecPtr file = Location("ftp://h.example.com/pub/b.txt");
        file->GetInfoPtr()->SetIsFile(true);
        list->Append(MakeShortcut("A folder", Location("ftp://h.example.com/pub/")));
        list->Append(MakeShortcut("B file", file));
        list->Append(MakeShortcut("C unknown", Location("ftp://h.example.com/pub/c")));
        window.populateWithShortcuts(list);
        ASSERT_EQ(window.itemAtIndex(0)->GetName(), "A folder");
    }
    ShortcutListWindowController window;
    int changes = 0;
};

TEST_F(ListDropTest, RemoteItemsLinkAsNewShortcutsAndRecordsMove)
{
    const ShortcutPtr dragged = MakeShortcut("Dragged", Location("sftp://kim@far.example.org/srv/"));
    const auto data = DataOf({dragged}, nullptr);
    ShortcutListDrag drag = ClassifyShortcutListDrag(*data);
    for (const ShortcutListDropTarget target : {ShortcutListDropTarget{0, true}, {1, false}, {-1, true}}) {
        const ShortcutListDropAnswer answer = ValidateShortcutListDrop(window.bw(), drag, target);
        EXPECT_EQ(answer.operation, Qt::LinkAction);
        EXPECT_TRUE(answer.wholeList);
    }
    ASSERT_TRUE(AcceptShortcutListDrop(window.bw(), drag, {1, true}));
    ASSERT_EQ(window.count(), 4u);
    const ShortcutPtr added = window.find("Dragged", true);
    ASSERT_TRUE(added);
    EXPECT_NE(added->GetID(), dragged->GetID());
    EXPECT_EQ(changes, 1);

    // The shortcut type alone moves.
    QMimeData records;
    records.setData(kShortcutMimeType, data->data(kShortcutMimeType));
    drag = ClassifyShortcutListDrag(records);
    EXPECT_EQ(ValidateShortcutListDrop(window.bw(), drag, {0, true}).operation, Qt::MoveAction);
}

TEST_F(ListDropTest, OnScreenADragOverTheTableOutlinesTheWholeListAndItsDropAddsTheShortcut)
{
    window.show();
    const auto data = DataOf({MakeShortcut("Dragged", Location("ftp://far.example.org/srv/"))}, nullptr);
    QTableView& table = *window.shortcutsTableView();
    QWidget* viewport = table.viewport();
    const QPoint overRow = table.visualRect(table.model()->index(1, 0)).center();
    QDragEnterEvent enter(overRow, Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::LinkAction);
    // A transfer window's rows offer copy and move only: still taken.
    QDragMoveEvent fromTransferWindow(overRow, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &fromTransferWindow);
    EXPECT_TRUE(fromTransferWindow.isAccepted());
    EXPECT_EQ(fromTransferWindow.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(table.property("dropOnWholeList").toBool());
    QApplication::processEvents();
    window.grab().save(QString::fromStdString((test_support::ScreenshotFolder() / "shortcut-list-drop-target.png").string()));
    QDropEvent drop(overRow, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(table.property("dropOnWholeList").toBool());
    EXPECT_EQ(window.count(), 4u);
    EXPECT_EQ(changes, 1);
}

TEST_F(ListDropTest, DamagedRecordsAndForeignTextAddNothing)
{
    struct Case {
        const char* what;
        QByteArray records;
        size_t added;
    };
    const QByteArray whole = DataOf({MakeShortcut("Whole", Location("ftp://h.example.com/w/"))}, nullptr)
                                 ->data(kShortcutMimeType);
    const std::vector<Case> cases{
        {"600 bytes of garbage", QByteArray(600, 'x'), 0},
        {"a record cut short", whole.left(whole.size() - 1), 0},
        {"a header only", whole.left(20), 0},
        {"a whole record, then garbage", whole + QByteArray(600, 'x'), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setData(kShortcutMimeType, c.records);
        const uint32_t before = window.count();
        const ShortcutListDrag drag = ClassifyShortcutListDrag(data);
        EXPECT_EQ(AcceptShortcutListDrop(window.bw(), drag, {-1, true}), c.added > 0);
        EXPECT_EQ(window.count(), before + c.added);
    }
    QMimeData text;
    text.setText("not an address at all");
    EXPECT_EQ(ValidateShortcutListDrop(window.bw(), ClassifyShortcutListDrag(text), {0, true}).operation,
              Qt::IgnoreAction);
}

TEST_F(ListDropTest, LocalFilesGoOnlyOntoARowThatCanHoldThem)
{
    const fs::path folder = test_support::MakeScratchFolder("local");
    test_support::WriteFile(folder / "a.txt", "a");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((folder / "a.txt").string()))});
    const ShortcutListDrag drag = ClassifyShortcutListDrag(data);
    ASSERT_EQ(drag.localFiles.size(), 1u);
    struct Case {
        const char* what;
        ShortcutListDropTarget target;
        Qt::DropAction operation;
    } const cases[] = {
        {"on a folder", {0, true}, Qt::CopyAction},
        {"on a file", {1, true}, Qt::IgnoreAction},
        {"on an item of unknown kind", {2, true}, Qt::CopyAction},
        {"between rows", {1, false}, Qt::IgnoreAction},
        {"on the whole list", {-1, true}, Qt::IgnoreAction},
        {"past the last row", {7, true}, Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShortcutListDropAnswer answer = ValidateShortcutListDrop(window.bw(), drag, c.target);
        EXPECT_TRUE(answer.localFileDrop);
        EXPECT_EQ(answer.operation, c.operation);
        EXPECT_FALSE(answer.wholeList);
        if (c.operation == Qt::IgnoreAction) {
            EXPECT_FALSE(AcceptShortcutListDrop(window.bw(), drag, c.target));
        }
    }
}

TEST_F(ListDropTest, FiveHundredAddressesOnTwoThousandShortcutsChangeTheListOnce)
{
    auto list = boost::make_shared<ShortcutCollection>(std::string("big"));
    for (int i = 0; i < 2000; ++i)
        list->Append(MakeShortcut("s" + std::to_string(i), Location("ftp://h" + std::to_string(i) + ".example.com/")));
    window.populateWithShortcuts(list);
    QStringList lines;
    for (int i = 0; i < 500; ++i) lines << QString("ftp://drop%1.example.com/pub/").arg(i);
    lines << "neither a server nor a web address";
    QMimeData data;
    data.setText(lines.join("\r\n"));
    QElapsedTimer timer;
    timer.start();
    const ShortcutListDrag drag = ClassifyShortcutListDrag(data);
    ASSERT_EQ(drag.locations.size(), 500u);
    EXPECT_EQ(ValidateShortcutListDrop(window.bw(), drag, {3, true}).operation, Qt::MoveAction);
    ASSERT_TRUE(AcceptShortcutListDrop(window.bw(), drag, {3, true}));
    RecordProperty("drop_ms", int(timer.elapsed()));
    EXPECT_EQ(window.count(), 2500u);
    EXPECT_EQ(changes, 1);
}

TEST(DefaultListDrop, FiveHundredAddressesOnTwoThousandDefaultShortcutsAreStoredByTheDrop)
{
    ui_test::EnsureApplication();
    InstallShortcutWindows();
    DefaultShortcutsFile.Set(Utilities::Alias());
    // A user with no stored list: an earlier run of this case stored its drop.
    fs::remove(platform::UserDefaultsFolder() / (std::string(kShortcutsDomain) + ".plist"));
    platform::UserDefaults::ResetAllForTesting();
    ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);  // the user's stored list, empty
    ASSERT_EQ(GetDefaultShortcutsWindow()->controller->count(), 0u);
    ShortcutListWindowController& window = *GetDefaultShortcutsWindow()->controller;
    auto list = boost::make_shared<ShortcutCollection>(std::string("big"));
    for (int i = 0; i < 2000; ++i)
        list->Append(MakeShortcut("s" + std::to_string(i), Location("ftp://h" + std::to_string(i) + ".example.com/")));
    window.append(list);
    QStringList lines;
    for (int i = 0; i < 500; ++i) lines << QString("ftp://drop%1.example.com/pub/").arg(i);
    QMimeData data;
    data.setText(lines.join("\n"));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(AcceptShortcutListDrop(window.bw(), ClassifyShortcutListDrag(data), {-1, true}));
    RecordProperty("default_drop_ms", int(timer.elapsed()));
    // What the drop stored is what a reload reads back.
    ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
    EXPECT_EQ(window.count(), 2500u);
    EXPECT_TRUE(window.find("pub", true));
}

// ---- The promises of one drag ----

struct Starts {
    int calls = 0;
    std::vector<ShortcutPtr> items;
    fs::path folder;
    int16_t answer = 0;
    std::function<void()> finished;
    std::function<void(int32_t)> failed;
};

class FakeSource final : public ShortcutPromiseDragSource {
public:
    ShortcutPromiseInfoPtr currentPromiseInfo() override { return info; }
    void setCurrentPromiseInfo(ShortcutPromiseInfoPtr next) override { info = std::move(next); }
    TransferWindow* remotePromiseDragTargetWindow() override { return nullptr; }
    ShortcutPromiseInfoPtr info;
};

class PromiseTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        InstallShortcutLibraryServices();  // the location file's address text
        SetDraggedFilesStarter([this](TransferWindow*, const std::vector<ShortcutPtr>& items, const fs::path& folder,
                                      std::function<void(TransferWindow*)>, std::function<void()> finished,
                                      std::function<void(int32_t)> failed) {
            ++starts.calls;
            starts.items = items;
            starts.folder = folder;
            starts.finished = finished;
            starts.failed = failed;
            return starts.answer;
        });
        shortcuts = {MakeShortcut("a", Location("ftp://h.example.com/pub/a.txt")),
                     MakeShortcut("b", Location("ftp://h.example.com/pub/b.txt"))};
        data = DataOf(shortcuts, &source);
        source.info = std::make_shared<ShortcutPromiseInfo>();
        source.info->draggingPasteboard = data.get();
        folder = test_support::MakeScratchFolder("promised");
        downloads = test_support::MakeScratchFolder("downloaded");
    }
    void TearDown() override { SetDraggedFilesStarter({}); }
    // The engine's announcement of one arrived item.
    void Arrive(size_t item, const std::string& text)
    {
        const fs::path file = downloads / shortcuts[item]->GetName();
        test_support::WriteFile(file, text);
        PromiseItemFinished(*source.info, Key(item), file, std::nullopt);
    }
    std::string Key(size_t item) const
    {
        return PromiseItemKey(*shortcuts[item]->GetConstItemAccessSpec()->GetRemoteItemSpec());
    }
    PromiseCompletion Record(std::optional<PromiseResult>& into)
    {
        return [&into](PromiseResult result) { into = result; };
    }

    Starts starts;
    FakeSource source;
    std::vector<ShortcutPtr> shortcuts;
    std::unique_ptr<QMimeData> data;
    fs::path folder;
    fs::path downloads;
};

TEST_F(PromiseTest, OneDownloadServesEveryPromiseInEitherOrder)
{
    std::optional<PromiseResult> first, second;
    FulfillDownloadPromise(source, shortcuts[0], folder / "a.txt", Record(first));
    ASSERT_EQ(starts.calls, 1);
    EXPECT_EQ(starts.items.size(), 2u);
    EXPECT_EQ(starts.folder, folder);
    Arrive(1, "beta");  // before its promise
    Arrive(0, "alpha");
    ASSERT_TRUE(first);
    EXPECT_FALSE(*first);
    FulfillDownloadPromise(source, shortcuts[1], folder / "b.txt", Record(second));
    EXPECT_EQ(starts.calls, 1);
    ASSERT_TRUE(second) << "an item that arrived first is placed at once";
    EXPECT_FALSE(*second);
    EXPECT_EQ(test_support::ReadFile(folder / "a.txt"), "alpha");
    EXPECT_EQ(test_support::ReadFile(folder / "b.txt"), "beta");
    starts.finished();
}

TEST_F(PromiseTest, FailuresReachOnlyThePromisesTheyConcern)
{
    std::optional<PromiseResult> first, second;
    FulfillDownloadPromise(source, shortcuts[0], folder / "a.txt", Record(first));
    FulfillDownloadPromise(source, shortcuts[1], folder / "b.txt", Record(second));
    PromiseItemFinished(*source.info, Key(0), std::nullopt, DomainError::FromOSStatus(-30004));
    ASSERT_TRUE(first);
    EXPECT_EQ(**first, DomainError::FromOSStatus(-30004));
    EXPECT_FALSE(second);
    starts.finished();  // ended without b
    ASSERT_TRUE(second);
    EXPECT_EQ(**second, DomainError::FromOSStatus(-43));
}

TEST_F(PromiseTest, ADownloadThatCannotStartFailsEveryLaterPromiseWithoutStartingAgain)
{
    starts.answer = -50;
    std::optional<PromiseResult> first, second;
    FulfillDownloadPromise(source, shortcuts[0], folder / "a.txt", Record(first));
    FulfillDownloadPromise(source, shortcuts[1], folder / "b.txt", Record(second));
    EXPECT_EQ(starts.calls, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(**first, DomainError::FromOSStatus(-50));
    EXPECT_EQ(**second, DomainError::FromOSStatus(-50));
}

TEST_F(PromiseTest, ShortcutPromisesWriteADropletForOneFolderAndFailWithoutItems)
{
    const ShortcutPtr pub = MakeShortcut("pub", Location("ftp://h.example.com/pub/"));
    const auto one = DataOf({pub}, &source);
    source.info->draggingPasteboard = one.get();
    // A file system that keeps user attributes.
    const fs::path target = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "test-attributes" / "promise-droplet";
    fs::remove_all(target);
    fs::create_directories(target);
    std::optional<PromiseResult> result;
    FulfillShortcutPromise(source, target / "pub.desktop", Record(result));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_TRUE(fs::is_regular_file(target / "pub shortcut.desktop"));

    source.info->draggingPasteboard = data.get();  // two files: a location file
    FulfillShortcutPromise(source, target / "x", Record(result));
    EXPECT_FALSE(*result) << (*result)->GetCode();
    EXPECT_TRUE(fs::is_regular_file(target / "h.example.com shortcut"));

    source.info = std::make_shared<ShortcutPromiseInfo>();  // a drag whose items are unknown
    FulfillShortcutPromise(source, target / "x", Record(result));
    EXPECT_TRUE(*result);
}

// A file manager's direct save: the answer comes once the promise is kept
// or has failed; an address of another machine or no file falls back.
TEST_F(PromiseTest, DirectSaveAnswersOnlyOnceThePromiseIsSettled)
{
    const auto writer = [&](size_t item) {
        return ShortcutPasteboardWriterWithPromise::writerWithShortcut(shortcuts[item], &source);
    };
    const QByteArray here = QUrl::fromLocalFile(QString::fromStdString(folder.string())).toEncoded();
    const DirectSaveMimeData saved(new QMimeData, writer(0));
    EXPECT_TRUE(saved.formats().contains("XdndDirectSave0"));
    EXPECT_TRUE(saved.data("XdndDirectSave0").isEmpty()) << "no receiver named a file";
    struct Case {
        const char* what;
        QByteArray address;
    };
    for (const Case& fallback : std::vector<Case>{{"another scheme", "http://h.example.com/a.txt"},
                                                  {"another machine", "file://far.example.org/tmp/a.txt"},
                                                  {"a folder", here + "/"},
                                                  {"no address", "::"}})
        EXPECT_EQ(saved.saveTo(fallback.address), "F") << fallback.what;
    EXPECT_EQ(starts.calls, 0);

    QTimer::singleShot(0, [&] { Arrive(0, "alpha"); });
    EXPECT_EQ(saved.saveTo(here + "/a.txt"), "S");
    EXPECT_EQ(test_support::ReadFile(folder / "a.txt"), "alpha");

    const DirectSaveMimeData failed(new QMimeData, writer(1));
    QTimer::singleShot(0, [&] { PromiseItemFinished(*source.info, Key(1), std::nullopt, DomainError::FromOSStatus(-43)); });
    EXPECT_EQ(failed.saveTo(here + "/b.txt"), "E");
    EXPECT_FALSE(fs::exists(folder / "b.txt"));
    starts.finished();
}

// A document icon's drag keeps a promise of its own: a droplet for one
// folder, whatever drag ran before; nothing to drag without items.
TEST_F(PromiseTest, ADocumentIconDragPromisesAShortcutFileOfItsOwnItems)
{
    EXPECT_EQ(DocumentIconDragData({}), nullptr);
    const ShortcutPtr pub = MakeShortcut("pub", Location("ftp://h.example.com/pub/"));
    const std::unique_ptr<QMimeData> dragged(DocumentIconDragData({pub->GetItemAccessSpec().get_shared()}));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(ShortcutRecordsOf(*dragged).size(), 1u);
    const fs::path target = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "test-attributes" / "document-droplet";
    fs::remove_all(target);
    fs::create_directories(target);
    std::optional<PromiseResult> result;
    FulfillShortcutPromise(DocumentIconDragSource(), target / "pub.desktop", Record(result));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_TRUE(fs::is_regular_file(target / "pub shortcut.desktop"));
}

// Under X11 a file manager may take that promise by direct save.
TEST_F(PromiseTest, OnScreenADocumentIconDragIsSavedDirectly)
{
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display";
    const ShortcutPtr pub = MakeShortcut("pub", Location("ftp://h.example.com/pub/"));
    const std::unique_ptr<QMimeData> dragged(DocumentIconDragData({pub->GetItemAccessSpec().get_shared()}));
    const auto* direct = dynamic_cast<const DirectSaveMimeData*>(dragged.get());
    ASSERT_NE(direct, nullptr);
    const fs::path target = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "test-attributes" / "direct-droplet";
    fs::remove_all(target);
    fs::create_directories(target);
    EXPECT_EQ(direct->saveTo(QUrl::fromLocalFile(QString::fromStdString((target / "pub.desktop").string())).toEncoded()),
              "S");
    EXPECT_TRUE(fs::is_regular_file(target / "pub shortcut.desktop"));
}

}  // namespace
