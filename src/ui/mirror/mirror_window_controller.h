// The one mirror window of a run: a left side (a local folder, tab "Local",
// or a remote location, tab "Remote"), a right side (always a location),
// the direction, whether stray items at the destination are deleted, and
// the Mirror and Save buttons. It changes nothing itself: Mirror hands the
// mirror to the engine, Save writes a mirror document.
//
// Use: the entry functions of mirror_windows.h seed it and show it; the
// drop views (mirror_setup_view.h) and the sheets set its sides.
#pragma once

#include "model/item_access_spec.h"
#include "system/file_ref.h"
#include "ui/mirror/mirror_setup_view.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;

class MirrorWindowController : public QWidget, public MirrorSetupViewDelegate {
    Q_OBJECT
public:
    MirrorWindowController();
    ~MirrorWindowController() override;

    // ---- Seeds ----
    void seedWithUpload(bool upload, bool deleteStrays);
    void seedWithAccessSpec(ItemAccessSpecConstPtr spec, bool upload, bool deleteStrays);
    void seedWithFolder(const Utilities::FileRef& folder, ItemAccessSpecConstPtr spec, bool upload,
                        bool deleteStrays);
    void seedWithLeftAccessSpec(ItemAccessSpecConstPtr left, ItemAccessSpecConstPtr right, bool leftToRight,
                                bool deleteStrays);
    // Brings the window to the front, key.
    void showWindow();

    // ---- Settings ----
    bool mirrorLeftToRight() const;
    void setMirrorLeftToRight(bool leftToRight);
    bool leftIsLocal() const;
    void setLeftIsLocal(bool local);
    bool deleteStrays() const;
    void setDeleteStrays(bool deleteStrays);
    const std::optional<Utilities::FileRef>& leftFolder() const { return mLeftFolder; }
    void setLeftFolder(const std::optional<Utilities::FileRef>& folder);
    ItemAccessSpecConstPtr leftAccessSpec() const { return mLeftAccessSpec; }
    void setLeftAccessSpec(ItemAccessSpecConstPtr spec);
    ItemAccessSpecConstPtr rightAccessSpec() const { return mRightAccessSpec; }
    void setRightAccessSpec(ItemAccessSpecConstPtr spec);

    void setupLocalTab(const Utilities::FileRef& folder);
    void setupLeftRemoteTab(ItemAccessSpecConstPtr spec);
    void setupRightRemoteTab(ItemAccessSpecConstPtr spec);
    void clearLocalTab();
    void clearLeftRemoteTab();
    void clearRightRemoteTab();

    // Mirror and Save are enabled only for a complete setup whose two sides
    // are not one folder or one inside the other.
    void updateButtons();

    // ---- Actions ----
    void leftChooseLocalFolder();
    void leftChooseRemoteLocation();
    void rightChooseRemoteLocation();
    void leftRemotePopUpChosen(QAction* item);
    void rightRemotePopUpChosen(QAction* item);
    void leftToRight();
    void rightToLeft();
    void deleteStrayItems();
    void help();
    void saveAs();
    // Gives the mirror's commands; raises OSError when the engine refuses one.
    void mirror();

    // ---- Drop views ----
    void mirrorSetupViewDidReceiveLocalItemDrag(MirrorSetupView* view, const QUrl& url) override;
    void mirrorSetupViewDidReceiveRemoteItemDrag(MirrorSetupView* view,
                                                 const Utilities::required_ptr<Shortcut>& shortcut) override;
    void localItemDragDidEnterMirrorSetupView(MirrorSetupView* view) override;
    void remoteItemDragDidEnterMirrorSetupView(MirrorSetupView* view) override;
    void dragDidExitMirrorSetupView(MirrorSetupView* view) override;

    // ---- Controls, for the tests and the screen reader's checks ----
    QTabWidget* leftTabView() const { return mLeftTabView; }
    MirrorSetupView* leftLocalView() const { return mLeftLocalView; }
    MirrorSetupView* leftRemoteView() const { return mLeftRemoteView; }
    MirrorSetupView* rightRemoteView() const { return mRightRemoteView; }
    QLineEdit* leftLocalPathTextField() const { return mLeftLocalPathTextField; }
    QLineEdit* leftRemoteHostTextField() const { return mLeftRemoteHostTextField; }
    QLineEdit* leftRemoteUserTextField() const { return mLeftRemoteUserTextField; }
    QLineEdit* leftRemotePathTextField() const { return mLeftRemotePathTextField; }
    QLabel* leftRemoteSecurityImage() const { return mLeftRemoteSecurityImage; }
    QPushButton* leftRemotePopUpButton() const { return mLeftRemotePopUpButton; }
    QLineEdit* rightRemoteHostTextField() const { return mRightRemoteHostTextField; }
    QLineEdit* rightRemoteUserTextField() const { return mRightRemoteUserTextField; }
    QLineEdit* rightRemotePathTextField() const { return mRightRemotePathTextField; }
    QLabel* rightRemoteSecurityImage() const { return mRightRemoteSecurityImage; }
    QPushButton* rightRemotePopUpButton() const { return mRightRemotePopUpButton; }
    QCheckBox* deleteStrayItemsCheckbox() const { return mDeleteStrayItemsCheckbox; }
    QRadioButton* mirrorLeftToRightButton() const { return mMirrorLeftToRightButton; }
    QRadioButton* mirrorRightToLeftButton() const { return mMirrorRightToLeftButton; }
    QPushButton* mirrorButton() const { return mMirrorButton; }
    QPushButton* saveButton() const { return mSaveButton; }

    // Fills a side's pop-up menu with the connected transfer windows.
    void populateRemotePopUpButton(QPushButton* button, bool left);
    // The folders typed into the path fields become the sides' folders.
    void takeTypedPaths();

protected:
    // Coming to the front, the window judges its sides again: a mirror run
    // meanwhile may have taught it that they are one folder.
    void changeEvent(QEvent* event) override;

private:
    void buildLeftSide();
    void buildRightSide();
    void buildDirectionAndButtons();
    void wireControls();
    void showLocation(const ItemAccessSpecConstPtr& spec, QLineEdit* host, QLineEdit* user, QLineEdit* path,
                      QLabel* lock);
    void enableTextField(QLineEdit* field);
    void disableTextField(QLineEdit* field);
    void remotePopUpChosen(QAction* item, bool left);
    bool isLeftView(MirrorSetupView* view) const { return view == mLeftLocalView || view == mLeftRemoteView; }

    std::optional<Utilities::FileRef> mLeftFolder;
    ItemAccessSpecConstPtr mLeftAccessSpec;
    ItemAccessSpecConstPtr mRightAccessSpec;
    bool mInDrag = false;
    bool mLeftWasLocalBeforeDrag = true;

    QTabWidget* mLeftTabView = nullptr;
    MirrorSetupView* mLeftLocalView = nullptr;
    MirrorSetupView* mLeftRemoteView = nullptr;
    MirrorSetupView* mRightRemoteView = nullptr;
    QLineEdit* mLeftLocalPathTextField = nullptr;
    QLineEdit* mLeftRemoteHostTextField = nullptr;
    QLineEdit* mLeftRemoteUserTextField = nullptr;
    QLineEdit* mLeftRemotePathTextField = nullptr;
    QLabel* mLeftRemoteSecurityImage = nullptr;
    QPushButton* mLeftRemotePopUpButton = nullptr;
    QLineEdit* mRightRemoteHostTextField = nullptr;
    QLineEdit* mRightRemoteUserTextField = nullptr;
    QLineEdit* mRightRemotePathTextField = nullptr;
    QLabel* mRightRemoteSecurityImage = nullptr;
    QPushButton* mRightRemotePopUpButton = nullptr;
    QCheckBox* mDeleteStrayItemsCheckbox = nullptr;
    QRadioButton* mMirrorLeftToRightButton = nullptr;
    QRadioButton* mMirrorRightToLeftButton = nullptr;
    QPushButton* mMirrorButton = nullptr;
    QPushButton* mSaveButton = nullptr;
    QPushButton* mLeftChooseFolderButton = nullptr;
    QPushButton* mLeftChooseLocationButton = nullptr;
    QPushButton* mRightChooseLocationButton = nullptr;
    QPushButton* mHelpButton = nullptr;
};
