/*
 * Starts one real Qt application and engine per test process, then drives its windows by polling
 * Qt's event loop until a condition holds. The constructor installs the services before it creates
 * the run-loop bridge, and the destructor closes the windows while that bridge still runs. Helpers
 * that wait for a condition go through WaitFor, so a timeout comes back as false or null, which
 * the caller checks before going on. Helpers that answer sheets find widgets by object name, so
 * those names are a contract with the window code.
 */
#include "transfer_window_harness.h"

#include "core/transcript.h"
#include "engine/commands/command_steps.h"
#include "engine/files/download_status.h"
#include "engine/files/window_transfer_data.h"
#include "engine/services/window_access_services.h"
#include "engine/window/engine_clock.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_library_services.h"
#include "support/test_home.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_glue_qt.h"
#include "ui/transfer/transfer_window_list.h"
#include "ui/text_window_controller.h"
#include "ui/transfer/window_lifecycle.h"
#include "ui/window_services.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <openssl/evp.h>

#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace e2e {

namespace {

void EnsureApplication()
{
    // QApplication keeps references to argc and argv for its whole life, so they are static
    // instead of locals that die on return.
    static int argc = 1;
    static char name[] = "transfer_window_test";
    static char* argv[] = {name, nullptr};
    // Each test builds its own harness, but a process can hold only one application; later
    // harnesses leave here and skip the window services too.
    if (QCoreApplication::instance() != nullptr) return;
    // Qt picks its platform plugin while QApplication is constructed, so the default has to be in
    // the environment before that. A value already set, such as xcb, wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* application = new QApplication(argc, argv);
    // By default Qt quits when the last window closes, and tests close all their windows before
    // the next one opens more.
    application->setQuitOnLastWindowClosed(false);
    InstallWindowServices();
}

}  // namespace

TransferWindowHarness::TransferWindowHarness()
{
    EnsureApplication();
    InstallEngineClock(nullptr);
    InstallCommandSteps(nullptr);
    InstallWindowTransferData();
    // The decoders tell the windows' status lines the formats they find.
    InstallEngineDownloadGlue();
    InstallEngineTransferWindowServices();
    InstallShortcutLibraryServices();
    AllocateTransferWindows();
    InstallTransferWindows();
    UseDownloadFolder.Set(false);  // a download asks where its file goes
    mBridge = std::make_unique<app::RunLoopBridge>(platform::RunLoop::Main());
    // The counter outlives the harness, so the first one gets downloads-1, the next downloads-2,
    // and a test that lists its folder finds no files of the test before it.
    static int serial = 0;
    downloads = test_support::TestHome() / ("downloads-" + std::to_string(++serial));
    fs::create_directories(downloads);
}

TransferWindowHarness::~TransferWindowHarness()
{
    CloseAllTransferWindows();
    // Closing may finish only after further events. The result is ignored: after ten seconds
    // teardown goes on even if a window is left.
    WaitFor([] { return TransferWindowsInOrder().empty(); }, std::chrono::seconds(10));
    mBridge.reset();
}

bool TransferWindowHarness::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return QTest::qWaitFor(condition, int(limit.count()));
}

TransferWindowController* TransferWindowHarness::WaitForWindow(size_t count)
{
    // The count is a threshold, not an index: with 2 this waits for two windows and still returns
    // the front one.
    if (!WaitFor([count] { return TransferWindowsInOrder().size() >= count; })) return nullptr;
    return TransferWindowsInOrder().front();
}

QDialog* TransferWindowHarness::WaitForSheet(QWidget* window, const char* objectName)
{
    QDialog* found = nullptr;
    WaitFor([&] {
        QDialog* sheet = OpenSheetOf(window);
        // The name has to match as well, because another sheet can still be up: a wait for
        // certificateSheet right after the password is answered polls past passwordSheet.
        if (sheet != nullptr && sheet->objectName() == objectName && sheet->isVisible()) found = sheet;
        return found != nullptr;
    });
    return found;
}

QMessageBox* TransferWindowHarness::WaitForAlert(QWidget* window)
{
    QMessageBox* alert = nullptr;
    WaitFor([&] {
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible()) alert = box;
        return alert != nullptr;
    });
    return alert;
}

bool TransferWindowHarness::WaitForIdle(TransferWindow* tw)
{
    return WaitFor([tw] {
        // A disconnected window counts as idle too, so true does not prove a login; callers check
        // the listing separately. The record is read on each poll and must outlive the wait.
        return !tw->polling && (tw->ludra_state == WindowState::IDLE || tw->ludra_state == WindowState::NOT_CONNECTED) &&
               tw->mAnnex && tw->mAnnex->command_queue.empty() && !tw->mAnnex->current_queued_command && tw->cur_cmd == 0;
    });
}

void TransferWindowHarness::AnswerPassword(QDialog* sheet, const std::string& password)
{
    auto* field = sheet->findChild<QLineEdit*>("passwordTextField");
    QTest::keyClicks(field, QString::fromStdString(password));
    PressButton(sheet, "okButton");
}

void TransferWindowHarness::PressButton(QDialog* sheet, const char* buttonName)
{
    auto* button = sheet->findChild<QPushButton*>(buttonName);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TransferWindowHarness::ChooseFolder(QDialog* sheet, const fs::path& folder)
{
    auto* dialog = qobject_cast<QFileDialog*>(sheet);
    // With nothing selected the panel answers the folder it shows. Selecting
    // the folder in its parent instead would depend on the panel having read
    // the parent already, which it does in the background.
    dialog->setDirectory(QString::fromStdString(folder.string()));
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own accept still runs.
    static_cast<QDialog*>(dialog)->accept();
}

QStringList TransferWindowHarness::RowNames(TransferWindowController* window)
{
    QStringList names;
    const FileListModel& model = window->Model();
    for (int row = 0; row < model.rowCount(); ++row) names << model.index(row, 0).data().toString();
    return names;
}

void TransferWindowHarness::SelectNames(TransferWindowController* window, const QStringList& names)
{
    QTableView& table = window->Table();
    // The loop below only adds rows, so the old selection has to go first. Names not in the table
    // are skipped without an error, and every row with a matching name is selected.
    table.clearSelection();
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        if (names.contains(table.model()->index(row, 0).data().toString()))
            table.selectionModel()->select(table.model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

std::string TransferWindowHarness::Describe(TransferWindowController* window)
{
    std::string text;
    if (TransferWindow* tw = window->Record())
        text = "state " + std::to_string(tw->ludra_state) + ", command " + std::to_string(tw->cur_cmd) + ";";
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (!dialog->isVisible()) continue;
        text += " dialog " + dialog->objectName().toStdString() + ":";
        for (QLabel* label : dialog->findChildren<QLabel*>()) text += " " + label->text().toStdString();
    }
    return text;
}

void TransferWindowHarness::SaveScreenshot(QWidget* window, const std::string& name)
{
    QTest::qWait(200);
    const fs::path folder = test_support::ScreenshotFolder();
    QPixmap picture;
    // Only xcb has a real screen to copy from. Elsewhere the window is rendered alone, and the
    // sheet, a top-level widget of its own, has to be painted over it.
    if (QGuiApplication::platformName() == "xcb" && window->screen() != nullptr) {
        // The screen shows the sheet over its window as a person sees it.
        const QRect frame = window->frameGeometry();
        picture = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    } else {
        picture = window->grab();
        if (QDialog* sheet = OpenSheetOf(window); sheet != nullptr && sheet->isVisible()) {
            QPixmap over = sheet->grab();
            QPainter painter(&picture);
            // Centred across, 40 pixels down: a sheet 400 wide over a window 800 wide starts at x
            // = 200.
            painter.drawPixmap((picture.width() - over.width()) / 2, 40, over);
        }
    }
    picture.save(QString::fromStdString((folder / (name + ".png")).string()));
}

int CountOccurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    // The search resumes one character on, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

std::string ReadFile(const fs::path& file)
{
    // A missing file reads as an empty string, which lets callers poll for the content of a file
    // that does not exist yet.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int at = 0; at < length; ++at) {
        // High half first: byte 0xa3 gives 10 and 3, written "a3". SHA-256's 32 bytes become 64
        // digits.
        text += kHex[digest[at] >> 4];
        text += kHex[digest[at] & 15];
    }
    return text;
}

void WriteRandomFile(const fs::path& file, size_t size, unsigned seed)
{
    // The C++ standard fixes this generator's sequence, so the same size and seed give the same
    // bytes on each run.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = char(random());
    std::ofstream(file, std::ios::binary) << bytes;
}

void CloseAllTransferWindows()
{
    for (TransferWindowController* window : TransferWindowsInOrder()) {
        // A window with an engine record is closed through the engine; one without has only its
        // controller to close.
        if (TransferWindow* tw = window->Record()) {
            CloseTransferWindowChain(tw);
        } else {
            window->CloseWithoutAsking();
        }
    }
}

std::string TranscriptText()
{
    TextWindowRef transcript = GetTranscriptWindow();
    if (!transcript || transcript.controller() == nullptr) return {};
    return transcript.controller()->textView()->toPlainText().toStdString();
}

}  // namespace e2e
