/*
 * Feeds raw bytes to text windows through TextWindowRef and reads the result back from the
 * controller's QPlainTextEdit. On the way the bytes are decoded, carriage returns become line
 * ends, and the text waits until the event loop runs, the window is shown or the view is asked
 * for. Pruning has to treat shown and waiting text as one, and the batch call has to match single
 * calls. Decoding depends on one fake settings object shared by the tests, so a test that changes
 * it must leave it as it was.
 */
#include "core/memory_manager.h"
#include "core/services_text_window.h"
#include "core/text_encoding_settings.h"
#include "core/transcoding.h"
#include "support/settings_fakes.h"
#include "support/test_home.h"
#include "ui/fixed_pitch_font.h"
#include "ui/text_window_controller.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QWidget>

#include <string>
#include <vector>

namespace {

constexpr unsigned kISOLatin1 = 0x0201;
constexpr unsigned kUTF8 = 0x08000100;
const auto gSettings = std::make_shared<test_support::FakeTextEncodingSettings>();
// An alias into the shared settings object: assigning to it changes what the installed settings
// report from then on. It stays valid because the pointer above is const and keeps the object
// alive.
unsigned& gPreferredEncoding = gSettings->preferredEncoding;

class TextWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_test::EnsureApplication();
        Utilities::InstallTextEncodingSettings(gSettings);
        TextWindowRef::Open(handle, "Messages", true, false);
        ASSERT_TRUE(handle);
    }
    void TearDown() override
    {
        Utilities::InstallTextEncodingSettings(nullptr);
        // The settings object outlives the test, so a preference left behind would change how the
        // next test's bytes are decoded.
        gPreferredEncoding = kISOLatin1;
    }

    // More than a getter: asking the controller for its view first puts waiting text in, which is
    // why Text() sees everything appended so far.
    QPlainTextEdit* View() const { return handle.controller()->textView(); }
    QString Text() const { return View()->toPlainText(); }
    void Append(const std::string& bytes) const { TextWindowRef::Append(handle, bytes.data(), bytes.size()); }

    TextWindowRef handle;
};

// Takes over the block: the bytes are copied out before it is disposed of, and the caller must not
// use it again. The length comes from the handle, as the bytes need no terminating zero.
std::string HandleBytes(::Handle block)
{
    std::string bytes(*block, size_t(GetHandleSize(block)));
    DisposeHandle(block);
    return bytes;
}

TEST_F(TextWindowTest, OpenShowsOrHidesAsAsked)
{
    // The visible flag counts for a window opened in the background; one opened in front is shown
    // even when the flag is false, as the first row has it.
    const struct {
        bool inBackground;
        bool visible;
        bool shown;
    } cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inBackground) + std::to_string(c.visible));
        TextWindowRef window;
        TextWindowRef::Open(window, "Title", c.inBackground, c.visible);
        EXPECT_EQ(IsWindowThingVisible(window), c.shown);
        EXPECT_EQ(window.controller()->window()->windowTitle(), "Title");
        SetWindowThingVisible(window, !c.shown);
        EXPECT_EQ(IsWindowThingVisible(window), !c.shown);
    }
    TextWindowRef copy = handle;
    EXPECT_EQ(TextWindowRef::Window(copy), TextWindowRef::Window(handle)) << "copies share the window";
}

TEST_F(TextWindowTest, TheTitleAndFrameConstructorOpensAShownWindow)
{
    const Rect frame{40, 40, 300, 500};
    for (const bool inBackground : {false, true}) {
        SCOPED_TRACE(inBackground);
        TextWindowRef messages("ftp.example.com messages", frame, true, inBackground);
        ASSERT_TRUE(messages);
        EXPECT_TRUE(IsWindowThingVisible(messages)) << "a server's messages window and the engine's come up visible";
        EXPECT_EQ(messages.controller()->window()->windowTitle(), "ftp.example.com messages");
    }
}

TEST_F(TextWindowTest, AppendedTextHasTheFixedStyleAndTheEndIsShown)
{
    // A different widget font shows that appended text carries its own format instead of taking
    // the view's.
    View()->setFont(QFont("Serif", 20));
    for (int i = 0; i < 200; ++i) Append("line " + std::to_string(i) + "\r");
    EXPECT_TRUE(Text().startsWith("line 0\nline 1\n")) << "carriage returns are line ends";
    // The text ends with a line end, so the last block is empty and the last one with a fragment
    // to look at is the block before it.
    const QTextCharFormat format = View()->document()->lastBlock().previous().begin().fragment().charFormat();
    EXPECT_TRUE(IsFixedPitch(format.font())) << QFontInfo(format.font()).family().toStdString();
    EXPECT_EQ(format.font().pointSizeF(), 9.0);
    EXPECT_EQ(format.foreground().color(), View()->palette().color(QPalette::Text));
    // characterCount() includes the separator that closes the last block, so the last caret
    // position is one less.
    EXPECT_EQ(View()->textCursor().position(), View()->document()->characterCount() - 1) << "selection at the end";
    EXPECT_EQ(View()->verticalScrollBar()->value(), View()->verticalScrollBar()->maximum());
}

// What is appended reaches the view by itself, without a reader asking for
// it: when a hidden window is shown, and at the next pass while it shows.
TEST_F(TextWindowTest, AppendedTextReachesTheViewWhenShownAndWhileShown)
{
    QWidget* window = handle.controller()->window();
    // Finds the view through the widget tree and not through View(), which would itself bring the
    // waiting text in and hide a failure to deliver it.
    const auto shownText = [&] { return window->findChild<QPlainTextEdit*>()->toPlainText(); };
    Append("hidden\r");
    QCoreApplication::processEvents();
    window->show();
    EXPECT_EQ(shownText(), "hidden\n");
    Append("shown\r");
    QCoreApplication::processEvents();
    EXPECT_EQ(shownText(), "hidden\nshown\n");
    const QScrollBar* bar = window->findChild<QPlainTextEdit*>()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    window->hide();
}

TEST_F(TextWindowTest, ServerTextIsDecodedAsUTF8ThenPreferredThenMacRoman)
{
    // The rows fall through the encodings in turn. A lone E9 opens a UTF-8 sequence that never
    // continues, so the preferred Latin 1 reads it. A lone 8E is a stray continuation byte; with
    // UTF-8 also the preference, both attempts fail and Mac Roman reads it as é.
    const struct {
        unsigned preferred;
        std::string bytes;
        QString shown;
    } cases[] = {
        {kISOLatin1, "caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},  // UTF-8 wins over the preference
        {kISOLatin1, "caf\xE9", QString::fromUtf8("caf\xC3\xA9")},      // Latin 1
        {kUTF8, "caf\x8E", QString::fromUtf8("caf\xC3\xA9")},           // Mac Roman reads the rest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        gPreferredEncoding = c.preferred;
        View()->clear();
        Append(c.bytes);
        EXPECT_EQ(Text(), c.shown);
    }
}

TEST_F(TextWindowTest, PruningCutsWholeLinesFromTheFront)
{
    // Nothing is cut up to the limit. Beyond it, the text goes through the first line end found in
    // the last keep characters. The second row has 13 characters; its last 6 are bb, a line end
    // and ccc, so ccc is left. With no line end in the tail nothing is cut and the text stays over
    // the limit. In the last row the tail is the d and e lines; d goes too, although it starts
    // exactly at the tail.
    const struct {
        std::string text;
        unsigned limit;
        unsigned keep;
        QString left;
    } cases[] = {
        {"aaaa\nbbbb\ncc", 12, 6, "aaaa\nbbbb\ncc"},  // exactly the limit: left alone
        {"aaaa\nbbbb\nccc", 12, 6, "ccc"},           // one more: cut back to the lines in the tail
        {"aaaa\rbbbb\rccc", 12, 6, "ccc"},           // the transcript's own line ends
        {"aaaa\nbbbbbbbbbbbbbbbb", 12, 6, "aaaa\nbbbbbbbbbbbbbbbb"},  // no line begins in the tail
        {"a\nb\nc\nd\ne\n", 5, 4, "e\n"},  // through the first line end in the tail
    };
    // Appended text waits for the event loop; the cut is the same wherever
    // the text shown so far ends and the waiting text begins.
    for (const auto& c : cases) {
        // Tries each split, from all the text waiting to all of it shown, so the cut also falls
        // before, on and after the border between the two.
        for (size_t shown = 0; shown <= c.text.size(); ++shown) {
            SCOPED_TRACE(c.text + " shown up to " + std::to_string(shown));
            View()->clear();
            Append(c.text.substr(0, shown));
            View();  // puts the text appended so far in
            Append(c.text.substr(shown));
            TextWindowRef::Prune(handle, c.limit, c.keep);
            EXPECT_EQ(Text(), c.left);
        }
    }
}

// Texts handed over together show as the same texts decoded and appended
// one call each, pruned before each: line ends of every kind (a return at
// the end of one text and a feed at the start of the next among them),
// UTF-8, bytes in the preferred encoding, empty texts, with the window cut
// back many times; as separate strings and as one buffer, as the transcript
// holds them.
TEST_F(TextWindowTest, TextsAppendedTogetherShowAsSeparateCallsMakeThem)
{
    const std::vector<std::string> kinds = {"line end\r",     "pair\r\nand feed\n", "\r",  "caf\xC3\xA9\r",
                                            "\xE9t\xE9 latin\r", "",                  "open ", "\nafter a feed\r"};
    std::vector<std::string> texts;
    // The number in front means that none of these texts is empty or starts with a line end, so
    // the inserts below add such cases. Those at 17 to 19 follow a text ending in a return, which
    // gives a feed after a return, a lone return and then a lone feed.
    for (int i = 0; i < 200; ++i) texts.push_back(std::to_string(i) + " " + kinds[size_t(i) % kinds.size()]);
    texts.insert(texts.begin() + 50, "");
    texts.insert(texts.begin() + 17, "\nfeed after a return\r");
    texts.insert(texts.begin() + 18, "\r");
    texts.insert(texts.begin() + 19, "\n");
    std::string buffer;
    std::vector<size_t> ends;
    for (const std::string& text : texts) ends.push_back((buffer += text).size());
    // The views are made once the buffer is complete, since growing it could move its storage and
    // leave earlier views dangling. An empty text becomes a view of length zero.
    std::vector<std::string_view> views;
    for (size_t i = 0, start = 0; i < ends.size(); start = ends[i++])
        views.push_back(std::string_view(buffer).substr(start, ends[i] - start));
    // The first pair cuts now and then, the second is never reached by these few thousand
    // characters, and the third cuts nearly all the time.
    for (const auto& [limit, keep] : {std::pair(200u, 50u), std::pair(100000u, 2000u), std::pair(30u, 5u)}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit << ", keep " << keep);
        // One call each, the text decoded whole and handed to the view as text.
        View()->clear();
        const Utilities::TextEncodingList encodings(Utilities::encodingUTF8, Utilities::TextEncoding(kISOLatin1),
                                                    Utilities::encodingMacRoman);
        for (const std::string& text : texts) {
            // Pruning comes before the check for an empty text, because an empty text still counts
            // as a call that prunes.
            TextWindowRef::Prune(handle, limit, keep);
            if (text.empty()) continue;
            const std::string decoded =
                TextWindowRef::ConvertForAppend(text.data(), text.size(), encodings, Utilities::encodingUTF8);
            handle.controller()->append(QString::fromUtf8(decoded.data(), qsizetype(decoded.size())));
        }
        const QString separate = Text();
        View()->clear();
        TextWindowRef::PruneAndAppendEach(handle, limit, keep, std::vector<std::string_view>(texts.begin(), texts.end()));
        EXPECT_EQ(Text(), separate);
        View()->clear();
        TextWindowRef::PruneAndAppendEach(handle, limit, keep, views);
        EXPECT_EQ(Text(), separate) << "from one buffer";
    }
}

TEST_F(TextWindowTest, ASCIIIsAppendedAsTheTranscoderWouldMakeIt)
{
    // Holds the zero byte as well, so the text has to be passed by length, not as a C string.
    std::string everyByte;
    for (int byte = 0; byte < 0x80; ++byte) everyByte.push_back(char(byte));
    const Utilities::TextEncodingList encodings(Utilities::encodingUTF8, Utilities::encodingMacRoman);
    for (const unsigned form : {0u, 1u, 2u, 3u}) {
        gSettings->normalizationForm = form;
        for (const std::string& text : {std::string("-rw-r--r--  1 a b 0 Dec 20 file.txt\r\n"), everyByte}) {
            SCOPED_TRACE(testing::Message() << "form " << form << ", " << text.size() << " bytes");
            EXPECT_EQ(TextWindowRef::ConvertForAppend(text.data(), text.size(), encodings, Utilities::encodingUTF8),
                      Utilities::Transcode<std::string>(text.data(), text.size(), encodings, Utilities::encodingUTF8));
        }
    }
    // TearDown puts back the preferred encoding but not this form, so it is reset here. The checks
    // above are EXPECTs, which let a failing run get this far.
    gSettings->normalizationForm = Utilities::kDefaultNormalizationForm;
}

TEST_F(TextWindowTest, TextIsHandedOutAsUTF8)
{
    Append("caf\xC3\xA9\nline two");
    EXPECT_EQ(HandleBytes(handle.controller()->createTextHandle()), "caf\xC3\xA9\nline two");
    EXPECT_EQ(HandleBytes(handle.controller()->createSelectionTextHandle()), "") << "an insertion point selects nothing";

    View()->selectAll();
    // Qt's own selectedText() separates lines with U+2029; the bytes handed out must have a plain
    // line feed there.
    EXPECT_EQ(HandleBytes(handle.controller()->createSelectionTextHandle()), "caf\xC3\xA9\nline two");

    const auto folder = test_support::MakeScratchFolder("text-window");
    const auto file = folder / "transcript.txt";
    EXPECT_TRUE(handle.controller()->saveAs(QString::fromStdString(file.string())));
    EXPECT_EQ(test_support::ReadFile(file), "caf\xC3\xA9\nline two");
    EXPECT_FALSE(handle.controller()->saveAs(QString::fromStdString((folder / "missing" / "x.txt").string())))
        << "a failed save is reported";
}

}  // namespace
