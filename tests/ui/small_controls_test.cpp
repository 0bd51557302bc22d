#include "ui/button_toolbar_item.h"
#include "ui/small_controls.h"
#include "ui/string_escaping.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

namespace {

class SmallControlsTest : public ::testing::Test, ui_test::WithApplication {
protected:
    static void LaterTurn() { QCoreApplication::processEvents(); }
};

TEST(StringEscapingTest, MarkupCharactersAreEscaped)
{
    const struct {
        QString text;
        QString html;
    } cases[] = {
        {"a < b & \"c\" > d", "a &lt; b &amp; &quot;c&quot; &gt; d"},
        {"&amp;", "&amp;amp;"},  // escaped once more
        {"it's", "it's"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(LDL_escapedHTMLString(c.text), c.html);
    }
    EXPECT_EQ(LDL_safeXMLString(QString("a\r\nb\tc")), "a  b c");
    EXPECT_EQ(LDL_safeXMLString(QString("a") + QChar(0x200D) + QChar(0) + "b" + QChar(0x7F)), "ab");
    EXPECT_EQ(LDL_safeXMLString(QString::fromUtf8("\xF0\x9F\x98\x80 ok")), QString::fromUtf8("\xF0\x9F\x98\x80 ok"));
}

TEST(StringEscapingTest, ReplaceAllCountsWhatItReplaced)
{
    QString text = "banana";
    EXPECT_EQ(LDL_replaceAllOccurencesOfString(text, "x", "y"), 0u);
    EXPECT_EQ(text, "banana");
    EXPECT_EQ(LDL_replaceAllOccurencesOfString(text, "ana", "o"), 1u) << "no overlaps";
    EXPECT_EQ(text, "bona");
    EXPECT_EQ(LDL_replaceAllOccurencesOfString(text, "a", "aa"), 1u) << "replacements are not searched again";
    EXPECT_EQ(text, "bonaa");
    EXPECT_EQ(LDL_replaceAllOccurencesOfString(text, "", "z"), 0u);
    EXPECT_EQ(LDL_replaceAllOccurencesOfString(text, "A", "z"), 0u) << "case-sensitive";

    QString page = "<p>NAME</p> NAME";
    EXPECT_EQ(LDL_replaceAllOccurencesOfStringWithEscapedHTMLString(page, "NAME", "R&D <x>"), 2u);
    EXPECT_EQ(page, "<p>R&amp;D &lt;x&gt;</p> R&amp;D &lt;x&gt;");
}

TEST_F(SmallControlsTest, LinkButtonTakesNoFocusAndShowsAPointingHand)
{
    LDLLinkButton link("Open the web site");
    EXPECT_EQ(link.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.accessibleName(), "Open the web site");
}

TEST_F(SmallControlsTest, ClickableFieldActsOnTheMouseGoingDown)
{
    ClickableNSTextField field("user@host");
    field.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QSignalSpy clicks(&field, &ClickableNSTextField::clicked);
    QTest::mousePress(&field, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(field.hasSelectedText());
}

TEST_F(SmallControlsTest, GreyTextUsesTheDisabledColour)
{
    QLabel label("text");
    const QPalette standard = QApplication::palette(&label);
    makeTextGrey(label, true);
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText),
              standard.color(QPalette::Disabled, QPalette::WindowText));
    makeTextGrey(label, false);
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText),
              standard.color(QPalette::Active, QPalette::WindowText));
}

TEST_F(SmallControlsTest, ToolbarItemsAreValidatedOnALaterTurnByTheirEnablingTest)
{
    QPushButton button("Refresh");
    const struct {
        const char* name;
        bool action;
        ButtonToolbarItem::EnablingTest test;
        bool enabled;
    } cases[] = {
        {"no action", false, nullptr, true},
        {"an action no one answers for", true, nullptr, false},
        {"an action the test allows", true, [] { return true; }, true},
        {"an action the test refuses", true, [] { return false; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonToolbarItem item;
        item.setButton(&button);
        button.setEnabled(!c.enabled);
        item.setAction(c.action ? ButtonToolbarItem::Handler([] {}) : nullptr, c.test);
        item.validate();
        EXPECT_EQ(item.isEnabled(), !c.enabled) << "not yet";
        LaterTurn();
        EXPECT_EQ(item.isEnabled(), c.enabled);
        EXPECT_EQ(button.isEnabled(), c.enabled);
    }

    int runs = 0;
    ButtonToolbarItem item;
    item.setButton(&button);
    item.setAction([&] { ++runs; }, [] { return true; });
    std::unique_ptr<ButtonToolbarItem> copy(item.copy());
    EXPECT_EQ(copy->button(), &button) << "the copy shares the button";
    button.setEnabled(true);
    button.click();
    EXPECT_EQ(runs, 2) << "both items run their action";
    copy->setEnabled(false);
    EXPECT_FALSE(item.isEnabled());
}

class Splitter final : public QObject, public URLPasteDelegate {
public:
    bool take = true;
    int offered = 0;
    bool urlPaste() override
    {
        ++offered;
        return take;
    }
};

TEST_F(SmallControlsTest, PastesAreOfferedToTheDelegateFirst)
{
    QApplication::clipboard()->setText("sftp://user@host/");
    URLPasteTextView field;
    QTest::keySequence(&field, QKeySequence::Paste);
    EXPECT_EQ(field.text(), "sftp://user@host/") << "no delegate: an ordinary paste";

    field.clear();
    Splitter splitter;
    field.setUrlPasteDelegate(&splitter);
    QTest::keySequence(&field, QKeySequence::Paste);
    EXPECT_EQ(splitter.offered, 1);
    EXPECT_EQ(field.text(), "") << "the delegate took it";
    splitter.take = false;
    field.paste();
    EXPECT_EQ(splitter.offered, 2);
    EXPECT_EQ(field.text(), "sftp://user@host/");
}

TEST_F(SmallControlsTest, MultilineFieldWraps)
{
    MultilineTextField field("A long explanation that does not fit on one line of a narrow window at all.");
    EXPECT_TRUE(field.wordWrap());
    EXPECT_TRUE(field.hasHeightForWidth());
    EXPECT_GT(field.heightForWidth(80), field.heightForWidth(800));
}

}  // namespace
