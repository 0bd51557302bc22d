/*
 * Shows a growing, read-only text in a window of its own and lets the user print or save it.
 * Appended text first gathers in mPendingText with its line ends made line feeds, and
 * flushPendingText() moves it into the view in one insertion. A posted call does that while the
 * window is visible, the event filter does it on showing, and the methods that hand out, print or
 * save the text do it first. Pruning and measuring instead count the view and the waiting text as
 * one. The event filter also reports a close and, when asked to, deletes the controller
 * afterwards.
 */
#include "ui/text_window_controller.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/memory_handle.h"
#include "platform/system_log.h"
#include "ui/fixed_pitch_font.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

constexpr qreal kTextPointSize = 9.0;

QTextCharFormat AppendedTextFormat(const QWidget* view)
{
    QTextCharFormat format;
    format.setFont(FixedPitchFont(kTextPointSize));
    // The colour is read at each insertion and stored with the text, so a later palette change
    // does not recolour lines already in the view.
    format.setForeground(view->palette().color(QPalette::Text));
    return format;
}

QString Text(const char* key, const char* comment) { return QString::fromStdString(LocalizedString(key, comment)); }

// The document's text length, without the end of its last block.
int TextLength(const QTextDocument* document)
{
    // Qt counts a separator after the last block too: an empty document has 1 character and gives
    // 0, and "ab\nc" has 5 and gives 4.
    return document->characterCount() - 1;
}

std::function<void(TextWindowController*)>& ClosedHandler()
{
    // One handler serves all controllers; it is made at first use and handed out by reference so
    // that the setter can replace it.
    static std::function<void(TextWindowController*)> handler;
    return handler;
}

}  // namespace

void TextWindowController::SetWindowClosedHandler(std::function<void(TextWindowController*)> handler)
{
    // An empty function turns the report off, since eventFilter() tests the handler before calling
    // it.
    ClosedHandler() = std::move(handler);
}

TextWindowController::TextWindowController()
{
    // The window has no parent widget, so the controller's destructor has to delete it; the view,
    // layout and menus go with it as its children.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose, false);  // closing hides: the text lives on
    mTextView = new QPlainTextEdit(window);
    mTextView->setReadOnly(true);
    mTextView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // With undo on, the document would also record each append and each cut, and so keep text that
    // pruning had removed.
    mTextView->setUndoRedoEnabled(false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mTextView);

    auto* menus = new QMenuBar(window);
    menus->setObjectName("textWindowMenuBar");
    QMenu* file = menus->addMenu(Text("File", "Text window: File menu title"));
    file->setObjectName("fileMenu");
    file->setAccessibleName(file->title());
    const struct {
        const char* name;
        QString title;
        QKeySequence shortcut;
        void (TextWindowController::*handler)();
    } items[] = {
        {"saveAsAction", Text("Save As\u2026", "Text window: File menu item"), QKeySequence::SaveAs,
         &TextWindowController::saveDocumentAs},
        {"printAction", Text("Print\u2026", "Text window: File menu item"), QKeySequence::Print,
         &TextWindowController::print},
    };
    for (const auto& item : items) {
        QAction* action = file->addAction(item.title);
        action->setObjectName(item.name);
        action->setShortcut(item.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        // The member pointer is copied into the lambda because the items array is gone once the
        // constructor returns.
        GuardedConnect(action, &QAction::triggered, this, [this, handler = item.handler] { (this->*handler)(); });
    }
    // Closing hides the window, as its close button does.
    QAction* close = file->addAction(Text("Close", "Text window: File menu item"));
    close->setObjectName("closeAction");
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setShortcutContext(Qt::WindowShortcut);
    window->addAction(close);
    GuardedConnect(close, &QAction::triggered, this, [window] { window->close(); });
    layout->setMenuBar(menus);
    window->resize(640, 420);
    // Showing and closing reach the controller through this filter alone; without it, text
    // appended while hidden would not go in on showing.
    window->installEventFilter(this);
    mWindow = window;
}

TextWindowController::~TextWindowController()
{
    // A handle released at process exit may outlive the application
    // object; Qt's widgets must not be touched then, and the process is
    // ending anyway.
    if (mWindow && QCoreApplication::instance() != nullptr) delete mWindow.data();
}

QWidget* TextWindowController::window() const
{
    // Null once something else has destroyed the window, which is why the other methods test
    // mWindow before they use it.
    return mWindow.data();
}

QPlainTextEdit* TextWindowController::textView() const
{
    flushPendingText();
    return mTextView;
}

void TextWindowController::append(const QString& text)
{
    QString lines = text;
    // Pairs go first: were the lone returns replaced before them, "a\r\nb" would become "a\n\nb"
    // and gain an empty line. Each call is converted on its own, so a return ending one text and a
    // line feed starting the next make two line ends.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mPendingText += lines;
    postPendingText();
}

void TextWindowController::appendUtf8(const char* bytes, size_t length)
{
    const std::string_view text(bytes, length);
    // One byte with its high bit set sends the whole text through the UTF-8 decoder. Each call is
    // decoded separately, so a character's bytes must not be split between two calls.
    if (std::any_of(text.begin(), text.end(), [](char byte) { return (byte & 0x80) != 0; })) {
        append(QString::fromUtf8(bytes, qsizetype(length)));
        return;
    }
    appendAscii(bytes, length);
}

void TextWindowController::appendAscii(const char* bytes, size_t length)
{
    // ASCII, as a log's lines mostly are, goes straight into the waiting
    // text a run at a time, its line ends (CR or CR LF) made line feeds.
    const std::string_view text(bytes, length);
    size_t from = 0;
    while (from < text.size()) {
        // Without a further return, find() gives npos and min() makes that the end of the text.
        // For "ab\r\ncd" the first pass adds "ab" and a line feed and moves from to 4, past the
        // pair; the second adds "cd" and stops.
        const size_t end = std::min(text.find('\r', from), text.size());
        mPendingText.append(QLatin1String(text.data() + from, qsizetype(end - from)));
        if (end == text.size()) break;
        mPendingText.append(QLatin1Char('\n'));
        from = end + 1;
        if (from < text.size() && text[from] == '\n') ++from;
    }
    postPendingText();
}

void TextWindowController::postPendingText()
{
    // One posted call serves all appends made before it runs. A hidden window posts nothing, as
    // its Show event will flush.
    if (mPendingText.isEmpty() || mFlushPosted || !mWindow || !mWindow->isVisible()) return;
    mFlushPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the insertion, so that appends can post again even if the insertion
            // throws.
            mFlushPosted = false;
            flushPendingText();
        },
        Qt::QueuedConnection);
}

bool TextWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Before the window's first paint: a hidden window keeps what it is
    // given until it is shown.
    if (watched == mWindow && event->type() == QEvent::Show) flushPendingText();
    // An exception must not pass into Qt's event delivery, so one thrown by the handler is logged
    // and the close goes on.
    if (watched == mWindow && event->type() == QEvent::Close && ClosedHandler()) {
        try {
            ClosedHandler()(this);
        } catch (...) {
            LogCurrentException();
        }
    }
    if (watched == mWindow && event->type() == QEvent::Close && mDeleteWhenClosed) {
        // Once the close has hidden the window, on a later turn: not inside
        // the window's own event.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A window shown again before this turn keeps its controller; the flag stays set,
                // so the next close tries again.
                if (!mWindow || !mWindow->isVisible()) deleteLater();
            },
            Qt::QueuedConnection);
    }
    // The base class returns false, which lets the window handle the event as usual.
    return QObject::eventFilter(watched, event);
}

void TextWindowController::flushPendingText() const
{
    if (mPendingText.isEmpty()) return;
    // The waiting text is emptied before the insertion, so a call that comes back here meanwhile
    // finds nothing to insert twice.
    const QString text = std::exchange(mPendingText, QString());
    // A cursor of its own on the document, not the view's, so that the insertion does not replace
    // what the user has selected.
    QTextCursor cursor(mTextView->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, AppendedTextFormat(mTextView));
    if (std::exchange(mScrollToEndPending, false)) scrollToEndNow();
}

qsizetype TextWindowController::textLength() const
{
    // Adds the waiting text's size without flushing, so asking for the length costs no layout.
    const int shown = TextLength(mTextView->document());
    return shown < 0 ? -1 : shown + mPendingText.size();
}

void TextWindowController::pruneIfLongerThan(unsigned limit, unsigned keep)
{
    // The text is the view's followed by the text still waiting; the cut
    // is made where it would be in the whole.
    QTextDocument* document = mTextView->document();
    const int shown = TextLength(document);
    if (shown < 0) return;
    const qsizetype length = shown + mPendingText.size();
    if (length <= qsizetype(limit)) return;
    // A keep as large as the text puts the tail's start at 0, and the first line is still cut.
    // With "aaa\nbbb\nccc" (11), limit 10 and keep 4, the start is 7, the line end after "bbb";
    // the next block begins at 8 and "ccc" remains.
    const qsizetype tailStart = qsizetype(keep) >= length ? 0 : length - qsizetype(keep);
    // The first line end at or after the tail's start is the end of the
    // block that holds that position; the lines after it are kept.
    if (tailStart < shown) {
        const QTextBlock block = document->findBlock(int(tailStart));
        const QTextBlock next = block.next();
        if (!block.isValid()) return;
        if (next.isValid()) {
            QTextCursor cursor(document);
            cursor.setPosition(0);
            cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            return;
        }
        // The view's last line goes on in the waiting text.
    }
    // The start may lie in the view's last line, before the waiting text, hence the lower bound of
    // 0. With 5 characters shown, "ab\ncd" waiting and keep 7, the start is 3 and the search
    // begins at 0; the view is emptied and "cd" is left waiting.
    const qsizetype lineEnd = mPendingText.indexOf(QLatin1Char('\n'), std::max<qsizetype>(tailStart - shown, 0));
    if (lineEnd < 0) return;
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    mPendingText.remove(0, lineEnd + 1);
}

void TextWindowController::changeSelectionAndScrollToEnd()
{
    if (!mPendingText.isEmpty()) {
        // Scrolling now would stop at the old end; flushPendingText() scrolls once the text is in.
        mScrollToEndPending = true;
        return;
    }
    scrollToEndNow();
}

void TextWindowController::scrollToEndNow() const
{
    QTextCursor cursor = mTextView->textCursor();
    cursor.movePosition(QTextCursor::End);
    mTextView->setTextCursor(cursor);
    mTextView->ensureCursorVisible();
    if (QScrollBar* bar = mTextView->verticalScrollBar()) bar->setValue(bar->maximum());
}

void TextWindowController::changeSelectionAndScrollToBeginning()
{
    // Flushing first also carries out a scroll to the end that waits with the text, so it cannot
    // later undo this one.
    flushPendingText();
    QTextCursor cursor = mTextView->textCursor();
    cursor.movePosition(QTextCursor::Start);
    mTextView->setTextCursor(cursor);
    mTextView->ensureCursorVisible();
    if (QScrollBar* bar = mTextView->verticalScrollBar()) bar->setValue(bar->minimum());
}

::Handle TextWindowController::utf8HandleFromString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    Utilities::Handle handle(bytes.constData(), size_t(bytes.size()));
    return handle.Release();
}

::Handle TextWindowController::createTextHandle() const
{
    flushPendingText();
    return utf8HandleFromString(mTextView->toPlainText());
}

::Handle TextWindowController::createSelectionTextHandle() const
{
    flushPendingText();
    const QTextCursor cursor = mTextView->textCursor();
    if (!cursor.hasSelection()) return Utilities::Handle().Release();
    // The document's own paragraph separators become line feeds.
    QString selected = cursor.selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return utf8HandleFromString(selected);
}

void TextWindowController::print()
{
    // This method uses mTextView directly and so has to flush for itself.
    flushPendingText();
    QPrinter printer;
    QPrintDialog dialog(&printer, mWindow.data());
    if (dialog.exec() == QDialog::Accepted) mTextView->print(&printer);
}

bool TextWindowController::saveAs(const QString& path, QString* reason) const
{
    flushPendingText();
    QSaveFile file(path);
    const QByteArray bytes = mTextView->toPlainText().toUtf8();
    // A short write counts as a failure, like a file that does not open.
    bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    if (!saved) {
        // The reason is read before cancelWriting(), while it still tells of the failed open or
        // write.
        if (reason != nullptr) *reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    // Only commit() puts the new file in place of the old, and it can fail too.
    saved = file.commit();
    if (!saved && reason != nullptr) *reason = file.errorString();
    return saved;
}

void TextWindowController::saveDocumentAs()
{
    // On the heap, because open() returns at once; the dialog deletes itself on closing.
    // Cancelling emits no fileSelected, so nothing is saved.
    auto* dialog = new QFileDialog(mWindow.data(), Text("Save As", "Text window: save dialog title"));
    dialog->setObjectName("saveTextPanel");
    dialog->setAccessibleName(dialog->windowTitle());
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose, true);
    dialog->setWindowModality(Qt::WindowModal);
    if (mWindow) dialog->selectFile(mWindow->windowTitle() + QStringLiteral(".txt"));
    GuardedConnect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        // After the dialog has gone, so that the alert can take its place.
        QMetaObject::invokeMethod(this, [this, path] { saveToPath(path); }, Qt::QueuedConnection);
    });
    dialog->open();
}

bool TextWindowController::saveToPath(const QString& path)
{
    QString reason;
    if (saveAs(path, &reason)) return true;
    platform::SystemLog(platform::kLogSubsystem, "text-window", platform::LogLevel::Error,
                        "Saving the text to " + path.toStdString() + " failed: " + reason.toStdString());
    std::string message = LocalizedString("The text could not be saved to \"%1%\".",
                                          "Text window: failed save; %1% = the file's path");
    // A translation without the placeholder is shown as it is; replace() at npos would throw.
    if (const size_t at = message.find("%1%"); at != std::string::npos) message.replace(at, 3, path.toStdString());
    LudraController::ErrorAlertSheet(mWindow.data(), message, reason.toStdString(), std::nullopt, nullptr);
    return false;
}
