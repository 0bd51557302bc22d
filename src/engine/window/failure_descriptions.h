// The failure description of a window: the sentence that names what the
// window was doing when a step failed, the first half of the error message
// the user sees ("<description> because <error>.").
#pragma once

#include <string>

struct TransferWindow;

// Sets failure_description for the state just entered; states without a
// text of their own take the command's description. A text that cannot be
// made is logged and the old description stays.
void set_state_failure_description(TransferWindow* tw);
void set_failure_description(TransferWindow* tw, const std::string& text);
