// Texts made on first read: made once however many copies read them, from
// several threads too; ready texts and the empty text; and a deferred user
// action that only an error message makes.
#include "core/deferred_text.h"
#include "core/user_action.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

namespace {

TEST(DeferredTextTest, MadeOnceOnTheFirstReadAndSharedByCopies)
{
    // The lambda captures this counter by reference, so it counts how often the text is really
    // made.
    int made = 0;
    const DeferredText text = DeferredText::Later([&made] {
        ++made;
        return std::string("Ludra could not get \"a.bin\"");
    });
    // Copied before any read. The single making counted below therefore shows that copies share
    // the result, whichever of them is read first.
    DeferredText copy = text;
    EXPECT_EQ(made, 0);
    EXPECT_EQ(copy, "Ludra could not get \"a.bin\"");
    EXPECT_EQ(text.str(), "Ludra could not get \"a.bin\"");
    std::ostringstream printed;
    printed << text;
    EXPECT_EQ(printed.str(), "Ludra could not get \"a.bin\"");
    EXPECT_EQ(made, 1);

    // Clearing the copy must detach it from the shared text, which the original still reads in
    // full.
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(text, std::string("Ludra could not get \"a.bin\""));
    EXPECT_TRUE(DeferredText().empty());
    EXPECT_EQ(DeferredText("ready"), "ready");
}

TEST(DeferredTextTest, ReadersOnSeveralThreadsMakeItOnce)
{
    // Atomic because the maker may run on whichever reader thread comes first.
    std::atomic<int> made{0};
    const DeferredText text = DeferredText::Later([&made] {
        ++made;
        return std::string(1000, 'x');
    });
    std::vector<std::thread> readers;
    // Counts the threads that saw the complete text. A reader that got in while the text was still
    // being made, and saw it empty or partial, would leave this below 8.
    std::atomic<int> right{0};
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&] { right += text.str() == std::string(1000, 'x') ? 1 : 0; });
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(right.load(), 8);
}

TEST(DeferredTextTest, ADeferredUserActionIsMadeOnlyWhenAnErrorMessageReadsIt)
{
    int made = 0;
    {
        const ScopedUserAction action(DeferredText::Later([&made] {
            ++made;
            return std::string("Ludra could not get the file list");
        }));
        // Taking a copy of the current action must not make its text, so code can hold on to an
        // action cheaply and read it only on failure.
        const DeferredText kept = CurrentUserAction();
        {
            // Entering and leaving a nested action, and describing it, must leave the outer text
            // unmade; the zero checked after this block covers all three.
            const ScopedUserAction inner("Preferences could not be saved");
            EXPECT_EQ(CurrentUserActionDescription(), "Preferences could not be saved");
        }
        EXPECT_EQ(made, 0);
        EXPECT_EQ(kept, "Ludra could not get the file list");
        EXPECT_EQ(CurrentUserActionDescription(), "Ludra could not get the file list");
    }
    // The outer text was read twice, through the kept copy and through the current action, yet it
    // was made once.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(CurrentUserActionDescription(), "The action could not be completed");
}

}  // namespace
