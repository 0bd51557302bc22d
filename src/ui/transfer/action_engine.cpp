/*
 * Passes window actions on to the engine's command functions, with their arguments unchanged, and
 * reads the modifier keys from Qt. Callers get the object through ActionEngine(), which gives the
 * installed engine or, without one, a built-in default.
 */
#include "ui/transfer/action_engine.h"

#include "engine/browse/name_commands.h"
#include "engine/browse/name_dialogs.h"
#include "engine/browse/navigation.h"
#include "engine/connect/protection.h"
#include "engine/files/put_entry_points.h"
#include "engine/window/stop.h"

#include <QGuiApplication>

namespace {

TransferActionEngine*& Installed()
{
    // A single pointer for the whole program, null until an engine is installed.
    static TransferActionEngine* engine = nullptr;
    return engine;
}

}  // namespace

void TransferActionEngine::SelectionCommand(int32_t command, TransferWindow* tw, const std::set<int>& rows,
                                            uint64_t flags, bool ask, std::shared_ptr<const Utilities::ApplicationRef> editor)
{
    do_selection_command(command, tw, nullptr, rows, flags, ask, std::move(editor));
}

void TransferActionEngine::SelectionCommandDlog(int32_t command, TransferWindow* tw, uint64_t flags, bool ask,
                                                std::shared_ptr<const Utilities::ApplicationRef> editor)
{
    do_selection_command_dlog(command, tw, nullptr, flags, ask, std::move(editor));
}

int32_t TransferActionEngine::RunNameCommand(const NameCommand& command) { return do_name_command(command); }

void TransferActionEngine::ChangeDir(TransferWindow* tw, const std::string& path, bool mayBeFile, bool refresh,
                                     bool newWindow)
{
    do_change_dir(tw, path, mayBeFile, refresh, newWindow);
}

void TransferActionEngine::DoubleClick(TransferWindow* tw, bool newWindow) { do_double_click(tw, newWindow); }

void TransferActionEngine::GoToParent(TransferWindow* tw) { do_go_to_parent(tw); }

void TransferActionEngine::Duplicate(TransferWindow* tw, const std::set<int>& rows) { do_duplicate(tw, rows); }

void TransferActionEngine::Put(TransferWindow* tw) { do_put(tw); }

void TransferActionEngine::Cancel(TransferWindow* tw) { cancel_command(tw); }

int32_t TransferActionEngine::ToggleEncryption(TransferWindow* tw) { return do_toggle_encryption(tw); }

// Asks for the keys held at this moment; keyboardModifiers() would give the state as of the last
// event received.
Qt::KeyboardModifiers TransferActionEngine::KeyboardModifiers() { return QGuiApplication::queryKeyboardModifiers(); }

TransferActionEngine& ActionEngine()
{
    static TransferActionEngine engine;
    // Looked up at each call, so a newly installed engine serves the next call, while references
    // obtained earlier still lead to the former one.
    return Installed() != nullptr ? *Installed() : engine;
}

// Only the pointer is kept: the caller still owns the engine and must install another, or null for
// the default, before destroying it.
void InstallActionEngine(TransferActionEngine* engine) { Installed() = engine; }
