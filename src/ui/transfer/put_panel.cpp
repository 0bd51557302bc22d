#include "ui/transfer/put_panel.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "engine/browse/name_limits.h"
#include "engine/services/capability_cache.h"
#include "engine/services/local_items.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "model/protocol.h"
#include "model/security_options.h"
#include "model/unique_upload_names.h"
#include "prefs/preferences_table.h"
#include "system/ftp_server_types.h"
#include "system/name_extensions.h"
#include "system/transfer_names.h"
#include "transfer/format_codes.h"
#include "transfer/upload_services.h"
#include "transfer/uploader.h"
#include "ui/default_button.h"
#include "ui/guarded_connect.h"
#include "ui/transfer/listing_order.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr int kStoreUnderName = 1;
constexpr int kStoreUnique = 2;
constexpr int kResume = 3;
constexpr int kBinaryCode = 4;
constexpr int kAutomaticCode = 9;
constexpr int64_t kMacEpochOffset = 2082844800;

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

bool IsFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

struct PutPanelWidgets {
    QTreeView* files = nullptr;
    QFileSystemModel* model = nullptr;
    QComboBox* format = nullptr;
    QComboBox* existing = nullptr;
    QCheckBox* hidden = nullptr;
    QLineEdit* putAs = nullptr;
    int32_t serverType = 0;
    // The extension the last format choice added to the put-as name.
    std::shared_ptr<std::optional<std::string>> lastExtensionFromFormat =
        std::make_shared<std::optional<std::string>>();
    // The reveal of a path still opening in the tree, if any.
    std::shared_ptr<QPointer<QObject>> revealing = std::make_shared<QPointer<QObject>>();
};

std::vector<fs::path> ChosenItems(const PutPanelWidgets& widgets)
{
    std::vector<fs::path> items;
    for (const QModelIndex& index : widgets.files->selectionModel()->selectedRows())
        items.emplace_back(widgets.model->filePath(index).toStdString());
    return items;
}

bool SingleFile(const std::vector<fs::path>& items) { return items.size() == 1 && !IsFolder(items.front()); }

std::optional<fs::path> SingleFileChosen(const PutPanelWidgets& widgets)
{
    const std::vector<fs::path> items = ChosenItems(widgets);
    if (!SingleFile(items)) return std::nullopt;
    return items.front();
}

int SelectedFormatCode(const PutPanelWidgets& widgets) { return FormatCodeFromTag(widgets.format->currentData().toInt()); }

QStandardItem* MenuItem(QComboBox* menu, int tag)
{
    const int row = menu->findData(tag);
    return row < 0 ? nullptr : static_cast<QStandardItemModel*>(menu->model())->item(row);
}

// Automatic resolved for the file; binary data when the choice fails.
int16_t ResolvedFormat(const Utilities::FileRef& file, int code)
{
    int16_t format = int16_t(code);
    if (format != kAutomaticCode) return format;
    try {
        choose_upload_format(file, format);
    } catch (...) {
        LogCurrentException();
        format = kBinaryCode;
    }
    return format;
}

// The name a single file is put under in the format: the server's form of
// `name`, with the extension the format's type adds or substitutes.
std::string OutgoingName(const Utilities::FileRef& file, const std::string& name, int code, int32_t serverType,
                         std::optional<std::string>& extension)
{
    const std::string uploadType =
        code == kAutomaticCode ? automatic_upload_type(file) : FormatCodeToAbstractType(code).GetIdentifier();
    const std::string localType = CurrentUploadFileTypes().TypeForLocalFile(file);
    std::string added;
    const std::string outgoing = outgoing_upload_name(remoteNameForUpload(name, serverType), uploadType, localType, added);
    extension = added.empty() ? std::nullopt : std::optional<std::string>(added);
    return outgoing;
}

// Without a single file the field shows the one chosen folder's name (or
// the shown folder's when nothing is chosen) and cannot be edited.
void ShowNameWithoutSingleFile(const PutPanelWidgets& widgets)
{
    const std::vector<fs::path> items = ChosenItems(widgets);
    std::optional<fs::path> folder;
    if (items.size() == 1) {
        folder = items.front();
    } else if (items.empty()) {
        const QString shown = widgets.model->filePath(widgets.files->currentIndex());
        if (!shown.isEmpty() && IsFolder(shown.toStdString())) folder = fs::path(shown.toStdString());
    }
    const std::string name = folder ? remoteNameForUpload(folder->filename().string(), widgets.serverType) : "";
    widgets.putAs->setText(Text(name));
    widgets.putAs->setReadOnly(true);
    widgets.putAs->setEnabled(false);
    widgets.lastExtensionFromFormat->reset();
}

// Formats the one chosen file cannot take are disabled: the Macintosh
// formats for forks of 2 GB or names of 32 bytes and more. A disabled
// selection falls back to Automatic.
void UpdateFormatMenu(const PutPanelWidgets& widgets)
{
    const std::optional<fs::path> single = SingleFileChosen(widgets);
    for (int row = 0; row < widgets.format->count(); ++row) {
        const int code = FormatCodeFromTag(widgets.format->itemData(row).toInt());
        bool enabled = true;
        if (single) {
            const Utilities::FileRef file(single->string(), false);
            const int16_t resolved = ResolvedFormat(file, code);
            try {
                enabled = fork_sizes_fit_format(file, resolved) && name_fits_format(file, resolved);
            } catch (...) {
                LogCurrentException();
            }
        }
        static_cast<QStandardItemModel*>(widgets.format->model())->item(row)->setEnabled(enabled);
        if (!enabled && row == widgets.format->currentIndex() && code != kAutomaticCode)
            widgets.format->setCurrentIndex(widgets.format->findData(kAutomaticCode));
    }
}

// Resuming continues one file sent as binary data.
void UpdateIfAFileAlreadyExistsMenu(const PutPanelWidgets& widgets)
{
    const std::optional<fs::path> single = SingleFileChosen(widgets);
    const int code = SelectedFormatCode(widgets);
    const bool resumable =
        single && (code == kBinaryCode ||
                   (code == kAutomaticCode && ResolvedFormat(Utilities::FileRef(single->string(), false), code) ==
                                                  kBinaryCode));
    if (QStandardItem* resume = MenuItem(widgets.existing, kResume)) resume->setEnabled(resumable);
    if (!resumable && widgets.existing->currentData().toInt() == kResume)
        widgets.existing->setCurrentIndex(widgets.existing->findData(kStoreUnderName));
}

void PanelSelectionDidChange(const PutPanelWidgets& widgets)
{
    if (const std::optional<fs::path> single = SingleFileChosen(widgets)) {
        const Utilities::FileRef file(single->string(), false);
        const std::string name =
            OutgoingName(file, single->filename().string(), SelectedFormatCode(widgets), widgets.serverType,
                         *widgets.lastExtensionFromFormat);
        widgets.putAs->setText(Text(name));
        widgets.putAs->setReadOnly(false);
        widgets.putAs->setEnabled(true);
    } else {
        ShowNameWithoutSingleFile(widgets);
    }
    UpdateFormatMenu(widgets);
    UpdateIfAFileAlreadyExistsMenu(widgets);
}

// A new format keeps a name the user typed: only the extension the last
// format added is taken off before the new format's rule applies.
void FormatChosen(const PutPanelWidgets& widgets)
{
    if (const std::optional<fs::path> single = SingleFileChosen(widgets)) {
        std::string name = widgets.putAs->text().toStdString();
        if (const std::optional<std::string> added = std::exchange(*widgets.lastExtensionFromFormat, std::nullopt))
            name = Utilities::StripNameExtension(name, *added);
        const Utilities::FileRef file(single->string(), false);
        widgets.putAs->setText(Text(
            OutgoingName(file, name, SelectedFormatCode(widgets), widgets.serverType, *widgets.lastExtensionFromFormat)));
    } else {
        ShowNameWithoutSingleFile(widgets);
    }
    UpdateIfAFileAlreadyExistsMenu(widgets);
}

// The folder the last confirmed panel chose its items in, for the next one.
QString& LastPutFolder()
{
    static QString folder;
    return folder;
}

// The panel opens in the folder of the last put while it still exists, else
// in the home folder.
QString OpeningFolder()
{
    const QString& last = LastPutFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

// The path field: Return goes to the typed path while the panel does not
// show it yet (`goToTyped` answers whether it went anywhere); once it does,
// Return is the panel's, and presses its default button.
class PathField final : public QLineEdit {
public:
    PathField(const QString& text, std::function<bool(const QString&)> goToTyped)
        : QLineEdit(text), mGoToTyped(std::move(goToTyped))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && mGoToTyped(text())) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<bool(const QString&)> mGoToTyped;
};

// A typed path as the file system names it: "~" is the home folder.
QString TypedPath(const QString& text)
{
    QString typed = text.trimmed();
    if (typed == "~" || typed.startsWith("~/")) typed = QDir::homePath() + typed.mid(1);
    if (typed.isEmpty()) return typed;
    return QDir::cleanPath(QFileInfo(typed).absoluteFilePath());
}

// Shows `path` in the tree: every folder above it open, a folder itself open
// and current, a file chosen, and the path at the top of the view. The model
// reads each folder on a thread of its own, so the tree opens one level each
// time a folder above the path has been read; rows that arrive above the
// path later (a folder read, its sorting, a file made meanwhile) would push
// it out of view, and the view has no size before the panel shows. So the
// path is scrolled to again whenever the tree changes or is laid out, until
// the person acts in the tree or another path is shown.
class PathReveal final : public QObject {
public:
    PathReveal(QTreeView* files, QFileSystemModel* model, const QString& target, bool chooseFile)
        : QObject(files), mFiles(files), mModel(model), mTarget(target), mFolder(QFileInfo(target).isDir()),
          mChooseFile(chooseFile)
    {
        mLast = mFolder ? target : QFileInfo(target).absolutePath();
        mScroll.setSingleShot(true);
        mScroll.setInterval(0);
        QObject::connect(&mScroll, &QTimer::timeout, this, [this] { scroll(); });
        QObject::connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
            const QString read = QDir::cleanPath(loaded);
            if (mLast == read || mLast.startsWith(read.endsWith('/') ? read : read + '/')) open();
        });
        for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            QObject::connect(model, signal, this, [this] { mScroll.start(); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, this, [this] { mScroll.start(); });
        for (QObject* watched : std::initializer_list<QObject*>{files, files->viewport(), files->verticalScrollBar()})
            watched->installEventFilter(this);
        open();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            // The person takes the tree over.
            deleteLater();
            break;
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            mScroll.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void open()
    {
        const QModelIndex index = mModel->index(mTarget);
        if (!index.isValid()) return;
        for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) mFiles->expand(above);
        if (mFolder) {
            mFiles->expand(index);
            mFiles->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        } else if (mChooseFile && !std::exchange(mChosen, true)) {
            mFiles->selectionModel()->setCurrentIndex(index,
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        mScroll.start();
    }
    void scroll()
    {
        const QModelIndex index = mModel->index(mTarget);
        if (index.isValid() && mFiles->isVisible()) mFiles->scrollTo(index, QAbstractItemView::PositionAtTop);
    }

    QTreeView* mFiles;
    QFileSystemModel* mModel;
    QString mTarget;
    QString mLast;
    bool mFolder;
    bool mChooseFile;
    bool mChosen = false;
    QTimer mScroll;
};

void RevealPath(const PutPanelWidgets& widgets, const QString& path, bool chooseFile)
{
    // One reveal at a time: a new path replaces the one still opening.
    delete widgets.revealing->data();
    *widgets.revealing = new PathReveal(widgets.files, widgets.model, TypedPath(path), chooseFile);
}

// Return in the path field: a folder the tree does not show open yet is
// opened, a file not chosen yet is chosen; otherwise (the panel already
// shows what the field names) Return is left to the panel.
bool GoToTypedPath(const PutPanelWidgets& widgets, const QString& text)
{
    const QString typed = TypedPath(text);
    if (typed.isEmpty()) return false;
    const QFileInfo item(typed);
    // A path naming nothing is not taken for a Put.
    if (!item.exists()) return true;
    const QModelIndex index = widgets.model->index(typed);
    if (item.isDir()) {
        if (index.isValid() && widgets.files->currentIndex() == index && widgets.files->isExpanded(index))
            return false;
        RevealPath(widgets, typed, false);
        return true;
    }
    const std::vector<fs::path> chosen = ChosenItems(widgets);
    if (chosen.size() == 1 && chosen.front() == fs::path(typed.toStdString())) return false;
    RevealPath(widgets, typed, true);
    return true;
}

}  // namespace

int FormatCodeFromTag(int tag)
{
    switch (tag) {
    case 1: case 3: case 4: case 5: case 6: case 9: return tag;
    default: return kAutomaticCode;
    }
}

int TagFromFormatCode(int code) { return FormatCodeFromTag(code); }

std::vector<fs::path> PutItemsInSendingOrder(std::vector<fs::path> items)
{
    // The one nested-item rule of the program decides what is sent.
    std::vector<Utilities::FileRef> chosen;
    chosen.reserve(items.size());
    for (const fs::path& item : items) chosen.emplace_back(item.string(), false);
    std::vector<fs::path> kept;
    for (const Utilities::FileRef& item : RemoveNestedItems(chosen)) kept.emplace_back(item.GetPath());
    std::stable_sort(kept.begin(), kept.end(), [](const fs::path& a, const fs::path& b) {
        return CompareDisplayNames(a.filename().string(), b.filename().string()) > 0;
    });
    return kept;
}

void ShowPutPanel(QWidget* window, const PutPanelOptions& options, PutPanelCompletion completion)
{
    std::string prompt = LocalizedString("Choose items to put on %1%:", "Put sheet: prompt text; %1% = hostname");
    if (const size_t at = prompt.find("%1%"); at != std::string::npos) prompt.replace(at, 3, options.host);
    auto* dialog = new QDialog(window);
    dialog->setObjectName("putPanel");
    dialog->setAccessibleName(Text(prompt));
    dialog->setWindowTitle(Text(LocalizedString("Put", "Put sheet: title")));
    auto* layout = new QVBoxLayout(dialog);
    auto* message = new QLabel(Text(prompt));
    message->setObjectName("putPrompt");
    message->setAccessibleName(Text(prompt));
    layout->addWidget(message);

    PutPanelWidgets widgets;
    widgets.serverType = options.serverType;
    widgets.model = new QFileSystemModel(dialog);
    widgets.model->setRootPath(QDir::rootPath());
    const auto filters = [](bool hidden) {
        QDir::Filters shown = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs;
        return hidden ? shown | QDir::Hidden : shown;
    };
    widgets.model->setFilter(filters(UploadShowHidden.Get()));
    widgets.files = new QTreeView;
    widgets.files->setObjectName("putFileBrowser");
    widgets.files->setAccessibleName(Text(LocalizedString("Local files", "Put sheet: file browser")));
    widgets.files->setModel(widgets.model);
    widgets.files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    widgets.files->setSelectionBehavior(QAbstractItemView::SelectRows);
    widgets.files->setRootIndex(widgets.model->index(QDir::rootPath()));
    widgets.files->header()->resizeSection(0, 320);
    widgets.files->setMinimumSize(520, 220);
    // A typed path goes to that folder, or chooses that file; a folder
    // typed with its "/" opens as it is typed.
    auto* path = new PathField(QDir::toNativeSeparators(OpeningFolder()),
                               [widgets](const QString& typed) { return GoToTypedPath(widgets, typed); });
    path->setObjectName("putPathField");
    path->setAccessibleName(Text(LocalizedString("Go to folder", "Put sheet: typed path")));
    GuardedConnect(path, &QLineEdit::textEdited, dialog, [widgets](const QString& typed) {
        if (typed.endsWith('/') && QFileInfo(TypedPath(typed)).isDir()) RevealPath(widgets, typed, false);
    });
    layout->addWidget(path);
    layout->addWidget(widgets.files, 1);
    RevealPath(widgets, OpeningFolder(), false);

    auto* accessory = new QFormLayout;
    widgets.format = new QComboBox;
    widgets.format->setObjectName("formatPopUpButton");
    widgets.format->setAccessibleName(Text(LocalizedString("Format", "Put sheet: format")));
    for (const auto& [tag, name] : std::initializer_list<std::pair<int, const char*>>{
             {9, "Automatic"}, {1, "Text"}, {4, "Binary"}, {3, "MacBinary III"}, {6, "AppleSingle"}, {5, "BinHex"}})
        widgets.format->addItem(Text(LocalizedString(name, "Put sheet: format item")), tag);
    widgets.format->setCurrentIndex(widgets.format->findData(TagFromFormatCode(options.initialFormatCode)));
    accessory->addRow(Text(LocalizedString("Format:", "Put sheet: format label")), widgets.format);

    widgets.existing = new QComboBox;
    widgets.existing->setObjectName("ifAFileAlreadyExistsPopUpButton");
    widgets.existing->setAccessibleName(
        Text(LocalizedString("If a file already exists", "Put sheet: existing file choice")));
    widgets.existing->addItem(Text(LocalizedString("Replace it", "Put sheet: existing file")), kStoreUnderName);
    widgets.existing->addItem(Text(LocalizedString("Let the server choose a unique name", "Put sheet: existing file")),
                              kStoreUnique);
    widgets.existing->addItem(Text(LocalizedString("Resume it", "Put sheet: existing file")), kResume);
    auto* existingModel = static_cast<QStandardItemModel*>(widgets.existing->model());
    existingModel->item(kStoreUnique - 1)->setEnabled(options.storeUniqueSupported);
    widgets.existing->setCurrentIndex(options.storeUniqueSupported && UseStouByDefault.Get() ? kStoreUnique - 1 : 0);
    accessory->addRow(Text(LocalizedString("If a file already exists:", "Put sheet: existing file label")),
                      widgets.existing);

    widgets.putAs = new QLineEdit;
    widgets.putAs->setObjectName("putAsTextField");
    widgets.putAs->setAccessibleName(Text(LocalizedString("Put as", "Put sheet: put as name")));
    accessory->addRow(Text(LocalizedString("Put as:", "Put sheet: put as label")), widgets.putAs);

    widgets.hidden = new QCheckBox(Text(LocalizedString("Show hidden files", "Put sheet: hidden files")));
    widgets.hidden->setObjectName("showHiddenFilesCheckBox");
    widgets.hidden->setAccessibleName(widgets.hidden->text());
    widgets.hidden->setChecked(UploadShowHidden.Get());
    accessory->addRow(widgets.hidden);
    layout->addLayout(accessory);

    auto* buttons = new QDialogButtonBox;
    QPushButton* put = buttons->addButton(Text(LocalizedString("Put", "Put sheet: confirm button")),
                                          QDialogButtonBox::AcceptRole);
    put->setObjectName("putButton");
    put->setAccessibleName(put->text());
    QPushButton* cancel = buttons->addButton(Text(LocalizedString("Cancel", "Cancel button title")),
                                             QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancelButton");
    cancel->setAccessibleName(cancel->text());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    MakeDefaultButton(put);

    const auto updateButton = [widgets, put] { put->setEnabled(!ChosenItems(widgets).empty()); };
    GuardedConnect(widgets.files->selectionModel(), &QItemSelectionModel::selectionChanged, dialog,
                   [widgets, updateButton] {
                       PanelSelectionDidChange(widgets);
                       updateButton();
                   });
    // The user's choice of a format; the panel's own fallbacks to
    // Automatic leave the name as it is.
    GuardedConnect(widgets.format, &QComboBox::activated, dialog, [widgets] { FormatChosen(widgets); });
    GuardedConnect(widgets.hidden, &QCheckBox::toggled, dialog,
                   [widgets, filters](bool on) { widgets.model->setFilter(filters(on)); });
    updateButton();
    PanelSelectionDidChange(widgets);
    // Tab goes down the panel as it reads, and the keys go to the path
    // first: typing a path is the quickest way to a file.
    const std::initializer_list<QWidget*> order = {path,           widgets.files,  widgets.format, widgets.existing,
                                                   widgets.putAs, widgets.hidden, put,            cancel};
    for (auto at = order.begin(); std::next(at) != order.end(); ++at) QWidget::setTabOrder(*at, *std::next(at));
    path->setFocus();

    const bool storeUniqueOffered = options.storeUniqueSupported;
    // Text sent over SFTP keeps the local line ends; FTP sends CR LF.
    const int16_t textEol = options.serverType == serverType_UnixPaths ? 0 : 3;
    OpenSheet(window, dialog, [widgets, storeUniqueOffered, textEol, completion = std::move(completion)](int result) {
        if (result != QDialog::Accepted) return;
        PutPanelAnswer answer;
        const int choice = widgets.existing->currentData().toInt();
        if (storeUniqueOffered) {
            answer.store_unique = choice == kStoreUnique;
            UseStouByDefault.Set(answer.store_unique);
        }
        answer.resume = choice == kResume;
        const std::vector<fs::path> chosen = ChosenItems(widgets);
        if (!chosen.empty()) LastPutFolder() = QString::fromStdString(chosen.front().parent_path().string());
        answer.as_name = SingleFile(chosen);
        answer.items = PutItemsInSendingOrder(chosen);
        answer.format1 = answer.format2 = FormatCodeFromTag(widgets.format->currentData().toInt());
        if (answer.as_name) {
            const fs::path& file = chosen.front();
            const std::string typed = widgets.putAs->text().toStdString();
            const std::string name = typed.empty() ? file.filename().string() : typed;
            // A name is never cut: cut or emptied it would name another item.
            if (!answer.name.SetName(name.c_str())) {
                report_name_too_long(name);
                return;
            }
            answer.name.code = DOC_FF_CODE;
            // The size the server will have: the file as the format encodes it.
            const Utilities::FileRef ref(file.string(), false);
            try {
                answer.name.size = encoded_upload_size(ref, ResolvedFormat(ref, answer.format1), textEol);
            } catch (...) {
                LogCurrentException();
                answer.name.size = -1;
            }
            std::error_code error;
            const auto modified = fs::last_write_time(file, error);
            if (!error) {
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::file_clock::to_sys(modified).time_since_epoch());
                answer.name.ldate = seconds.count() + kMacEpochOffset;
            }
        }
        if (completion) completion(answer);
    });
}

void QtPutPanels::put_panel_for_window(TransferWindow* tw, PutPanelCompletion completion)
{
    PutPanelOptions options;
    options.host = tw->hostname;
    options.storeUniqueSupported = IsStoreUniqueSupported(tw);
    options.macBinarySupported = ServerSupportsMacBinary(tw);
    options.serverType = GetServerType(tw);
    options.appleSingleSupported = options.serverType == serverType_MachTen;
    options.initialFormatCode = int(CommandToFormatCode(tw->upload_format));
    // The one file's record carries the connection's security bytes.
    const uint8_t authentication = uint8_t(tw->connection_type);
    const uint8_t encrypt = IsDataChannelProtected(tw) ? 1 : 0;
    ShowPutPanel(ControllerOf(tw), options,
                 [authentication, encrypt, completion = std::move(completion)](const PutPanelAnswer& answer) {
                     PutPanelAnswer secured = answer;
                     secured.name.authentication = authentication;
                     secured.name.encrypt = encrypt;
                     if (completion) completion(secured);
                 });
}

void QtPutPanels::put_panel_for_shortcut(void* shortcut_window, const ItemAccessSpecConstPtr& spec,
                                         PutPanelCompletion completion)
{
    const RemoteItemSpecConstPtr location = spec->GetRemoteItemSpec();
    PutPanelOptions options;
    options.host = location->GetHost();
    options.storeUniqueSupported = location->GetProtocol() != nullptr && canUploadWithUniqueName(*location->GetProtocol());
    // The one file's record carries the location's security bytes.
    LegacyConnectionType authentication;
    uint8_t encrypt = 0;
    SecurityOptionsToLegacy(location->GetSecurityOptions(), authentication, encrypt);
    ShowPutPanel(static_cast<QWidget*>(shortcut_window), options,
                 [authentication, encrypt, completion = std::move(completion)](const PutPanelAnswer& answer) {
                     PutPanelAnswer secured = answer;
                     secured.name.authentication = uint8_t(authentication);
                     secured.name.encrypt = encrypt;
                     if (completion) completion(secured);
                 });
}
