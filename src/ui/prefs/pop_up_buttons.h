// The two pop-up buttons of the preferences window that take drops: the
// default-application menus (one application) and the download-folder menu
// (one folder). Anything else dragged onto them is refused.
#pragma once

#include <QPushButton>

#include <optional>
#include <string>

class QMimeData;

namespace Utilities {
class FileRef;
}

// The menu of the applications for one URL scheme ("ftp" or "sftp").
class ProtocolHelperPopUpButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProtocolHelperPopUpButton(std::string protocol, QWidget* parent = nullptr);

    const std::string& protocol() const { return mProtocol; }
    // The dragged application: exactly one file URL, naming a desktop
    // entry or a file whose type is an application.
    static std::optional<Utilities::FileRef> DraggedApplication(const QMimeData& data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::string mProtocol;
};

// The menu of the download folder.
class FolderPopUpButton : public QPushButton {
    Q_OBJECT
public:
    explicit FolderPopUpButton(QWidget* parent = nullptr);

    // The dragged folder: exactly one file URL, naming an existing folder.
    static std::optional<Utilities::FileRef> DraggedFolder(const QMimeData& data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
