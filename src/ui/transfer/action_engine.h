// What a transfer window's actions hand the engine: one call per engine
// entry, so that the actions can be driven against a recording stand-in.
// The installed object forwards to the engine itself until a test puts
// its own in place.
#pragma once

#include <Qt>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

struct NameCommand;
struct TransferWindow;
namespace Utilities {
class ApplicationRef;
}

class TransferActionEngine {
public:
    virtual ~TransferActionEngine() = default;
    // `rows` are listing indexes (1-based).
    virtual void SelectionCommand(int32_t command, TransferWindow* tw, const std::set<int>& rows, uint64_t flags,
                                  bool ask, std::shared_ptr<const Utilities::ApplicationRef> editor);
    virtual void SelectionCommandDlog(int32_t command, TransferWindow* tw, uint64_t flags, bool ask,
                                      std::shared_ptr<const Utilities::ApplicationRef> editor);
    virtual int32_t RunNameCommand(const NameCommand& command);
    virtual void ChangeDir(TransferWindow* tw, const std::string& path, bool mayBeFile, bool refresh,
                           bool newWindow);
    virtual void DoubleClick(TransferWindow* tw, bool newWindow);
    virtual void GoToParent(TransferWindow* tw);
    virtual void Duplicate(TransferWindow* tw, const std::set<int>& rows);
    virtual void Put(TransferWindow* tw);
    virtual void Cancel(TransferWindow* tw);
    virtual int32_t ToggleEncryption(TransferWindow* tw);
    // The modifier keys held now, read when an action fires.
    virtual Qt::KeyboardModifiers KeyboardModifiers();
};

TransferActionEngine& ActionEngine();
// Puts `engine` in place (none: the engine itself again); the caller keeps
// it alive while it is installed.
void InstallActionEngine(TransferActionEngine* engine);
