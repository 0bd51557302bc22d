/*
 * Keeps a list of downloaded preview copies and shows local files in one reusable preview window.
 * The cache matches a remote item by address, date and size, then checks that the local copy is
 * unchanged since it was added. The controller owns the list of URLs and the showing flag; the
 * panel holds just an index and reads the URLs back from the shared controller, so the list must
 * be set before reloadData. Closing the window by hand reports back through closedByUser, which
 * clears that state.
 */
#include "ui/quick_look_controller.h"

#include "core/exception_logging.h"
#include "system/file_ref.h"
#include "system/transfer_temporary_folder.h"
#include "ui/guarded_connect.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Text larger than this is shown only up to it.
constexpr qint64 kLargestTextShown = 4 * 1024 * 1024;

void Name(QWidget* widget, const char* objectName, const QString& accessibleName)
{
    widget->setObjectName(objectName);
    widget->setAccessibleName(accessibleName);
}

}  // namespace

std::shared_ptr<QuickLookCacheController> QuickLookCacheController::Shared()
{
    static const auto shared = std::make_shared<QuickLookCacheController>();
    return shared;
}

std::optional<fs::path> QuickLookCacheController::FindItem(const std::string& address, int64_t date, int64_t size)
{
    for (auto item = mItems.begin(); item != mItems.end(); ++item) {
        if (item->address != address || item->date != date || item->size != size) continue;
        std::error_code error;
        // Each call that succeeds clears error, so it is tested after each read and not once at
        // the end. A copy that cannot be read counts as changed.
        const bool same = fs::is_regular_file(item->file, error) && fs::file_size(item->file, error) == item->fileSize &&
                          !error && fs::last_write_time(item->file, error) == item->fileTime && !error;
        if (same) return item->file;
        // Erasing invalidates the iterator, so the search ends here. Another entry with the same
        // key is looked at by the next call.
        mItems.erase(item);
        return std::nullopt;
    }
    return std::nullopt;
}

// Records the local file's size and time as they are now, so the file must be completely written
// before this call; a later write makes FindItem drop the entry. The size parameter is the listed
// one and is kept apart from fileSize.
void QuickLookCacheController::AddItem(const fs::path& file, const std::string& address, int64_t date, int64_t size)
{
    std::error_code error;
    const uintmax_t fileSize = fs::file_size(file, error);
    const fs::file_time_type fileTime = fs::last_write_time(file, error);
    mItems.push_back({file, address, date, size, fileTime, fileSize});
}

void QuickLookCacheController::DeleteAllCachedFiles()
{
    for (const Item& item : mItems) {
        std::error_code error;
        // The file goes before its folder, which is removed only once empty. A failure is ignored
        // so that the remaining copies are still handled.
        fs::remove(item.file, error);
        try {
            if (std::optional<Utilities::FileRef> folder =
                    Utilities::FileRef::TryMake(Utilities::FileRef(item.file.parent_path().string(), false)))
                deleteTemporaryFolder(*folder);
        } catch (...) {
            // Caught inside the loop, so one folder that fails does not keep the others from being
            // deleted.
            LogCurrentException();
        }
    }
    mItems.clear();
}

QuickLookController& QuickLookController::sharedController()
{
    static QuickLookController* const shared = new QuickLookController;  // lives for the whole run
    return *shared;
}

QWidget* QuickLookController::panel() const { return mPanel; }

void QuickLookController::openPreviewPanel(const QStringList& urls)
{
    mUrls = urls;
    mShowing = true;
    if (mPanel == nullptr) {
        mPanel = new QuickLookPanel;
        // Connected once, when the panel is made; later openings reuse the same panel.
        QObject::connect(mPanel, &QuickLookPanel::closedByUser, mPanel, [this] {
            mShowing = false;
            mUrls.clear();
        });
    }
    mPanel->reloadData();
    mPanel->show();
    mPanel->raise();
}

void QuickLookController::closePreviewPanel()
{
    if (!mShowing) return;
    mUrls.clear();
    mShowing = false;
    // Hiding sends no close event, so closedByUser is not emitted and the state is cleared above
    // instead.
    if (mPanel != nullptr) mPanel->hide();
}

QuickLookPanel::QuickLookPanel()
{
    Name(this, "quickLookPanel", tr("Preview"));
    setWindowTitle(tr("Preview"));
    // The preview comes to the front without taking the keys: they stay in
    // the file list, whose selection the preview follows (Down shows the
    // next file). A click on the preview gives it the keys.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    mTitle = new QLabel;
    Name(mTitle, "quickLookTitle", tr("Previewed file"));
    layout->addWidget(mTitle);
    mPages = new QStackedWidget;
    Name(mPages, "quickLookPages", tr("Preview"));
    mImage = new QLabel;
    Name(mImage, "quickLookImage", tr("Image preview"));
    mImage->setAlignment(Qt::AlignCenter);
    mText = new QPlainTextEdit;
    Name(mText, "quickLookText", tr("Text preview"));
    mText->setReadOnly(true);
    mNothing = new QLabel(tr("No preview"));
    Name(mNothing, "quickLookNothing", tr("No preview"));
    mNothing->setAlignment(Qt::AlignCenter);
    mPages->addWidget(mImage);
    mPages->addWidget(mText);
    mPages->addWidget(mNothing);
    layout->addWidget(mPages, 1);
    auto* buttons = new QHBoxLayout;
    mPrevious = new QPushButton(tr("Previous"));
    Name(mPrevious, "quickLookPrevious", tr("Previous"));
    mNext = new QPushButton(tr("Next"));
    Name(mNext, "quickLookNext", tr("Next"));
    buttons->addWidget(mPrevious);
    buttons->addStretch(1);
    buttons->addWidget(mNext);
    layout->addLayout(buttons);
    GuardedConnect(mPrevious, &QPushButton::clicked, this, [this] { ShowItem(mIndex - 1); });
    GuardedConnect(mNext, &QPushButton::clicked, this, [this] { ShowItem(mIndex + 1); });
    resize(560, 440);
}

void QuickLookPanel::reloadData() { ShowItem(0); }

void QuickLookPanel::ShowItem(int index)
{
    const QuickLookController& controller = QuickLookController::sharedController();
    const int count = controller.numberOfPreviewItems();
    // Lets the buttons pass mIndex - 1 or mIndex + 1 unchecked: with 3 files, index 3 becomes 2.
    // With no files the upper bound is max(0, -1) = 0, so the index stays 0.
    mIndex = std::clamp(index, 0, std::max(0, count - 1));
    mPrevious->setVisible(count > 1);
    mNext->setVisible(count > 1);
    mPrevious->setEnabled(mIndex > 0);
    mNext->setEnabled(mIndex + 1 < count);
    // toLocalFile gives an empty string for a URL that is not a local file, which ends on the "No
    // preview" page with an empty title.
    const QString file = count > 0 ? QUrl(controller.previewItemAtIndex(mIndex)).toLocalFile() : QString();
    mTitle->setText(QFileInfo(file).fileName());
    // Set first as the fallback: a file that fails to decode, is not text or cannot be opened
    // simply leaves this page showing.
    mPages->setCurrentWidget(mNothing);
    if (file.isEmpty()) return;
    QImageReader reader(file);
    if (reader.canRead()) {
        const QImage image = reader.read();
        if (!image.isNull()) {
            const QSize room = mPages->size().isEmpty() ? QSize(520, 360) : mPages->size();
            // Shrinks an image that exceeds the room on either side and never enlarges one. In a
            // room of 520 x 360, 1040 x 360 becomes 520 x 180, while 400 x 300 stays as it is.
            mImage->setPixmap(QPixmap::fromImage(
                image.size().boundedTo(room) == image.size() ? image : image.scaled(room, Qt::KeepAspectRatio)));
            mPages->setCurrentWidget(mImage);
            return;
        }
    }
    // inherits also accepts types derived from plain text, such as source code.
    if (QMimeDatabase().mimeTypeForFile(file).inherits(QStringLiteral("text/plain"))) {
        QFile text(file);
        if (text.open(QIODevice::ReadOnly)) {
            mText->setPlainText(QString::fromUtf8(text.read(kLargestTextShown)));
            mPages->setCurrentWidget(mText);
        }
    }
}

void QuickLookPanel::closeEvent(QCloseEvent* event)
{
    // The panel is only hidden by closing, not deleted, so the controller's pointer stays valid
    // for the next opening.
    emit closedByUser();
    QWidget::closeEvent(event);
}
