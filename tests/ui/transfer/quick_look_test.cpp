// The preview cache keeps a copy only while it is the copy it downloaded,
// deletes every copy when asked at quit; the preview window shows images,
// text or "No preview", and closing it refreshes the transfer windows only
// when it was showing.
#include "transfer_window_test_support.h"

#include "engine/services/window_glue.h"
#include "ui/quick_look_controller.h"
#include "ui/transfer/quick_look_glue.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace transfer_test;

namespace {

// Counts the refreshes of the windows' buttons.
class CountingGlue final : public TransferWindowGlue {
public:
    void UpdateToolbarAndButtons(TransferWindow*) override { ++refreshes; }
    int refreshes = 0;
};

class QuickLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTransferWindows();
        folder = fs::path(temporary.path().toStdString());
    }
    fs::path Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder / name) << text;
        return folder / name;
    }
    QTemporaryDir temporary;
    fs::path folder;
};

TEST_F(QuickLookTest, ACachedCopyServesOnlyWhileItIsUnchanged)
{
    QuickLookCacheController cache;
    const fs::path copy = Write("a.txt", "alpha\n");
    cache.AddItem(copy, "ftp://u:pw@host/a.txt", 100, 6);
    EXPECT_EQ(cache.FindItem("ftp://u:pw@host/a.txt", 100, 6), copy);
    // Another listed date or size, or another password: another item.
    EXPECT_FALSE(cache.FindItem("ftp://u:pw@host/a.txt", 101, 6));
    EXPECT_FALSE(cache.FindItem("ftp://u:pw@host/a.txt", 100, 7));
    EXPECT_FALSE(cache.FindItem("ftp://u:other@host/a.txt", 100, 6));
    EXPECT_EQ(cache.Count(), 1u);

    // The copy changed by another program: the entry goes.
    Write("a.txt", "changed by hand\n");
    EXPECT_FALSE(cache.FindItem("ftp://u:pw@host/a.txt", 100, 6));
    EXPECT_EQ(cache.Count(), 0u);

    const fs::path second = Write("b.txt", "beta\n");
    cache.AddItem(second, "ftp://u@host/b.txt", 5, 5);
    fs::remove(second);
    EXPECT_FALSE(cache.FindItem("ftp://u@host/b.txt", 5, 5));

    const fs::path third = Write("c.txt", "gamma\n");
    cache.AddItem(third, "ftp://u@host/c.txt", 5, 6);
    cache.AddItem(third, "ftp://u@host/c.txt", 6, 6);
    EXPECT_EQ(cache.Count(), 2u);
    cache.DeleteAllCachedFiles();
    EXPECT_FALSE(fs::exists(third));
    EXPECT_EQ(cache.Count(), 0u);
}

TEST_F(QuickLookTest, ThePreviewWindowShowsImagesTextAndNothingElse)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "p.png").string())));
    const fs::path text = Write("notes.txt", "some notes\n");
    const fs::path other = folder / "data.bin";
    std::ofstream(other, std::ios::binary).write("\0\1\2\3\xff\xfe", 6);

    QuickLookController& controller = QuickLookController::sharedController();
    OpenQuickLook({folder / "p.png", text, other});
    ASSERT_TRUE(IsQuickLookShowing());
    EXPECT_EQ(controller.numberOfPreviewItems(), 3);
    auto* pages = controller.panel()->findChild<QStackedWidget*>("quickLookPages");
    EXPECT_EQ(pages->currentWidget()->objectName(), "quickLookImage");
    auto* next = controller.panel()->findChild<QWidget*>("quickLookNext");
    QMetaObject::invokeMethod(next, "click");
    EXPECT_EQ(pages->currentWidget()->objectName(), "quickLookText");
    QMetaObject::invokeMethod(next, "click");
    EXPECT_EQ(pages->currentWidget()->objectName(), "quickLookNothing");
    for (QWidget* control : controller.panel()->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(control) == nullptr && qobject_cast<QLabel*>(control) == nullptr &&
            qobject_cast<QPlainTextEdit*>(control) == nullptr)
            continue;
        EXPECT_FALSE(control->objectName().isEmpty() || control->accessibleName().isEmpty())
            << control->metaObject()->className();
    }

    // Opening again replaces the items; an empty list opens on nothing.
    OpenQuickLook({});
    EXPECT_TRUE(IsQuickLookShowing());
    EXPECT_EQ(controller.numberOfPreviewItems(), 0);
    EXPECT_EQ(pages->currentWidget()->objectName(), "quickLookNothing");
    CloseQuickLook();
    EXPECT_FALSE(IsQuickLookShowing());
    EXPECT_FALSE(controller.panel()->isVisible());
}

TEST_F(QuickLookTest, ClosingRefreshesTheWindowsOnlyWhenSomethingWasShown)
{
    TransferWindow* tw = nullptr;
    ASSERT_EQ(NewTransferWindow("host", &tw), 0);
    auto counting = std::make_unique<CountingGlue>();
    CountingGlue* glue = counting.get();
    InstallTransferWindowGlue(std::move(counting));
    CloseQuickLook();
    EXPECT_EQ(glue->refreshes, 0);
    OpenQuickLook({});
    CloseQuickLook();
    EXPECT_GT(glue->refreshes, 0);
    InstallTransferWindows();
    CloseAll();
}

}  // namespace
