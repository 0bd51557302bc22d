/*
 * Keeps a window's folder history and uses it to select the folder just left after going up. The
 * history is a deque in the window's annex with the newest folder in front; a window without an
 * annex behaves as if its history were empty.
 */
#include "engine/browse/navigation.h"

#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"

namespace {

std::deque<std::string>* History(TransferWindow* tw)
{
    return tw->mAnnex ? &tw->mAnnex->folder_history : nullptr;
}

// Turns "/a/b//" into "/a/b" but keeps a lone "/", which would otherwise become an empty path.
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

void history_push(TransferWindow* tw, const std::string& path)
{
    auto* history = History(tw);
    if (history == nullptr || (!history->empty() && history->front() == path)) return;
    history->push_front(path);
}

bool history_has_entries(TransferWindow* tw)
{
    auto* history = History(tw);
    return history != nullptr && !history->empty();
}

std::string history_current(TransferWindow* tw)
{
    return history_has_entries(tw) ? History(tw)->front() : std::string();
}

void history_pop(TransferWindow* tw)
{
    if (history_has_entries(tw)) History(tw)->pop_front();
}

// From /a/b, /a, / this returns "/a" and leaves "/". With a single entry it returns an empty text
// and the history ends up empty.
std::string history_go_back(TransferWindow* tw)
{
    history_pop(tw);
    std::string previous = history_current(tw);
    history_pop(tw);
    return previous;
}

std::string history_peek_previous(TransferWindow* tw)
{
    return history_can_go_back(tw) ? (*History(tw))[1] : std::string();
}

bool history_can_go_back(TransferWindow* tw)
{
    auto* history = History(tw);
    return history != nullptr && history->size() >= 2;
}

void select_folder_just_left(TransferWindow* tw)
{
    if (!GetTransferWindowGlue().ServerUsesUnixPaths(tw)) return;
    const std::string left = WithoutTrailingSlashes(history_current(tw));
    const size_t slash = left.rfind('/');
    if (left.empty() || left == "/" || slash == std::string::npos) return;
    // For "/pub/docs" the parent is "/pub" and "docs" gets selected; for "/pub" the slash is at 0
    // and the parent is "/". The front entry must still be the folder left, so this has to run
    // before the new folder is pushed.
    const std::string parent = slash == 0 ? "/" : left.substr(0, slash);
    if (!PathsEqualExpanded(tw, parent, tw->work_dir)) return;
    GetTransferWindowGlue().SelectListingEntryNamed(tw, left.substr(slash + 1));
}
