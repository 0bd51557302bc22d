// What the window tests share: one application object for the program
// (offscreen unless the environment chooses a platform, so the tests run
// without a display) with this library's services installed, as start-up
// installs them, and the answering of modal alerts, which block the
// test until someone clicks one of their buttons.
#pragma once

#include "ui/window_services.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace ui_test {

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "ui_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    InstallWindowServices();
}

// A base for fixtures whose members are widgets: the application exists
// before they are made.
struct WithApplication {
    WithApplication() { EnsureApplication(); }
};

// Lets what a closed sheet or panel posted run: a few turns of the event
// loop, with the deferred deletions.
inline void RunLaterTurns()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What a modal alert showed when it was answered.
struct SeenAlert {
    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
    QString text;
    QString informativeText;
    QStringList buttons;  // in the order they were added
    QString helpAnchor;
};

// Clicks the button titled `answer` of the next modal message box, once it
// is up, and keeps what the box showed. A box that does not come up within
// a generous while is left alone, and the test then fails on `seen`.
inline std::shared_ptr<SeenAlert> AnswerNextModalAlert(const QString& answer)
{
    auto seen = std::make_shared<SeenAlert>();
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, answer, tries] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (++*tries > 3000) timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        seen->seen = true;
        seen->icon = box->icon();
        seen->modality = box->windowModality();
        seen->text = box->text();
        seen->informativeText = box->informativeText();
        seen->helpAnchor = box->property("ludraHelpAnchor").toString();
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            seen->buttons << button->text();
            if (button->text() == answer) chosen = button;
        }
        if (chosen != nullptr) chosen->click();
    });
    timer->start(10);
    return seen;
}

}  // namespace ui_test
