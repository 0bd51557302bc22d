#include "ui/prefs/check_box_preference_binding.h"

#include "types/abstract_type.h"
#include "ui/guarded_connect.h"
#include "ui/prefs/preferences_window_controller.h"

#include <QCheckBox>

CheckBoxPreferenceBinding::CheckBoxPreferenceBinding(QCheckBox* checkbox, Preference<bool>* preference,
                                                     uint32_t propertyCode)
    : mCheckbox(checkbox), mPreference(preference), mPropertyCode(propertyCode)
{
    mCheckbox->setChecked(mPreference->Get());
    Connect();
}

CheckBoxPreferenceBinding::CheckBoxPreferenceBinding(QCheckBox* checkbox, std::string typeIdentifier,
                                                     uint32_t propertyCode)
    : mCheckbox(checkbox), mTypeIdentifier(std::move(typeIdentifier)), mPropertyCode(propertyCode)
{
    mCheckbox->setChecked(LazyType(mTypeIdentifier)->GetAppendOutgoingExtension());
    Connect();
}

void CheckBoxPreferenceBinding::Connect()
{
    // Every change of state after seeding, whether a click, a key or a
    // screen reader's toggle: the box is seeded before this connection.
    mConnection = GuardedConnect(mCheckbox.data(), &QCheckBox::toggled, mCheckbox.data(), [this] { toggled(); });
}

CheckBoxPreferenceBinding::~CheckBoxPreferenceBinding()
{
    // The box may outlive its binding when the window is seeded again.
    QObject::disconnect(mConnection);
}

std::function<void()>& CheckBoxPreferenceBinding::PassiveModeChanged()
{
    static std::function<void()> reset;
    return reset;
}

void CheckBoxPreferenceBinding::toggled()
{
    if (!mCheckbox) return;
    const bool value = mCheckbox->isChecked();
    if (mPreference != nullptr) {
        StorePreference(*mPreference, value);
    } else {
        LazyType(mTypeIdentifier)->SetAppendOutgoingExtension(value);  // the type saves its settings
    }
    if (mPropertyCode == FourCharCode("pPSV") && PassiveModeChanged()) PassiveModeChanged()();
}
