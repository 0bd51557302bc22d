// The window of one transfer-window record: the file table over the
// record's listing, the toolbar, the status lines with the progress bar,
// the item-count and "As of" lines, the search bar and the menu bar. It
// turns the user's actions into engine commands and carries the engine's
// changes to the listing into the table. The record and the window find
// each other both ways: the record's annex holds the window, the window
// holds the record until it closes.
#pragma once

#include "ui/transfer/listing_order.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

class FileListModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTableView;
class QToolButton;
class QWidget;
struct TransferWindow;

class TransferWindowController final : public QMainWindow {
    Q_OBJECT
public:
    explicit TransferWindowController(TransferWindow* tw);
    ~TransferWindowController() override;

    TransferWindow* Record() const { return mTw; }
    uint32_t WindowID() const { return mWindowID; }
    FileListModel& Model() const { return *mModel; }
    QTableView& Table() const { return *mTable; }

    // ---- What the engine's glue tells the window ----
    void ReloadTable();
    // The file types changed: the listing's kind texts are looked up again
    // and the table shows them.
    void RecomputeKinds();
    // Entries arrived at (or left) these coded indexes of the listing.
    void EntriesInserted(const std::set<int>& codedIndexes);
    void EntriesRemoved(const std::set<int>& codedIndexes);
    void SelectCodedIndexes(const std::set<int>& codedIndexes, bool extend);
    void DeselectCodedIndexes(const std::set<int>& codedIndexes);
    void ScrollCodedIndexToVisible(int codedIndex);
    // Coded indexes of the selected rows, ascending, as of the last change
    // of the table's selection (the listing may have changed since).
    std::set<int> SelectedCodedIndexes() const { return mSelectedCodedIndexes; }
    int ShownItemCount() const;
    int SelectedItemCount() const;
    void UpdateItemCountText();
    void SetAsOfText(const std::string& text);  // empty hides the line
    void UpdateButtons();
    // The lock that shows how the connection is secured.
    QLabel& SecurityIcon() const { return *mSecurity; }
    // The two status lines and the progress bar, which the window's
    // transfer-status display writes.
    QLabel* StatusLine() const { return mStatus1; }
    QLabel* ProgressLine() const { return mStatus2; }
    QProgressBar* ProgressBar() const { return mProgress; }
    // The window's record is gone: every later call does nothing.
    void DetachRecord();

    // ---- The user's actions (the action table's handlers) ----
    bool AcceptsUserCommand() const;  // the busy gate
    void Get();
    void GetOther();
    void Put();
    void GoToParent();
    void Refresh();
    void Stop();
    void DoubleClick(bool newWindow);
    void GoToFolder();
    void NewFolder();
    void ShowSearchBar();
    void HideSearchBar();
    void TabToNextItem(bool backward);
    // The contextual menu, filled for a click on the table's row (-1: below
    // the rows).
    QMenu* PopulateContextualMenuForRow(int row);
    QMenu* RecentFoldersMenu() const { return mRecentMenu; }
    QMenu* PathMenu() const { return mPathMenu; }
    void UpdateRecentFoldersMenu();
    void UpdatePathMenu();
    void SortByColumn(ListingColumn column);

    // The web-address button shows the icon of the program that opens web
    // addresses, when there is one.
    void SetWebViewToolbarItemImage();
    // The same for every transfer window (the application became active:
    // the default browser may have changed).
    static void RefreshToolbars();

    // Asks whether to close a busy window; the answer gets true for Close.
    void ShowBusyWindowWarning(std::function<void(bool close)> answer);
    // Closes without asking (the engine and the busy question's Close).
    void CloseWithoutAsking();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The refresh button's hover image.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildActions();
    void BuildTable();
    void BuildStatusArea(QWidget* parent);
    void SelectionChanged();
    void RestoreSelection(const std::set<int>& codedIndexes);
    void ApplySortIndicator();
    void SetRefreshImage(const char* name);
    // The record's window is no longer this one for the engine's
    // notifications, unless the record, reused, belongs to another by now.
    void UnregisterAsRecordWindow();

    TransferWindow* mTw;
    uint32_t mWindowID;
    FileListModel* mModel = nullptr;
    QTableView* mTable = nullptr;
    QLabel* mItemCount = nullptr;
    QLabel* mAsOf = nullptr;
    QLabel* mStatus1 = nullptr;
    QLabel* mStatus2 = nullptr;
    QLabel* mSecurity = nullptr;
    QProgressBar* mProgress = nullptr;
    QWidget* mSearchBar = nullptr;
    QLineEdit* mSearchField = nullptr;
    QToolButton* mModeButton = nullptr;
    QToolButton* mFormatButton = nullptr;
    QToolButton* mRecentButton = nullptr;
    QToolButton* mPathButton = nullptr;
    QMenu* mRecentMenu = nullptr;
    QMenu* mPathMenu = nullptr;
    QMenu* mContextMenu = nullptr;
    QAction* mRefreshAction = nullptr;  // the toolbar's refresh button
    std::set<int> mSelectedCodedIndexes;
    bool mClosingAllowed = false;
    bool mUpdatingSelection = false;
};

// The controller of a window, or none.
TransferWindowController* ControllerOf(TransferWindow* tw);
