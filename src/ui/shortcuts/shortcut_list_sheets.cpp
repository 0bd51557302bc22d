/*
 * Routes a question to a list window's text sheet; the returned bool tells only that a window
 * existed, the text itself arrives through `answer`.
 */
#include "ui/shortcuts/shortcut_list_sheets.h"

#include "ui/shortcuts/bookmark_window.h"
#include "ui/transfer/sheets.h"

bool AskTextSheetOnList(BookmarkWindow* window, const std::string& prompt,
                        std::function<void(const std::string&)> answer)
{
    QWidget* list = BookmarkWindow::GetWindow(window);
    if (list == nullptr) return false;
    ShowEnterLongNameSheet(list, prompt, std::string(), 0, 0, std::string(), std::move(answer), nullptr);
    return true;
}
