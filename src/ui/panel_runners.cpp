#include "ui/panel_runners.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "platform/desktop_apps.h"
#include "system/file_status.h"
#include "ui/alert_box.h"
#include "ui/guarded_connect.h"
#include "ui/window_ref.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <boost/format.hpp>

#include <exception>
#include <utility>

namespace {

constexpr const char* kDesktopEntriesFolder = "/usr/share/applications";

// Offers what can be started: folders (to look in), desktop entries and
// executable files. A desktop entry is shown, and sorted, by the name
// people know the application by, not by its file's name.
class ApplicationFilter final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == 0) {
            const QString name = ApplicationName(mapToSource(index));
            if (!name.isEmpty()) return name;
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr || left.column() != 0) return QSortFilterProxyModel::lessThan(left, right);
        // Folders first, as the panel's own order has them.
        const bool leftFolder = files->isDir(left);
        if (leftFolder != files->isDir(right)) return leftFolder;
        const auto shown = [&](const QModelIndex& item) {
            const QString name = ApplicationName(item);
            return name.isEmpty() ? files->fileName(item) : name;
        };
        return shown(left).compare(shown(right), Qt::CaseInsensitive) < 0;
    }

    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) return true;
        const QFileInfo item = files->fileInfo(files->index(row, 0, parent));
        return item.isDir() || item.suffix() == "desktop" || item.isExecutable();
    }

private:
    // The Name of a desktop entry of the source model; empty for anything else.
    QString ApplicationName(const QModelIndex& source) const
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) return {};
        const QFileInfo item = files->fileInfo(source.siblingAtColumn(0));
        if (item.suffix() != "desktop" || item.isDir()) return {};
        const QString path = item.absoluteFilePath();
        const auto known = mNames.constFind(path);
        if (known != mNames.constEnd()) return *known;
        QString name;
        if (const std::optional<platform::DesktopApp> app = platform::DesktopAppFromFile(path.toStdString()))
            name = QString::fromStdString(app->name);
        mNames.insert(path, name);
        return name;
    }

    mutable QHash<QString, QString> mNames;
};

// A folder panel whose answer is the folder its name field names: a path
// (absolute, from the home folder with "~", or inside the folder shown), or
// the folder shown when the field is empty.
//
// Qt's panel selects in its list each folder that a typed path passes
// through and, while the field does not hold the keyboard focus in Qt's
// sense (a window manager that gives keys by the pointer's position: the
// keys reach the field of a window Qt has not activated), writes the
// selected folders' quoted names back into the field, where the next keys
// land after them; OK then took the first selected folder, "/". Here a text
// written into the field while a typed change is handled gives way to what
// was typed, and OK takes the folder the field names, or says there is no
// such folder and stays open.
class FolderPanel final : public QFileDialog {
public:
    explicit FolderPanel(QWidget* parent) : QFileDialog(parent)
    {
        QLineEdit* field = Field();
        if (field == nullptr) return;
        // textEdited comes before the textChanged that the panel's own
        // completion answers, so the typed text is known when its write
        // arrives; the completer's suggestions are no typed change.
        GuardedConnect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
            mTyped = text;
            if (mTypedChange) return;
            mTypedChange = true;
            QTimer::singleShot(0, this, [this] { mTypedChange = false; });
        });
        GuardedConnect(field, &QLineEdit::textChanged, this, [this, field](const QString& text) {
            if (mTypedChange && text != mTyped) field->setText(mTyped);
        });
    }

    // The folder the field names now; empty when there is none.
    QString NamedFolder() const
    {
        const QLineEdit* field = Field();
        QString path = field != nullptr ? field->text() : QString();
        if (path.isEmpty()) return directory().absolutePath();
        if (path == "~" || path.startsWith("~/")) path = QDir::homePath() + path.mid(1);
        const QFileInfo folder(directory(), path);
        return folder.isDir() ? folder.absoluteFilePath() : QString();
    }

    void accept() override
    {
        if (Field() == nullptr || !NamedFolder().isEmpty()) {
            QFileDialog::accept();
            return;
        }
        const std::string typed = Field()->text().toStdString();
        const std::string message =
            (boost::format(LocalizedString("There is no folder \"%1%\".",
                                           "Folder panel: the typed folder does not exist; %1% = the text typed")) %
             typed)
                .str();
        ui_alerts::BeginSheet(ui_alerts::MakeAlertBox(QMessageBox::Warning, ui_alerts::Text(message), std::nullopt,
                                                      std::nullopt, ui_alerts::LocalizedButtonTitle("OK"),
                                                      std::nullopt, this),
                              nullptr);
    }

private:
    QLineEdit* Field() const { return findChild<QLineEdit*>("fileNameEdit"); }

    QString mTyped;
    bool mTypedChange = false;
};

// Qt's own panel: the same on every desktop, window-modal on its parent,
// and its controls reachable by name.
QFileDialog* MakePanel(QWidget* parent, const std::string& message, QFileDialog* panel = nullptr)
{
    if (panel == nullptr) panel = new QFileDialog(parent);
    panel->setObjectName("openPanel");
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setWindowTitle(ui_alerts::Text(message));
    panel->setAccessibleName(ui_alerts::Text(message));
    panel->setLabelText(QFileDialog::LookIn, ui_alerts::Text(message));
    panel->setAttribute(Qt::WA_DeleteOnClose, true);
    panel->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    return panel;
}

void Post(std::function<void()> work)
{
    QTimer::singleShot(0, [work = std::move(work)] { ui_alerts::RunLogged(work); });
}

// The first chosen item, or the failure to name it (gone, unreadable),
// which is reported in a sheet on the window on the later turn.
std::optional<Utilities::FileRef> TakeChosenItem(QFileDialog& panel, QWidget* window)
{
    const auto* folders = dynamic_cast<const FolderPanel*>(&panel);
    const QString chosen = folders != nullptr ? folders->NamedFolder() : panel.selectedFiles().value(0);
    try {
        const QUrl url = QUrl::fromLocalFile(chosen);
        const Utilities::CFURLRef reference = cfURLRefFromNSURL(url);
        if (!reference) ThrowWithBacktrace(OSError(Utilities::kFileNotFoundStatus));
        return Utilities::FileRef(reference, true);
    } catch (...) {
        Post([failure = std::current_exception(), window = QPointer<QWidget>(window)] {
            try {
                std::rethrow_exception(failure);
            } catch (...) {
                ReportCurrentExceptionInWindow(ToWindowRef(window.data()));
            }
        });
        return std::nullopt;
    }
}

// The panel's answer, once: OK with an item posts `chosen`; anything else
// posts `cancelled` when there is one.
void AnswerWhenFinished(QFileDialog* panel, QWidget* parent, ChosenItemContinuation chosen,
                        CancelContinuation cancelled)
{
    GuardedConnect(panel, &QDialog::finished, panel,
                   [panel, window = QPointer<QWidget>(parent), chosen = std::move(chosen),
                    cancelled = std::move(cancelled), answered = false](int result) mutable {
                       if (answered) return;
                       answered = true;
                       std::optional<Utilities::FileRef> item;
                       if (result == QDialog::Accepted) item = TakeChosenItem(*panel, window.data());
                       if (item) {
                           Post([chosen, item = *item] { chosen(item); });
                       } else if (cancelled) {
                           Post(cancelled);
                       }
                   });
}

}  // namespace

Utilities::CFURLRef cfURLRefFromNSURL(const QUrl& url)
{
    if (url.isEmpty() || !url.isValid()) return {};
    return platform::Url::Create(url.toString(QUrl::FullyEncoded).toStdString());
}

QFileDialog* ChooseApplicationPanel(QWidget* parent, const std::string& message, ChosenItemContinuation chosen)
{
    QFileDialog* panel = MakePanel(parent, message);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setProxyModel(new ApplicationFilter(panel));
    panel->setDirectory(QString::fromLatin1(kDesktopEntriesFolder));
    AnswerWhenFinished(panel, parent, std::move(chosen), nullptr);
    panel->open();
    return panel;
}

QFileDialog* ChooseFolderPanel(QWidget* parent, const std::string& message, const std::optional<std::string>& prompt,
                               ChosenItemContinuation chosen, CancelContinuation cancelled)
{
    QFileDialog* panel = MakePanel(parent, message, new FolderPanel(parent));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    if (prompt) panel->setLabelText(QFileDialog::Accept, ui_alerts::Text(*prompt));
    AnswerWhenFinished(panel, parent, std::move(chosen), std::move(cancelled));
    panel->open();
    return panel;
}

QFileDialog* SaveFileSheet(QWidget* parent, const QString& objectName, const QString& accessibleName,
                           const QStringList& nameFilters, const QString& defaultSuffix)
{
    auto* panel = new QFileDialog(parent);
    panel->setObjectName(objectName);
    panel->setAccessibleName(accessibleName);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilters(nameFilters);
    panel->setDefaultSuffix(defaultSuffix);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    return panel;
}

std::vector<QUrl> ChooseDocumentsPanel(const QStringList& nameFilters)
{
    QFileDialog panel;
    panel.setObjectName("openPanel");
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(QFileDialog::ExistingFiles);
    if (!nameFilters.isEmpty()) panel.setNameFilters(nameFilters);
    panel.setWindowModality(Qt::ApplicationModal);
    std::vector<QUrl> urls;
    if (panel.exec() != QDialog::Accepted) return urls;
    for (const QUrl& url : panel.selectedUrls()) urls.push_back(url);
    return urls;
}
