// Small controls the windows share: a button that looks and acts like a
// link, a label that acts when clicked, greyed text, a wrapping label and a
// line field whose owner may take a paste apart itself.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// A flat button that never takes the keyboard focus and shows the pointing
// hand over its whole area.
class LDLLinkButton : public QPushButton {
    Q_OBJECT
public:
    explicit LDLLinkButton(const QString& title = {}, QWidget* parent = nullptr);
};

// A label that emits clicked at once when the mouse goes down on it; a
// click never selects or edits its text.
class ClickableNSTextField : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// Shows the control's text in the style's disabled text colour, or back in
// the normal one.
void makeTextGrey(QWidget& control, bool grey);

// A label whose text wraps at its current width, so its height follows its
// width in a layout.
class MultilineTextField : public QLabel {
    Q_OBJECT
public:
    explicit MultilineTextField(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Whoever may handle a paste into a URLPasteTextView before the field does:
// urlPaste answers true when it has taken the clipboard itself (an address
// taken apart into several fields, say).
class URLPasteDelegate {
public:
    virtual ~URLPasteDelegate() = default;
    virtual bool urlPaste() = 0;
};

// A line field that offers every paste (the keyboard's and the context
// menu's) to its delegate first; without one, or when it declines, the
// field pastes as usual.
class URLPasteTextView : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // The delegate is a QObject implementing URLPasteDelegate, held weakly.
    void setUrlPasteDelegate(QObject* delegate) { mDelegate = delegate; }
    QObject* urlPasteDelegate() const { return mDelegate; }

    void paste();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<QObject> mDelegate;
};
