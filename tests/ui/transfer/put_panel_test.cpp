// The put panel as a person uses it on an FTP and an SFTP window: what the
// existing-file menu offers, the name a format gives the one chosen file,
// the formats and the resume that file allows (a screen reader hearing the
// same greyed items), and the size its answer declares for the server's
// copy.
#include "transfer_window_test_support.h"

#include "prefs/preferences_table.h"
#include "support/scoped_preference.h"
#include "support/test_home.h"
#include "system/ftp_server_types.h"
#include "transfer/format_codes.h"
#include "ui/transfer/put_panel.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

#include <filesystem>
#include <optional>

using namespace transfer_test;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kFTPConnection = 0;
constexpr int32_t kSFTPConnection = 3;

class PutPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTransferWindows();
        ASSERT_EQ(NewTransferWindow("put", &tw), 0);
        folder = fs::canonical(test_support::MakeScratchFolder("put"));
    }
    void TearDown() override
    {
        if (panel != nullptr) panel->reject();
        CloseAll();
    }

    // Opens the window's put panel on a connection of the type.
    void Open(int32_t connectionType, int32_t serverType)
    {
        tw->connection_type = connectionType;
        tw->server_type = serverType;
        tw->upload_format = FormatCodeToCommand(9);
        QtPutPanels().put_panel_for_window(tw, [this](const PutPanelAnswer& given) { answer = given; });
        ASSERT_TRUE(QTest::qWaitFor([&] {
            panel = ControllerOf(tw)->findChild<QDialog*>("putPanel");
            return panel != nullptr && panel->isVisible();
        }));
        format = panel->findChild<QComboBox*>("formatPopUpButton");
        existing = panel->findChild<QComboBox*>("ifAFileAlreadyExistsPopUpButton");
        putAs = panel->findChild<QLineEdit*>("putAsTextField");
    }
    void Choose(const std::vector<fs::path>& items)
    {
        auto* browser = panel->findChild<QTreeView*>("putFileBrowser");
        auto* model = qobject_cast<QFileSystemModel*>(browser->model());
        browser->selectionModel()->clearSelection();
        for (const fs::path& item : items) {
            const QModelIndex index = model->index(QString::fromStdString(item.string()));
            ASSERT_TRUE(index.isValid()) << item;
            browser->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Picks a pop-up's item with the arrow keys, as the keyboard does.
    static void Pick(QComboBox* menu, const QString& title)
    {
        menu->setFocus();
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
            for (int press = 0; press < menu->count() && menu->currentText() != title; ++press)
                QTest::keyClick(menu, key);
        }
        ASSERT_EQ(menu->currentText(), title);
    }
    // Whether the pop-up's item can be chosen, as the menu shows it; a
    // screen reader must announce the same.
    static bool Enabled(QComboBox* menu, int row)
    {
        const bool shown = static_cast<QStandardItemModel*>(menu->model())->item(row)->isEnabled();
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(menu);
        QAccessibleInterface* list = box != nullptr && box->childCount() > 0 ? box->child(0) : nullptr;
        QAccessibleInterface* item = list != nullptr ? list->child(row) : nullptr;
        EXPECT_NE(item, nullptr);
        if (item != nullptr) {
            EXPECT_EQ(item->text(QAccessible::Name), menu->itemText(row));
            EXPECT_EQ(!item->state().disabled, shown) << "announced: " << menu->itemText(row).toStdString();
        }
        return shown;
    }
    bool FormatEnabled(const QString& title) const { return Enabled(format, format->findText(title)); }
    void Put()
    {
        QTest::mouseClick(panel->findChild<QPushButton*>("putButton"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        panel = nullptr;
    }

    TransferWindow* tw = nullptr;
    fs::path folder;
    QDialog* panel = nullptr;
    QComboBox* format = nullptr;
    QComboBox* existing = nullptr;
    QLineEdit* putAs = nullptr;
    std::optional<PutPanelAnswer> answer;
};

TEST_F(PutPanelTest, UniqueNamesAreOfferedWhereTheConnectionHasThem)
{
    const struct {
        int32_t connection;
        bool offered;
    } cases[] = {{kFTPConnection, false}, {kSFTPConnection, true}};
    test_support::WriteFile(folder / "a.txt", "a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection);
        test_support::ScopedPreference<bool> stou(UseStouByDefault, true);
        answer.reset();
        ASSERT_NO_FATAL_FAILURE(Open(c.connection, serverType_UNIX));
        EXPECT_EQ(Enabled(existing, 1), c.offered);
        EXPECT_EQ(existing->currentData().toInt(), c.offered ? 2 : 1);
        ASSERT_NO_FATAL_FAILURE(Choose({folder / "a.txt"}));
        // Replacing is chosen by hand; only an offered choice is remembered.
        ASSERT_NO_FATAL_FAILURE(Pick(existing, existing->itemText(0)));
        ASSERT_NO_FATAL_FAILURE(Put());
        EXPECT_FALSE(answer->store_unique);
        EXPECT_EQ(UseStouByDefault.Get(), !c.offered);
    }
}

TEST_F(PutPanelTest, TheFormatNamesTheFileAndDecidesResumeAndSize)
{
    std::string text;
    for (int line = 0; line < 100; ++line) text += "abc\n";
    test_support::WriteFile(folder / "notes.txt", text);
    // The size of the server's copy: text gains a CR a line over FTP (as
    // the size estimate counts them, one in 40 bytes), none over SFTP.
    const struct {
        int32_t connection;
        int32_t serverType;
        int64_t textSize;
    } cases[] = {{kFTPConnection, serverType_UNIX, 410}, {kSFTPConnection, serverType_UnixPaths, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection);
        answer.reset();
        ASSERT_NO_FATAL_FAILURE(Open(c.connection, c.serverType));
        ASSERT_NO_FATAL_FAILURE(Choose({folder / "notes.txt"}));
        EXPECT_EQ(putAs->text(), "notes.txt");
        EXPECT_TRUE(putAs->isEnabled());
        // A format whose type adds its extension adds it; the next format
        // takes off exactly that extension again.
        ASSERT_NO_FATAL_FAILURE(Pick(format, "BinHex"));
        EXPECT_EQ(putAs->text(), "notes.txt.hqx");
        ASSERT_NO_FATAL_FAILURE(Pick(format, "Binary"));
        EXPECT_EQ(putAs->text(), "notes.txt");
        // Binary data resumes; text does not, and the choice falls back.
        ASSERT_TRUE(Enabled(existing, 2));
        ASSERT_NO_FATAL_FAILURE(Pick(existing, existing->itemText(2)));
        ASSERT_NO_FATAL_FAILURE(Pick(format, "Text"));
        EXPECT_FALSE(Enabled(existing, 2));
        EXPECT_EQ(existing->currentData().toInt(), 1);
        ASSERT_NO_FATAL_FAILURE(Put());
        EXPECT_TRUE(answer->as_name);
        EXPECT_STREQ(answer->name.name, "notes.txt");
        EXPECT_EQ(answer->format1, 1);
        EXPECT_FALSE(answer->resume);
        EXPECT_EQ(answer->name.size, c.textSize);
    }
}

TEST_F(PutPanelTest, NamesTooLongForTheMacintoshFormatsDisableThem)
{
    const std::string longName(40, 'n');
    test_support::WriteFile(folder / longName, "data");
    test_support::WriteFile(folder / "short", "data");
    ASSERT_NO_FATAL_FAILURE(Open(kFTPConnection, serverType_UNIX));
    ASSERT_NO_FATAL_FAILURE(Choose({folder / "short"}));
    ASSERT_NO_FATAL_FAILURE(Pick(format, "MacBinary III"));
    ASSERT_NO_FATAL_FAILURE(Choose({folder / longName}));
    for (const char* title : {"MacBinary III", "BinHex", "AppleSingle"}) EXPECT_FALSE(FormatEnabled(title)) << title;
    for (const char* title : {"Text", "Binary", "Automatic"}) EXPECT_TRUE(FormatEnabled(title)) << title;
    EXPECT_EQ(format->currentText(), "Automatic");
    // Two items: no single name, and every format again.
    ASSERT_NO_FATAL_FAILURE(Choose({folder / longName, folder / "short"}));
    EXPECT_TRUE(putAs->text().isEmpty());
    EXPECT_FALSE(putAs->isEnabled());
    EXPECT_TRUE(FormatEnabled("BinHex"));
}

}  // namespace
