// One shortcut list document: a shortcut list file the user opened, or an
// untitled list, with its one window. The document owns the model its
// window shares. A change in the window marks the document edited (the
// window's "[*]" mark); a file of the program's own form is then saved in
// place a moment later. A list read from another form, and an untitled one,
// is only ever written under a new name chosen in the save panel, so the
// file it came from keeps its bytes. Closing the window with changes that
// are not saved asks first; closing the window closes the document.
//
// Use: construct, readFromURL (a file) or nothing (untitled), then
// makeWindowControllers; OpenShortcutListDocument and OpenUntitledShortcutList
// (shortcut_list_documents.h) do these steps.
#pragma once

#include "shortcuts/shortcut_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class ShortcutListWindowController;

class ShortcutListDocument final : public QObject {
    Q_OBJECT
public:
    // How long after a change a file of the program's own form is saved in
    // place: changes in quick succession are written once.
    static constexpr int kAutosaveDelayMilliseconds = 1000;

    // An untitled document with an empty list; it joins the open documents.
    ShortcutListDocument();
    ~ShortcutListDocument() override;

    // Reads the file into the model (any shortcut list form the model
    // knows); raises what the reading raises, the document then unchanged.
    void readFromURL(const std::filesystem::path& file);
    // Makes the window, which takes the document's model.
    void makeWindowControllers();
    // Brings the window forward.
    void showWindows();

    const std::shared_ptr<ShortcutListModel>& model() const { return mModel; }
    ShortcutListWindowController* slwc() const { return mWindow.data(); }
    // The file read or last saved; none while untitled.
    const std::optional<std::filesystem::path>& fileURL() const { return mFile; }
    // Whether that file is of the program's own form, so saving writes it in place.
    bool savesInPlace() const { return mFile && mOwnForm; }
    // The file's name, or the untitled name.
    QString displayName() const;
    void setUntitledName(const QString& name);
    bool isDocumentEdited() const { return mChangeCount != 0; }

    // A change to the list: marks the document edited and, for a file of the
    // program's own form, saves it in place a moment later.
    void updateChangeCount();

    // ---- The File menu ----
    // In place when the document saves in place, else through the save panel.
    void saveDocument();
    // The save panel; its file becomes the document's file.
    void saveDocumentAs();
    // Asks, then reads the file again, dropping the changes not saved.
    void revertDocumentToSaved();
    bool canRevert() const { return mFile.has_value() && isDocumentEdited(); }

    // Closes the window as its close box does (asking about unsaved
    // changes); `done` then learns whether it closed.
    void closeAsking(std::function<void(bool closed)> done);

    // Writes the list to the file in the program's own form; on success the
    // document is tied to that file and no longer edited. A failure is shown
    // on the window and leaves the document edited. The answer: success.
    bool saveToURL(const std::filesystem::path& file);

signals:
    // The document became edited, or was saved or reverted.
    void editedChanged();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateTitle();
    void autosave();
    void askBeforeClosing();
    // Hands the outcome of a close to whoever asked for it (closeAsking).
    void finishClose(bool closed);
    QString proposedFileName() const;

    std::shared_ptr<ShortcutListModel> mModel;
    QPointer<ShortcutListWindowController> mWindow;
    std::optional<std::filesystem::path> mFile;
    bool mOwnForm = false;
    QString mUntitledName;
    int mChangeCount = 0;
    QTimer* mAutosaveTimer = nullptr;
    // The close was answered (Don't Save, or saved): the next close goes through.
    bool mCloseAnswered = false;
    // The save panel was opened by the close question: a save closes the window.
    bool mCloseAfterSaving = false;
    std::function<void(bool closed)> mCloseOutcome;
};
