// The failure description of a window: the sentence that names what the
// window was doing when a step failed, the first half of the error message
// the user sees ("<description> because <error>.").
#pragma once

#include <string>

struct TransferWindow;

// Sets failure_description for the state just entered; states without a
// text of their own take the command's description. The text is made from
// the record's fields as they are now, but only when it is first read. A
// local folder whose name cannot be read keeps the old description; a
// translation that cannot be filled is logged and the sentence is given
// untranslated.
void set_state_failure_description(TransferWindow* tw);
void set_failure_description(TransferWindow* tw, const std::string& text);
