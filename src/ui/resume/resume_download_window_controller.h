// The Resume Download window: the interrupted downloads that can be
// continued, with the file's name, what is left and the total size. The
// user resumes the selected one (Resume), or removes records from the list
// (Delete); removing only hides a record, its partial file stays and can
// still be resumed by opening it. One window for the whole run, made on
// first use.
#pragma once

#include "transfer/resume_records.h"

#include <QMainWindow>

#include <vector>

class QAction;
class QPushButton;
class QTableView;
class ResumeDownloadTableModel;

class ResumeDownloadWindowController final : public QMainWindow {
    Q_OBJECT
public:
    // The one instance, made (with its window, not shown) on first use.
    static ResumeDownloadWindowController& sharedResumeDownloadWindowController();

    // Reads every row again; the selection stays on the selected records
    // that can still be selected.
    void reload();
    void updateResumeButton();

    // Hides the selected records, from the last row to the first.
    void deleteSelected();
    // Resumes the selected record (the first selected row).
    void resume();
    void help();

    QTableView* tableView() const { return mTable; }
    QPushButton* resumeButton() const { return mResumeButton; }
    ResumeDownloadTableModel* model() const { return mModel; }

protected:
    // Shown with nothing selected, the first row that can be resumed is
    // selected and the list takes the keys, so Return resumes it.
    void showEvent(QShowEvent* event) override;

private:
    explicit ResumeDownloadWindowController(QWidget* parent = nullptr);
    void buildTable();
    void buildButtons();
    void buildActions();
    void wireSignals();
    void selectionChanged();

    ResumeDownloadTableModel* mModel = nullptr;
    QTableView* mTable = nullptr;
    QPushButton* mResumeButton = nullptr;
    QPushButton* mHelpButton = nullptr;
    QAction* mDeleteAction = nullptr;
    QAction* mResumeAction = nullptr;
    // The records of the selected rows, as they were when it last changed.
    std::vector<RestartInfoPtr> mSelectedRecords;
};
