/*
 * Tests two owners of memory: the Handle class in Utilities, which holds a block of the memory
 * manager, and the C-style argument list, which holds copies of strings. The handle tests compare
 * sizes through the class and GetHandleSize, follow a block from one owner to the next, and check
 * error codes. Those codes can depend on the result of the last memory call, so the order of calls
 * in that test matters.
 */
#include "core/argument_list.h"
#include "core/error.h"
#include "core/memory_handle.h"
#include "core/memory_manager.h"
#include "core/throw_with_backtrace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

TEST(MemoryHandleTest, ConstructorsGiveBlocksOfTheSizesAsked)
{
    struct Case {
        const char* name;
        std::function<Utilities::Handle*()> make;
        std::size_t size;
    };
    const char bytes[] = "abcdef";
    // Size 0 gives a block of one byte, while a copy of 0 bytes gives an empty one; the two cases
    // must stay apart.
    const Case cases[] = {
        {"default", [] { return new Utilities::Handle(); }, 0},
        {"size 0 gets one byte", [] { return new Utilities::Handle(std::size_t{0}); }, 1},
        {"size 16", [] { return new Utilities::Handle(std::size_t{16}); }, 16},
        {"copy of 6 bytes", [&] { return new Utilities::Handle(bytes, 6); }, 6},
        {"copy of 0 bytes", [&] { return new Utilities::Handle(bytes, 0); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Utilities::Handle> handle(c.make());
        EXPECT_EQ(handle->GetSize(), c.size);
        EXPECT_EQ(GetHandleSize(handle->Get()), static_cast<long>(c.size));
    }
    const Utilities::Handle copy(bytes, 6);
    EXPECT_EQ(std::string(*copy.Get(), 6), "abcdef");
}

TEST(MemoryHandleTest, ReleasedBlockBelongsToTheCallerAndTheOwnerIsEmpty)
{
    Handle block = nullptr;
    {
        Utilities::Handle handle(std::size_t{4});
        // After the release both getters throw logic_error, and the end of this scope must leave
        // the block alone, which the size check behind it shows.
        block = handle.Release();
        EXPECT_NE(block, nullptr);
        EXPECT_THROW(handle.Get(), std::logic_error);
        EXPECT_THROW(handle.GetSize(), std::logic_error);
    }
    EXPECT_EQ(GetHandleSize(block), 4);  // not disposed by the empty owner
    Utilities::Handle adopted(block);
    EXPECT_EQ(adopted.Get(), block);
}

TEST(MemoryHandleTest, FailuresRaiseOSErrorsWithTheMemoryManagersCode)
{
    // The last memory result is a success, whatever ran before.
    DisposeHandle(NewHandle(1));
    try {
        Utilities::Handle adopted(static_cast<Handle>(nullptr));
        ADD_FAILURE() << "adopted a null block";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), -108);
    }

    // The null test reports the last memory result, or out of memory.
    DisposeHandle(NewHandle(1));
    try {
        ThrowIfNil(nullptr);
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), -108);
    }
    // The failed allocation leaves -50 as the last memory result, and ThrowIfNil reports that
    // instead of the -108 it falls back to after a success.
    EXPECT_EQ(NewHandle(-1), nullptr);
    try {
        ThrowIfNil(nullptr);
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), -50);
    }
    int object = 0;
    EXPECT_NO_THROW(ThrowIfNil(&object));
}

TEST(ArgumentListTest, KeepsCopiesNullTerminatedAndGrowsByTen)
{
    ArgumentList list;
    init_args(&list);
    EXPECT_EQ(list.capacity, 10);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.args[0], nullptr);

    std::string argument = "/usr/bin/ssh";
    add_arg(&list, argument.c_str());
    // Changing the string after the call shows that the list holds its own copy, not the caller's
    // pointer.
    argument = "changed";
    EXPECT_STREQ(list.args[0], "/usr/bin/ssh");

    for (int i = 1; i < 9; ++i) add_arg(&list, ("-o" + std::to_string(i)).c_str());
    EXPECT_EQ(list.count, 9);
    EXPECT_EQ(list.capacity, 10);  // nine arguments and the NULL
    EXPECT_EQ(list.args[9], nullptr);

    // Ten arguments and the NULL need 11 slots, so this call raises the capacity from 10 to 20 and
    // must keep the earlier entries in order.
    add_arg(&list, "sftp");
    EXPECT_EQ(list.count, 10);
    EXPECT_EQ(list.capacity, 20);
    EXPECT_STREQ(list.args[8], "-o8");
    EXPECT_STREQ(list.args[9], "sftp");
    EXPECT_EQ(list.args[10], nullptr);
    free_args(&list);
}

}  // namespace
