// The engine's questions shown as sheets on a shortcut list window, for
// commands that started there and have no transfer window yet.
#pragma once

#include <functional>
#include <string>

struct BookmarkWindow;

// A one-line text sheet, window-modal on the list's window; OK calls
// `answer` with the text. False when the list has no window to hold it.
bool AskTextSheetOnList(BookmarkWindow* window, const std::string& prompt,
                        std::function<void(const std::string&)> answer);
