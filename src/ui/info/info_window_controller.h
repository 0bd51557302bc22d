// The Get Info window: what is known of one or more remote items selected
// in a transfer window, in four collapsing sections (General, Name,
// Ownership with the Unix permissions, Transfer options of the file's
// type). Renames and permission changes go to the server through the
// engine only when the user presses Apply; Calculate asks the server for
// the contents of the selected folders. Any number of these windows may be
// open, each for its own selection; they are found again by serial number
// (info_windows.h).
//
// Use: made and seeded by ShowInfoWindow; seedWithSelf after the stored
// items or the file-type settings changed.
#pragma once

#include "model/item_access_spec.h"
#include "system/application_ref.h"
#include "ui/info/info_counts.h"
#include "ui/info/observable_flag.h"
#include "ui/info/permissions_text.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class CollapsingView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
struct TransferWindow;

class InfoWindowController : public QWidget {
    Q_OBJECT
public:
    // Takes the next serial number and the sections' remembered states.
    explicit InfoWindowController(QWidget* parent = nullptr);
    ~InfoWindowController() override;

    // The open controllers: a controller joins when first shown and leaves
    // when its window closes.
    static std::set<InfoWindowController*>& controllers();

    // `special` holds, per item, the set-id and sticky bits its listing
    // showed (07000), which a permission change sends on unchanged; it may
    // be empty.
    void seedWithHome(ItemAccessSpecConstPtr home, ItemAccessSpecConstPtr parent,
                      ItemAccessSpecConstPtr parentRelative, const std::vector<ItemAccessSpecPtr>& items,
                      const std::vector<ItemAccessSpecPtr>& itemsRelative, const InfoItemCount& selectionCount,
                      std::optional<uint64_t> totalSize, const InfoItemCount& totalCount,
                      const std::vector<uint16_t>& special = {});
    void seedWithSelf();

    uint32_t serialNumber() const { return mSerialNumber; }
    const ItemAccessSpecConstPtr& parentSpec() const { return mParent; }
    const std::vector<ItemAccessSpecPtr>& items() const { return mItems; }
    int curCommand() const { return mCurCommand; }
    bool isBusy() const { return mBusyTransferWindowSerial.has_value(); }

    // The observable properties the layout follows.
    ObservableFlag generalSectionVisible{true, this};
    ObservableFlag calculateSizeSubsectionVisible{false, this};
    ObservableFlag dateModifiedSubsectionVisible{false, this};
    ObservableFlag nameSectionPresent{false, this};
    ObservableFlag nameSectionVisible{true, this};
    ObservableFlag ownershipSectionPresent{false, this};
    ObservableFlag ownershipSectionVisible{false, this};
    ObservableFlag applyButtonEnabled{false, this};
    ObservableFlag applyButtonVisible{false, this};
    ObservableFlag transferOptionsSectionPresent{false, this};
    ObservableFlag transferOptionsSectionVisible{false, this};
    ObservableFlag editWithSubsectionVisible{false, this};

    // ---- Permissions ----
    void seedPermissions(PermissionsPair permissions);
    PermissionsPair currentPermissions() const;
    int permissionsStyle() const { return mPermissionsStyle; }
    void updatePermissionsString();
    void updateForUnixPermissionsChange();
    bool unixPermissionsAreValid() const;
    // The control beside the text; backwards with the Option (Alt) key.
    void changeUnixPermissionStyle(bool backwards);
    bool canApplyName() const;
    bool shouldApplyName() const;
    bool canApplyPermissions() const;
    bool shouldApplyPermissions() const;
    void updateApplyButton();

    // ---- Commands ----
    void applyChanges();
    void getFullInfo();
    void applyNameComplete(ItemAccessSpecConstPtr parent, ItemAccessSpecConstPtr parentRelative,
                           const std::vector<ItemAccessSpecPtr>& items,
                           const std::vector<ItemAccessSpecPtr>& itemsRelative);
    void applyNameError();
    void applyPermissionsComplete(const std::vector<ItemAccessSpecPtr>& items,
                                  const std::vector<ItemAccessSpecPtr>& itemsRelative,
                                  const std::vector<uint16_t>& special);
    void applyPermissionsError();
    void getFullInfoComplete(TransferWindow* tw);
    void getFullInfoError();

    // ---- Transfer options ----
    void seedOpenWithMenu();
    void seedEditWithMenu();
    void transferModeChosen();
    void afterTransferActionChosen();
    void changeOpenWithApplication(const Utilities::ApplicationRef& application);
    void changeEditWithApplication(const Utilities::ApplicationRef& application);
    void openWithOtherChosen();
    void editWithOtherChosen();
    // The chooser's message for the first item's extension.
    std::string chooseApplicationPrompt() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Section {
        QToolButton* disclosure = nullptr;
        CollapsingView* view = nullptr;
        QWidget* frame = nullptr;
    };

    void buildWindow();
    void buildHeader(QVBoxLayout* layout);
    Section buildSection(QVBoxLayout* layout, const char* name, const QString& title, QWidget* content,
                         ObservableFlag& visible, ObservableFlag* present);
    QWidget* buildGeneralSection();
    QWidget* buildNameSection();
    QWidget* buildOwnershipSection();
    QWidget* buildTransferSection();
    QWidget* buildApplySection();
    void wireControls();
    void rememberSection(ObservableFlag& visible, bool (*store)(bool));

    void seedOneItem();
    void seedSeveralItems();
    void seedSelectionCount(const InfoItemCount& selection, std::optional<uint64_t> size, const InfoItemCount& total);
    void seedNoCalculateSelectionCount(const InfoItemCount& selection, std::optional<uint64_t> size,
                                       const InfoItemCount& total);
    void showSizeText(const InfoItemCount& selection, uint64_t size, const InfoItemCount& total);
    void seedTransferOptions();
    void setDocumentIcon(const QIcon& icon);
    void updateLayouts();

    void applyName();
    void applyPermissions(PermissionsPair permissions);
    void setBusy(TransferWindow* tw, int command);
    void setIdle();
    void startDocumentDrag();

    // The state the window shows, as last seeded.
    std::optional<uint32_t> mBusyTransferWindowSerial;
    std::vector<ItemAccessSpecPtr> mItems;
    std::optional<PermissionsPair> mPermissions;
    RemoteItemSpecConstPtr mItem;
    std::optional<Utilities::ApplicationRef> mSelectedEditor;
    ItemAccessSpecConstPtr mHome;
    ItemAccessSpecConstPtr mParent;
    ItemAccessSpecConstPtr mParentRelative;
    std::vector<ItemAccessSpecPtr> mItemsRelative;
    std::vector<uint16_t> mSpecialBits;
    std::optional<uint64_t> mTotalSize;
    InfoItemCount mTotalCount;
    InfoItemCount mSelectionCount;
    uint32_t mSerialNumber = 0;
    int mPermissionsStyle = permissionsStyle_Octal;
    int mCurCommand = 0;
    // Set once the engine has started the command (it may wait in a queue
    // before): only a started command is stopped when the window closes.
    std::shared_ptr<bool> mCommandStarted;
    // The set-id and sticky bits being edited (07000) and which of them
    // are known: the part of the edited permissions that no box holds.
    PermissionsPair mSpecialPermissions;
    // While the boxes are seeded, their changes are not the user's.
    bool mSeedingPermissions = false;

    // Controls.
    Section mGeneral, mName, mOwnership, mTransfer;
    QLabel* mHeaderIcon = nullptr;
    QLabel* iconImageView = nullptr;
    QLineEdit* nameStaticTextField = nullptr;
    QLineEdit* kindTextField = nullptr;
    QLineEdit* sizeTextField = nullptr;
    QLineEdit* modifiedTextField = nullptr;
    QLineEdit* locationTextField = nullptr;
    QLineEdit* nameTextField = nullptr;
    QLineEdit* ownerTextField = nullptr;
    QLineEdit* groupTextField = nullptr;
    QLineEdit* unixEquivalentTextField = nullptr;
    QToolButton* permissionStyleButton = nullptr;
    QCheckBox* mCheckboxes[9] = {};
    QProgressBar* calculateProgressIndicator = nullptr;
    QProgressBar* applyProgressIndicator = nullptr;
    QComboBox* getFilesAsPopUpButton = nullptr;
    QRadioButton* saveFileRadioButton = nullptr;
    QRadioButton* saveAndOpenFileRadioButton = nullptr;
    QRadioButton* editFileRadioButton = nullptr;
    QPushButton* openFilesWithPopUpMenu = nullptr;
    QPushButton* editFilesWithPopUpMenu = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* calculateButton = nullptr;
    CollapsingView* calculateSubsectionView = nullptr;
    CollapsingView* modifiedSubsectionView = nullptr;
    CollapsingView* editWithSubsectionView = nullptr;
    CollapsingView* applySectionView = nullptr;
};
