// Saving and printing a text window from its own File menu: the two items
// with their keys and names, a save that writes the whole text as UTF-8 over
// an older file, and a failed save that is shown on the window with the
// file's name and the reason, leaving what was at the path as it was.
#include "support/test_home.h"
#include "ui/text_window_controller.h"
#include "ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TextWindowSavingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_test::EnsureApplication(); }
    void SetUp() override
    {
        controller = std::make_unique<TextWindowController>();
        controller->window()->setWindowTitle("Transcript");
        controller->append(QString::fromUtf8("220 Welcome \xC3\xA9t\xC3\xA9\n331 Password required\n"));
        controller->window()->show();
    }
    QMessageBox* ShownAlert() const { return controller->window()->findChild<QMessageBox*>(); }

    std::unique_ptr<TextWindowController> controller;
};

TEST_F(TextWindowSavingTest, TheFileMenuOffersSaveAsAndPrintWithTheirKeys)
{
    const struct {
        const char* name;
        QKeySequence keys;
    } items[] = {{"saveAsAction", QKeySequence::SaveAs}, {"printAction", QKeySequence::Print}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        auto* action = controller->window()->findChild<QAction*>(item.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), QKeySequence(item.keys));
        EXPECT_FALSE(action->text().isEmpty());
    }
    // Save As opens its panel on the window.
    controller->window()->findChild<QAction*>("saveAsAction")->trigger();
    auto* panel = controller->window()->findChild<QWidget*>("saveTextPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 5000));
    panel->close();
}

TEST_F(TextWindowSavingTest, ASaveWritesTheWholeTextOverAnOlderFile)
{
    const fs::path file = test_support::MakeScratchFolder("saving") / "transcript.txt";
    std::ofstream(file) << "older text that is longer than nothing\n";
    ASSERT_TRUE(controller->saveToPath(QString::fromStdString(file.string())));
    EXPECT_EQ(Contents(file), "220 Welcome \xC3\xA9t\xC3\xA9\n331 Password required\n");
    EXPECT_EQ(ShownAlert(), nullptr);
}

TEST_F(TextWindowSavingTest, AFailedSaveNamesTheFileAndItsReasonAndLeavesThePathAlone)
{
    const fs::path folder = test_support::MakeScratchFolder("failing");
    const fs::path occupied = folder / "a folder";  // a folder where the file would go
    fs::create_directories(occupied / "inside");
    const struct {
        const char* what;
        fs::path path;
    } cases[] = {{"no such folder", folder / "missing" / "t.txt"}, {"a folder in the way", occupied}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(controller->saveToPath(QString::fromStdString(c.path.string())));
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = ShownAlert()) != nullptr; }, 5000));
        EXPECT_TRUE(alert->text().contains(QString::fromStdString(c.path.string()))) << alert->text().toStdString();
        EXPECT_FALSE(alert->informativeText().isEmpty());
        alert->done(0);
        delete alert;
    }
    EXPECT_TRUE(fs::is_directory(occupied / "inside"));
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// What a PDF tool writes of a file.
QString PopplerOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Print... from the window's menu, the print dialog answered as a person
// answers it: printing to a PDF file at a path typed in.
TEST_F(TextWindowSavingTest, PrintingToAFileMakesAOnePagePDFOfTheText)
{
    const fs::path pdf = test_support::MakeScratchFolder("printing") / "transcript.pdf";
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        answer.stop();
        if (auto* printers = dialog->findChild<QComboBox*>("printers")) {
            const int toFile = printers->findText("PDF", Qt::MatchContains);
            if (toFile >= 0) printers->setCurrentIndex(toFile);
        }
        if (auto* name = dialog->findChild<QLineEdit*>("filename")) name->setText(QString::fromStdString(pdf.string()));
        answered = true;
        dialog->accept();
    });
    answer.start(10);
    controller->window()->findChild<QAction*>("printAction")->trigger();
    ASSERT_TRUE(answered) << "no print dialog";
    ASSERT_TRUE(fs::exists(pdf));

    const QString file = QString::fromStdString(pdf.string());
    const QString info = PopplerOutput("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    const QString text = PopplerOutput("pdftotext", {"-layout", file, "-"});
    EXPECT_TRUE(text.contains(QString::fromUtf8("220 Welcome \xC3\xA9t\xC3\xA9"))) << text.toStdString();
    EXPECT_TRUE(text.contains("331 Password required")) << text.toStdString();
}

}  // namespace
