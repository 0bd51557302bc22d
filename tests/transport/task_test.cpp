/*
 * Runs small system programs as children of CTask and checks what its callbacks deliver. A
 * Recorder is attached before Start, so that output, write events, ends and exits are collected
 * from the launch on. RunUntil then turns the main loop until the expected state is reached or ten
 * seconds pass. Where a test expects something not to happen, it turns the loop once more before
 * looking. The last test sends integers through a SocketMessageDepot on the same loop.
 */
#include "transport/child_exit.h"
#include "transport/socket_message_depot.h"
#include "transport/task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Declared outside the unnamed namespace, where it would name a different variable than the C
// library's.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Records what a task's callbacks deliver.
struct Recorder {
    std::string output;
    std::string errorOutput;
    int canWrites = 0;
    int ends = 0;
    std::vector<DomainError> streamErrors;
    // Can also hold children of earlier cases, so tests look for their own pid.
    std::vector<pid_t> exited;

    void attach(CTask& task)
    {
        // The task keeps this address, so the recorder must stay in place while callbacks can
        // still come.
        task.SetCallbackContext(this);
        task.SetOutputCallback([](CTask*, const uint8_t* bytes, int32_t count, void* context) {
            static_cast<Recorder*>(context)->output.append(reinterpret_cast<const char*>(bytes), count);
        });
        task.SetCanWriteCallback([](CTask*, void* context) { ++static_cast<Recorder*>(context)->canWrites; });
        task.SetEndCallback([](CTask*, void* context) { ++static_cast<Recorder*>(context)->ends; });
        task.SetStreamErrorCallback([](CTask*, DomainError error, void* context) {
            static_cast<Recorder*>(context)->streamErrors.push_back(error);
        });
        // The handler belongs to the whole program, not to this task; attaching another recorder
        // replaces it.
        transport::SetChildExitHandler([this](pid_t pid) { exited.push_back(pid); });
    }
    // The handler captured this recorder; a child that exits later must not reach it.
    ~Recorder() { transport::SetChildExitHandler({}); }
};

bool RunUntil(const std::function<bool()>& done)
{
    return platform::RunLoop::Main().runUntil(done, 10s);
}

// Taken by value, because the closing null is added to the copy. The first argument is both the
// program's path and its argv[0]. A failed launch returns from this helper only, not from the
// calling test.
void Start(CTask& task, std::vector<const char*> arguments)
{
    task.SetPath(arguments[0]);
    arguments.push_back(nullptr);
    task.SetArguments(arguments.data());
    ASSERT_FALSE(task.Launch());
}

TEST(Task, RefusesWithoutPathOrChild)
{
    CTask task;
    EXPECT_EQ(task.Launch(), DomainError::FromErrno(ENOENT));
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(task.GetPID(), -1);
    int32_t length = 1;
    EXPECT_EQ(task.Write("x", &length), DomainError::FromErrno(EBADF));
    EXPECT_EQ(task.WriteAll("x", 1), DomainError::FromErrno(EBADF));
    task.SetPath("/nonexistent/program");
    // A program that cannot be executed is reported by Launch itself, not later through the
    // child's exit.
    EXPECT_EQ(task.Launch(), DomainError::FromErrno(ENOENT));
}

TEST(Task, WritesOncePerCanWriteEventAndReadsTheChildsOutput)
{
    CTask task;
    Recorder recorder;
    recorder.attach(task);
    Start(task, {"/bin/cat"});
    int32_t length = 5;
    // No can-write event has come yet, so nothing is taken. The refused call has to leave length
    // at 5, since the next Write passes it on unchanged.
    EXPECT_EQ(task.Write("hello", &length), DomainError::FromErrno(EAGAIN));
    ASSERT_TRUE(RunUntil([&] { return recorder.canWrites == 1; }));
    EXPECT_FALSE(task.Write("hello", &length));
    EXPECT_EQ(length, 5);
    // The successful write used up the event. These bytes must not turn up in the output, which
    // ends as "hello world".
    EXPECT_EQ(task.Write("again", &length), DomainError::FromErrno(EAGAIN));
    ASSERT_TRUE(RunUntil([&] { return recorder.canWrites == 2; }));
    EXPECT_FALSE(task.WriteAll(" world", 6));
    ASSERT_TRUE(RunUntil([&] { return recorder.output == "hello world"; }));

    // Closing the pair ends cat's input; its exit is reaped and reported.
    const pid_t pid = task.GetPID();
    task.Terminate();
    EXPECT_EQ(task.GetPID(), -1);
    ASSERT_TRUE(RunUntil([&] { return std::count(recorder.exited.begin(), recorder.exited.end(), pid) == 1; }));
    // An end is reported when the child closes its output, not when the task closes the streams
    // itself.
    EXPECT_EQ(recorder.ends, 0);
}

TEST(Task, EndOfOutputIsReportedOnceAndLeavesTheTaskRunning)
{
    CTask task;
    Recorder recorder;
    recorder.attach(task);
    Start(task, {"/bin/sh", "-c", "printf done"});
    // The end of the output and the exit can come in either order, so both are awaited.
    ASSERT_TRUE(RunUntil([&] { return recorder.ends > 0 && !recorder.exited.empty(); }));
    platform::RunLoop::Main().runOnce(50ms);
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_EQ(recorder.output, "done");
    // The child is done, yet IsRunning stays true: it does not tell whether the process is alive.
    EXPECT_TRUE(task.IsRunning());
}

TEST(Task, StandardErrorGoesToTheApplicationsStandardErrorByDefault)
{
    CTask task;
    Recorder recorder;
    recorder.attach(task);
    // Has to precede the launch, because the child inherits the standard error that is in place
    // when it starts.
    testing::internal::CaptureStderr();
    Start(task, {"/bin/sh", "-c", "printf 'from the child' >&2"});
    // This child's exit: one an earlier case left may be reported first.
    const pid_t pid = task.GetPID();
    // A timeout is not asserted, since returning here would leave standard error captured.
    RunUntil([&] { return std::count(recorder.exited.begin(), recorder.exited.end(), pid) == 1; });
    platform::RunLoop::Main().runOnce(50ms);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "from the child");
}

TEST(Task, EnvironmentGoesToTheChildOnly)
{
    CTask task;
    Recorder recorder;
    recorder.attach(task);
    const char* environment[] = {"LUDRA_TASK_TEST=child only", nullptr};
    task.SetEnvironment(environment);
    Start(task, {"/usr/bin/env"});
    ASSERT_TRUE(RunUntil([&] { return recorder.ends > 0; }));
    // The given list replaces the inherited environment instead of adding to it, so this is the
    // only line printed.
    EXPECT_EQ(recorder.output, "LUDRA_TASK_TEST=child only\n");
    EXPECT_EQ(getenv("LUDRA_TASK_TEST"), nullptr);
}

TEST(Task, ReapsOnlyItsOwnChild)
{
    // A child of the program that CTask did not start stays for its owner
    // to wait for, with its exit status.
    pid_t other = -1;
    char* otherArguments[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>("exit 7"),
                              nullptr};
    ASSERT_EQ(posix_spawn(&other, "/bin/sh", nullptr, nullptr, otherArguments, environ), 0);

    CTask task;
    Recorder recorder;
    recorder.attach(task);
    Start(task, {"/bin/true"});
    const pid_t pid = task.GetPID();
    auto reported = [&](pid_t child) { return std::count(recorder.exited.begin(), recorder.exited.end(), child); };
    ASSERT_TRUE(RunUntil([&] { return reported(pid) == 1; }));
    platform::RunLoop::Main().runOnce(50ms);
    EXPECT_EQ(reported(other), 0);
    int status = 0;
    // Had the task waited for any child, this status would be gone and waitpid would return -1.
    EXPECT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
}

TEST(Task, ChildLeavingItsInputUnreadEndsItsOutput)
{
    CTask task;
    Recorder recorder;
    recorder.attach(task);
    Start(task, {"/bin/sh", "-c", "sleep 0.2"});
    ASSERT_TRUE(RunUntil([&] { return recorder.canWrites == 1; }));
    EXPECT_FALSE(task.WriteAll("unread", 6));
    // On Linux, closing a socket with unread data can give the peer a reset instead of an end of
    // file. The task has to report that as an ordinary end, without a stream error.
    ASSERT_TRUE(RunUntil([&] { return recorder.ends == 1; }));
    EXPECT_TRUE(recorder.streamErrors.empty());
    int32_t length = 1;
    // Without a new can-write event the write would be refused with EAGAIN before it met the
    // closed socket.
    ASSERT_TRUE(RunUntil([&] { return task.CanWrite(); }));
    EXPECT_EQ(task.Write("x", &length), DomainError::FromErrno(EPIPE));
}

// Writes driven by the can-write callback alone: some take everything, some
// meet a full socket; every byte arrives once and in order, and each write
// is followed by exactly one can-write callback.
TEST(Task, WritesFromTheCanWriteCallbackArriveWholeThroughAFullSocket)
{
    struct Pump {
        std::string data;
        size_t sent = 0;
        int writes = 0;
        int canWrites = 0;
        std::string output;
    } pump;
    // 7919 % 26 is 15, so the letters run a, p, e, t and go through all 26 before repeating. Most
    // lost, doubled or swapped stretches therefore break the comparison.
    for (size_t i = 0; i < 6 * size_t(CTask::kBufferSize) * 4; ++i) pump.data += char('a' + (i * 7919) % 26);
    CTask task;
    task.SetCallbackContext(&pump);
    task.SetOutputCallback([](CTask*, const uint8_t* bytes, int32_t count, void* context) {
        static_cast<Pump*>(context)->output.append(reinterpret_cast<const char*>(bytes), size_t(count));
    });
    task.SetCanWriteCallback([](CTask* writer, void* context) {
        auto& p = *static_cast<Pump*>(context);
        ++p.canWrites;
        // No write means no further event, which ends the chain.
        if (p.sent == p.data.size()) return;
        // Small writes first, then more than the socket holds.
        int32_t length = int32_t(std::min<size_t>(p.data.size() - p.sent, p.writes < 8 ? 100 : 3 << 20));
        ASSERT_FALSE(writer->Write(p.data.data() + p.sent, &length));
        // Write stores in length what it took, so after a partial write the next one starts at the
        // first unsent byte.
        p.sent += size_t(length);
        ++p.writes;
    });
    Start(task, {"/bin/cat"});
    ASSERT_TRUE(RunUntil([&] { return pump.output.size() >= pump.data.size(); }));
    // Compared inside EXPECT_TRUE so that a mismatch does not print both long strings.
    EXPECT_TRUE(pump.output == pump.data);
    // One more than the writes, because the first callback comes before any write.
    ASSERT_TRUE(RunUntil([&] { return pump.canWrites == pump.writes + 1; }));
    // The condition never holds and the timeout is zero, so this gives the loop a brief turn in
    // which a surplus callback would show.
    platform::RunLoop::Main().runUntil([] { return false; }, 0ms);
    EXPECT_EQ(pump.canWrites, pump.writes + 1);
}

// A can-write callback still due when the streams close reaches nobody,
// whether the task is only terminated or destroyed.
TEST(Task, PendingCanWriteIsDroppedWhenTheStreamsClose)
{
    Recorder recorder;
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "terminated");
        auto task = std::make_unique<CTask>();
        recorder.attach(*task);
        // The recorder serves both rounds, so the count starts again.
        recorder.canWrites = 0;
        Start(*task, {"/bin/cat"});
        ASSERT_TRUE(RunUntil([&] { return recorder.canWrites == 1; }));
        int32_t length = 1;
        // Makes a new can-write callback due. The loop must not turn before the streams close, or
        // it would be delivered normally.
        ASSERT_FALSE(task->Write("x", &length));
        if (destroy)
            task.reset();
        else
            task->Terminate();
        platform::RunLoop::Main().runUntil([] { return false; }, 0ms);
        EXPECT_EQ(recorder.canWrites, 1);
    }
}

// Global because the depot's callback is given just the message, with no context pointer.
std::vector<int32_t> gDelivered;

TEST(SocketMessageDepot, DeliversEachMessageUnchangedAndInOrder)
{
    SocketMessageDepot depot([](int32_t message) { gDelivered.push_back(message); });
    // Negative numbers, both limits and 65536, whose low half is zero, would expose a lost byte or
    // sign. The minimum is written as a difference because 2147483648 does not fit an int.
    const std::vector<int32_t> sent = {1, -1, 65536, 0x7fffffff, -2147483647 - 1, 42};
    for (int32_t message : sent)
        depot.Send(message);  // before the loop runs
    ASSERT_TRUE(RunUntil([&] { return gDelivered.size() == sent.size(); }));
    EXPECT_EQ(gDelivered, sent);
}

}  // namespace
