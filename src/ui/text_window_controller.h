// The controller of a text window: a plain window with one read-only,
// scrolling text view that shows a growing log (the transcript above all).
// It appends text in one fixed style (the fixed-pitch font at 9 points, the
// text colour), keeps the text bounded by cutting whole lines from its
// front, scrolls, and hands the text out as UTF-8, for printing and saving.
// Text windows are reached through TextWindowRef (core/services_text_window.h).
#pragma once

#include "core/memory_manager.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QWidget;

class TextWindowController : public QObject {
    Q_OBJECT

public:
    // Makes the window, hidden. Needs the application object of Qt Widgets.
    TextWindowController();
    ~TextWindowController() override;

    QWidget* window() const;
    // The view, holding every text appended so far.
    QPlainTextEdit* textView() const;

    // Appends at the end in the window's style; does not scroll. Carriage
    // returns, line feeds and their pairs start new lines.
    //
    // A log appends a line at a time, and each insertion lays the view out
    // again, so appended text waits and goes in with one insertion: at the
    // next pass of the event loop while the window is shown, else when it
    // is shown. Whatever reads or changes the view's text here, or reaches
    // the view through textView(), puts it in first.
    void append(const QString& text);
    // append() of UTF-8 bytes.
    void appendUtf8(const char* bytes, size_t length);
    // appendUtf8() of bytes the caller knows to be ASCII.
    void appendAscii(const char* bytes, size_t length);
    // When the text is longer than limit characters, deletes the front up to
    // the first line that begins within the last keep characters; nothing
    // when no line begins there.
    void pruneIfLongerThan(unsigned limit, unsigned keep);
    // The length pruneIfLongerThan() compares with its limit: the view's
    // text and the text still waiting; -1 while the view has none to count.
    qsizetype textLength() const;
    void changeSelectionAndScrollToEnd();
    void changeSelectionAndScrollToBeginning();
    // Puts the text still waiting into the view now.
    void flushPendingText() const;

    // New memory blocks of UTF-8 bytes (no terminating zero), owned by the caller.
    static ::Handle utf8HandleFromString(const QString& text);
    ::Handle createTextHandle() const;
    // The first selected range; a block of size 0 when nothing is selected.
    ::Handle createSelectionTextHandle() const;

    // The standard print panel, then the text.
    void print();
    // Writes the whole text as UTF-8, atomically; false when it could not,
    // with the system's reason in `reason` when given. A file that was there
    // stays as it was after a failure.
    bool saveAs(const QString& path, QString* reason = nullptr) const;

    // The window's File menu: Save As... asks for a file in a window-modal
    // dialog and saves there; Print... prints.
    void saveDocumentAs();
    // Saves to the path; a failure is logged and shown in an alert on the
    // window that names the file and the reason. True when saved.
    bool saveToPath(const QString& path);

    // For a controller that nobody holds any more while its window is on
    // screen: it deletes itself, window and all, once the user has closed
    // the window.
    void deleteWhenClosed() { mDeleteWhenClosed = true; }

    // Called with the controller whenever the user closes a text window
    // (the window hides; its text is kept). One handler for the program;
    // none by default.
    static void SetWindowClosedHandler(std::function<void(TextWindowController*)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scrollToEndNow() const;
    void postPendingText();

    QPointer<QWidget> mWindow;
    QPlainTextEdit* mTextView = nullptr;
    // Appended text not in the view yet, line ends already made line feeds;
    // whether a scroll to the end waits with it; whether its insertion is
    // posted. Putting it in changes nothing anyone sees through this
    // class, so the const readers may do it.
    mutable QString mPendingText;
    mutable bool mScrollToEndPending = false;
    bool mFlushPosted = false;
    bool mDeleteWhenClosed = false;
};
