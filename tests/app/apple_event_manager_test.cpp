// The event socket end to end within one process: the wire form, the
// manager's table, suspended and postponed events, the first and later
// claims of the socket, and the refusal of clients it must not hear.
#include "app/apple_event_manager.h"
#include "app/event_port.h"
#include "app/launch_forwarding.h"
#include "system/apple_event_descriptor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr DescType kTestClass = MakeDescType("Test");

AppleEventMessage Event(const char (&id)[5], std::string text = "")
{
    AppleEventMessage event;
    event.eventClass = kTestClass;
    event.eventID = MakeDescType(id);
    if (!text.empty()) event.parameters.Put(keyDirectObject, AEDesc(typeUTF8Text, text));
    return event;
}

int32_t ErrorNumber(const AEDesc& reply)
{
    int32_t number = 0;
    if (const AEDesc* found = reply.Find(keyErrorNumber)) GetDescInteger(*found, number);
    return number;
}

std::string ErrorText(const AEDesc& reply)
{
    const AEDesc* found = reply.Find(keyErrorString);
    return found ? found->Data() : "";
}

// A private folder of its own, with a path too long for a socket address.
class EventSocketFolder {
public:
    EventSocketFolder()
    {
        char pattern[] = "/tmp/ludra-events-XXXXXX";
        mTop = ::mkdtemp(pattern);
        mFolder = mTop / std::string(120, 'f');
        fs::create_directories(mFolder);
    }
    ~EventSocketFolder() { fs::remove_all(mTop); }
    fs::path Socket() const { return mFolder / kEventSocketName; }
    const fs::path& Top() const { return mTop; }

private:
    fs::path mTop;
    fs::path mFolder;
};

// A client's send and wait run on another thread while the main loop turns.
AEDesc SendFromThread(const fs::path& socket, const AppleEventMessage& event, bool& answered)
{
    AEDesc reply;
    std::atomic<bool> done = false;
    std::thread client([&] {
        platform::FileDescriptor fd = ConnectEventSocket(socket);
        answered = fd && SendAppleEvent(fd.get(), event, reply);
        done = true;
        platform::RunLoop::Main().post([] {});
    });
    platform::RunLoop::Main().runUntil([&] { return done.load(); }, 30s);
    client.join();
    return reply;
}

}  // namespace

TEST(EventWire, DescriptorsSurviveTheWireAndBrokenBodiesAreRefused)
{
    AppleEventMessage event = Event("GURL", "ftp://u:p@host/pub/");
    AEDesc list = AEDesc::MakeList();
    list.Append(AEDesc(typeFSRef, "/tmp/a"));
    list.Append(AEDesc(typeFSRef, std::string("/tmp/\0b", 7)));
    event.parameters.Put(MakeDescType("dest"), list);
    std::string bytes = EncodeEventFrame(event) + "rest";
    std::string body;
    ASSERT_EQ(TakeEventFrame(bytes, body), EventFrameResult::Complete);
    EXPECT_EQ(bytes, "rest");
    AppleEventMessage read;
    ASSERT_TRUE(DecodeEventBody(body, read));
    EXPECT_EQ(read.eventClass, event.eventClass);
    EXPECT_EQ(read.eventID, event.eventID);
    EXPECT_EQ(read.parameters, event.parameters);

    // Every prefix of a frame waits for more; none is taken as whole.
    const std::string frame = EncodeEventFrame(event);
    for (size_t length = 0; length < frame.size(); ++length) {
        std::string prefix = frame.substr(0, length);
        EXPECT_EQ(TakeEventFrame(prefix, body), EventFrameResult::NeedMore) << length;
    }
    // A length beyond the limit is refused before anything arrives.
    std::string huge("\x7f\xff\xff\xff", 4);
    EXPECT_EQ(TakeEventFrame(huge, body), EventFrameResult::Invalid);
    // Bodies whose counts or lengths claim more than they hold, trailing
    // bytes, too deep a nesting, an unknown form.
    const std::string head = std::string("TestGURL") + "reco";
    const std::vector<std::string> broken = {
        head + std::string("\x02\xff\xff\xff\xff", 5),              // a record of 4 billion items
        head + std::string("\x02\0\0\0\x01", 5) + "----utf8" + std::string("\0\0\0\0\x09", 5) + "short",
        head + std::string("\x02\0\0\0\0", 5) + "x",                // a byte past the end
        head + std::string("\x07\0\0\0\0", 5),                      // no such form
        std::string("TestGURL") + "TEXT" + std::string("\0\0\0\0\0", 5),  // parameters that are no record
    };
    for (const std::string& text : broken) EXPECT_FALSE(DecodeEventBody(text, read)) << text.size();
    std::string deep;
    AEDesc nested = AEDesc::MakeList();
    for (int level = 0; level < 40; ++level) {
        AEDesc outer = AEDesc::MakeList();
        outer.Append(nested);
        nested = outer;
    }
    AppleEventMessage deepEvent = Event("Deep");
    deepEvent.parameters.Put(keyDirectObject, nested);
    std::string deepFrame = EncodeEventFrame(deepEvent);
    ASSERT_EQ(TakeEventFrame(deepFrame, body), EventFrameResult::Complete);
    EXPECT_FALSE(DecodeEventBody(body, read));
}

TEST(AppleEventManager, HandlersAnswerNowOrWhenResumedWithTheResultAndItsText)
{
    AppleEventManager& manager = AppleEventManager::Shared();
    std::vector<std::string> handled;
    AppleEventSuspensionID suspension = 0;
    manager.InstallHandler(kTestClass, MakeDescType("Okay"), [&](const AppleEventMessage&, AEDesc&) -> OSErr {
        handled.push_back("Okay");
        return 0;
    });
    manager.InstallHandler(kTestClass, MakeDescType("Fail"), [](const AppleEventMessage&, AEDesc&) -> OSErr {
        return -43;
    });
    manager.InstallHandler(kTestClass, MakeDescType("Susp"), [&](const AppleEventMessage& event, AEDesc& reply) {
        if (event.parameters.Find(keyDirectObject)) reply.Put(keyErrorString, AEDesc(typeUTF8Text, "own words"));
        suspension = manager.SuspendCurrentAppleEvent();
        return OSErr(-50);  // not the answer: the event is suspended
    });
    std::vector<AEDesc> replies;
    const auto keep = [&](const AEDesc& reply) { replies.push_back(reply); };

    manager.Dispatch(Event("Okay"), keep);
    manager.Dispatch(Event("Fail"), keep);
    manager.Dispatch(Event("None"), keep);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(ErrorNumber(replies[0]), 0);
    EXPECT_EQ(replies[0].Count(), 0u);
    EXPECT_EQ(ErrorNumber(replies[1]), -43);
    EXPECT_FALSE(ErrorText(replies[1]).empty());
    EXPECT_EQ(ErrorNumber(replies[2]), errAEEventNotHandled);

    manager.Dispatch(Event("Susp"), keep);
    EXPECT_EQ(replies.size(), 3u);
    manager.ResumeSuspendedAppleEvent(suspension, -43);
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(ErrorNumber(replies[3]), -43);
    EXPECT_EQ(ErrorText(replies[3]), ErrorText(replies[1]));
    // Once only.
    manager.ResumeSuspendedAppleEvent(suspension, -128);
    EXPECT_EQ(replies.size(), 4u);
    // A text the handler gave stays; a result of 0 leaves the reply as it is.
    manager.Dispatch(Event("Susp", "x"), keep);
    manager.ResumeSuspendedAppleEvent(suspension, -128);
    EXPECT_EQ(ErrorNumber(replies.at(4)), -128);
    EXPECT_EQ(ErrorText(replies.at(4)), "own words");
    manager.Dispatch(Event("Susp", "x"), keep);
    manager.ResumeSuspendedAppleEvent(suspension, 0);
    EXPECT_EQ(ErrorNumber(replies.at(5)), 0);
    EXPECT_EQ(replies.at(5).Find(keyErrorNumber), nullptr);
    EXPECT_EQ(manager.SuspendedCount(), 0u);
}

// Before the program waits for its user, the senders that wait are
// answered once, with no error; the suspension stays known to the engine
// (its class and reply), whose later result then sends nothing. An event
// whose sender does not wait (the program's own launch) keeps its answer.
TEST(AppleEventManager, WaitingSendersAreAnsweredOnceBeforeTheUserIsAsked)
{
    AppleEventManager& manager = AppleEventManager::Shared();
    std::vector<AppleEventSuspensionID> suspensions;
    manager.InstallHandler(kTestClass, MakeDescType("Hold"), [&](const AppleEventMessage&, AEDesc&) {
        suspensions.push_back(manager.SuspendCurrentAppleEvent());
        return OSErr(0);
    });
    std::vector<std::pair<std::string, int32_t>> answers;
    const auto keep = [&answers](std::string who) {
        return [&answers, who](const AEDesc& reply) { answers.emplace_back(who, ErrorNumber(reply)); };
    };
    manager.Dispatch(Event("Hold"), keep("waiting sender"), true);
    manager.Dispatch(Event("Hold"), keep("own launch"), false);
    ASSERT_EQ(suspensions.size(), 2u);
    EXPECT_TRUE(answers.empty());

    manager.AnswerWaitingSenders();
    manager.AnswerWaitingSenders();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, int32_t>>{{"waiting sender", 0}}));
    EXPECT_EQ(manager.SuspendedClass(suspensions[0]), kTestClass);
    EXPECT_NE(manager.SuspendedReply(suspensions[0]), nullptr);

    manager.ResumeSuspendedAppleEvent(suspensions[0], -43);
    manager.ResumeSuspendedAppleEvent(suspensions[1], -43);
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, int32_t>>{{"waiting sender", 0}, {"own launch", -43}}));
    EXPECT_EQ(manager.SuspendedCount(), 0u);

    // Within a handler, before it has returned: its end sends nothing more.
    manager.InstallHandler(kTestClass, MakeDescType("Asks"), [&](const AppleEventMessage&, AEDesc&) {
        manager.AnswerWaitingSenders();
        return OSErr(-43);
    });
    answers.clear();
    manager.Dispatch(Event("Asks"), keep("asking handler"), true);
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, int32_t>>{{"asking handler", 0}}));
}

TEST(AppleEventManager, PostponedEventsRunAgainInArrivalOrderOnce)
{
    AppleEventManager& manager = AppleEventManager::Shared();
    bool launching = true;
    std::vector<std::string> handled;
    manager.InstallHandler(kTestClass, MakeDescType("Edit"), [&](const AppleEventMessage& event, AEDesc&) {
        if (launching) return manager.PostponeAppleEvent(event);
        handled.push_back(event.parameters.Find(keyDirectObject)->Data());
        return OSErr(0);
    });
    std::vector<std::string> answered;
    for (const char* name : {"one", "two", "three"})
        manager.Dispatch(Event("Edit", name), [&answered, name](const AEDesc&) { answered.push_back(name); });
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(answered.empty());
    launching = false;
    manager.ResumePostponedAppleEvents(true);
    EXPECT_EQ(handled, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(answered, handled);
    manager.ResumePostponedAppleEvents(true);
    EXPECT_EQ(handled.size(), 3u);
}

TEST(EventPort, TheFirstClaimListensAndALaterOneReachesItAfterACrashToo)
{
    EventSocketFolder folder;
    AppleEventManager& manager = AppleEventManager::Shared();
    manager.InstallHandler(kTestClass, MakeDescType("Echo"), [](const AppleEventMessage& event, AEDesc& reply) {
        reply.Put(MakeDescType("echo"), *event.parameters.Find(keyDirectObject));
        return OSErr(0);
    });
    {
        // A socket that nothing listens on, as a crash leaves it.
        EventPortClaim crashed = ClaimEventPort(folder.Socket());
        ASSERT_EQ(crashed.role, EventPortClaim::Role::First);
    }
    ASSERT_TRUE(fs::exists(folder.Socket()));
    EventPortClaim first = ClaimEventPort(folder.Socket());
    ASSERT_EQ(first.role, EventPortClaim::Role::First);
    struct stat status {};
    ASSERT_EQ(::stat(folder.Socket().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    manager.Listen(std::move(first.fd));

    EventPortClaim later = ClaimEventPort(folder.Socket());
    ASSERT_EQ(later.role, EventPortClaim::Role::Later);
    later.fd.reset();
    bool answered = false;
    const AEDesc reply = SendFromThread(folder.Socket(), Event("Echo", std::string(300, 'a')), answered);
    ASSERT_TRUE(answered);
    ASSERT_NE(reply.Find(MakeDescType("echo")), nullptr);
    EXPECT_EQ(reply.Find(MakeDescType("echo"))->Data(), std::string(300, 'a'));
    manager.Stop();
}

TEST(EventPort, AMessageCutShortOrOfAnotherUserGetsNoAnswer)
{
    EventSocketFolder folder;
    AppleEventManager& manager = AppleEventManager::Shared();
    EventPortClaim first = ClaimEventPort(folder.Socket());
    ASSERT_EQ(first.role, EventPortClaim::Role::First);
    manager.Listen(std::move(first.fd));

    // A frame that says more than it carries, then the end of the sender.
    std::atomic<bool> done = false;
    ssize_t received = -2;
    std::thread client([&] {
        platform::FileDescriptor fd = ConnectEventSocket(folder.Socket());
        const std::string frame = EncodeEventFrame(Event("Okay"));
        ::send(fd.get(), frame.data(), frame.size() - 1, MSG_NOSIGNAL);
        ::shutdown(fd.get(), SHUT_WR);
        char byte;
        received = ::recv(fd.get(), &byte, 1, 0);
        done = true;
        platform::RunLoop::Main().post([] {});
    });
    platform::RunLoop::Main().runUntil([&] { return done.load(); }, 30s);
    client.join();
    EXPECT_EQ(received, 0);

    if (::geteuid() != 0) {
        manager.Stop();
        GTEST_SKIP() << "another user's client needs root to start";
    }
    // A client of another user, let through the folders so that only the
    // socket's own check stands in its way.
    ::chmod(folder.Top().c_str(), 0755);
    ::chmod(folder.Socket().parent_path().c_str(), 0755);
    ::chmod(folder.Socket().c_str(), 0666);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        platform::FileDescriptor fd = ConnectEventSocket(folder.Socket());
        // The client's own check refuses a listener of another user too.
        if (fd || errno != EPERM) ::_exit(4);
        // Past that check: a raw connection and a whole message.
        fd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const std::string path = folder.Socket().native();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "/proc/self/cwd/" + folder.Socket().filename().native();
        if (::chdir(folder.Socket().parent_path().c_str()) != 0) ::_exit(5);
        std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(6);
        const std::string frame = EncodeEventFrame(Event("Okay"));
        ::send(fd.get(), frame.data(), frame.size(), MSG_NOSIGNAL);
        char byte;
        ::_exit(::recv(fd.get(), &byte, 1, 0) <= 0 ? 0 : 7);
    }
    int status = -1;
    std::atomic<bool> ended = false;
    std::thread waiter([&] {
        ::waitpid(child, &status, 0);
        ended = true;
        platform::RunLoop::Main().post([] {});
    });
    platform::RunLoop::Main().runUntil([&] { return ended.load(); }, 30s);
    waiter.join();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    manager.Stop();
}
