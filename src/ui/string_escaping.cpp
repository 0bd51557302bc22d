#include "ui/string_escaping.h"

#include "ui/code_points.h"

QString LDL_escapedHTMLString(const QString& text)
{
    QString escaped = text;
    // The ampersand first, or the entities made below would be escaped again.
    LDL_replaceAllOccurencesOfString(escaped, "&", "&amp;");
    LDL_replaceAllOccurencesOfString(escaped, "<", "&lt;");
    LDL_replaceAllOccurencesOfString(escaped, ">", "&gt;");
    LDL_replaceAllOccurencesOfString(escaped, "\"", "&quot;");
    return escaped;
}

QString LDL_safeXMLString(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t character, const QString& units) {
        if (character == '\t' || character == '\n' || character == '\r') {
            safe += ' ';
            return;
        }
        const QChar::Category category = QChar::category(character);
        if (category != QChar::Other_Control && category != QChar::Other_Format) safe += units;
    });
    return safe;
}

uint64_t LDL_replaceAllOccurencesOfString(QString& text, const QString& target, const QString& replacement)
{
    if (target.isEmpty()) return 0;
    uint64_t replaced = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(target, from, Qt::CaseSensitive)) >= 0) {
        text.replace(from, target.size(), replacement);
        from += replacement.size();
        ++replaced;
    }
    return replaced;
}

uint64_t LDL_replaceAllOccurencesOfStringWithEscapedHTMLString(QString& text, const QString& target,
                                                               const QString& replacement)
{
    return LDL_replaceAllOccurencesOfString(text, target, LDL_escapedHTMLString(replacement));
}
