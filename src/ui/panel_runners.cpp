#include "ui/panel_runners.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/throw_with_backtrace.h"
#include "platform/desktop_apps.h"
#include "system/file_status.h"
#include "ui/alert_box.h"
#include "ui/guarded_connect.h"
#include "ui/window_ref.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTimer>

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

// Qt's own panel: the same on every desktop, window-modal on its parent,
// and its controls reachable by name.
QFileDialog* MakePanel(QWidget* parent, const std::string& message)
{
    auto* panel = new QFileDialog(parent);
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
    const QStringList chosen = panel.selectedFiles();
    try {
        const QUrl url = QUrl::fromLocalFile(chosen.value(0));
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
    QFileDialog* panel = MakePanel(parent, message);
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
