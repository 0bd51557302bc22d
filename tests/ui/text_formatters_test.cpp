/*
 * Runs the field formatters in two ways: called directly, and installed as validators on a
 * QLineEdit that is typed and pasted into. Two treatments of bad input are told apart: the
 * forbidden-character formatters strip the text and accept the rest, while the digit and octal
 * ones refuse the edit and leave the field as it was. The fixture routes the refusal beep into a
 * counter, which the octal test reads.
 */
#include "ui/text_formatters.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>

namespace {

// One letter in two Unicode spellings: a single code unit, and a plain e followed by a combining
// accent. QString compares code units, so the two are unequal and a test can tell which form came
// out.
const QString kPrecomposedE = QString(QChar(0x00E9));
const QString kDecomposedE = QString("e") + QChar(0x0301);

class TextFormattersTest : public ::testing::Test, ui_test::WithApplication {
protected:
    void SetUp() override
    {
        SetFormatterBeep([this] { ++beeps; });
    }
    // The beep callback holds this fixture's address, so it has to go before the fixture does; a
    // later refusal would otherwise write to a destroyed counter.
    void TearDown() override { SetFormatterBeep(nullptr); }

    int beeps = 0;
};

// What a field holds after the text is pasted (one insertion) into it.
QString Paste(QLineEdit& field, const QString& text)
{
    field.insert(text);
    return field.text();
}

TEST_F(TextFormattersTest, ForbiddenCharactersAreStrippedFromTheDecomposedText)
{
    const LDLForbiddenCharactersFormatter anything;
    const LDLPrintableASCIIFormatter printable;
    const LDLNoNewlinesFormatter noNewlines;
    const LDLAlphaNumericFormatter alphaNumeric;
    // Stripping works on the decomposed text: café becomes c, a, f, e and an accent mark, and the
    // mark is outside printable ASCII, which leaves cafe. If something is stripped, the rest comes
    // back decomposed; if nothing is, the typed spelling stays, as the two noNewlines rows with é
    // show.
    const struct {
        const char* name;
        const LDLForbiddenCharactersFormatter& formatter;
        QString typed;
        bool valid;
        QString field;  // what the field holds afterwards
    } cases[] = {
        {"printable: café", printable, "caf" + kPrecomposedE, false, "cafe"},
        {"printable: tab", printable, "a\tb", false, "ab"},
        {"no newlines: a LF b", noNewlines, "a\nb", false, "ab"},
        {"no newlines: CR and NEL", noNewlines, QString("a\r") + QChar(0x85) + "b", false, "ab"},
        {"no newlines: é stays as typed", noNewlines, kPrecomposedE, true, kPrecomposedE},
        {"no newlines: LF and é", noNewlines, "x\n" + kPrecomposedE, false, "x" + kDecomposedE},
        {"alphanumeric: a-b", alphaNumeric, "a-b", false, "ab"},
        {"alphanumeric: a space", alphaNumeric, "a b", false, "ab"},
        {"alphanumeric: é", alphaNumeric, kPrecomposedE, false, "e"},
        {"alphanumeric: outside the basic plane", alphaNumeric, QString::fromUtf8("a\xF0\x9F\x98\x80z"), false, "az"},
        {"anything", anything, "a\n" + kPrecomposedE, true, "a\n" + kPrecomposedE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString replacement = "untouched";
        EXPECT_EQ(c.formatter.isPartialStringValid(c.typed, &replacement), c.valid);
        if (!c.valid) EXPECT_EQ(replacement, c.field);
        if (c.valid) EXPECT_EQ(replacement, "untouched");
        // validate() corrects its arguments in place and so accepts even the rows with bad
        // characters. The caret starts behind the typed text and must come back with it: for a,
        // tab, b it starts at 3 while the text shrinks to 2.
        QString input = c.typed;
        int position = int(input.size());
        EXPECT_EQ(c.formatter.validate(input, position), QValidator::Acceptable);
        EXPECT_EQ(input, c.field);
        EXPECT_LE(position, input.size());
    }
    // The base formatter still gives the decomposed form as value and text.
    EXPECT_EQ(anything.objectValueForString(kPrecomposedE), kDecomposedE);
    EXPECT_EQ(anything.stringForObjectValue(kPrecomposedE), kDecomposedE);
}

TEST_F(TextFormattersTest, AFieldTakesTheStrippedText)
{
    QLineEdit field;
    field.setValidator(new LDLPrintableASCIIFormatter(&field));
    EXPECT_EQ(Paste(field, "caf" + kPrecomposedE), "cafe");
    QTest::keyClicks(&field, "!");
    EXPECT_EQ(field.text(), "cafe!");
}

TEST_F(TextFormattersTest, DigitFieldTestsOnlyWhatWasInserted)
{
    QLineEdit field;
    auto* digits = new LDLDigitFormatter(&field);
    digits->setMaxLength(5);
    field.setValidator(digits);

    EXPECT_EQ(Paste(field, "12a"), "") << "refused whole";
    EXPECT_EQ(Paste(field, "123"), "123");
    EXPECT_EQ(Paste(field, QString::fromUtf8("\xD9\xA4\xD9\xA5")), QString::fromUtf8("123\xD9\xA4\xD9\xA5"))
        << "Arabic-Indic digits are decimal digits";
    // Length counts characters, not bytes: three ASCII and two Arabic-Indic digits fill the five
    // places, though they take seven bytes in UTF-8.
    EXPECT_EQ(Paste(field, "6"), QString::fromUtf8("123\xD9\xA4\xD9\xA5")) << "a sixth character is refused";
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QString::fromUtf8("123\xD9\xA4"));
    field.setCursorPosition(1);
    EXPECT_EQ(Paste(field, "-"), QString::fromUtf8("123\xD9\xA4")) << "no hyphens unless allowed";

    // Text set by the program is not tested again when the user types.
    field.setValidator(nullptr);
    field.setText("ab");
    field.setValidator(digits);
    field.end(false);
    EXPECT_EQ(Paste(field, "7"), "ab7");
    EXPECT_EQ(Paste(field, "x"), "ab7");
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "ab") << "deleting is always accepted";
}

TEST_F(TextFormattersTest, DigitFieldWithBlanksAndHyphens)
{
    QLineEdit field;
    auto* digits = new LDLDigitFormatter(&field);
    digits->setAllowWhitespaceAndHyphens(true);
    field.setValidator(digits);
    QTest::keyClicks(&field, "12-34 56");
    EXPECT_EQ(field.text(), "12-34 56");
    EXPECT_EQ(Paste(field, "\t7"), "12-34 56\t7");
    EXPECT_EQ(Paste(field, "x"), "12-34 56\t7");

    // The arguments are the new text with its caret, then the old text with its caret; what lies
    // between the old caret and the new one is tested. From 2 to 3 that is the 2, from 1 to 2 the
    // a, and from 1 to 1 nothing.
    const LDLDigitFormatter plain;
    EXPECT_TRUE(plain.isPartialStringValid("1a2", 3, "1a", 2)) << "only the inserted 2 is tested";
    EXPECT_FALSE(plain.isPartialStringValid("1a2", 2, "1", 1));
    EXPECT_TRUE(plain.isPartialStringValid("1", 1, "1a", 1)) << "deleted only";
}

TEST_F(TextFormattersTest, PermissionFieldTakesThreeOctalDigitsAndBeepsOncePerRefusal)
{
    const ChmodValueFormatter octal;
    // The row 7558 breaks two rules, with a fourth character and a digit above 7, and still beeps
    // once. Empty text is acceptable, so a field can be cleared.
    const struct {
        const char* text;
        QValidator::State state;
        int beeps;
    } cases[] = {
        {"", QValidator::Acceptable, 0},    {"7", QValidator::Acceptable, 0}, {"755", QValidator::Acceptable, 0},
        {"000", QValidator::Acceptable, 0}, {"7558", QValidator::Invalid, 1}, {"8", QValidator::Invalid, 1},
        {"7a", QValidator::Invalid, 1},     {"9", QValidator::Invalid, 1},    {" 7", QValidator::Invalid, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        beeps = 0;
        QString input = c.text;
        int position = 0;
        EXPECT_EQ(octal.validate(input, position), c.state);
        EXPECT_EQ(beeps, c.beeps);
    }

    QLineEdit field;
    field.setValidator(new ChmodValueFormatter(&field));
    beeps = 0;
    QTest::keyClicks(&field, "7558");
    EXPECT_EQ(field.text(), "755");
    EXPECT_EQ(beeps, 1);
}

}  // namespace
