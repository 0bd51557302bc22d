// A validator kept with the editor picker for text fields that take plain
// names: it strips combining marks (Unicode's non-spacing, spacing and
// enclosing marks) and line breaks (carriage return, line feed) from the
// canonically decomposed text, so a letter with an accent keeps only its
// base letter. No field of the program uses it yet.
#pragma once

#include "ui/text_formatters.h"

class LDLNoMarksFormatter : public LDLForbiddenCharactersFormatter {
public:
    using LDLForbiddenCharactersFormatter::LDLForbiddenCharactersFormatter;
    CharacterSet forbiddenCharacters() const override;
};
