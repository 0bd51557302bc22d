// The connect window's fields as an access spec, and the controls that
// follow the connection type: the OK button, the port placeholder and the
// encryption checkbox.
#include "ui/connect/connect_window_controller.h"

#include "ui/connection_types.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

ItemAccessSpecPtr ConnectWindowController::itemSpecIncludingPassword(bool includePassword)
{
    seedWithURLInHostname();
    return AccessSpecFromFields(fields(includePassword), includePassword).spec;
}

void ConnectWindowController::updateOKButton()
{
    const bool formsLocation = itemSpecIncludingPassword(true) != nullptr;
    mOkButton->setEnabled(formsLocation);
    if (formsLocation) {
        reportOnSheet(std::string());
        return;
    }
    // A port that is no port is said at once: a grey OK alone would not
    // tell why. A refusal already on show says what the fields lack now.
    if (currentPort() && mMessageLabel->isHidden()) return;
    const std::string refusal = AccessSpecFromFields(fields(true), true).refusal;
    if (!refusal.empty()) reportOnSheet(refusal);
}

uint16_t ConnectWindowController::defaultPort() const
{
    return DefaultPortForConnectionType(selectedConnectionType());
}

std::optional<uint16_t> ConnectWindowController::currentPort() const
{
    return PortForConnectionType(mPortTextField->text().toStdString(), selectedConnectionType());
}

void ConnectWindowController::updatePortPlaceholder()
{
    mPortTextField->setPlaceholderText(QString::number(defaultPort()));
}

void ConnectWindowController::updateEncryptionCheckbox()
{
    const std::optional<EncryptionCheckboxState> state = EncryptionCheckboxForConnectionType(selectedConnectionType());
    if (!state) return;
    mEnableEncryptionCheckbox->setEnabled(state->enabled);
    mEnableEncryptionCheckbox->setChecked(state->on);
}
