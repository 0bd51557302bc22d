// A window with a section of controls that puts up a confirmation sheet and
// then an error sheet, for a person to look at and for an assistive tool to
// press by name. Run by sheets_on_screen_test.cpp under Xvfb with AT-SPI.
//
// Arguments: the folder for the screenshots. Standard output gets one line
// per handler that ran. The status label's accessible name says which
// screenshot was last taken, so the tool presses a button only after it.
#include "model/protocol.h"
#include "ui/ludra_controller.h"
#include "ui/section_view.h"
#include "ui/security_lock_icon.h"
#include "ui/small_controls.h"
#include "ui/window_services.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QString gFolder;
QLabel* gStatus = nullptr;

void Say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The part of the screen that shows the widgets, with a margin.
void Shoot(const QString& name, const QList<QWidget*>& shown)
{
    QRect area;
    for (QWidget* widget : shown) {
        QTest::qWaitForWindowExposed(widget);
        area |= widget->frameGeometry();
    }
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap picture = screen->grabWindow(0).copy(area.adjusted(-12, -12, 12, 12));
    if (!picture.save(gFolder + "/" + name + ".png", "PNG")) Say("screenshot failed");
    gStatus->setAccessibleName("shot " + name);
}

QWidget* BuildWindow()
{
    auto* window = new QWidget;
    window->setObjectName("sheetsWindow");
    window->setWindowTitle("Connection");
    window->setAccessibleName("Connection");
    auto* outer = new QVBoxLayout(window);

    auto* section = new LDLSectionView(window);
    section->setObjectName("serverSection");
    section->setAccessibleName("Server");
    auto* form = new QFormLayout(section);
    form->setContentsMargins(16, 30, 16, 16);
    const auto field = [&](const char* label, const char* name, const char* text) {
        auto* edit = new QLineEdit(QString::fromUtf8(text), section);
        edit->setObjectName(name);
        edit->setAccessibleName(label);
        form->addRow(label, edit);
    };
    field("Host:", "hostField", "ftp.example.com");
    field("User:", "userField", "alice");
    field("Folder:", "folderField", "/pub/site");
    auto* lock = new QLabel(section);
    lock->setObjectName("lockIcon");
    SetSecurityLockIcon(*lock, IProtocol::FTPS, SecurityOptions::auth_TLS, SecurityOptions::prot_Private);
    auto* help = new LDLLinkButton("Help on addresses", section);
    help->setObjectName("helpLink");
    form->addRow(lock, help);
    outer->addWidget(section);

    // Seen only by the assistive tool, not in the pictures.
    gStatus = new QLabel(window);
    gStatus->setObjectName("status");
    gStatus->setAccessibleName("ready");
    outer->addWidget(gStatus);
    window->setGeometry(40, 40, 460, 240);
    return window;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("LudraSheetsDemo");
    QApplication::setApplicationDisplayName("Ludra");
    InstallWindowServices();
    gFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");

    QWidget* window = BuildWindow();
    window->show();
    QTimer::singleShot(0, [window] {
        Shoot("section-view", {window});
        QMessageBox* sheet = LudraController::ConfirmAlertSheet(
            window, "Replace \xe2\x80\x9cindex.html\xe2\x80\x9d on the server?",
            std::string("A file of that name is already in \xe2\x80\x9c/pub/site\xe2\x80\x9d. Replacing it "
                        "overwrites its contents."),
            "Replace", std::nullopt, std::string("Messages:DeleteStrayItems"),
            [window] {
                Say("ok handler ran");
                QMessageBox* error = LudraController::ErrorAlertSheet(
                    window, "The file \xe2\x80\x9cindex.html\xe2\x80\x9d could not be uploaded.",
                    std::string("The server refused: 553 Could not create file."), std::nullopt,
                    [] {
                        Say("error handler ran");
                        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                    });
                Shoot("error-sheet", {window, error});
            },
            [] {
                Say("cancel handler ran");
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            });
        Shoot("confirmation-sheet", {window, sheet});
    });
    const int status = QApplication::exec();
    delete window;
    return status;
}
