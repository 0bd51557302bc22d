// The one table of a transfer window's actions: name, title, shortcut, the
// menu that holds it, the toolbar button that shows it, the test that
// enables it, an optional changing title, and what it does. The menu bar,
// the toolbar, the contextual menu and the keys are built from it, so they
// share their enabling rules.
#pragma once

#include "ui/transfer/action_validation.h"

#include <QKeySequence>
#include <QList>

#include <set>
#include <string>
#include <vector>

class QAction;
class TransferWindowController;
struct TransferWindow;

// What an action works on: the window, the entries it concerns (coded
// indexes, 0-based) and the item that fired it.
struct ActionTarget {
    TransferWindowController& window;
    std::set<int> codedIndexes;
    QAction* sender;
};

struct WindowAction {
    const char* name;   // "get"; its QAction is named "getAction"
    const char* title;  // shown, and the accessible name
    QKeySequence shortcut;
    const char* menu;        // "File", "Edit", "View", "Go", "Remote", "Help"; none: toolbar or keys only
    const char* toolbarName; // the toolbar button's object name; none: not on the toolbar
    void (*run)(ActionTarget& target);
};

const std::vector<WindowAction>& TransferWindowActions();
const WindowAction* FindWindowAction(const std::string& name);

// The property of a contextual item that holds the coded indexes it was
// built for.
inline constexpr const char* kActionRowsProperty = "ludraCodedRows";
// The property that holds the action's name.
inline constexpr const char* kActionNameProperty = "ludraAction";

// The facts the rules read, for the entries at these coded indexes.
ActionContext ActionContextFor(TransferWindow* tw, const std::set<int>& codedIndexes);
// The entries an action fired by `sender` concerns: the rows a contextual
// item was built for, else the table's selection.
std::set<int> CodedIndexesFromSender(const TransferWindowController& window, const QAction* sender);

// Runs the named action for the sender, after a toolbar button's variant
// has been chosen from the modifier keys held now.
void PerformWindowAction(TransferWindowController& window, const std::string& name, QAction* sender);
// Enables (and retitles) the item from its action's rules.
void ValidateWindowAction(TransferWindowController& window, QAction& item);
// The same with the context of the table's selection already at hand (an
// item that carries rows of its own reads them still).
void ValidateWindowAction(TransferWindowController& window, QAction& item, const ActionContext& selection);
// Validates every item of the list, reading the selection's context once.
void ValidateWindowActions(TransferWindowController& window, const QList<QAction*>& items);

// The window's content scale becomes 1.2 to the power of the step.
void UpdateContentScale(TransferWindowController& window, short step);
