/*
 * Picks one fixed-pitch font on first use and hands out resized copies of it, judging candidates
 * by the font Qt resolves for them or by measured letter widths.
 */
#include "ui/fixed_pitch_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

namespace {

QFont ChooseFixedPitchFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (IsFixedPitch(font)) return font;
    // The hint and the flag can make Qt resolve another family, so the font is tested again.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (IsFixedPitch(font)) return font;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        QFont candidate(family);
        if (IsFixedPitch(candidate)) return candidate;
    }
    return font;  // no fixed-pitch family is installed: the closest there is
}

}  // namespace

bool IsFixedPitch(const QFont& font)
{
    if (QFontInfo(font).fixedPitch()) return true;
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W')) &&
           metrics.horizontalAdvance(QLatin1Char('.')) == metrics.horizontalAdvance(QLatin1Char('M'));
}

QFont FixedPitchFont(qreal pointSize)
{
    // Initialised once, so the walk over the installed families runs at most once.
    static const QFont chosen = ChooseFixedPitchFont();
    QFont font = chosen;
    font.setPointSizeF(pointSize);
    return font;
}
