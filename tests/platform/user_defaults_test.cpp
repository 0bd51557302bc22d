/*
 * Exercises UserDefaults against real files in the test home: values are set in memory,
 * synchronize merges and writes them, and reopened drops the in-memory state so that the next read
 * comes from disk. A separate Python tool plays the other program that reads and changes the same
 * file. Forked children, resource limits and changed environment variables produce crashes, full
 * disks and races on purpose, so the order of breaking, synchronizing, mending and checking
 * matters. The folder tests at the end check where files go and who may open them.
 */
#include "platform/user_defaults.h"

#include "platform/folders.h"
#include "platform/property_list.h"
#include "plist_tool_client.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    // No value unsets the variable, while an empty string sets it to empty; the folder tests need
    // both. The old value is copied into mOld because the pointer from getenv may not outlive the
    // setenv that follows.
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : mName(name)
    {
        if (const char* old = std::getenv(name)) mOld = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        // A variable that was not set before is unset again rather than left empty.
        if (mOld) {
            ::setenv(mName, mOld->c_str(), 1);
        } else {
            ::unsetenv(mName);
        }
    }

private:
    // Holds only the pointer, so the name must outlive the object, as a string literal does.
    const char* mName;
    std::optional<std::string> mOld;
};

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserDefaults::ResetAllForTesting();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Naming the domain after the running test gives each test of the fixture a file of its
        // own.
        mDomainName = std::string("com.ludralabs.test.") + info->name();
        // Each case starts without the files an earlier run of it left (a
        // repeated run shares the folder).
        std::error_code ignored;
        // With the error code a folder that doesn't exist yet gives an empty loop instead of an
        // exception.
        for (const auto& entry : fs::directory_iterator(UserDefaultsFolder(), ignored)) {
            const std::string name = entry.path().filename().string();
            // The dot after the name keeps the files of a domain whose longer name merely begins
            // the same. The second form catches temporary files, which start with a dot.
            if (name.rfind(mDomainName + ".", 0) == 0 || name.rfind("." + mDomainName + ".", 0) == 0)
                fs::remove_all(entry.path(), ignored);
        }
    }
    // The forgotten state includes changes never synchronized, so nothing of this test can be
    // written by a later one.
    void TearDown() override { UserDefaults::ResetAllForTesting(); }

    // Looks the domain up anew at each call, so that code running after a reset doesn't depend on
    // a reference taken before it.
    UserDefaults& domain() { return UserDefaults::Domain(mDomainName); }

    // What a new process would see.
    UserDefaults& reopened()
    {
        // Pending changes are lost here, just as they would be if the process ended without
        // synchronizing.
        UserDefaults::ResetAllForTesting();
        return domain();
    }

    // Files in the defaults folder other than the domain file itself.
    std::vector<std::string> strayFiles()
    {
        std::vector<std::string> names;
        // Without an error code this throws if the folder is missing, so it may be called only
        // once the folder has been made.
        for (const auto& entry : fs::directory_iterator(UserDefaultsFolder())) {
            std::string name = entry.path().filename().string();
            if (name.rfind(mDomainName, 0) == 0 || name.rfind("." + mDomainName, 0) == 0) {
                if (name != mDomainName + ".plist") names.push_back(name);
            }
        }
        return names;
    }

    std::string mDomainName;
};

TEST_F(UserDefaultsTest, ChangesStayPendingUntilSynchronized)
{
    UserDefaults& defaults = domain();
    EXPECT_EQ(defaults.filePath(), UserDefaultsFolder() / (mDomainName + ".plist"));
    EXPECT_EQ(UserDefaultsFolder(), test_support::TestHome() / ".config" / "ludra");

    ASSERT_TRUE(defaults.setValue("Name", MakeString("value")));
    EXPECT_TRUE(Equal(defaults.copyValue("Name"), MakeString("value")));
    // Setting a value must not touch the disk at all; the next line then shows that the unsaved
    // value is gone for a new process.
    EXPECT_FALSE(fs::exists(defaults.filePath()));
    EXPECT_FALSE(reopened().copyValue("Name"));

    ASSERT_TRUE(domain().setValue("Name", MakeString("value")));
    // synchronize returns an error code that converts to false when there is no error, so
    // ASSERT_FALSE here and below means that it succeeded.
    ASSERT_FALSE(domain().synchronize());
    EXPECT_TRUE(Equal(reopened().copyValue("Name"), MakeString("value")));

    // A removal is a change like any other: visible at once in this process, but in the file only
    // after the next synchronize.
    domain().removeValue("Name");
    EXPECT_FALSE(domain().copyValue("Name"));
    ASSERT_FALSE(domain().synchronize());
    EXPECT_FALSE(reopened().copyValue("Name"));
}

TEST_F(UserDefaultsTest, SynchronizeKeepsOtherProcessesChangesToOtherKeys)
{
    ASSERT_TRUE(domain().setValue("Ours", MakeInt(1)));
    ASSERT_TRUE(domain().setValue("Dropped by Python", MakeBool(true)));
    ASSERT_FALSE(domain().synchronize());

    // Another process changes the file while this one holds changes of its own.
    std::string file = plist_tool::Quoted(domain().filePath());
    auto set = plist_tool::Run("set " + file + " 'Python' ", MakeString("from python").get());
    ASSERT_EQ(set.status, 0) << set.output;
    auto removed = plist_tool::Run("remove " + file + " 'Dropped by Python'");
    ASSERT_EQ(removed.status, 0) << removed.output;
    // Only this key is pending now. Synchronize must apply it to the file as it is at that moment;
    // writing out the whole remembered dictionary would lose 'Python' and bring 'Dropped by
    // Python' back.
    ASSERT_TRUE(domain().setValue("Ours", MakeInt(2)));

    ASSERT_FALSE(domain().synchronize());
    EXPECT_TRUE(Equal(domain().copyValue("Ours"), MakeInt(2)));
    EXPECT_TRUE(Equal(domain().copyValue("Python"), MakeString("from python")));
    EXPECT_FALSE(domain().copyValue("Dropped by Python"));
    DictionaryRef expected = Dictionary::Create({{"Ours", MakeInt(2)}, {"Python", MakeString("from python")}});
    // Compares the file itself, since the copies checked above could be right in memory while the
    // file is not.
    EXPECT_TRUE(Equal(ValueRef(ReadPropertyListFile(domain().filePath()).value), ValueRef(expected)));
}

TEST_F(UserDefaultsTest, SynchronizeWithoutChangesSeesTheFileAsItIsNow)
{
    ASSERT_TRUE(domain().setValue("Count", MakeInt(1)));
    ASSERT_FALSE(domain().synchronize());

    auto set = plist_tool::Run("set " + plist_tool::Quoted(domain().filePath()) + " 'Count' ", MakeInt(5).get());
    ASSERT_EQ(set.status, 0) << set.output;
    EXPECT_TRUE(Equal(domain().copyValue("Count"), MakeInt(1)));  // until synchronized
    ASSERT_FALSE(domain().synchronize());
    EXPECT_TRUE(Equal(domain().copyValue("Count"), MakeInt(5)));
}

TEST_F(UserDefaultsTest, PythonReadsWhatDefaultsWriteWithTheirTypes)
{
    // One value of each kind, so that a type lost on the way shows up. 4294967295 doesn't fit a
    // signed 32-bit integer, the length given with the bytes keeps the NUL, and the date counts
    // seconds from the start of 2001, so 86400 is one day later.
    DictionaryRef values = Dictionary::Create({
        {"short", Number::Create(NumberType::SInt16, -2)},
        {"unsigned int", Number::CreateInt64(4294967295LL)},
        {"double", Number::CreateDouble(0.75)},
        {"bool", MakeBool(true)},
        {"text", MakeString("\xC3\xA9t\xC3\xA9")},
        {"bytes", Data::Create(std::string_view("a\0b", 3))},
        {"frame", Dictionary::Create({{"Top", Number::Create(NumberType::SInt16, 10)},
                                      {"Left", Number::Create(NumberType::SInt16, -20)}})},
        {"list", Array::Create({MakeString("x")})},
        {"when", Date::Create(86400)},
    });
    for (const auto& [key, value] : *values) ASSERT_TRUE(domain().setValue(key, value));
    ASSERT_FALSE(domain().synchronize());

    auto check = plist_tool::Run("check " + plist_tool::Quoted(domain().filePath()), values.get());
    EXPECT_EQ(check.status, 0) << check.output;
}

TEST_F(UserDefaultsTest, ValuesPythonWroteAreWrittenBackAsTheyWereRead)
{
    // Values this program never set, in a domain it synchronizes.
    const Dictionary::Map theirs = {
        {"minus zero", Number::CreateDouble(-0.0)},
        {"tenth", Number::CreateDouble(0.1)},
        {"third", Number::CreateDouble(1.0 / 3)},
        {"large real", Number::CreateDouble(1e300)},
        {"not a number", Number::CreateDouble(std::nan(""))},
        {"infinite", Number::CreateDouble(-HUGE_VAL)},
        {"largest unsigned", Number::CreateUInt64(18446744073709551615ULL)},
        {"above signed", Number::CreateUInt64(9223372036854775808ULL)},
        {"smallest signed", Number::CreateInt64(INT64_MIN)},
        {"year 1", Date::Create(-63113904000.0)},
        {"year 999", Date::Create(-31588572585.0)},
        {"year 9999", Date::Create(252423993599.0)},
        {"before 1970", Date::Create(-1000000000.0)},
    };
    auto write = plist_tool::Run("write xml " + plist_tool::Quoted(domain().filePath()), Dictionary::Create(theirs).get());
    ASSERT_EQ(write.status, 0) << write.output;

    // One change of our own makes synchronize rewrite the file, which sends all the other values
    // through this program's reader and writer.
    ASSERT_TRUE(domain().setValue("Ours", MakeInt(1)));
    ASSERT_FALSE(domain().synchronize());

    Dictionary::Map expected = theirs;
    expected["Ours"] = MakeInt(1);
    auto check = plist_tool::Run("check " + plist_tool::Quoted(domain().filePath()), Dictionary::Create(expected).get());
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_TRUE(Equal(reopened().copyValue("largest unsigned"), Number::CreateUInt64(18446744073709551615ULL)));
    const std::string file = test_support::ReadFile(domain().filePath());
    // 0.1 has no exact binary form, so a fixed count of 17 digits would write 0.10000000000000001
    // and alter text that nobody changed.
    EXPECT_NE(file.find("<real>0.1</real>"), std::string::npos) << "the shortest text that reads back the same";
}

TEST_F(UserDefaultsTest, ANaNDateFromABinaryFileSurvivesSynchronizing)
{
    const ValueRef nanDate = Date::Create(std::nan(""));
    // The binary format stores a date as a floating-point number and can hold NaN, which the
    // calendar text of the XML format has no way to express.
    auto bytes = WritePropertyList(*Dictionary::Create({{"when", nanDate}}), PropertyListFormat::Binary);
    ASSERT_TRUE(bytes);
    // Nothing has been synchronized in this test yet, so the folder may not exist.
    fs::create_directories(domain().filePath().parent_path());
    test_support::WriteFile(domain().filePath(), std::string(bytes->begin(), bytes->end()));

    ASSERT_TRUE(domain().setValue("Ours", MakeInt(1)));
    ASSERT_FALSE(domain().synchronize());
    const auto date = boost::dynamic_pointer_cast<const Date>(reopened().copyValue("when"));
    ASSERT_TRUE(date);
    // NaN is not equal even to itself, so the date is tested with isnan rather than compared.
    EXPECT_TRUE(std::isnan(date->secondsSince2001()));
    EXPECT_TRUE(Equal(domain().copyValue("Ours"), MakeInt(1)));
}

// Starts a writer of a large change and has the kernel kill it (SIGXFSZ)
// the moment its temporary file outgrows the size limit: a crash in the
// middle of a write, at a known point.
void KillWriterMidWrite(UserDefaults& domain)
{
    // The limit and the signal action are changed in the child alone, so the test program keeps
    // its own.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // The 1 MiB value set below is far above these 4096 bytes, so the kernel stops the write
        // after a small part of it.
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        domain.setValue("Version", MakeString("new"));
        domain.setValue("Bulk", Data::Create(std::string(1 << 20, 'x')));
        domain.synchronize();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that got through its write would leave by _exit(0) and fail here, so the callers
    // know that the write really was cut off. A failed ASSERT returns only from this function, not
    // from the test that called it.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
}

void SetModificationTime(const fs::path& path, std::chrono::seconds ago)
{
    // Sets the access time as well as the modification time, and changes a link itself rather than
    // what it points to.
    const timespec now = {::time(nullptr) - static_cast<time_t>(ago.count()), 0};
    const timespec times[2] = {now, now};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST_F(UserDefaultsTest, WriterKilledMidWriteLeavesTheOldFileWhole)
{
    ASSERT_TRUE(domain().setValue("Version", MakeString("old")));
    ASSERT_FALSE(domain().synchronize());
    const std::string before = test_support::ReadFile(domain().filePath());

    KillWriterMidWrite(domain());
    // Shows that the writer had begun its temporary file; without one the checks below would pass
    // even if nothing had been attempted.
    EXPECT_EQ(strayFiles().size(), 1u) << "the killed writer's temporary file";

    EXPECT_EQ(test_support::ReadFile(domain().filePath()), before);
    UserDefaults& next = reopened();
    EXPECT_TRUE(Equal(next.copyValue("Version"), MakeString("old")));
    EXPECT_FALSE(next.copyValue("Bulk"));
    // The leftover must not hinder the next writer either.
    ASSERT_TRUE(next.setValue("Version", MakeString("newer")));
    EXPECT_FALSE(next.synchronize());
    EXPECT_TRUE(Equal(reopened().copyValue("Version"), MakeString("newer")));
}

TEST_F(UserDefaultsTest, LaterWritesRemoveOnlyTheirOwnStaleTemporaries)
{
    ASSERT_TRUE(domain().setValue("Version", MakeString("old")));
    ASSERT_FALSE(domain().synchronize());
    KillWriterMidWrite(domain());
    ASSERT_EQ(strayFiles().size(), 1u);
    const fs::path folder = UserDefaultsFolder();
    const fs::path killed = folder / strayFiles().front();
    // Age is what tells a dead writer's file from one still being written, so the leftover is made
    // two hours old.
    SetModificationTime(killed, std::chrono::hours(2));

    // A write that may still be running, files that only look alike, and the
    // leftover of another domain: none of them is this write's to remove.
    const std::string prefix = "." + mDomainName + ".plist.";
    const fs::path running = folder / (prefix + "00000000000000aa");
    // As long as a real suffix, 16 characters, but not hexadecimal, so a check of the length alone
    // would wrongly take it for a temporary file.
    const fs::path notHex = folder / (prefix + "notatemporary!!!");
    const fs::path otherDomain = folder / ".com.ludralabs.other.plist.00000000000000bb";
    for (const fs::path& path : {running, notHex, otherDomain}) test_support::WriteFile(path, "partial");
    // These two are as old as the killed writer's file, so only their names can spare them; the
    // running one keeps its fresh time and is spared by its age.
    for (const fs::path& path : {notHex, otherDomain}) SetModificationTime(path, std::chrono::hours(2));

    UserDefaults& next = reopened();
    ASSERT_TRUE(next.setValue("Version", MakeString("newer")));
    ASSERT_FALSE(next.synchronize());
    EXPECT_FALSE(fs::exists(killed)) << "the stale temporary of this domain";
    for (const fs::path& path : {running, notHex, otherDomain}) {
        EXPECT_TRUE(fs::exists(path)) << path;
        // Removed by hand, because SetUp clears only the files of its own domain and would leave
        // the other domain's file to later tests.
        fs::remove(path);
    }
}

TEST_F(UserDefaultsTest, ADomainFileThatIsALinkStaysALink)
{
    // Dotfiles kept in a repository: the preferences file links into it.
    const fs::path repository = test_support::MakeScratchFolder("dotfiles");
    const fs::path target = repository / "ludra.plist";
    ASSERT_TRUE(domain().setValue("Version", MakeString("old")));
    ASSERT_FALSE(domain().synchronize());
    // Moves the real file into the repository and puts a link in its old place. The link is
    // relative to the defaults folder, since that is where the system resolves it from.
    fs::rename(domain().filePath(), target);
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(fs::relative(target, UserDefaultsFolder()), domain().filePath());

    UserDefaults& next = reopened();
    EXPECT_TRUE(Equal(next.copyValue("Version"), MakeString("old")));
    ASSERT_TRUE(next.setValue("Version", MakeString("new")));
    ASSERT_FALSE(next.synchronize());

    EXPECT_TRUE(fs::is_symlink(domain().filePath()));
    EXPECT_TRUE(Equal(reopened().copyValue("Version"), MakeString("new")));
    // Reading the target directly shows that the new text went through the link and not into a
    // separate file.
    EXPECT_NE(test_support::ReadFile(target).find("<string>new</string>"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << "the file's mode is kept";
    // Counts the entries of the repository folder; the target must be the only one.
    EXPECT_EQ(std::distance(fs::directory_iterator(repository), fs::directory_iterator()), 1)
        << "no temporary left beside the file";
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(UserDefaultsTest, FailedSynchronizeIsReportedAndKeepsChangesPending)
{
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    // Declared outside the lambdas because the change has to last from breakIt to mendIt; reset
    // runs the destructor, which restores the variable.
    std::optional<ScopedEnvironment> configHome;
    struct rlimit savedLimit {};
    ::getrlimit(RLIMIT_FSIZE, &savedLimit);

    const Case cases[] = {
        {"the disk fills up in the middle of the write",
         [&] {
             ::signal(SIGXFSZ, SIG_IGN);  // write then fails with EFBIG
             struct rlimit limit = savedLimit;
             // The value of 4096 bytes set below can't fit in 512, so the write fails partway and
             // not at its start.
             limit.rlim_cur = 512;
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         [&] {
             ::setrlimit(RLIMIT_FSIZE, &savedLimit);
             ::signal(SIGXFSZ, SIG_DFL);
         }},
        {"the domain file is a folder",
         [&] {
             fs::remove(domain().filePath());
             // A folder can't be replaced by renaming a file over it. Mending removes it, so the
             // retry has to create the file from nothing.
             fs::create_directory(domain().filePath());
         },
         [&] { fs::remove(domain().filePath()); }},
        {"the defaults folder cannot be made",
         [&] {
             // A folder can't be made beneath a regular file, whatever rights the user has, so
             // this fails even for root.
             fs::path blocker = test_support::MakeScratchFolder() / "regular file";
             test_support::WriteFile(blocker, "");
             configHome.emplace("XDG_CONFIG_HOME", (blocker / "config").string());
         },
         [&] { configHome.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults& defaults = reopened();
        // Puts a good file in place first, so that there is old content a failed write could
        // damage.
        ASSERT_TRUE(defaults.setValue("Kept", MakeString("before")));
        ASSERT_FALSE(defaults.synchronize());
        std::string before = test_support::ReadFile(defaults.filePath());

        ASSERT_TRUE(defaults.setValue("Kept", MakeString(std::string(4096, 'k'))));
        c.breakIt();
        std::error_code error = defaults.synchronize();
        // Mended before anything is checked, so that the reads, the retry and the test's own
        // output run with the usual limit, signal action and environment.
        c.mendIt();

        EXPECT_TRUE(error) << "a failed write reported as success";
        EXPECT_TRUE(Equal(defaults.copyValue("Kept"), MakeString(std::string(4096, 'k'))));
        // In the case where a folder took the file's place there is no old content left to
        // compare.
        if (fs::is_regular_file(defaults.filePath())) {
            EXPECT_EQ(test_support::ReadFile(defaults.filePath()), before);
        }
        EXPECT_TRUE(strayFiles().empty());

        // Once the cause is gone the pending change is written.
        EXPECT_FALSE(defaults.synchronize());
        EXPECT_TRUE(Equal(reopened().copyValue("Kept"), MakeString(std::string(4096, 'k'))));
    }
}

TEST_F(UserDefaultsTest, UnreadableDomainFileIsKeptAsideNotOverwritten)
{
    test_support::WriteFile(domain().filePath(), "this is no property list");
    EXPECT_FALSE(domain().copyValue("Anything"));
    // Here the read finds nothing usable, but without a change of our own the damaged file must
    // stay byte for byte.
    ASSERT_FALSE(domain().synchronize());  // nothing to write: the file stays
    EXPECT_EQ(test_support::ReadFile(domain().filePath()), "this is no property list");

    // Two damaged files in a row (within one second, too) leave two copies.
    const std::string damaged[] = {"this is no property list", "<plist>broken again"};
    for (int round = 0; round < 2; ++round) {
        // The first round uses the file written above; the second damages the good file that the
        // first one left.
        if (round > 0) test_support::WriteFile(domain().filePath(), damaged[round]);
        UserDefaults& defaults = reopened();
        ASSERT_TRUE(defaults.setValue("Fresh", MakeInt(round + 1)));
        ASSERT_FALSE(defaults.synchronize());
        EXPECT_TRUE(Equal(reopened().copyValue("Fresh"), MakeInt(round + 1)));
    }
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(domain().filePath().parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(domain().filePath().filename().string() + ".unreadable-")) {
            kept.push_back(test_support::ReadFile(entry.path()));
        }
    }
    // A folder is listed in no particular order, so the copies are sorted. '<' comes before 't',
    // which puts the second damaged text first.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{damaged[1], damaged[0]}));
}

TEST_F(UserDefaultsTest, RefusesKeysAndValuesAPropertyListCannotHold)
{
    // A URL is no property list type. The keys below are refused for a NUL byte and for a byte
    // that isn't valid UTF-8. Each must be refused at setValue, because once accepted it would
    // make a later synchronize fail for the whole domain.
    EXPECT_FALSE(domain().setValue("Address", Url::Create("ftp://host/")));
    EXPECT_FALSE(domain().setValue(std::string("a\0b", 3), MakeInt(1)));
    EXPECT_FALSE(domain().setValue("\xFF", MakeInt(1)));
    EXPECT_FALSE(domain().copyValue("Address"));
    // The refused ones never stand in the way of the others.
    ASSERT_TRUE(domain().setValue("Good", MakeInt(1)));
    EXPECT_FALSE(domain().synchronize());
    EXPECT_TRUE(Equal(reopened().copyValue("Good"), MakeInt(1)));

    // The name becomes part of a file name, so one that could lead out of the folder, or an empty
    // one, is refused with an exception.
    EXPECT_THROW(UserDefaults::Domain("../escape"), std::invalid_argument);
    EXPECT_THROW(UserDefaults::Domain(""), std::invalid_argument);
}

TEST_F(UserDefaultsTest, ProcessesSynchronizingAtOnceLoseNoChanges)
{
    constexpr int kProcesses = 6;
    constexpr int kRounds = 15;
    ASSERT_FALSE(domain().synchronize());
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child begins with a copy of the parent's memory; dropping it makes each process
            // read the file for itself.
            UserDefaults::ResetAllForTesting();
            int failures = 0;
            for (int round = 0; round < kRounds; ++round) {
                UserDefaults& defaults = domain();
                // No two processes or rounds share a key, so an update lost between reading and
                // writing leaves fewer than 6 times 15, or 90, entries.
                defaults.setValue("p" + std::to_string(p) + "r" + std::to_string(round), MakeInt(round));
                // A failure recorded by the test library in a child would not reach the parent, so
                // errors are counted and passed on through the exit status.
                if (defaults.synchronize()) ++failures;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    DictionaryRef all = reopened().copyAll();
    EXPECT_EQ(all->size(), static_cast<size_t>(kProcesses * kRounds));
}

TEST_F(UserDefaultsTest, ThreadsSharingADomainLoseNoChanges)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([this, t] {
            for (int round = 0; round < kRounds; ++round) {
                domain().setValue("t" + std::to_string(t) + "r" + std::to_string(round), MakeInt(round));
                // Each thread synchronizes in rounds 0, 5, 10, 15 and 20 while others are setting
                // values. A value set during a write must stay pending, not be taken as written.
                if (round % 5 == 0) {
                    EXPECT_FALSE(domain().synchronize());
                }
                EXPECT_TRUE(domain().copyAll());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Writes what was set after the last synchronize in the threads, so that the file must hold
    // all 4 times 25, or 100, keys.
    ASSERT_FALSE(domain().synchronize());
    EXPECT_EQ(reopened().copyAll()->size(), static_cast<size_t>(kThreads * kRounds));
}

TEST(Folders, FollowXdgVariablesAndFallBackUnderHome)
{
    const fs::path home = test_support::TestHome();
    struct Case {
        const char* name;
        std::optional<std::string> value;
        fs::path expected;
    };
    const fs::path custom = test_support::MakeScratchFolder("custom");
    // An empty or relative value must count as if the variable were not set.
    const Case cases[] = {
        {"set", custom.string(), custom / "ludra"},
        {"unset", std::nullopt, home / ".config" / "ludra"},
        {"empty", std::string(), home / ".config" / "ludra"},
        {"relative", std::string("relative/config"), home / ".config" / "ludra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undone at the end of each round, so the cases don't affect one another.
        ScopedEnvironment variable("XDG_CONFIG_HOME", c.value);
        fs::path folder = ConfigFolder();
        EXPECT_EQ(folder, c.expected);
        struct stat status {};
        // Asking for the folder has to create it too, open to its owner alone.
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
    ScopedEnvironment state("XDG_STATE_HOME", std::nullopt);
    EXPECT_EQ(LogsFolder(), home / ".local" / "state" / "ludra" / "Logs");
    EXPECT_TRUE(fs::is_directory(LogsFolder()));
}

TEST(Folders, RuntimeFolderIsPrivateAndNeverAnotherUsers)
{
    fs::path runtime = test_support::MakeScratchFolder("runtime");
    ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.string());
    fs::path folder = runtime / "ludra";

    fs::create_directory(folder);
    // Starts with a folder that others can read, to show that an existing one is tightened and not
    // only new ones made private.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(RuntimeFolder(), folder);
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "made private";

    fs::remove(folder);
    fs::create_directory_symlink(runtime, folder);
    EXPECT_THROW(RuntimeFolder(), std::system_error) << "a link could lead anywhere";
    // Removes only the link; the runtime folder it points to stays.
    fs::remove(folder);

    fs::create_directory(folder);
    // This comes last because a skip leaves the test at once, and the checks above need no special
    // rights.
    if (::chown(folder.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    EXPECT_THROW(RuntimeFolder(), std::system_error);
}

}  // namespace
