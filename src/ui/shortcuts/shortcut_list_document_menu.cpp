/*
 * Puts the document's own actions at the head of its window's File menu and keeps them enabled or
 * disabled in step with the document. A fixed table pairs each action with two plain functions,
 * one that tests the document and one that acts on it. That test runs when the menu opens, when
 * the document reports a change, and again when an item fires. The window must exist first, since
 * it owns the items.
 */
#include "ui/shortcuts/shortcut_list_document_menu.h"

#include "ui/guarded_connect.h"
#include "ui/shortcuts/shortcut_list_document.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

bool Always(const ShortcutListDocument&) { return true; }
bool CanRevert(const ShortcutListDocument& document) { return document.canRevert(); }
void Save(ShortcutListDocument& document) { document.saveDocument(); }
void SaveAs(ShortcutListDocument& document) { document.saveDocumentAs(); }
void Revert(ShortcutListDocument& document) { document.revertDocumentToSaved(); }

// A name without a branch gets an empty key sequence, so Revert has no shortcut.
QKeySequence KeyOf(const std::string& name)
{
    if (name == "saveDocument") return QKeySequence::Save;
    if (name == "saveDocumentAs") return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    return {};
}

QMenu* FileMenu(QMenuBar& bar)
{
    // Matching the object name keeps the lookup independent of the menu's translated title.
    for (QAction* entry : bar.actions())
        if (entry->menu() != nullptr && entry->menu()->objectName() == "fileMenu") return entry->menu();
    return nullptr;
}

}  // namespace

const std::vector<ShortcutListDocumentAction>& ShortcutListDocumentActions()
{
    // Static because the handlers connected below keep references and pointers to these entries
    // long after the call that made them.
    static const std::vector<ShortcutListDocumentAction> actions{
        {"saveDocument", QT_TR_NOOP("Save"), Always, Save},
        {"saveDocumentAs", QT_TR_NOOP("Save As…"), Always, SaveAs},
        {"revertDocumentToSaved", QT_TR_NOOP("Revert to Saved"), CanRevert, Revert},
    };
    return actions;
}

void AddShortcutListDocumentMenuItems(ShortcutListDocument& document, QMenuBar& bar)
{
    QMenu* file = FileMenu(bar);
    ShortcutListWindowController* window = document.slwc();
    if (file == nullptr || window == nullptr) return;
    // The document's items lead the menu, then a line.
    QAction* before = file->actions().value(0);
    // In an empty menu `before` stays null, so no line is added and the items are simply appended.
    // Otherwise `before` becomes the new separator, and inserting each item ahead of it keeps the
    // table's order.
    if (before != nullptr) before = file->insertSeparator(before);
    std::vector<std::pair<QAction*, const ShortcutListDocumentAction*>> items;
    for (const ShortcutListDocumentAction& entry : ShortcutListDocumentActions()) {
        auto* item = new QAction(QObject::tr(entry.title), window);
        item->setObjectName(QString(entry.name) + "Action");
        item->setShortcut(KeyOf(entry.name));
        item->setShortcutContext(Qt::WindowShortcut);
        file->insertAction(before, item);
        window->addAction(item);
        GuardedConnect(item, &QAction::triggered, &document, [&document, &entry] {
            // A key can fire while the item's state is stale.
            if (entry.enabled(document)) entry.run(document);
        });
        items.emplace_back(item, &entry);
    }
    // Captures `items` by value, because the signals arrive after the local vector is gone.
    const auto validate = [&document, items] {
        for (const auto& [item, entry] : items) item->setEnabled(entry->enabled(document));
    };
    GuardedConnect(file, &QMenu::aboutToShow, &document, validate);
    GuardedConnect(&document, &ShortcutListDocument::editedChanged, &document, validate);
    validate();
}
