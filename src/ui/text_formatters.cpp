#include "ui/text_formatters.h"

#include "ui/code_points.h"
#include "ui/guarded_connect.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>

namespace {

std::function<void()>& Beep()
{
    static std::function<void()> beep;
    return beep;
}

}  // namespace

void SetFormatterBeep(std::function<void()> beep)
{
    Beep() = std::move(beep);
}

void FormatterBeep()
{
    if (Beep()) {
        Beep()();
    } else {
        QApplication::beep();
    }
}

// ---- Forbidden characters ----

LDLForbiddenCharactersFormatter::CharacterSet LDLForbiddenCharactersFormatter::forbiddenCharacters() const
{
    return [](char32_t) { return false; };
}

bool LDLForbiddenCharactersFormatter::hasNoForbiddenCharacters(const QString& text) const
{
    const CharacterSet forbidden = forbiddenCharacters();
    bool clean = true;
    ForEachCodePoint(text.normalized(QString::NormalizationForm_D),
                     [&](char32_t character, const QString&) { clean = clean && !forbidden(character); });
    return clean;
}

QString LDLForbiddenCharactersFormatter::stripForbiddenCharacters(const QString& text) const
{
    const CharacterSet forbidden = forbiddenCharacters();
    QString kept;
    ForEachCodePoint(text.normalized(QString::NormalizationForm_D), [&](char32_t character, const QString& units) {
        if (!forbidden(character)) kept += units;
    });
    return kept;
}

bool LDLForbiddenCharactersFormatter::isPartialStringValid(const QString& partial, QString* newEditingString) const
{
    const bool valid = hasNoForbiddenCharacters(partial);
    if (!valid && newEditingString != nullptr) *newEditingString = stripForbiddenCharacters(partial);
    return valid;
}

QValidator::State LDLForbiddenCharactersFormatter::validate(QString& input, int& position) const
{
    QString replacement;
    if (isPartialStringValid(input, &replacement)) return Acceptable;
    // The insertion point stays after what was before it.
    position = int(std::min<qsizetype>(stripForbiddenCharacters(input.left(position)).size(), replacement.size()));
    input = replacement;
    return Acceptable;
}

void LDLForbiddenCharactersFormatter::fixup(QString& input) const
{
    input = stripForbiddenCharacters(input);
}

LDLForbiddenCharactersFormatter::CharacterSet LDLPrintableASCIIFormatter::forbiddenCharacters() const
{
    return [](char32_t character) { return character < 0x20 || character > 0x7E; };
}

LDLForbiddenCharactersFormatter::CharacterSet LDLNoNewlinesFormatter::forbiddenCharacters() const
{
    return [](char32_t character) { return character == 0x0A || character == 0x0D || character == 0x85; };
}

LDLForbiddenCharactersFormatter::CharacterSet LDLAlphaNumericFormatter::forbiddenCharacters() const
{
    return [](char32_t character) {
        const bool letterOrDigit = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                                   (character >= '0' && character <= '9');
        return !letterOrDigit;
    };
}

// ---- Digits ----

LDLDigitFormatter::LDLDigitFormatter(QObject* parent) : QValidator(parent)
{
    if (auto* field = qobject_cast<QLineEdit*>(parent)) {
        mPrevious = field->text();
        GuardedConnect(field, &QLineEdit::textChanged, this, [this](const QString& text) { mPrevious = text; });
    }
}

bool LDLDigitFormatter::IsAllowed(char32_t character) const
{
    if (QChar::category(character) == QChar::Number_DecimalDigit) return true;
    if (!mAllowWhitespaceAndHyphens) return false;
    return character == '-' || character == '\t' || QChar::category(character) == QChar::Separator_Space;
}

bool LDLDigitFormatter::isPartialStringValid(const QString& partial, int proposedSelectionLocation,
                                             const QString& /*originalString*/, int originalSelectionLocation) const
{
    if (uint64_t(partial.size()) > mMaxLength) return false;
    if (proposedSelectionLocation <= originalSelectionLocation) return true;  // only deleted
    const QString inserted =
        partial.mid(originalSelectionLocation, proposedSelectionLocation - originalSelectionLocation);
    bool allowed = true;
    ForEachCodePoint(inserted, [&](char32_t character, const QString&) { allowed = allowed && IsAllowed(character); });
    return allowed;
}

QValidator::State LDLDigitFormatter::validate(QString& input, int& /*position*/) const
{
    // The edit is the stretch between what the old and new texts share at
    // their start and at their end: typing and pasting replace one stretch.
    const QString& original = mPrevious;
    const qsizetype shorter = std::min(original.size(), input.size());
    qsizetype prefix = 0;
    while (prefix < shorter && original[prefix] == input[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && original[original.size() - 1 - suffix] == input[input.size() - 1 - suffix]) {
        ++suffix;
    }
    const bool valid = isPartialStringValid(input, int(input.size() - suffix), original, int(prefix));
    if (!valid) return Invalid;
    mPrevious = input;
    return Acceptable;
}

// ---- Ports ----

QValidator::State LDLPortFormatter::validate(QString& input, int& /*position*/) const
{
    if (input.isEmpty()) return Acceptable;
    uint32_t number = 0;
    bool refused = input.size() > 5;
    for (const QChar character : input) {
        if (refused) break;
        if (character < QLatin1Char('0') || character > QLatin1Char('9')) refused = true;
        else number = number * 10 + uint32_t(character.unicode() - '0');
    }
    if (refused || number > 65535) {
        FormatterBeep();
        return Invalid;
    }
    return number == 0 ? Intermediate : Acceptable;
}

// ---- Octal permissions ----

QValidator::State ChmodValueFormatter::validate(QString& input, int& /*position*/) const
{
    if (input.isEmpty()) return Acceptable;
    if (input.size() > 3) {
        FormatterBeep();
        return Invalid;
    }
    for (const QChar character : input) {
        if ((character.unicode() & ~0x7u) != 0x30) {
            FormatterBeep();
            return Invalid;
        }
    }
    return Acceptable;
}
