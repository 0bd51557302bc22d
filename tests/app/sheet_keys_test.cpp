// Return and Escape in every sheet and dialog, pressed on the control that
// has the focus when the sheet comes up (after typing where a sheet wants
// text): Return gives the sheet's default answer, Escape its Cancel, and
// Help is never pressed by either.
#include "core/text_encoding.h"
#include "model/remote_item_spec.h"
#include "ui/alert_box.h"
#include "ui/connect/connect_window_controller.h"
#include "ui/ludra_controller.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_editor_window_controller.h"
#include "ui/transfer/enter_password_window_controller.h"
#include "ui/transfer/sheets.h"
#include "ui/webmap/webview_sheet_controller.h"
#include "support/test_home.h"
#include "../ui/ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <cstdlib>
#include <string>

namespace {

// What a person's key press ended in: the button it pressed (its object
// name), else how the dialog ended ("rejected", "accepted"), else
// "nothing" while the dialog stays up.
struct Outcome {
    // Empty until a button is clicked. The first click alone is kept, so a click that follows from
    // it can't replace the button the key reached.
    std::string pressed;
    // -1 means the dialog has not finished. QDialog::Rejected is 0 and QDialog::Accepted is 1, so
    // -1 can't be mistaken for either.
    int finished = -1;
    // A click outranks the way the dialog ended: a Return that clicks okButton and thereby accepts
    // the dialog reads "okButton", not "accepted". "rejected" thus also says that no button was
    // clicked on the way.
    std::string Text() const
    {
        if (!pressed.empty()) return pressed;
        if (finished == QDialog::Rejected) return "rejected";
        if (finished >= 0) return "accepted";
        return "nothing";
    }
};

// One row of the table below. The test opens it twice on fresh windows, once for Return and once
// for Escape, so open must leave nothing behind that a second call would trip on.
struct Sheet {
    const char* name;
    // Opens the sheet on the window and returns its dialog.
    std::function<QWidget*(QMainWindow&)> open;
    // What a person types into the focused control before the key.
    const char* typed;
    // Both are compared with Outcome::Text(), so they hold a button's object name or one of its
    // fixed words.
    const char* afterReturn;
    const char* afterEscape;
};

// The address names a user but no password. The result is dereferenced unchecked, so the address
// must stay one that FromURL accepts.
RemoteItemSpec Item()
{
    return *RemoteItemSpec::FromURL("ftp://ann@keys.example.com/pub/", Utilities::TextEncodingList(Utilities::encodingUTF8),
                                    nullptr, {});
}

// Prefers the sheet registered on the window. Otherwise it takes the last dialog among the
// window's children, which for direct children is the one created last. Null when there is none,
// which the test's assertion catches.
QWidget* NewestDialog(QMainWindow& window)
{
    if (QDialog* sheet = OpenSheetOf(&window)) return sheet;
    const QList<QDialog*> dialogs = window.findChildren<QDialog*>();
    return dialogs.isEmpty() ? nullptr : dialogs.back();
}

// The password sheet must stay first: the test takes its screenshot when it meets the address of
// kSheets[0].
const Sheet kSheets[] = {
    {"password sheet",
     [](QMainWindow& window) -> QWidget* {
         ShowEnterPasswordSheet(&window, "", false, false, false, std::nullopt, Item(),
                                [](const std::string&) {}, [] {});
         return NewestDialog(window);
     },
     "secret", "okButton", "rejected"},
    {"long-name sheet",
     [](QMainWindow& window) -> QWidget* {
         // The range 0 to 15 spans the whole of "untitled folder" (8 + 1 + 6 characters). Nothing
         // is typed in this row, so Return answers with the name offered.
         ShowEnterLongNameSheet(&window, "New folder name:", "untitled folder", 0, 15, "", [](const std::string&) {},
                                [] {});
         return NewestDialog(window);
     },
     "", "okButton", "rejected"},
    {"certificate sheet",
     [](QMainWindow& window) -> QWidget* {
         ShowCertificateSheet(&window, "keys.example.com", "the certificate is not trusted", {}, [] {}, [] {});
         return NewestDialog(window);
     },
     "", "continueButton", "rejected"},
    {"connect sheet",
     [](QMainWindow& window) -> QWidget* {
         ConnectWindowController* sheet = ConnectWindowController::transferWindowSheet(&window);
         sheet->show();
         return sheet;
     },
     "h.example", "okButton", "rejected"},
    {"make-shortcut sheet",
     [](QMainWindow& window) -> QWidget* {
         ConnectWindowController* sheet = ConnectWindowController::transferWindowSheet(&window);
         sheet->show();
         // The host is filled in before makeShortcut() runs. The row then returns the inner
         // dialog, so the focus check and the recorded clicks concern that one and not the connect
         // sheet around it.
         sheet->findChild<QLineEdit*>("hostnameTextField")->setText("h.example");
         sheet->makeShortcut();
         return sheet->findChild<QDialog*>("makeShortcutWindow");
     },
     "", "makeShortcutOkButton", "rejected"},
    {"shortcut editor",
     [](QMainWindow& window) -> QWidget* {
         auto* editor = new ShortcutEditorWindowController(&window);
         // Qt applies a change of modality only to a hidden window, so this has to come before
         // show().
         editor->setWindowModality(Qt::WindowModal);
         editor->show();
         // Set directly because the typed text, "Files", goes to the control that has the focus,
         // not to this field.
         editor->findChild<QLineEdit*>("hostnameTextField")->setText("h.example");
         return editor;
     },
     "Files", "okButton", "rejected"},
    {"WebView mapping sheet (preferences)",
     [](QMainWindow& window) -> QWidget* {
         ShowWebViewMappingEditorSheet64(&window, "WebView setup for %1%", "Set up %1%:", true,
                                         std::string("ftp://h.example/pub/"), std::string("http://h.example/"), false,
                                         WebViewMappingOptionalPtr(), false, false, {});
         return window.findChild<WebViewSheetController*>();
     },
     "", "okButton", "rejected"},
    {"confirmation alert",
     [](QMainWindow& window) -> QWidget* {
         // Cancel is a real button here, so Escape is expected to end as a click on secondButton
         // and not as a bare "rejected". The same holds for the save-changes alert.
         return LudraController::ConfirmAlertSheet(&window, "Delete the item?", std::string("It goes for good."),
                                                   "Delete", std::string("Cancel"), std::string("FAQ:Delete"), [] {},
                                                   [] {});
     },
     "", "firstButton", "secondButton"},
    {"save-changes alert",
     [](QMainWindow& window) -> QWidget* {
         ui_alerts::AlertBox alert = ui_alerts::MakeAlertBox(QMessageBox::Warning, "Save the changes?", QString(),
                                                             std::nullopt, "Save", QString("Cancel"), &window);
         ui_alerts::AddThirdButton(alert, "Don't Save");
         ui_alerts::BeginSheet(alert, [](int) {});
         return alert.box;
     },
     "", "firstButton", "secondButton"},
};

// The screen's picture of the window with its sheet, as a person sees it.
void SaveScreenshot(QMainWindow& window, const std::string& name)
{
    // Runs the event loop for 200 ms so that the typed text is painted before the picture is
    // taken.
    QTest::qWait(200);
    const QRect frame = window.frameGeometry();
    // Window 0 is the whole screen, cut to the window's frame. A sheet is a window of its own, so
    // grabbing only the main window would miss it.
    const QPixmap picture = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    picture.save(QString::fromStdString((test_support::ScreenshotFolder() / (name + ".png")).string()));
}

class SheetKeysTest : public ::testing::Test, protected ui_test::WithApplication {
protected:
    void SetUp() override
    {
        InstallShortcutWindows();
        // What an answer goes on to report is printed, not put up modally.
        ::setenv("LUDRA_UNATTENDED", "1", 1);
    }
    // The environment belongs to the process, so the variable would otherwise reach the tests that
    // run later.
    void TearDown() override { ::unsetenv("LUDRA_UNATTENDED"); }
};

TEST_F(SheetKeysTest, ReturnGivesTheDefaultAnswerAndEscapeCancels)
{
    // The keys go to the control that has the focus on a real display.
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display";
    for (const Sheet& sheet : kSheets) {
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::string(sheet.name) + (escape ? ", Escape" : ", Return"));
            QMainWindow window;
            window.resize(640, 420);
            window.show();
            // The window must be on the screen before a sheet on it can be given the focus.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // A QPointer turns null if the dialog deletes itself when answered. The clean-up at
            // the end of the pass relies on that.
            QPointer<QWidget> dialog = sheet.open(window);
            ASSERT_NE(dialog, nullptr);
            dialog->activateWindow();
            // The display grants the focus some time after the request. A key sent earlier would
            // go to another window or to no widget at all.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == dialog;
            })) << "the focus is not in the sheet";
            // Shared with the handlers below, so it lives as long as any button or dialog that may
            // still call them.
            auto outcome = std::make_shared<Outcome>();
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                QObject::connect(button, &QAbstractButton::clicked, button, [outcome, button] {
                    if (outcome->pressed.empty()) outcome->pressed = button->objectName().toStdString();
                });
            }
            // Not each row need return a QDialog; for a plain widget the clicks alone decide the
            // outcome.
            if (auto* asDialog = qobject_cast<QDialog*>(dialog.data()))
                QObject::connect(asDialog, &QDialog::finished, asDialog, [outcome](int result) {
                    if (outcome->finished < 0) outcome->finished = result;
                });
            QWidget* focus = QApplication::focusWidget();
            if (*sheet.typed != '\0') QTest::keyClicks(focus, sheet.typed);
            if (&sheet == &kSheets[0] && !escape) SaveScreenshot(window, "password-sheet-typed");
            // The focus is looked up again, since typing may have moved it from the control found
            // above.
            QTest::keyClick(QApplication::focusWidget(), escape ? Qt::Key_Escape : Qt::Key_Return);
            // Lets work that the key queued run before the outcome is read.
            ui_test::RunLaterTurns();
            EXPECT_EQ(outcome->Text(), escape ? sheet.afterEscape : sheet.afterReturn);
            // A dialog still up is closed, and what its closing queued is run, before it is
            // deleted. If it has already deleted itself, the pointer is null and the delete does
            // nothing.
            if (dialog && dialog->isVisible()) dialog->close();
            ui_test::RunLaterTurns();
            delete dialog.data();
        }
    }
}

}  // namespace
