/*
 * Holds the process-wide list of open documents and the work that walks it: finding a file's
 * document, choosing untitled names and settling edited documents before a quit. A new document is
 * kept in a unique_ptr until its window has been made and shown, so a failure on the way destroys
 * it again. The list holds plain pointers and owns nothing; documents enter and leave it through
 * the add and remove functions here.
 */
#include "ui/shortcuts/shortcut_list_documents.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/user_action.h"
#include "ui/ludra_controller.h"
#include "ui/shortcuts/shortcut_list_document.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"

#include <algorithm>
#include <memory>

namespace fs = std::filesystem;

namespace {

std::vector<ShortcutListDocument*>& Documents()
{
    static std::vector<ShortcutListDocument*> documents;
    return documents;
}

// Compares the files themselves rather than the spelling of the paths, so a link and its target
// count as one file. An error, such as a path that no longer exists, gives false instead of an
// exception.
bool SameFile(const fs::path& one, const fs::path& other)
{
    std::error_code error;
    return fs::equivalent(one, other, error);
}

// Only inside a catch block: the failure in an alert of its own, since no
// window opened.
void ShowCurrentFailure()
{
    LogCurrentException();
    const ErrorDescription description = DescribeCurrentException();
    LudraController::ErrorAlertSheet(nullptr, description.message, description.explanation, description.help,
                                     nullptr);
}

// A new untitled document whose window is filled by `fill`, then marked
// edited and shown; null, with the error shown, when filling fails.
template <class Fill>
ShortcutListDocument* OpenUntitled(const QString& name, Fill fill)
{
    // Declared outside the try block so that it is still in force while the catch block describes
    // the failure.
    const ScopedUserAction action(LocalizedString("The new shortcut list could not be opened",
                                                  "Shortcut list document: failed untitled list"));
    auto document = std::make_unique<ShortcutListDocument>();
    try {
        document->setUntitledName(name);
        document->makeWindowControllers();
        fill(*document->slwc());
        document->slwc()->markDirty();
    } catch (...) {
        ShowCurrentFailure();
        return nullptr;
    }
    document->showWindows();
    return document.release();
}

}  // namespace

std::vector<ShortcutListDocument*> OpenShortcutListDocuments()
{
    // Returns a copy, so a caller can go on looping while documents open or close.
    return Documents();
}

void AddOpenShortcutListDocument(ShortcutListDocument* document)
{
    Documents().push_back(document);
}

void RemoveOpenShortcutListDocument(ShortcutListDocument* document)
{
    std::erase(Documents(), document);
}

void ReviewUnsavedShortcutListDocuments(std::function<void(bool quit)> reply)
{
    // A document whose save fails stays edited, so the loop below comes to it and asks the user.
    for (ShortcutListDocument* document : Documents())
        if (document->isDocumentEdited() && document->savesInPlace()) document->saveToURL(*document->fileURL());
    for (ShortcutListDocument* document : Documents()) {
        // A hidden window is one that is closing already.
        if (!document->isDocumentEdited() || document->slwc() == nullptr || !document->slwc()->isVisible()) continue;
        document->showWindows();
        // One document is handled per call. Closing it can alter the list, so the loop is left at
        // once and the callback starts a fresh review. With two edited untitled lists, the first
        // closes, the restarted review asks about the second, and the third pass finds nothing
        // left and replies true.
        document->closeAsking([reply](bool closed) {
            if (!closed) return reply(false);
            ReviewUnsavedShortcutListDocuments(reply);
        });
        return;
    }
    reply(true);
}

QString NextUntitledName()
{
    // With "Untitled" and "Untitled 3" open the answer is "Untitled 2". A document that has a file
    // does not hold its untitled name, so saving one frees that name for reuse.
    for (int number = 1;; ++number) {
        const QString name = number == 1 ? QObject::tr("Untitled") : QObject::tr("Untitled %1").arg(number);
        const bool taken = std::any_of(Documents().begin(), Documents().end(), [&](ShortcutListDocument* document) {
            return !document->fileURL() && document->displayName() == name;
        });
        if (!taken) return name;
    }
}

ShortcutListDocument* OpenShortcutListDocument(const fs::path& file)
{
    for (ShortcutListDocument* document : Documents()) {
        if (document->fileURL() && SameFile(*document->fileURL(), file)) {
            document->showWindows();
            return document;
        }
    }
    std::string action = LocalizedString("The shortcut list \"%1%\" could not be opened",
                                         "Shortcut list document: failed read; %1% the file's name");
    // A translation that lacks the placeholder is used as it stands.
    if (const size_t at = action.find("%1%"); at != std::string::npos) action.replace(at, 3, file.filename().string());
    const ScopedUserAction scope(action);
    // The document joins the open list on construction, before it has read anything; returning
    // null destroys it.
    auto document = std::make_unique<ShortcutListDocument>();
    try {
        document->readFromURL(file);
        document->makeWindowControllers();
    } catch (...) {
        ShowCurrentFailure();
        return nullptr;
    }
    document->showWindows();
    return document.release();
}

ShortcutListDocument* OpenUntitledShortcutList(const CodedURLList& records, const std::string& title)
{
    // The name is chosen before the new document exists, so the document cannot count its own name
    // as taken.
    const QString name = title.empty() ? NextUntitledName() : QString::fromStdString(title);
    return OpenUntitled(name, [&](ShortcutListWindowController& window) { window.populateWithCodedURLs(records); });
}

ShortcutListDocument* OpenUntitledShortcutList(const ShortcutCollectionPtr& shortcuts)
{
    return OpenUntitled(NextUntitledName(),
                        [&](ShortcutListWindowController& window) { window.populateWithShortcuts(shortcuts); });
}
