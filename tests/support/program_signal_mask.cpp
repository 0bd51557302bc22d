// Compiled into the test programs whose tests start child processes: before
// main, as the program does before any thread exists, the quit signals are
// blocked (the program's own function), so that each child starts from the
// signal mask it would have in the program. A child that kept that mask
// could not be ended by SIGTERM.
#include "app/quit_signals.h"

namespace {

[[maybe_unused]] const bool kQuitSignalsBlocked = (app::BlockQuitSignals(), true);

}  // namespace
