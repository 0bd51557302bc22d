/*
 * Lets the default-application and download-folder buttons take a dropped file in place of a menu
 * choice. The enter handler and the drop handler put the mime data through the same static check,
 * so a button lights up only for something its drop would also take. A drop then looks up the
 * preferences window that holds the button and hands it the file, through changeHelper or
 * setOtherDownloadFolder. The buttons themselves store no preference.
 */
#include "ui/prefs/pop_up_buttons.h"

#include "core/exception_logging.h"
#include "model/protocol.h"
#include "system/application_ref.h"
#include "system/file_ref.h"
#include "types/abstract_type.h"
#include "ui/prefs/preferences_window_controller.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

namespace {

// The one local file dragged, or nothing for none or several.
std::optional<std::string> OneDraggedPath(const QMimeData& data)
{
    if (!data.hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls[0].isLocalFile()) return std::nullopt;
    return urls[0].toLocalFile().toStdString();
}

// A file whose ApplicationRef yields a bundle passes at once. Any other is judged by its type,
// with "public.data" as the type handed in to fall back on.
bool IsApplication(const Utilities::FileRef& file)
{
    if (Utilities::ApplicationRef(file).GetBundle()) return true;
    static const LazyType data("public.data");
    static const LazyType application("com.apple.application");
    return AbstractType::TypeForLocalFile(file, data).ConformsTo(*application);
}

// setDown changes only how the button is drawn; it emits no clicked signal and opens no menu.
void Highlight(QPushButton& button, bool on)
{
    button.setDown(on);
}

// Null when the button's top-level window is not the preferences window; the drop handlers then
// refuse the drop.
PreferencesWindowController* ControllerOf(QWidget& button)
{
    return qobject_cast<PreferencesWindowController*>(button.window());
}

}  // namespace

ProtocolHelperPopUpButton::ProtocolHelperPopUpButton(std::string protocol, QWidget* parent)
    : QPushButton(parent), mProtocol(std::move(protocol))
{
    setAcceptDrops(true);
}

std::optional<Utilities::FileRef> ProtocolHelperPopUpButton::DraggedApplication(const QMimeData& data)
{
    const std::optional<std::string> path = OneDraggedPath(data);
    if (!path) return std::nullopt;
    try {
        std::optional<Utilities::FileRef> file = Utilities::FileRef::TryMake(Utilities::FileRef(*path, false));
        if (file && IsApplication(*file)) return file;
    } catch (...) {
        // The check runs inside Qt event handlers, which an exception must not leave, so a failure
        // is logged and counts as "not an application".
        LogCurrentException();
    }
    return std::nullopt;
}

void ProtocolHelperPopUpButton::dragEnterEvent(QDragEnterEvent* event)
{
    if (DraggedApplication(*event->mimeData())) {
        Highlight(*this, true);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ProtocolHelperPopUpButton::dragLeaveEvent(QDragLeaveEvent* event)
{
    Highlight(*this, false);
    event->accept();
}

void ProtocolHelperPopUpButton::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight has to be taken off here, before any
    // of the returns.
    Highlight(*this, false);
    const std::optional<Utilities::FileRef> application = DraggedApplication(*event->mimeData());
    PreferencesWindowController* controller = ControllerOf(*this);
    if (!application || controller == nullptr) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    controller->Attempt([&] {
        controller->changeHelper(Utilities::ApplicationRef(*application), IProtocol::FromURLScheme(mProtocol));
    });
}

FolderPopUpButton::FolderPopUpButton(QWidget* parent) : QPushButton(parent)
{
    setAcceptDrops(true);
}

std::optional<Utilities::FileRef> FolderPopUpButton::DraggedFolder(const QMimeData& data)
{
    const std::optional<std::string> path = OneDraggedPath(data);
    std::error_code error;
    // The overload with an error code answers false for a path that is missing or cannot be
    // examined, where the other one would throw.
    if (!path || !std::filesystem::is_directory(*path, error)) return std::nullopt;
    try {
        return Utilities::FileRef(*path, false);
    } catch (...) {
        LogCurrentException();
        return std::nullopt;
    }
}

void FolderPopUpButton::dragEnterEvent(QDragEnterEvent* event)
{
    if (DraggedFolder(*event->mimeData())) {
        Highlight(*this, true);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void FolderPopUpButton::dragLeaveEvent(QDragLeaveEvent* event)
{
    Highlight(*this, false);
    event->accept();
}

void FolderPopUpButton::dropEvent(QDropEvent* event)
{
    Highlight(*this, false);
    const std::optional<Utilities::FileRef> folder = DraggedFolder(*event->mimeData());
    PreferencesWindowController* controller = ControllerOf(*this);
    if (!folder || controller == nullptr) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    controller->setOtherDownloadFolder(*folder);  // reports its own failure
}
