// Choosing local items with the file panel: an application or a folder in a
// sheet on a window, documents in an application-modal panel. The sheets
// return at once; what was chosen reaches a continuation on a later turn of
// the event loop, after the panel has closed. Continuations are copied into
// the panel, so the caller's objects may go away at once; they must not be
// empty. A continuation that throws is logged, never passed to Qt.
//
// An item that is gone (or cannot be read) by the time OK is pressed is
// reported in an error sheet on the window; the folder panel then runs its
// cancel continuation, the application panel nothing.
#pragma once

#include "core/cf_holders.h"
#include "system/file_ref.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

using ChosenItemContinuation = std::function<void(Utilities::FileRef chosen)>;
using CancelContinuation = std::function<void()>;

// A panel that offers desktop entries and programs (executable files),
// starting in the system's folder of desktop entries, with the message
// above its list. OK posts the continuation with the chosen item (a link
// resolved to what it names); Cancel posts nothing. A parent of null shows
// the panel on its own. Returns the panel, which deletes itself when done.
QFileDialog* ChooseApplicationPanel(QWidget* parent, const std::string& message, ChosenItemContinuation chosen);

// A panel that offers folders only; the prompt, when given, titles its OK
// button. Exactly one of the continuations runs.
QFileDialog* ChooseFolderPanel(QWidget* parent, const std::string& message, const std::optional<std::string>& prompt,
                               ChosenItemContinuation chosen, CancelContinuation cancelled);

// An application-modal panel for one or more files of the types given as
// name filters ("Shortcut lists (*.plist)"; none given: every file). The
// chosen files' URLs in the panel's order; empty when cancelled.
std::vector<QUrl> ChooseDocumentsPanel(const QStringList& nameFilters);

// A window-modal sheet on the window for saving one new file of the types
// given as name filters; a name typed without an extension gets the
// suffix. Not opened; it deletes itself when closed.
QFileDialog* SaveFileSheet(QWidget* parent, const QString& objectName, const QString& accessibleName,
                           const QStringList& nameFilters, const QString& defaultSuffix);

// The URL as the system's URL value; empty for an empty or invalid URL.
Utilities::CFURLRef cfURLRefFromNSURL(const QUrl& url);
