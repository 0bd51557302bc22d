/*
 * Gives assistive tools a role for plain windows and a readable, usable list for combo boxes. Qt
 * asks Factory for an object when a widget's accessible interface is first needed, and Factory
 * answers for these two kinds only. A combo box list hands out one item object per row, made on
 * demand and kept by the list. An event filter handles lists whose object was made before they
 * joined their combo box.
 */
#include "ui/window_accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <cctype>
#include <utility>

namespace {

// ---- Windows ----

// A class of the toolkit, not one of ours: "Q" and a capital.
bool IsToolkitClass(const QMetaObject* meta)
{
    // For a name of just "Q" the second character is the closing zero, which is not a capital, so
    // reading it is fine.
    const char* name = meta->className();
    return name[0] == 'Q' && std::isupper(static_cast<unsigned char>(name[1])) != 0;
}

// A window whose nearest toolkit class is the plain widget: Qt gives it no
// window role of its own.
bool IsPlainWindow(const QWidget* widget)
{
    if (!widget->isWindow()) return false;
    const Qt::WindowType type = widget->windowType();
    // Other window types, such as pop-ups and tool tips, are left to Qt.
    if (type != Qt::Widget && type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet) return false;
    const QMetaObject* meta = widget->metaObject();
    while (meta != nullptr && !IsToolkitClass(meta)) meta = meta->superClass();
    // The walk stops at the first toolkit class. A class of ours derived from QWidget ends at
    // QWidget and counts; one derived from QDialog ends at QDialog and does not.
    return meta == &QWidget::staticMetaObject;
}

// Expects a window that IsPlainWindow has accepted; it only tells the two roles apart.
bool IsDialog(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

class PlainWindowAccessible final : public QAccessibleWidget {
public:
    explicit PlainWindowAccessible(QWidget* window) : QAccessibleWidget(window) {}

    // Asked each time: a widget made without a parent is a window only
    // until it joins one.
    QAccessible::Role role() const override
    {
        if (!IsPlainWindow(widget())) return QAccessible::Client;
        return IsDialog(*widget()) ? QAccessible::Dialog : QAccessible::Window;
    }
};

// ---- Combo box lists ----

class ComboListAccessible;

// One row of a combo box's list.
class ComboItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ComboItemAccessible(QComboBox* combo, const QModelIndex& index) : mCombo(combo), mIndex(index) {}

    bool isValid() const override { return mCombo && mIndex.isValid(); }
    // A row is no QObject, so Qt cannot find or drop this interface through one.
    // ComboListAccessible registers it and deletes it by its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return mCombo ? mCombo->view()->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return mCombo ? QAccessible::queryAccessibleInterface(mCombo->view()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid()) return {};
        // An accessible text set on the row takes precedence over the text displayed.
        if (kind == QAccessible::Name) return mIndex.data(Qt::AccessibleTextRole).toString().isEmpty()
                                                  ? mIndex.data(Qt::DisplayRole).toString()
                                                  : mIndex.data(Qt::AccessibleTextRole).toString();
        if (kind == QAccessible::Description) return mIndex.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid()) return {};
        QAbstractItemView* view = mCombo->view();
        const QRect area = view->visualRect(mIndex);
        // visualRect answers in coordinates of the viewport, so the viewport has to do the
        // mapping, not the view around it.
        return QRect(view->viewport()->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const Qt::ItemFlags flags = mIndex.flags();
        // A disabled combo box disables each of its rows, whatever their own flags say.
        state.disabled = !(flags & Qt::ItemIsEnabled) || !mCombo->isEnabled();
        state.selectable = (flags & Qt::ItemIsSelectable) != 0;
        state.focusable = state.selectable;
        // Selected is the combo box's current row, focused the row highlighted in the list. With
        // row 2 chosen and the arrow keys moved to row 4 in the open list, row 2 is selected and
        // row 4 focused.
        state.selected = mIndex.row() == mCombo->currentIndex();
        QAbstractItemView* view = mCombo->view();
        state.focused = view->hasFocus() && view->currentIndex() == mIndex;
        state.invisible = !view->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed because the pointer travels as void*: with two base classes the
        // action part has an address of its own.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid() || state().disabled) return {};
        return {pressAction()};
    }

    void doAction(const QString& action) override
    {
        // Choosing a greyed item does nothing, as a click on it does.
        if (action != pressAction() || !isValid() || state().disabled) return;
        mCombo->setCurrentIndex(mIndex.row());
        mCombo->hidePopup();
        // setCurrentIndex does not emit activated, which stands for a choice by the user, so it is
        // sent here. The index is set first so that receivers read the new row.
        emit mCombo->activated(mIndex.row());
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QModelIndex index() const { return mIndex; }

private:
    // Assistive tools may keep an item after its combo box or row is gone. Both members then turn
    // null or invalid, which isValid reports.
    QPointer<QComboBox> mCombo;
    QPersistentModelIndex mIndex;
};

// The list of a combo box: its rows, each with whether it can be chosen.
class ComboListAccessible final : public QAccessibleWidget {
public:
    ComboListAccessible(QAbstractItemView* view, QComboBox* combo)
        : QAccessibleWidget(view, QAccessible::List), mCombo(combo)
    {
    }

    ~ComboListAccessible() override
    {
        // The items have no QObject whose end would remove them, so the list deletes the ones it
        // registered.
        for (const QAccessible::Id id : std::as_const(mItems)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return mCombo ? mCombo->count() : 0; }

    QAccessibleInterface* child(int row) const override
    {
        if (!mCombo || row < 0 || row >= mCombo->count()) return nullptr;
        // Uses the column and root the combo box itself shows, which need not be the first column
        // or the top of the model.
        const QModelIndex index = mCombo->model()->index(row, mCombo->modelColumn(), mCombo->rootModelIndex());
        if (const auto found = mItems.constFind(row); found != mItems.constEnd()) {
            auto* item = static_cast<ComboItemAccessible*>(QAccessible::accessibleInterface(*found));
            // The item's index moves along with its row. After an insertion at the top, the item
            // kept for row 0 points to row 1, so it no longer matches and a new one is made.
            if (item != nullptr && item->index() == index) return item;
            // The rows have changed since: the old item goes.
            QAccessible::deleteAccessibleInterface(*found);
            // Comes after the deletion, which still reads the id through the iterator that this
            // call ends.
            mItems.remove(row);
        }
        auto* item = new ComboItemAccessible(mCombo, index);
        mItems.insert(row, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* item = dynamic_cast<const ComboItemAccessible*>(child);
        return item != nullptr && item->isValid() ? item->index().row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!mCombo) return nullptr;
        QAbstractItemView* view = mCombo->view();
        const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    QPointer<QComboBox> mCombo;
    // Row number to the id of its item. Ids rather than pointers, so that an item already gone is
    // looked up as null. Mutable because the const child fills it.
    mutable QHash<int, QAccessible::Id> mItems;
};

QComboBox* ComboOfList(QObject* object)
{
    auto* view = qobject_cast<QAbstractItemView*>(object);
    if (view == nullptr || view->parentWidget() == nullptr) return nullptr;
    // The list lives in the combo box's pop-up container. Asking the combo
    // box for its list would make one while the first is still being made.
    QWidget* container = view->parentWidget();
    // The container's class is private to Qt and can be told only by name. Under another name the
    // list would simply get Qt's own object.
    if (qstrcmp(container->metaObject()->className(), "QComboBoxPrivateContainer") != 0) return nullptr;
    return qobject_cast<QComboBox*>(container->parentWidget());
}

// Answering nullptr leaves the object to Qt's other factories and defaults. The widget test comes
// before the static cast, which relies on it.
QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (IsPlainWindow(widget)) return new PlainWindowAccessible(widget);
    if (QComboBox* combo = ComboOfList(object))
        return new ComboListAccessible(static_cast<QAbstractItemView*>(object), combo);
    return nullptr;
}

// A list's object asked for before the list joined its combo box is
// dropped once it has, so that the next request makes the combo box list's.
class ComboListWatch final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ParentChange || !QAccessible::isActive() || ComboOfList(watched) == nullptr)
            return false;
        // If no object existed yet, this query makes one through Factory, which already finds the
        // combo box; the test below then keeps it.
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(watched);
        if (made != nullptr && dynamic_cast<ComboListAccessible*>(made) == nullptr)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        // The event is only observed and goes on to the list.
        return false;
    }
};

}  // namespace

// Call it once the application object exists: the filter goes onto that object, and the static
// makes later calls do nothing.
void InstallWindowAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installEventFilter(new ComboListWatch);
        return true;
    }();
    (void)installed;
}
