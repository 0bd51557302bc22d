#include "ui/transfer/selection_summary.h"

SelectionSummary SummarizeRows(const CodedFFnameList& list, const std::set<int>& rows)
{
    SelectionSummary summary;
    summary.valid = true;
    int count = 0;
    CodedFFname entry;
    for (const int row : rows) {
        if (!list.Get(row, entry)) continue;
        ++count;
        summary.folder |= entry.code == FOLDER_FF_CODE;
        summary.file |= entry.code == DOC_FF_CODE;
        summary.alias |= entry.code == ALIAS_FF_CODE;
        summary.not_folder |= entry.code != FOLDER_FF_CODE;
        summary.not_file |= entry.code != DOC_FF_CODE;
    }
    summary.no_folder = !summary.folder;
    summary.no_file = !summary.file;
    summary.items = count > 0;
    summary.multiple = count >= 2;
    return summary;
}
