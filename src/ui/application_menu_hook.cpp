/*
 * Keeps one builder for menus and one for keys, and applies the second to each work window as it
 * shows. An event filter on the application object notices the windows; AddApplicationKeys then
 * runs the builder, adds closing keys that are still free and makes the menu bars answer the
 * keyboard. Dynamic properties on the window and the bar record that this was done, so repeated
 * shows add nothing twice.
 */
#include "ui/application_menu_hook.h"

#include "ui/guarded_connect.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

namespace {

ApplicationMenuBuilder& Builder()
{
    static ApplicationMenuBuilder builder;
    return builder;
}

ApplicationKeysBuilder& KeysBuilder()
{
    static ApplicationKeysBuilder builder;
    return builder;
}

constexpr const char* kKeysAddedProperty = "ludraApplicationKeysAdded";
constexpr const char* kMenuKeysProperty = "ludraMenusOpenFromKeyboard";

// A window of its own that a person works in, as opposed to a dialog that
// answers a question, a menu or a tip.
bool IsWorkWindow(const QWidget& widget)
{
    return widget.isWindow() && widget.windowType() == Qt::Window && qobject_cast<const QDialog*>(&widget) == nullptr;
}

// Gives the keys to each window as it first shows.
class WindowKeysWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, this sees the events of every object, hence the widget check
    // before the cast. It returns false so that the show event still reaches its window.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (IsWorkWindow(*widget)) AddApplicationKeys(*widget);
        }
        return false;
    }
};

void WatchWindows()
{
    static QPointer<WindowKeysWatch> watch;
    // The watch is a child of the application object, and the QPointer becomes null with it.
    // Without an application object nothing is watched, so the keys builder has to be installed
    // after that object exists.
    if (watch || qApp == nullptr) return;
    watch = new WindowKeysWatch(qApp);
    qApp->installEventFilter(watch);
}

void AddClosingKey(QWidget& window, const QKeySequence& key, const char* name)
{
    // A key that is already taken is left alone; two actions on one key would be ambiguous to Qt,
    // and neither would be triggered.
    if (WindowTakesKey(window, key)) return;
    auto* close = new QAction(QObject::tr("Close"), &window);
    close->setObjectName(name);
    close->setShortcut(key);
    close->setShortcutContext(Qt::WindowShortcut);
    window.addAction(close);
    GuardedConnect(close, &QAction::triggered, &window, [&window] { window.close(); });
}

// The menu titles get their letters: the first letter of each title that no
// title before it in the bar took.
void GiveMnemonics(QMenuBar& bar)
{
    // The letters already marked are collected from the whole bar first, so that an earlier title
    // can't take one from a later title. With "File", "&Format" and "Find", F is taken, "File"
    // becomes "F&ile" and "Find" becomes "Fi&nd".
    QSet<QChar> taken;
    const QList<QAction*> menus = bar.actions();
    for (QAction* menu : menus) {
        const QString title = menu->text();
        const qsizetype marked = title.indexOf('&');
        // A doubled "&&" shows a literal ampersand and marks no letter.
        if (marked >= 0 && marked + 1 < title.size() && title[marked + 1] != '&') taken.insert(title[marked + 1].toLower());
    }
    for (QAction* menu : menus) {
        const QString title = menu->text();
        if (title.isEmpty() || title.contains('&')) continue;
        for (qsizetype at = 0; at < title.size(); ++at) {
            const QChar letter = title[at].toLower();
            if (!letter.isLetterOrNumber() || taken.contains(letter)) continue;
            taken.insert(letter);
            menu->setText(title.left(at) + '&' + title.mid(at));
            break;
        }
    }
}

// Menus that join the bar later get their letters too.
class MenuBarWatch final : public QObject {
public:
    explicit MenuBarWatch(QMenuBar& bar) : QObject(&bar), mBar(bar)
    {
        // The zero interval gathers all the menus added in one turn into a single pass. Setting a
        // title sends ActionChanged, not ActionAdded, so the pass doesn't start itself again.
        mPending.setSingleShot(true);
        mPending.setInterval(0);
        GuardedConnect(&mPending, &QTimer::timeout, this, [this] { GiveMnemonics(mBar); });
        bar.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ActionAdded) mPending.start();
        return false;
    }

private:
    QMenuBar& mBar;
    QTimer mPending;
};

}  // namespace

void InstallApplicationMenuBuilder(ApplicationMenuBuilder builder) { Builder() = std::move(builder); }

void AddApplicationMenus(QMainWindow& window, const MenuNamed& menuNamed)
{
    if (Builder()) Builder()(window, menuNamed);
}

// Windows already on screen get the keys when they next show. Installing an empty builder leaves
// the watch in place, but AddApplicationKeys then does nothing.
void InstallApplicationKeysBuilder(ApplicationKeysBuilder builder)
{
    KeysBuilder() = std::move(builder);
    if (KeysBuilder()) WatchWindows();
}

void AddApplicationKeys(QWidget& window)
{
    if (!KeysBuilder() || window.property(kKeysAddedProperty).toBool()) return;
    window.setProperty(kKeysAddedProperty, true);
    // The builder runs before the closing keys are added, so an action it puts on Ctrl+W or Escape
    // is found by WindowTakesKey and wins.
    KeysBuilder()(window);
    const QList<QMenuBar*> bars = window.findChildren<QMenuBar*>();
    AddClosingKey(window, QKeySequence(Qt::CTRL | Qt::Key_W), "closeWindowAction");
    if (bars.isEmpty()) AddClosingKey(window, QKeySequence(Qt::Key_Escape), "closeOnEscapeAction");
    for (QMenuBar* bar : bars) OpenMenusFromKeyboard(*bar);
}

bool WindowTakesKey(const QWidget& window, const QKeySequence& sequence)
{
    // Both lists are needed: an action may be added to the window but owned elsewhere, or owned
    // deep inside it, as a menu's items are. Sequences are compared whole.
    QList<QAction*> actions = window.actions();
    actions += window.findChildren<QAction*>();
    for (const QAction* action : actions)
        if (action->shortcuts().contains(sequence)) return true;
    for (const QShortcut* shortcut : window.findChildren<QShortcut*>())
        if (shortcut->keys().contains(sequence)) return true;
    return false;
}

void OpenMenusFromKeyboard(QMenuBar& bar)
{
    // A second F10 shortcut on the same bar would make the key ambiguous, and no menu would open.
    if (bar.property(kMenuKeysProperty).toBool()) return;
    bar.setProperty(kMenuKeysProperty, true);
    GiveMnemonics(bar);
    new MenuBarWatch(bar);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &bar);
    f10->setContext(Qt::WindowShortcut);
    GuardedConnect(f10, &QShortcut::activated, &bar, [&bar] {
        for (QAction* menu : bar.actions()) {
            if (!menu->isVisible() || !menu->isEnabled() || menu->menu() == nullptr) continue;
            bar.setActiveAction(menu);
            // Its first item is ready for the arrow keys and Return, as the
            // menu's letter makes it.
            for (QAction* item : menu->menu()->actions()) {
                if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
                    menu->menu()->setActiveAction(item);
                    break;
                }
            }
            return;
        }
    });
}
