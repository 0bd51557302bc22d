// A stand-in for what a transfer window's actions hand the engine: every
// call is kept as one line of text, in call order, and nothing runs. The
// modifier keys the actions read are the test's to set.
#pragma once

#include "engine/browse/name_commands.h"
#include "ui/transfer/action_engine.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace test_support {

// Installs itself on construction and turns each action into a line in calls, which a test
// compares with what Take returns. Flags go through Hex and row sets through Rows, so equal
// arguments give equal text. The window pointer is left out, so calls for two windows look alike.
// KeyboardModifiers only answers and adds no line.
class RecordingActionEngine : public TransferActionEngine {
public:
    RecordingActionEngine() { InstallActionEngine(this); }
    // Installs nullptr, not the engine that was there before, so nested recorders do not restore
    // each other.
    ~RecordingActionEngine() override { InstallActionEngine(nullptr); }

    void SelectionCommand(int32_t command, TransferWindow*, const std::set<int>& rows, uint64_t flags, bool ask,
                          std::shared_ptr<const Utilities::ApplicationRef> editor) override
    {
        // Command 5 with flags 16, rows 1 and 3 and ask gives "selection 5 0x10 rows {1,3} ask";
        // of the editor only its presence shows.
        calls.push_back("selection " + std::to_string(command) + " " + Hex(flags) + " rows " + Rows(rows) +
                        (ask ? " ask" : "") + (editor ? " editor" : ""));
    }
    void SelectionCommandDlog(int32_t command, TransferWindow*, uint64_t flags, bool ask,
                              std::shared_ptr<const Utilities::ApplicationRef>) override
    {
        calls.push_back("dlog " + std::to_string(command) + " " + Hex(flags) + (ask ? " ask" : ""));
    }
    int32_t RunNameCommand(const NameCommand& command) override
    {
        std::string line = "name " + std::to_string(command.command);
        if (command.names != nullptr) {
            CodedFFname entry;
            // Indexes start at 1 and the loop ends when Get returns false; names a and b add " [a]
            // [b]".
            for (int i = 1; command.names->Get(i, entry); ++i) line += std::string(" [") + entry.name + "]";
        }
        // A null address and an empty one give the same line.
        if (command.address != nullptr && *command.address != '\0') line += std::string(" at ") + command.address;
        calls.push_back(line);
        return nameStatus;
    }
    void ChangeDir(TransferWindow*, const std::string& path, bool mayBeFile, bool refresh, bool newWindow) override
    {
        calls.push_back("cd " + path + (mayBeFile ? " file" : "") + (refresh ? " refresh" : "") +
                        (newWindow ? " new" : ""));
    }
    void DoubleClick(TransferWindow*, bool newWindow) override
    {
        calls.push_back(newWindow ? "double-click new" : "double-click");
    }
    void GoToParent(TransferWindow*) override { calls.push_back("parent"); }
    void Duplicate(TransferWindow*, const std::set<int>& rows) override { calls.push_back("duplicate " + Rows(rows)); }
    void Put(TransferWindow*) override { calls.push_back("put"); }
    void Cancel(TransferWindow*) override { calls.push_back("cancel"); }
    int32_t ToggleEncryption(TransferWindow*) override
    {
        calls.push_back("encryption");
        return 0;
    }
    Qt::KeyboardModifiers KeyboardModifiers() override { return modifiers; }

    // The calls since the last Take, which empties the record.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int32_t nameStatus = 0;

private:
    static std::string Hex(uint64_t value)
    {
        // The prefix, sixteen digits and the ending zero take 19 characters, so every 64-bit value
        // fits.
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        return text;
    }
    static std::string Rows(const std::set<int>& rows)
    {
        std::string text = "{";
        // The brace already makes the size 1, so commas start at the second row. The set yields
        // rows in ascending order, and an empty one gives "{}".
        for (const int row : rows) text += (text.size() > 1 ? "," : "") + std::to_string(row);
        return text + "}";
    }
};

}  // namespace test_support
