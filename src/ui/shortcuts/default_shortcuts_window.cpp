#include "ui/shortcuts/default_shortcuts_window.h"

#include "core/error.h"
#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "core/user_action.h"
#include "engine/services/shortcuts_window_services.h"
#include "prefs/preferences_table.h"
#include "core/localized_string.h"
#include "ui/ludra_controller.h"
#include "ui/prefs/shortcuts_menu_controller.h"
#include "ui/shell/shortcut_windows_hook.h"
#include "ui/shortcuts/change_bookmark.h"
#include "ui/shortcuts/shortcut_list_documents.h"
#include "ui/shortcuts/shortcut_list_menu_bar.h"
#include "ui/shortcuts/shortcut_list_sheets.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_selection_facts.h"
#include "ui/transfer/untitled_shortcut_list.h"

#include <QMessageBox>
#include <QPointer>

#include <boost/format.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// What the readers of shortcut list files raise for bytes that are not a
// property list, and for a property list that is not a shortcut list.
constexpr int32_t kNotAPropertyList = -31000;
constexpr int32_t kNotAShortcutList = -31001;

// What identifies one version of a file: another program's rewrite within
// the same second still changes the nanoseconds, the size or the inode.
struct FileStamp {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileStamp{status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_size, status.st_ino};
}

// The stamp of the default shortcuts file as last loaded or saved here.
std::optional<FileStamp>& RecordedStamp()
{
    static std::optional<FileStamp> stamp;
    return stamp;
}

std::optional<Utilities::FileRef> DefaultShortcutsFileRef()
{
    const Utilities::Alias alias = DefaultShortcutsFile.Get();
    return alias.Resolve();
}

// The stamp of the file "DefaultShortcutsFile" names now, readable or not.
std::optional<FileStamp> DefaultFileStamp()
{
    const std::optional<Utilities::FileRef> file = DefaultShortcutsFileRef();
    return file ? StampOf(file->GetPath()) : std::nullopt;
}

// Why the default file did not read, in words its owner can act on. Only
// inside the catch block of the failed reading.
std::string UnreadableFileReason(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return (boost::format(LocalizedString("it cannot be opened (%1%)",
                                              "Default shortcuts file could not be read: the system's reason; %1% "
                                              "= reason (example: Permission denied)")) %
                std::strerror(errno))
            .str();
    }
    ::close(descriptor);
    try {
        RethrowWithBacktrace();
    } catch (const NumericError& error) {
        if (error.GetCode() == kNotAPropertyList)
            return LocalizedString("it is not a shortcut list file (its contents are not a property list)",
                                   "Default shortcuts file could not be read: not a property list");
        if (error.GetCode() == kNotAShortcutList)
            return LocalizedString("it is a property list, but holds no list of shortcuts",
                                   "Default shortcuts file could not be read: not a shortcut list");
        return error.GetMessage();
    } catch (const Error& error) {
        return error.GetMessage();
    } catch (...) {
    }
    return LocalizedString("an error has occurred",
                           "Error window: explanation for unknown errors (example: The document XYZZY could not be "
                           "saved because an error has occurred)");
}

// The alert for a default file that did not read: the file, what is wrong
// with it, and what the window shows instead.
void ReportUnreadableFile(const Utilities::FileRef& file)
{
    const std::string reason = UnreadableFileReason(file.GetPath());
    const ScopedUserAction action(
        (boost::format(LocalizedString("The default shortcuts file \u201c%1%\u201d could not be read",
                                       "Default shortcuts file could not be read; %1% = the file's path")) %
         file.GetPath())
            .str());
    try {
        ThrowWithBacktrace(Error(
            reason, LocalizedString("The shortcuts kept in Ludra's settings are shown instead, and changes are saved "
                                    "there; the file is left as it is. Replace it with a shortcut list file, or "
                                    "remove it to use the settings' list from now on.",
                                    "Default shortcuts file could not be read: explanation")));
    } catch (...) {
        HandleCurrentException();
    }
}

// The question about an outside change while it is open, so activating the
// program again does not ask twice.
QPointer<QMessageBox>& OpenReplaceQuestion()
{
    static QPointer<QMessageBox> question;
    return question;
}

// The window holds edits its last save could not store, and the file was
// changed by another program: the user picks which list to keep. Keeping
// the edits takes the outside version as seen, so it is not asked about
// again; the next change saves the edits over it.
void AskBeforeReplacingEdits(BookmarkWindow* window, const std::optional<FileStamp>& outsideStamp)
{
    if (OpenReplaceQuestion()) return;
    BookmarkWindow::Show(window);
    OpenReplaceQuestion() = LudraController::ConfirmAlertSheet(
        window->controller,
        LocalizedString("The shortcuts file was changed by another program.",
                        "Default shortcuts window: outside change while unsaved edits are kept"),
        LocalizedString("Your latest changes to the shortcuts could not be saved. Reading the file again replaces "
                        "them with the file's shortcuts.",
                        "Default shortcuts window: outside change while unsaved edits are kept, explanation"),
        LocalizedString("Read the File", "Default shortcuts window: replace unsaved edits by the changed file"),
        LocalizedString("Keep My Changes", "Default shortcuts window: keep unsaved edits over the changed file"),
        std::nullopt, [window] { ReloadDefaultShortcuts(window); },
        [outsideStamp] { RecordedStamp() = outsideStamp; });
}

BookmarkWindow*& DefaultWindowSlot()
{
    static BookmarkWindow* window = nullptr;
    return window;
}

BookmarkWindow* CreateDefaultShortcutsWindow()
{
    auto* controller = new ShortcutListWindowController;
    controller->setWindowTitle("Ludra Shortcuts[*]");
    controller->setObjectName("defaultShortcutsWindow");
    controller->setAccessibleName("Ludra Shortcuts");
    // When this is the one window on screen, the application's menus are
    // reached through it.
    BuildShortcutListMenuBar(*controller);
    // The window knows itself as the default one before its list is read.
    DefaultWindowSlot() = controller->bw();
    ReloadDefaultShortcuts(controller->bw());
    return controller->bw();
}

class DefaultShortcutsWindowServices final : public ShortcutsWindowServices {
public:
    std::vector<ShortcutPtr> DefaultShortcutsWindowShortcuts() override
    {
        std::vector<ShortcutPtr> shortcuts;
        const ShortcutCollectionPtr list = BookmarkWindow::ShortcutsPtr(GetDefaultShortcutsWindow());
        if (!list) return shortcuts;
        for (uint32_t index = 0; index < list->Count(); ++index)
            shortcuts.push_back(list->Get(index, ShortcutSortOrder()).get_shared());
        return shortcuts;
    }
    std::vector<ShortcutPtr> ShortcutsAtRows(ShortcutListWindow* window, const std::set<int>& rows) override
    {
        return ShortcutsOfListAtRows(static_cast<BookmarkWindow*>(window), rows);
    }
    std::set<int> SelectedRows(ShortcutListWindow* window) override
    {
        return SelectedRowsOfList(static_cast<BookmarkWindow*>(window));
    }
    bool AskTextSheet(ShortcutListWindow* window, const std::string& prompt,
                      std::function<void(const std::string&)> answer) override
    {
        return AskTextSheetOnList(static_cast<BookmarkWindow*>(window), prompt, std::move(answer));
    }
};

class DefaultShortcutWindowsHook final : public ShortcutWindowsHook {
public:
    void PreloadDefaultShortcutsWindow() override { ::PreloadDefaultShortcutsWindow(); }
    bool DefaultShortcutsWindowExists() override { return ::DefaultShortcutsWindowIfMade() != nullptr; }
    QWidget* DefaultShortcutsWindowIfMade() override
    {
        BookmarkWindow* window = ::DefaultShortcutsWindowIfMade();
        return window != nullptr ? BookmarkWindow::GetWindow(window) : nullptr;
    }
    void ShowDefaultShortcutsWindow() override { BookmarkWindow::Show(GetDefaultShortcutsWindow()); }
    bool DefaultShortcutsWindowOnScreen() override
    {
        return IsDefaultShortcutsWindowVisible() || IsDefaultShortcutsWindowMiniaturized();
    }
    void ReloadDefaultShortcutsIfChanged() override { ::ReloadDefaultShortcutsIfChanged(); }
    int32_t ReloadDefaultShortcuts() override { return ::ReloadDefaultShortcuts(GetDefaultShortcutsWindow()); }
    void OpenShortcutListDocument(const std::filesystem::path& file) override { ::OpenShortcutListDocument(file); }
    void OpenUntitledShortcutList(const ShortcutCollectionSavedDataPtr& list) override
    {
        if (list) ::OpenUntitledShortcutList(list->GetCollection());
    }
    void NewShortcut() override { Deprecated::change_bookmark(nullptr, {}, GetDefaultShortcutsWindow(), 0, true); }
    void ReviewUnsavedShortcutLists(std::function<void(bool quit)> reply) override
    {
        ReviewUnsavedShortcutListDocuments(std::move(reply));
    }
};

}  // namespace

BookmarkWindow* GetDefaultShortcutsWindow()
{
    static BookmarkWindow* const window = CreateDefaultShortcutsWindow();
    return window;
}

BookmarkWindow* DefaultShortcutsWindowIfMade()
{
    return DefaultWindowSlot();
}

int32_t PreloadDefaultShortcutsWindow()
{
    GetDefaultShortcutsWindow();
    return 0;
}

ShortcutCollectionSavedDataPtr LoadDefaultShortcuts()
{
    try {
        if (const std::optional<Utilities::FileRef> file = DefaultShortcutsFileRef()) {
            try {
                return ShortcutCollectionSavedData::FromFile(*file);
            } catch (...) {
                // The file is left as it is: the stored list is shown, and
                // saving goes there.
                LogCurrentException();
                ReportUnreadableFile(*file);
            }
        }
        return ShortcutCollectionSavedData::FromUserPreferences();
    } catch (...) {
        LogCurrentException();
    }
    return ShortcutCollectionSavedData::FromUserPreferences();
}

int32_t ReloadDefaultShortcuts(BookmarkWindow* window)
{
    const std::optional<FileStamp> before = RecordedStamp();
    try {
        // Taken before reading, and whether the file reads or not: the
        // version seen now is neither read again nor reported again, also
        // while its alert is up; a later change is.
        RecordedStamp() = DefaultFileStamp();
        const ShortcutCollectionSavedDataPtr savedData = LoadDefaultShortcuts();
        BookmarkWindow::Populate(window, savedData);
        // The list shown is the stored one: nothing is left unsaved.
        if (window->controller != nullptr) window->controller->setWindowModified(false);
        return 0;
    } catch (...) {
        RecordedStamp() = before;
        return OSStatusFromCurrentException();
    }
}

void ReloadDefaultShortcutsIfChanged()
{
    try {
        const std::optional<Utilities::FileRef> file = DefaultShortcutsFileRef();
        if (!file) return;
        const std::optional<FileStamp> stamp = StampOf(file->GetPath());
        if (stamp == RecordedStamp()) return;
        BookmarkWindow* window = GetDefaultShortcutsWindow();
        // Edits a failed save left only in memory are never thrown away
        // without asking.
        if (window->controller != nullptr && window->controller->isWindowModified()) {
            AskBeforeReplacingEdits(window, stamp);
            return;
        }
        ReloadDefaultShortcuts(window);
    } catch (...) {
        LogCurrentException();
    }
}

bool IsDefaultShortcutsWindowVisible()
{
    BookmarkWindow* window = DefaultShortcutsWindowIfMade();
    return window != nullptr && BookmarkWindow::IsVisible(window);
}

bool IsDefaultShortcutsWindowMiniaturized()
{
    BookmarkWindow* window = DefaultShortcutsWindowIfMade();
    return window != nullptr && BookmarkWindow::IsMiniaturized(window);
}

void NoteDefaultShortcutsStored(const ShortcutCollectionSavedData& savedData)
{
    // A list saved to the settings, in place of a default file that did not
    // read, leaves that file's stamp as it was seen.
    if (const std::optional<Utilities::FileRef> file = savedData.GetFileRef()) RecordedStamp() = StampOf(file->GetPath());
}

void InstallShortcutWindows()
{
    InstallShortcutWindowsHook(std::make_shared<DefaultShortcutWindowsHook>());
    InstallShortcutsWindowServices(std::make_unique<DefaultShortcutsWindowServices>());
    InstallChangeBookmark();
    // The server's search results open as an untitled list.
    InstallUntitledShortcutListOpener(
        [](const std::string& title, const CodedURLList& records) { ::OpenUntitledShortcutList(records, title); });
    // The Shortcuts menus list the window's shortcuts in the order it shows.
    InstallShownShortcutsSource([] {
        std::vector<ShortcutPtr> shortcuts;
        BookmarkWindowIterator iterator(GetDefaultShortcutsWindow(), false);
        for (ShortcutPtr shortcut = iterator.Next(); shortcut; shortcut = iterator.Next()) shortcuts.push_back(shortcut);
        return shortcuts;
    });
}
