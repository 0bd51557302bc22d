/*
 * Supplies the base formatter with a per-character test that is true for line feed, carriage
 * return and characters in Unicode's three mark categories.
 */
#include "ui/editor_picker_no_marks_formatter.h"

#include <QChar>

LDLForbiddenCharactersFormatter::CharacterSet LDLNoMarksFormatter::forbiddenCharacters() const
{
    return [](char32_t character) {
        if (character == 0x0A || character == 0x0D) return true;
        const QChar::Category category = QChar::category(char32_t(character));
        return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
               category == QChar::Mark_Enclosing;
    };
}
