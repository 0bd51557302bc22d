#include "ui/window_activation.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

#ifdef LUDRA_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

bool TakesKeys(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    return window.isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet) &&
           !window.testAttribute(Qt::WA_ShowWithoutActivating) &&
           !window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

// The windows that took the keys, the latest first.
std::vector<QPointer<QWidget>>& ActiveHistory()
{
    static auto* history = new std::vector<QPointer<QWidget>>;  // lives for the whole run
    return *history;
}

void RememberActive(QWidget* window)
{
    auto& history = ActiveHistory();
    history.erase(std::remove_if(history.begin(), history.end(),
                                 [window](const QPointer<QWidget>& kept) { return kept.isNull() || kept == window; }),
                  history.end());
    history.insert(history.begin(), window);
}

// The window that takes the keys once `closing` has gone: a sheet's or
// alert's own window, else the latest other window that had them.
QWidget* OwnerOf(QWidget* closing)
{
    if (QWidget* parent = closing->parentWidget(); parent != nullptr && parent->window()->isVisible())
        return parent->window();
    for (const QPointer<QWidget>& kept : ActiveHistory()) {
        if (kept.isNull() || kept == closing || !kept->isVisible() || kept->isMinimized()) continue;
        return kept.data();
    }
    return nullptr;
}

// The window that is to take the keys given to `window`: the modal window
// that blocks it, when one does, else the window itself.
QWindow* KeyTaker(QWindow* window)
{
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal == nullptr || modal == window) return window;
    if (modal->modality() == Qt::ApplicationModal) return modal;
    for (QWindow* above = modal->transientParent(); above != nullptr; above = above->transientParent())
        if (above == window) return modal;
    return window;
}

// The window brought forward on purpose, until the person's next key or
// click: Qt may still hand the keys back to the window it restores after a
// menu (it asks for the focus of a window as it gives one of its controls
// the focus), and the window system may answer that after the one asked
// for. A few such returns are undone; a dialog that takes the keys (an
// alert, a sheet) or another program keeps them.
struct AskedWindow {
    QPointer<QWindow> window;
    int returns = 0;
};

AskedWindow& Asked()
{
    static auto* asked = new AskedWindow;  // lives for the whole run
    return *asked;
}

void KeepAskedWindowActive(QWindow* now)
{
    constexpr int kReturnsUndone = 3;
    AskedWindow& asked = Asked();
    if (asked.window.isNull() || now == asked.window) return;
    if (now == nullptr || now->type() != Qt::Window || now->modality() != Qt::NonModal ||
        !asked.window->isVisible() || ++asked.returns > kReturnsUndone) {
        asked = AskedWindow();
        return;
    }
    asked.window->requestActivate();
}

// Keeps the history and hands the keys on when an active window closes.
class ActivationWatch final : public QObject {
public:
    explicit ActivationWatch(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) && event->spontaneous())
            Asked() = AskedWindow();
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !TakesKeys(*widget)) return false;
        if (event->type() == QEvent::WindowActivate) {
            RememberActive(widget);
        } else if (event->type() == QEvent::Show && widget->windowType() == Qt::Window &&
                   QGuiApplication::focusWindow() != nullptr) {
            // A window shown while the program has the keys takes them, as
            // most window managers give a new window the focus (twm does
            // not): a cloned window, Get Info, the transcript.
            QPointer<QWidget> shown(widget);
            QTimer::singleShot(0, qApp, [shown] {
                if (shown.isNull() || !shown->isVisible() || shown->windowHandle() == nullptr) return;
                if (QGuiApplication::focusWindow() == nullptr) return;
                QWindow* taker = KeyTaker(shown->windowHandle());
                if (taker != QGuiApplication::focusWindow() && taker->isVisible()) taker->requestActivate();
            });
        } else if (event->type() == QEvent::Hide && widget->windowHandle() != nullptr &&
                   QGuiApplication::focusWindow() == widget->windowHandle()) {
            // Qt has let the window go as the active one by now; the window
            // system's focus is still the window's until it has gone.
            QPointer<QWidget> owner(OwnerOf(widget));
            QPointer<QWindow> closed(widget->windowHandle());
            // On the next turn: unless another window has the keys by then
            // (the window manager's choice, a window opened meanwhile), the
            // owner takes them, or the sheet or alert that now blocks it.
            QTimer::singleShot(0, qApp, [owner, closed] {
                QWindow* focus = QGuiApplication::focusWindow();
                if (owner.isNull() || !owner->isVisible() || owner->windowHandle() == nullptr) return;
                if (focus != nullptr && focus != closed && focus->isVisible()) return;
                QWindow* taker = KeyTaker(owner->windowHandle());
                if (taker->isVisible()) taker->requestActivate();
            });
        }
        return false;
    }

private:
    std::unique_ptr<QAbstractNativeEventFilter> mPointerFocus;
};

#ifdef LUDRA_HAVE_XCB

void ActivateByPointer(xcb_window_t id)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->handle() == nullptr || window->winId() != WId(id) || !window->isVisible()) continue;
        // A menu or a tip under the pointer stands for its window.
        QWindow* owner = window;
        while (owner != nullptr && owner->type() != Qt::Window && owner->type() != Qt::Dialog &&
               owner->type() != Qt::Sheet)
            owner = owner->transientParent();
        if (owner == nullptr || !owner->isVisible()) return;
        // The window has no focus of its own then, whatever Qt still
        // takes for focused: it takes it.
        QWindow* taker = KeyTaker(owner);
        if (taker->isVisible()) taker->requestActivate();
        return;
    }
}

// Qt ignores the focus a window gets by the pointer (FocusIn with detail
// NotifyPointer, sent while the X input focus is the pointer's window): such
// a window receives the keys, so it is made the active one. At once: Qt
// takes the program for inactive when no focus comes within a tenth of a
// second of losing it, and closes an open menu then. (The window manager
// hands the focus to the pointer's window so when the pointer passes from
// a window onto its menu, which the window manager does not manage.)
class PointerFocusFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_FOCUS_IN) return false;
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        // Also while a menu holds the keyboard: the focus it had comes back
        // to it when the menu lets go.
        if (focus->detail != XCB_NOTIFY_DETAIL_POINTER ||
            (focus->mode != XCB_NOTIFY_MODE_NORMAL && focus->mode != XCB_NOTIFY_MODE_WHILE_GRABBED))
            return false;
        ActivateByPointer(focus->event);
        return false;
    }
};

#endif

ActivationWatch::ActivationWatch(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, KeepAskedWindowActive);
#ifdef LUDRA_HAVE_XCB
    // Removed from the application as it goes.
    if (QGuiApplication::platformName() == "xcb") mPointerFocus = std::make_unique<PointerFocusFilter>();
    if (mPointerFocus) qApp->installNativeEventFilter(mPointerFocus.get());
#endif
}

}  // namespace

void InstallWindowActivation()
{
    static QPointer<ActivationWatch> watch;
    if (watch || qApp == nullptr) return;
    watch = new ActivationWatch(qApp);
}

void BringWindowForward(QWidget& window)
{
    if (window.isMinimized()) {
        window.showNormal();
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
    if (QWindow* handle = window.windowHandle()) Asked() = AskedWindow{KeyTaker(handle), 0};
}
