/*
 * Tests logging from a single Log with recording loggers up to the complete set-up, in which text
 * written to standard error is copied to the system log and still reaches its original target. Two
 * tests search the system log's file for whole entries. One of them starts this same program again
 * as a child, marked by an environment variable, and the child writes and exits before main. The
 * set-up test has to replace descriptor 2, set up logging, write and restore the descriptor in
 * that order, because the end of the stream is its sign that everything was read.
 */
#include "core/backtrace_log.h"
#include "core/log_ludra_file_manager.h"
#include "core/log_object.h"
#include "core/log_os_logger.h"
#include "core/logging.h"
#include "log_test_support.h"
#include "platform/folders.h"
#include "platform/system_log.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this; the exit test copies it for its child.
extern char** environ;

using namespace Utilities;
using log_test::RecordingLogger;

namespace {

// Makes the second logger's text differ from the first's, which shows that a formatter acts on its
// own logger and not on the message they both receive.
class UpperCaseFormatter : public LogFormatter {
public:
    std::string formatLogMessage(const LogMessage& message) override
    {
        std::string text = message.text;
        // toupper is defined for EOF and the values of unsigned char, so a negative char must be
        // cast first.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }
};

// The child of the exit test: set up with standard error going to a file,
// it writes a line without a line feed and exits at once. It runs before
// main, so no test runs in it.
const bool kRanAsExitChild = [] {
    // This initializer runs at every start of the program. Without the variable it gives false and
    // the tests run as usual.
    if (std::getenv("LUDRA_STDERR_EXIT_CHILD") == nullptr) return false;
    Logging::shared().setup();
    const std::string lastWords = "last words before exit";
    ssize_t written = ::write(STDERR_FILENO, lastWords.data(), lastWords.size());
    // std::exit still runs exit handlers and static destructors, the last chance to pass on
    // captured text, which _exit would skip. The code 3 says that the whole text was written, 4
    // that it was not, and neither is the 0 or 1 of an ordinary gtest run.
    std::exit(written == ssize_t(lastWords.size()) ? 3 : 4);
}();

}  // namespace

TEST(LogObject, FansMessagesOutToEveryLoggerInOrder)
{
    Log log;
    auto first = std::make_shared<RecordingLogger>();
    auto second = std::make_shared<RecordingLogger>();
    UpperCaseFormatter formatter;
    second->setFormatter(&formatter);
    log.addLogger(first);
    log.addLogger(second);

    log.log(LogFlag::Error, "written at once", false);
    EXPECT_EQ(first->texts(), std::vector<std::string>{"written at once"}) << "a synchronous message is written on return";

    // With true the call may return before the text is written, so the loggers are read after the
    // flush. The order must hold across both ways of logging.
    log.log(LogFlag::Info, "queued one", true);
    log.log(LogFlag::Info, "queued two", true);
    log.flush();
    EXPECT_EQ(first->texts(), (std::vector<std::string>{"written at once", "queued one", "queued two"}));
    EXPECT_EQ(second->texts(), (std::vector<std::string>{"WRITTEN AT ONCE", "QUEUED ONE", "QUEUED TWO"}));

    const LogMessage message = first->messages().front();
    EXPECT_EQ(message.flag, LogFlag::Error);
    // No file was passed to log; the message has to carry the place of the call by itself.
    EXPECT_TRUE(message.file.ends_with("logging_test.cpp")) << message.file;

    log.removeLogger(first);
    log.log(LogFlag::Info, "after removal", false);
    EXPECT_EQ(first->texts().size(), 3u);
    // Three messages came before the removal, and the fourth reached this logger alone.
    EXPECT_EQ(second->texts().size(), 4u);
}

TEST(SubsystemOSLogger, WarningsAreWrittenAsInformationAndDebugFlagsAsDebug)
{
    const struct {
        LogFlag flag;
        platform::LogLevel level;
    } cases[] = {
        {LogFlag::Error, platform::LogLevel::Error},  {LogFlag::Warning, platform::LogLevel::Info},
        {LogFlag::Info, platform::LogLevel::Info},    {LogFlag::Debug, platform::LogLevel::Debug},
        {LogFlag::Verbose, platform::LogLevel::Debug},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flag));
        // Several flags share a level, so the level does not tell which flag was used: Info stands
        // for both Warning and Info.
        EXPECT_EQ(SystemLogLevelFor(c.flag), c.level);
    }
    EXPECT_EQ(SubsystemOSLogger("com.ludralabs.ludra", "stderr").loggerName(),
              "com.ludralabs.osLogger(com.ludralabs.ludra, stderr)");
}

TEST(LudraLogFileManager, NamesEndInSuffixAndExtensionAndOnlyThoseAreItsFiles)
{
    LudraLogFileManager manager("trace", "txt");
    EXPECT_EQ(manager.logsFolder(), platform::LogsFolder());
    EXPECT_EQ(LudraLogFileManager("trace", std::nullopt).extension(), "log");

    const std::string name = manager.newLogFileName();
    ASSERT_TRUE(name.ends_with(" trace.txt")) << name;
    ASSERT_TRUE(name.starts_with("Ludra ")) << "the bundle's name comes first: " << name;
    EXPECT_NE(manager.newLogFileName(), manager.newLogFileName()) << "names never repeat";

    // Leaves the bundle's name and a valid time, so that most cases below can vary one part of a
    // good name.
    const std::string base = name.substr(0, name.size() - std::string(" trace.txt").size());
    // substr(5) drops the letters of "Ludra", so that case is wrong in the bundle's name alone.
    // The last case has the right name and suffix but month 13 and day xx, so the time must be
    // checked too.
    const struct {
        std::string fileName;
        bool isLogFile;
    } cases[] = {
        {name, true},
        {base + " trace.log", true},  // any extension is removed before the test
        {base + ".txt", false},       // no blank and suffix
        {base + " trace", false},     // the suffix taken for the extension
        {base + " other.txt", false},
        {"Other" + name.substr(5), false},
        {"ludra.log", false},  // the system log's own file in the same folder
        {"Ludra 2024-13-xx 10-11-12.123456 trace.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(manager.isLogFile(c.fileName), c.isLogFile);
    }
}

TEST(Logging, TraceWriterIsMadeOnceWithFiftyReportsInTheLogsFolder)
{
    BacktraceLog& writer = Logging::shared().backtraceLog();
    EXPECT_EQ(&writer, &Logging::shared().backtraceLog());
    EXPECT_EQ(writer.logFileManager().maximumNumberOfLogFiles(), 50u);
    EXPECT_EQ(writer.logFileManager().logsFolder(), platform::LogsFolder());
}

// The whole set-up in this process: standard error is made a file first, so
// that it is not a terminal however the test is run; pointing descriptor 2
// back at the saved target afterwards ends the pipe's stream.
TEST(Logging, SetupCopiesEachDestinationIntoTheSystemLog)
{
    ::setenv("LUDRA_LOG_FILE_ONLY", "1", 1);
    const auto folder = test_support::MakeScratchFolder();
    const auto originalTarget = folder / "standard-error";
    // Keeps the original standard error open so that it can be put back. After the dup2 below,
    // descriptor 2 refers to the opened file by itself and target can be closed.
    int saved = ::dup(STDERR_FILENO);
    int target = ::open(originalTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(target, 0);
    ASSERT_EQ(::dup2(target, STDERR_FILENO), STDERR_FILENO);
    ::close(target);

    Logging::shared().setup();
    ASSERT_NE(Logging::shared().transcriptLog(), nullptr);
    Log* stderrLog = Logging::shared().stderrLog();
    ASSERT_NE(stderrLog, nullptr) << "standard error is not a terminal, so it is captured";

    // The pieces do not match the lines: "first " and "line" must be joined into one entry, and
    // the second piece ends one line and holds two more. FF is not valid UTF-8, and the last piece
    // has no line feed, so it becomes an entry only once the stream ends.
    const std::string written[] = {"first ", "line\nsecond line\nbad \xff byte\n", "unfinished"};
    for (const std::string& chunk : written) ASSERT_EQ(::write(STDERR_FILENO, chunk.data(), chunk.size()), ssize_t(chunk.size()));
    // Must come before the wait below, which looks for the notice that the stream has ended.
    ASSERT_EQ(::dup2(saved, STDERR_FILENO), STDERR_FILENO);
    ::close(saved);

    Logging::shared().logTranscriptLine("USER anonymous");
    // The transcript line may still be queued, whereas the next message is logged with false and
    // is written when the call returns.
    Logging::shared().transcriptLog()->flush();
    Log::shared().log(LogFlag::Error, "a notice of the shared log", false);

    const auto logFile = platform::SystemLogFilePath();
    // The captured text is read apart from this thread, so its entries need not be in the file
    // when write returns. The notice of the end serves as the sign that they are.
    ASSERT_TRUE(log_test::WaitUntil([&] {
        std::error_code error;
        return std::filesystem::exists(logFile, error) &&
               test_support::ReadFile(logFile).find("Standard error redirect ended") != std::string::npos;
    })) << "the reader sees the end of the stream";

    const std::string entries = test_support::ReadFile(logFile);
    // A captured line feed appears as a backslash and an n, followed by the real line feed that
    // ends the entry; "unfinished" had none and shows none. The bad byte becomes EF BF BD, the
    // UTF-8 form of the replacement character.
    for (const std::string expected : {
             "com.ludralabs.ludra stderr info: first line\\n\n",
             "com.ludralabs.ludra stderr info: second line\\n\n",
             "com.ludralabs.ludra stderr info: bad \xEF\xBF\xBD byte\\n\n",
             "com.ludralabs.ludra stderr info: unfinished\n",
             "com.ludralabs.ludra transcript info: USER anonymous\n",
             "com.ludralabs.ludra default error: a notice of the shared log\n",
         }) {
        EXPECT_NE(entries.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << entries;
    }
    // This copy is byte for byte: FF is still there, and the pieces run on as they were written.
    EXPECT_EQ(test_support::ReadFile(originalTarget), "first line\nsecond line\nbad \xff byte\nunfinished")
        << "the bytes still reach the original standard error";
}

TEST(Logging, WhatIsWrittenToStandardErrorJustBeforeExitIsNotLost)
{
    ::setenv("LUDRA_LOG_FILE_ONLY", "1", 1);
    const auto originalTarget = test_support::MakeScratchFolder() / "standard-error";

    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
    environment.emplace_back("LUDRA_STDERR_EXIT_CHILD=1");
    // Filled after environment is complete, because a vector that grows may move its strings and
    // leave earlier pointers dangling. posix_spawn needs the null at the end.
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    // Resolved here, in the parent, to the path of the running test program.
    std::string program = std::filesystem::canonical("/proc/self/exe").string();
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened as descriptor 2 before the child's program starts, since its set-up runs ahead of
    // main and must already find the file there.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, originalTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Shows that the child took its early branch and wrote the full text.
    EXPECT_EQ(WEXITSTATUS(status), 3);

    EXPECT_EQ(test_support::ReadFile(originalTarget), "last words before exit");
    // Read without waiting: the child has ended, so an entry that it did not write before its exit
    // will not come later.
    const std::string entries = test_support::ReadFile(platform::SystemLogFilePath());
    EXPECT_NE(entries.find("com.ludralabs.ludra stderr info: last words before exit\n"), std::string::npos) << entries;
}
