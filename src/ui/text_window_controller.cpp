#include "ui/text_window_controller.h"

#include "core/memory_handle.h"
#include "ui/fixed_pitch_font.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr qreal kTextPointSize = 9.0;

QTextCharFormat AppendedTextFormat(const QWidget* view)
{
    QTextCharFormat format;
    format.setFont(FixedPitchFont(kTextPointSize));
    format.setForeground(view->palette().color(QPalette::Text));
    return format;
}

// The document's text length, without the end of its last block.
int TextLength(const QTextDocument* document)
{
    return document->characterCount() - 1;
}

}  // namespace

TextWindowController::TextWindowController()
{
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose, false);  // closing hides: the text lives on
    mTextView = new QPlainTextEdit(window);
    mTextView->setReadOnly(true);
    mTextView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mTextView->setUndoRedoEnabled(false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mTextView);
    window->resize(640, 420);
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
    return mWindow.data();
}

QPlainTextEdit* TextWindowController::textView() const
{
    return mTextView;
}

void TextWindowController::append(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(mTextView->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lines, AppendedTextFormat(mTextView));
}

void TextWindowController::pruneIfLongerThan(unsigned limit, unsigned keep)
{
    QTextDocument* document = mTextView->document();
    const int length = TextLength(document);
    if (length < 0 || unsigned(length) <= limit) return;
    const int tailStart = keep >= unsigned(length) ? 0 : length - int(keep);
    // The first line end at or after the tail's start is the end of the
    // block that holds that position; the lines after it are kept.
    const QTextBlock block = document->findBlock(tailStart);
    const QTextBlock next = block.next();
    if (!block.isValid() || !next.isValid()) return;
    QTextCursor cursor(document);
    cursor.setPosition(0);
    cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TextWindowController::changeSelectionAndScrollToEnd()
{
    QTextCursor cursor = mTextView->textCursor();
    cursor.movePosition(QTextCursor::End);
    mTextView->setTextCursor(cursor);
    mTextView->ensureCursorVisible();
    if (QScrollBar* bar = mTextView->verticalScrollBar()) bar->setValue(bar->maximum());
}

void TextWindowController::changeSelectionAndScrollToBeginning()
{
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
    return utf8HandleFromString(mTextView->toPlainText());
}

::Handle TextWindowController::createSelectionTextHandle() const
{
    const QTextCursor cursor = mTextView->textCursor();
    if (!cursor.hasSelection()) return Utilities::Handle().Release();
    // The document's own paragraph separators become line feeds.
    QString selected = cursor.selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return utf8HandleFromString(selected);
}

void TextWindowController::print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, mWindow.data());
    if (dialog.exec() == QDialog::Accepted) mTextView->print(&printer);
}

bool TextWindowController::saveAs(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = mTextView->toPlainText().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
