// Validators that keep unwanted characters out of text fields while the
// user types or pastes:
// - LDLForbiddenCharactersFormatter and its three kinds (printable ASCII,
//   no line breaks, letters and digits) strip what is forbidden from the
//   text's canonical decomposition (NFD), so a precomposed letter whose
//   accent is forbidden keeps its base letter;
// - LDLDigitFormatter takes decimal digits only (any script's), perhaps
//   with blanks and hyphens, up to a length; only what was typed or pasted
//   is tested, never what was already in the field;
// - ChmodValueFormatter takes at most three octal digits, with a beep for
//   every refusal;
// - LDLPortFormatter takes the ASCII digits of a number up to 65535 (a
//   lone 0 only on the way to a port), with a beep for every refusal.
//
// Use: field->setValidator(new LDLNoNewlinesFormatter(field)). A digit
// formatter given its field as parent follows the field's text (needed to
// tell what an edit inserted).
#pragma once

#include <QString>
#include <QValidator>

#include <cstdint>
#include <functional>

// What sounds the refusal of a keystroke: QApplication::beep unless a test
// puts a counter in its place (an empty function restores the beep).
void SetFormatterBeep(std::function<void()> beep);
void FormatterBeep();

class LDLForbiddenCharactersFormatter : public QValidator {
public:
    using CharacterSet = std::function<bool(char32_t)>;

    using QValidator::QValidator;

    // The characters this formatter strips; none here.
    virtual CharacterSet forbiddenCharacters() const;

    bool hasNoForbiddenCharacters(const QString& text) const;
    // The canonical decomposition without its forbidden characters.
    QString stripForbiddenCharacters(const QString& text) const;
    // Text to show for a value and the value of a text: both stripped.
    QString stringForObjectValue(const QString& value) const { return stripForbiddenCharacters(value); }
    QString objectValueForString(const QString& text) const { return stripForbiddenCharacters(text); }
    // True when the partial text may stand; otherwise *newEditingString
    // (when asked for) is the text the field takes instead.
    bool isPartialStringValid(const QString& partial, QString* newEditingString) const;

    // A text with forbidden characters is replaced by its stripped form.
    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};

// Every character outside U+0020 to U+007E.
class LDLPrintableASCIIFormatter : public LDLForbiddenCharactersFormatter {
public:
    using LDLForbiddenCharactersFormatter::LDLForbiddenCharactersFormatter;
    CharacterSet forbiddenCharacters() const override;
};

// Line feed, carriage return and next line (U+0085).
class LDLNoNewlinesFormatter : public LDLForbiddenCharactersFormatter {
public:
    using LDLForbiddenCharactersFormatter::LDLForbiddenCharactersFormatter;
    CharacterSet forbiddenCharacters() const override;
};

// Everything but the ASCII letters and digits.
class LDLAlphaNumericFormatter : public LDLForbiddenCharactersFormatter {
public:
    using LDLForbiddenCharactersFormatter::LDLForbiddenCharactersFormatter;
    CharacterSet forbiddenCharacters() const override;
};

class LDLDigitFormatter : public QValidator {
public:
    explicit LDLDigitFormatter(QObject* parent = nullptr);

    void setAllowWhitespaceAndHyphens(bool allow) { mAllowWhitespaceAndHyphens = allow; }
    void setMaxLength(uint32_t maxLength) { mMaxLength = maxLength; }

    QString stringForObjectValue(const QString& value) const { return value; }
    QString objectValueForString(const QString& text) const { return text; }

    // The edit that turned originalString, with its selection starting at
    // originalSelectionLocation, into partial with the insertion point at
    // proposedSelectionLocation: refused when partial is longer than the
    // maximum (in UTF-16 units) or the inserted text holds a character
    // outside the allowed set.
    bool isPartialStringValid(const QString& partial, int proposedSelectionLocation, const QString& originalString,
                              int originalSelectionLocation) const;

    State validate(QString& input, int& position) const override;

private:
    bool IsAllowed(char32_t character) const;

    bool mAllowWhitespaceAndHyphens = false;
    uint32_t mMaxLength = 2147483647;
    // The field's text before the edit being validated.
    mutable QString mPrevious;
};

class ChmodValueFormatter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

class LDLPortFormatter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};
