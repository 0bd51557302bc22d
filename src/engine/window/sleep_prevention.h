// A working window refuses idle sleep; when no window works the system may
// sleep again. Each window registers once per slot lifetime, the first
// time it changes between working and not; the program holds the system's
// idle lock while any registered window prevents sleep.
#pragma once

#include "platform/idle_inhibitor.h"

#include <memory>

struct TransferWindow;

// After a change between a working and a non-working state.
void update_sleep_prevention(TransferWindow* tw, bool working);
// When the window closes: its registration ends. Never throws, so the rest
// of the window's clean-up always runs.
void remove_power_registration(TransferWindow* tw) noexcept;

// The lock the program takes; the default asks the login manager. nullptr
// restores the default.
void InstallIdleInhibitor(std::unique_ptr<platform::IdleInhibitor> inhibitor);
