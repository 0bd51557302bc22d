// One checkbox tied to one boolean setting: a program-wide preference, or
// the append-extension setting of a file type. The binding shows the
// setting when it is made and writes it on every toggle.
#pragma once

#include "prefs/preference.h"

#include <QMetaObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;

class CheckBoxPreferenceBinding {
public:
    CheckBoxPreferenceBinding(QCheckBox* checkbox, Preference<bool>* preference, uint32_t propertyCode);
    CheckBoxPreferenceBinding(QCheckBox* checkbox, std::string typeIdentifier, uint32_t propertyCode);
    ~CheckBoxPreferenceBinding();
    CheckBoxPreferenceBinding(const CheckBoxPreferenceBinding&) = delete;
    CheckBoxPreferenceBinding& operator=(const CheckBoxPreferenceBinding&) = delete;

    uint32_t propertyCode() const { return mPropertyCode; }
    // The checkbox's action: writes the box's state to the setting.
    void toggled();

    // What toggling the passive-mode box ("pPSV") also runs.
    static std::function<void()>& PassiveModeChanged();

private:
    void Connect();

    QPointer<QCheckBox> mCheckbox;
    Preference<bool>* mPreference = nullptr;
    std::string mTypeIdentifier;
    uint32_t mPropertyCode = 0;
    QMetaObject::Connection mConnection;
};

// A four-character code from its text, first character in the top byte.
inline uint32_t FourCharCodeOf(const char* text)
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}
constexpr uint32_t FourCharCode(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}
