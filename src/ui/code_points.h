// Walking a QString by Unicode code points, so that a character outside the
// basic plane is tested, kept or removed whole, never split between its two
// UTF-16 units.
#pragma once

#include <QString>

// visit(code point, the UTF-16 units that spell it) for each in turn; a lone
// surrogate is a code point of its own.
template <class Visit>
void ForEachCodePoint(const QString& text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(character) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        visit(character, text.mid(i, units));
        i += units - 1;
    }
}
