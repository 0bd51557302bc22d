#include "ui/shortcuts/droplets.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript.h"
#include "core/user_action.h"
#include "platform/bundle.h"
#include "system/file_status.h"
#include "system/trash.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/panel_runners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <boost/format.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDropletExtension = ".desktop";
// Enough for any folder: each failed move picks a new name or trashes the item in the way.
constexpr int kMaxMoveAttempts = 100;

[[noreturn]] void ThrowFileError(int error, const fs::path& item)
{
    ThrowWithBacktrace(OSError(Utilities::FileStatusFromErrno(error), error, item.string()));
}

// A hidden folder in the receiving folder, so that the droplet is built on
// the file system that keeps it (its attribute included) and the final move
// is one rename. Removed with whatever it still holds.
class DropletBuildFolder {
public:
    explicit DropletBuildFolder(const fs::path& parent)
    {
        std::string pattern = (parent / ".Droplet Save XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ThrowFileError(errno, parent);
        mPath = pattern;
    }
    ~DropletBuildFolder()
    {
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
        if (ignored) TranscriptLog("Could not remove %s: %s", mPath.c_str(), ignored.message().c_str());
    }
    DropletBuildFolder(const DropletBuildFolder&) = delete;
    DropletBuildFolder& operator=(const DropletBuildFolder&) = delete;
    const fs::path& path() const { return mPath; }

private:
    fs::path mPath;
};

// A value as a desktop entry stores it: backslashes and control
// characters escaped, and leading blanks, which a reader would drop.
std::string EntryValue(const std::string& text)
{
    std::string value;
    bool leading = true;
    for (const char c : text) {
        if (c != ' ') leading = false;
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        case ' ': value += leading ? "\\s" : " "; break;
        default: value += c;
        }
    }
    return value;
}

// One argument of an Exec line: in double quotes, with the four characters
// that stay special inside them escaped, and percent signs doubled so that
// none is taken for a field code.
std::string QuotedExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + '"';
}

// Writes the droplet's entry from the template, executable: a desktop
// entry runs only when it may be executed. Written in place, so that an
// attribute already set stays.
void WriteDropletEntry(const fs::path& dropletTemplate, const fs::path& to, const std::string& name)
{
    std::ifstream in(dropletTemplate, std::ios::binary);
    if (!in) ThrowFileError(errno != 0 ? errno : EIO, dropletTemplate);
    std::stringstream templateText;
    templateText << in.rdbuf();
    // The program that makes the droplet is the one it starts.
    const std::string entry = DropletEntryText(templateText.str(), name, platform::ExecutablePath());
    {
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out << entry;
        out.close();
        if (!out) ThrowFileError(errno != 0 ? errno : EIO, to);
    }
    std::error_code error;
    fs::permissions(to,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace, error);
    if (error) ThrowFileError(error.value(), to);
}

// The droplet's name: its file's name without ".desktop".
std::string DropletName(const std::string& fileName)
{
    return fileName.substr(0, fileName.size() - std::strlen(kDropletExtension));
}

// "name 2.desktop", "name 3.desktop"...: the first number from 2 that no
// item of the folder has.
std::string FreeNumberedName(const fs::path& folder, const std::string& name)
{
    const std::string stem = DropletName(name);
    for (int number = 2; number < 2 + kMaxMoveAttempts; ++number) {
        const std::string candidate = stem + " " + std::to_string(number) + kDropletExtension;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(folder / candidate, error))) return candidate;
    }
    ThrowWithBacktrace(OSError(Utilities::kDuplicateNameStatus));
}

}  // namespace

std::string DropletDestinationText(const std::string& destination, int32_t formatCode, bool quitAfterUploading)
{
    return (boost::format("%s\n%d\n%d\n") % destination % formatCode % (quitAfterUploading ? 1 : 0)).str();
}

std::string DropletEntryText(const std::string& templateText, const std::string& name, const fs::path& program)
{
    std::string text;
    size_t at = 0;
    while (at < templateText.size()) {
        size_t end = templateText.find('\n', at);
        end = end == std::string::npos ? templateText.size() : end + 1;
        std::string line = templateText.substr(at, end - at);
        at = end;
        const std::string ending = line.ends_with('\n') ? "\n" : "";
        if (line.starts_with("Name=")) {
            line = "Name=" + EntryValue(name) + ending;
        } else if (line.starts_with("Exec=") && !program.empty()) {
            // The template's program, its first word, gives way to the path.
            std::string command = line.substr(5, line.size() - 5 - ending.size());
            const size_t space = command.find(' ');
            const std::string rest = space == std::string::npos ? std::string() : command.substr(space);
            line = "Exec=" + EntryValue(QuotedExecArgument(program.string())) + rest + ending;
        }
        text += line;
    }
    return text;
}

std::string DropletFileName(const std::string& name)
{
    const std::string extension = kDropletExtension;
    if (name.size() > extension.size() && name.ends_with(extension)) return name;
    return name + extension;
}

void CreateDropletShortcut(const std::string& fileName, bool replace, const std::string& destination,
                           int32_t formatCode, bool quitAfterUploading, std::optional<Utilities::FileRef>* result,
                           const Utilities::FileRef& folder)
{
    std::string name = DropletFileName(fileName);
    const std::optional<fs::path> dropletTemplate =
        platform::Bundle::Main().resourcePath("DropletTemplate", "desktop");
    if (!dropletTemplate || !fs::is_regular_file(*dropletTemplate)) ThrowWithBacktrace(OSError(-43));

    const fs::path target = folder.GetPath();
    DropletBuildFolder build(target);
    fs::path copy = build.path() / name;
    WriteDropletEntry(*dropletTemplate, copy, DropletName(name));

    // A droplet without its destination could upload nowhere: no attribute, no droplet.
    const std::string text = DropletDestinationText(destination, formatCode, quitAfterUploading);
    if (setxattr(copy.c_str(), kDropletDestinationAttribute, text.data(), text.size(), 0) != 0) {
        const int error = errno;
        TranscriptLog("Error %d setting extended attribute %s on droplet shortcut %s", error, text.c_str(),
                      copy.c_str());
        // The usual cause, a disk that keeps no user attributes (ramfs,
        // vfat, some network disks), said in words that lead elsewhere.
        if (error == ENOTSUP)
            ThrowWithBacktrace(OSError(
                Utilities::FileStatusFromErrno(error), POSIXError(error).GetMessage(),
                (boost::format(LocalizedString("The droplet \u201c%1%\u201d keeps its server address in an "
                                               "extended attribute, and the disk of \u201c%2%\u201d keeps none. "
                                               "Save the droplet on another disk, such as in your home folder.",
                                               "Droplet save failure on a disk without extended attributes; %1% = "
                                               "droplet name, %2% = folder")) %
                 name % target.string())
                    .str()));
        ThrowFileError(error, target / name);
    }

    for (int attempt = 0; attempt < kMaxMoveAttempts; ++attempt) {
        const fs::path placed = target / name;
        // Never over an item that appeared meanwhile.
        if (renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, placed.c_str(), RENAME_NOREPLACE) == 0) {
            if (result != nullptr) *result = Utilities::FileRef(placed.string(), true);
            return;
        }
        const int error = errno;
        if (error != EEXIST) ThrowFileError(error, placed);
        if (replace) {
            Utilities::MoveItemToTrash(placed.string());
            continue;
        }
        name = FreeNumberedName(target, name);
        const fs::path renamed = build.path() / name;
        std::error_code failed;
        fs::rename(copy, renamed, failed);
        if (failed) ThrowFileError(failed.value(), renamed);
        copy = renamed;
        WriteDropletEntry(*dropletTemplate, copy, DropletName(name));
    }
    ThrowWithBacktrace(OSError(Utilities::kDuplicateNameStatus));
}

namespace {

struct UploadFormatChoice {
    int32_t code;
    const char* title;
};

// The upload format codes a droplet may keep, as the menu offers them.
constexpr UploadFormatChoice kUploadFormats[] = {
    {9, "Automatic"},  {4, "Binary"},   {1, "Text"},           {3, "MacBinary"},    {5, "BinHex"},
    {6, "AppleSingle"}, {11, "StuffIt X Archive"}, {12, "Gzip"}, {13, "Zip Archive"}, {14, "Gzipped Tar Archive"},
};

}  // namespace

void RunSaveDropletShortcutPanel(QWidget* parent, const std::string& destination, const std::string& proposedName,
                                 int32_t formatCode)
{
    QFileDialog* panel = SaveFileSheet(parent, "saveDropletPanel", "Save Droplet Shortcut",
                                       {QStringLiteral("Droplets (*.desktop)")}, QStringLiteral("desktop"));
    panel->setLabelText(QFileDialog::LookIn,
                        QString::fromStdString(LocalizedString("Save droplet shortcut as:",
                                                               "Save Droplet Shortcut: save sheet caption")));
    panel->selectFile(QString::fromStdString(proposedName));

    // The accessory: the upload format and the quit flag.
    auto* formatLabel = new QLabel(QStringLiteral("Upload format:"), panel);
    auto* formats = new QComboBox(panel);
    formats->setObjectName("formatPopUpButton");
    formats->setAccessibleName("Upload format");
    formatLabel->setBuddy(formats);
    for (const UploadFormatChoice& choice : kUploadFormats) formats->addItem(choice.title, choice.code);
    formats->setCurrentIndex(std::max(0, formats->findData(formatCode)));
    auto* quit = new QCheckBox(QStringLiteral("Quit after uploading"), panel);
    quit->setObjectName("quitAfterUploadingCheckbox");
    quit->setAccessibleName("Quit after uploading");
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
        const int row = grid->rowCount();
        grid->addWidget(formatLabel, row, 0);
        grid->addWidget(formats, row, 1);
        grid->addWidget(quit, row + 1, 1);
    }

    GuardedConnect(panel, &QFileDialog::accepted, panel, [panel, formats, quit, destination] {
        const QStringList chosen = panel->selectedFiles();
        if (chosen.isEmpty()) return;
        QWidget* window = panel->parentWidget();
        const fs::path path = chosen.first().toStdString();
        // The alert begins with the droplet it is about.
        const ScopedUserAction action(
            (boost::format(LocalizedString("The droplet \u201c%1%\u201d could not be saved",
                                           "Droplet save failure description; %1% = droplet name")) %
             DropletFileName(path.filename().string()))
                .str());
        try {
            const Utilities::FileRef folder(path.parent_path().string(), true);
            CreateDropletShortcut(path.filename().string(), true, destination, int16_t(formats->currentData().toInt()),
                                  quit->isChecked(), nullptr, folder);
        } catch (...) {
            const ErrorDescription error = DescribeCurrentException();
            LogCurrentException();
            LudraController::ErrorAlertSheet(window, error.message, error.explanation, error.help, {});
        }
    });
    panel->open();
}
