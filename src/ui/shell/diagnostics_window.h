// The diagnostics window: it starts a collection as it opens, shows its
// status, and offers Stop, Share (the archive shown in the file manager)
// and Save (a copy of the archive where the user chooses). Each window
// collects once; the window asks for the user's attention when the
// collection ends.
#pragma once

#include "ui/shell/diagnostics.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

class DiagnosticsWindowController : public QWidget {
public:
    explicit DiagnosticsWindowController(std::shared_ptr<Diagnostics> diagnostics = Diagnostics::Create());
    ~DiagnosticsWindowController() override;

    // The one open window, or null.
    static DiagnosticsWindowController* Current();

    const std::shared_ptr<Diagnostics>& representedObject() const { return mDiagnostics; }

    void stopCollectingDiagnostics();
    void shareDiagnostics();
    void saveDiagnostics();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Update();

    std::shared_ptr<Diagnostics> mDiagnostics;
    QLabel* mStatus = nullptr;
    QProgressBar* mProgress = nullptr;
    QPushButton* mStop = nullptr;
    QPushButton* mShare = nullptr;
    QPushButton* mSave = nullptr;
};

// Brings the open diagnostics window forward, or opens a new one (which
// starts its collection).
void ShowDiagnosticsWindow();
