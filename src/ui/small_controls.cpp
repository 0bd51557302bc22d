#include "ui/small_controls.h"

#include "ui/guarded_connect.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

LDLLinkButton::LDLLinkButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
}

void ClickableNSTextField::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit clicked();
}

void makeTextGrey(QWidget& control, bool grey)
{
    const QPalette standard = QApplication::palette(&control);
    QPalette palette = control.palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        const QColor colour = standard.color(grey ? QPalette::Disabled : QPalette::Active, role);
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
    }
    control.setPalette(palette);
}

MultilineTextField::MultilineTextField(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setWordWrap(true);
    setAccessibleName(text);
}

void MultilineTextField::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // The wrapped height depends on the new width.
    updateGeometry();
}

void URLPasteTextView::paste()
{
    if (auto* delegate = dynamic_cast<URLPasteDelegate*>(mDelegate.data()); delegate != nullptr) {
        if (delegate->urlPaste()) return;
    }
    QLineEdit::paste();
}

void URLPasteTextView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Paste) {
        paste();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void URLPasteTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's own Paste goes through the delegate too.
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste")) continue;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        GuardedConnect(action, &QAction::triggered, this, [this] { paste(); });
    }
    menu->popup(event->globalPos());
}
