/*
 * Presents a window's file list as a table of four columns and leaves out the entries that fail
 * the search filter. An entry has a coded index, its 0-based place in the listing, and a row, its
 * place among the shown entries; mHidden, the sorted coded indexes of the hidden ones, links the
 * two. The engine's list counts from 1, hence the + 1 in calls to it. After the listing changes,
 * the index methods and Reload bring mHidden into line and reset the model, so that views read it
 * again.
 */
#include "ui/transfer/file_list_model.h"

#include "core/exception_logging.h"
#include "engine/window/transfer_window.h"
#include "model/coded_item.h"
#include "system/icon.h"
#include "system/number_text.h"
#include "ui/icon.h"

#include <QDateTime>
#include <QIcon>
#include <QLocale>

#include <algorithm>
#include <cctype>

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kMacEpochOffset = 2082844800;

QString SizeText(const CodedFFname& entry)
{
    // A document of 0 bytes still shows a size; only a negative size or another entry code gives
    // the dash.
    if (entry.code != DOC_FF_CODE || entry.size < 0) return QStringLiteral("-");
    return QString::fromStdString(shortFriendlyByteCount(uint64_t(entry.size)));
}

QString DateText(const CodedFFname& entry)
{
    if (entry.ldate == 0) return {};
    // An ldate of 2082931200 lies 86400 seconds past the offset and so falls on 2 January 1970 in
    // UTC. An ldate of 0 means no date and was handled above.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(entry.ldate - kMacEpochOffset);
    return QLocale().toString(date, QLocale::ShortFormat);
}

// The cache key of an icon value: what QIconFromIcon draws it from.
std::string IconKey(const Utilities::Icon& icon)
{
    // The prefix keeps a program image and a theme icon of the same name apart.
    std::string key = icon.IsProgramImage() ? "image:" : "theme:";
    key += icon.Name();
    for (const std::string& fallback : icon.FallbackNames()) key += '\n' + fallback;
    key += "\nbadge:" + icon.BadgeName();
    return key;
}

}  // namespace

FileListModel::FileListModel(TransferWindow* tw, QObject* parent)
    : QAbstractTableModel(parent), mTw(tw), mOrder(SavedListingOrder())
{
    // The listing keeps the window's order as entries arrive.
    if (mTw != nullptr && mTw->file_list) mTw->file_list->SetSortDescriptors(DescriptorsForOrder(mOrder));
}

void FileListModel::DetachRecord()
{
    beginResetModel();
    mTw = nullptr;
    // Without a window EntryCount() is 0, so leftover hidden indexes would make rowCount negative.
    mHidden.clear();
    endResetModel();
}

int FileListModel::EntryCount() const
{
    return mTw != nullptr && mTw->file_list ? mTw->file_list->Count() : 0;
}

QIcon FileListModel::EntryIcon(const CodedItem& item) const
{
    const std::shared_ptr<const Utilities::Icon> icon = item.GetIcon();
    if (!icon) return {};
    // A listing holds many entries of few types: each icon is drawn once.
    const std::string key = IconKey(*icon);
    const auto found = mIcons.find(key);
    if (found != mIcons.end()) return found->second;
    QIcon drawn;
    try {
        drawn = Utilities::QIconFromIcon(*icon);
    } catch (...) {
        LogCurrentException();
    }
    // A failed drawing is kept too, as an empty icon, so it is logged once for its key and not at
    // every request.
    return mIcons.emplace(key, drawn).first->second;
}

bool FileListModel::EntryAt(int coded, CodedFFname& entry) const
{
    return mTw != nullptr && mTw->file_list && mTw->file_list->Get(coded + 1, entry);
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return EntryCount() - int(mHidden.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    CodedFFname entry;
    // A successful EntryAt also shows that mTw and its list exist, which the lines below rely on.
    if (!index.isValid() || !EntryAt(CodedIndexForRow(index.row()), entry)) return {};
    const CodedItemPtr item = mTw->file_list->ItemAt(CodedIndexForRow(index.row()) + 1);
    const auto column = ListingColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        switch (column) {
        case ListingColumn::Name: return QString::fromStdString(item->GetName());
        case ListingColumn::Kind: return QString::fromStdString(item->GetKind());
        case ListingColumn::Size: return SizeText(entry);
        case ListingColumn::Date: return DateText(entry);
        }
        break;
    case Qt::DecorationRole:
        if (column == ListingColumn::Name) return EntryIcon(*item);
        break;
    case kDateRole:
        if (column == ListingColumn::Date && entry.ldate != 0)
            return QDateTime::fromSecsSinceEpoch(entry.ldate - kMacEpochOffset);
        break;
    case Qt::TextAlignmentRole:
        if (column == ListingColumn::Size) return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default: break;
    }
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid()) flags |= Qt::ItemIsDragEnabled;
    if (index.isValid() && ListingColumn(index.column()) == ListingColumn::Name && onRename) flags |= Qt::ItemIsEditable;
    return flags;
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !onRename) return false;
    const int coded = CodedIndexForRow(index.row());
    onRename(coded, value.toString().toStdString());
    // The old name stays until the server has renamed the entry.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return false;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 3) return {};
    static const char* const kTitles[] = {QT_TR_NOOP("Name"), QT_TR_NOOP("Kind"), QT_TR_NOOP("Size"),
                                          QT_TR_NOOP("Date")};
    return tr(kTitles[section]);
}

int FileListModel::RowForCodedIndex(int coded) const
{
    // The row is the coded index less the hidden entries before it: with 1 and 2 hidden, entry 3
    // is in row 3 - 2 = 1.
    return coded - int(std::lower_bound(mHidden.begin(), mHidden.end(), coded) - mHidden.begin());
}

bool FileListModel::IsHidden(int coded) const { return std::binary_search(mHidden.begin(), mHidden.end(), coded); }

int FileListModel::CodedIndexForRow(int row, int hint) const
{
    if (mHidden.empty()) return row;
    int low = hint, high = EntryCount();
    // Rows never fall as the coded index grows, so halving finds the last index whose row is not
    // past the wanted one. With 6 entries, 1 and 2 hidden, and row 1 wanted: middle 3 has row 1,
    // so low becomes 3; middle 4 has row 2, so high becomes 4, and 3 is the answer.
    while (high - low >= 2) {
        const int middle = low + (high - low) / 2;
        if (RowForCodedIndex(middle) <= row) {
            low = middle;
        } else {
            high = middle;
        }
    }
    // A hidden entry shares its row with the next shown entry.
    while (low < EntryCount() && IsHidden(low)) ++low;
    return low;
}

std::set<int> FileListModel::CodedIndexesForRows(const std::set<int>& rows) const
{
    std::set<int> indexes;
    int hint = 0;
    for (const int row : rows) {
        // The set yields rows in rising order, so the previous answer is a valid lower bound for
        // the next search.
        hint = CodedIndexForRow(row, hint);
        indexes.insert(hint);
    }
    return indexes;
}

bool FileListModel::ShouldHide(int coded) const
{
    if (!mFilter) return false;
    return mTw == nullptr || !mTw->file_list || !mTw->file_list->MatchesSearchFilter(coded + 1, *mFilter);
}

void FileListModel::InsertedCodedIndexes(const std::set<int>& indexes)
{
    // The indexes are places in the listing after the insertion, so they are taken in rising
    // order, each shift building on the ones before. With 2 and 5 hidden, inserting at 2 gives 3
    // and 6.
    for (const int inserted : indexes) {
        for (auto at = std::lower_bound(mHidden.begin(), mHidden.end(), inserted); at != mHidden.end(); ++at) ++*at;
    }
    Refilter(indexes);
}

void FileListModel::RemovedCodedIndexes(const std::set<int>& indexes)
{
    // These are places before the removal, so the highest goes first and the lower ones stay
    // valid. With 2 and 5 hidden and 2 and 4 removed, 5 drops to 4, then 2 is erased and 4 drops
    // to 3.
    for (auto removed = indexes.rbegin(); removed != indexes.rend(); ++removed) {
        auto at = std::lower_bound(mHidden.begin(), mHidden.end(), *removed);
        if (at != mHidden.end() && *at == *removed) at = mHidden.erase(at);
        for (; at != mHidden.end(); ++at) --*at;
    }
    Reload();
}

void FileListModel::Reload()
{
    beginResetModel();
    // Indexes past the end can remain when the engine replaced the listing.
    const int count = EntryCount();
    mHidden.erase(std::lower_bound(mHidden.begin(), mHidden.end(), count), mHidden.end());
    endResetModel();
}

void FileListModel::Refilter(const std::set<int>& indexes)
{
    std::vector<int> hidden;
    hidden.reserve(mHidden.size() + indexes.size());
    // The given entries leave the hidden list first and return only if they fail the filter, so
    // none is listed twice. Merging two sorted lists keeps the order that the binary searches
    // need.
    std::set_difference(mHidden.begin(), mHidden.end(), indexes.begin(), indexes.end(), std::back_inserter(hidden));
    std::vector<int> newlyHidden;
    for (const int index : indexes)
        if (ShouldHide(index)) newlyHidden.push_back(index);
    std::vector<int> merged;
    merged.reserve(hidden.size() + newlyHidden.size());
    std::merge(hidden.begin(), hidden.end(), newlyHidden.begin(), newlyHidden.end(), std::back_inserter(merged));
    beginResetModel();
    mHidden = std::move(merged);
    endResetModel();
}

void FileListModel::UpdateFilter()
{
    std::vector<int> hidden;
    if (mFilter && !mFilter->empty()) {
        const int count = EntryCount();
        // mTw needs no check in this loop: without a window the count is 0 and the body does not
        // run.
        for (int coded = 0; coded < count; ++coded) {
            if (!mTw->file_list->MatchesSearchFilter(coded + 1, *mFilter)) hidden.push_back(coded);
        }
    }
    beginResetModel();
    mHidden = std::move(hidden);
    endResetModel();
}

void FileListModel::SetFilter(std::optional<std::string> filter)
{
    mFilter = std::move(filter);
    UpdateFilter();
}

void FileListModel::SetOrder(const ListingOrder& order)
{
    mOrder = order;
    if (mTw != nullptr && mTw->file_list) mTw->file_list->SetSortDescriptors(DescriptorsForOrder(mOrder));
    // Sorting moves entries to other coded indexes, so mHidden is rebuilt in full. The reset
    // happens without a filter too, which makes views show the new order.
    UpdateFilter();
}
