// User defaults: pending changes in memory, merged over the domain file on
// synchronize and written back atomically.
#include "platform/user_defaults.h"

#include "platform/atomic_file.h"
#include "platform/file_descriptor.h"
#include "platform/folders.h"
#include "platform/property_list.h"
#include "platform/system_log.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::unique_ptr<UserDefaults>>& Registry()
{
    static auto* registry = new std::map<std::string, std::unique_ptr<UserDefaults>>();
    return *registry;
}

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool IsStorableKey(const std::string& key)
{
    return key.find('\0') == std::string::npos && String::Create(key);
}

// What the domain file holds now.
struct DomainFile {
    DictionaryRef dictionary;  // empty holder when the file could not be read
    bool unreadable = false;   // present, but not a property-list dictionary
    std::error_code error;     // why the file could not be read
};

DomainFile ReadDomainFile(const fs::path& path)
{
    PropertyListResult result = ReadPropertyListFile(path);
    if (result) {
        if (auto dictionary = As<Dictionary>(result.value)) return {dictionary, false, {}};
        return {Dictionary::Create(), true, {}};
    }
    // A missing file, or a path through something that is not a folder, is
    // an empty domain.
    if (result.code == std::errc::no_such_file_or_directory || result.code == std::errc::not_a_directory) {
        return {Dictionary::Create(), false, {}};
    }
    if (result.code == std::errc::illegal_byte_sequence) return {Dictionary::Create(), true, {}};
    return {nullptr, false, result.code};
}

// Serialises read-merge-write across processes: without it two processes
// that synchronise at once could each write the file as it was before the
// other's change, and one change would be lost. The lock is on the folder,
// so no lock files are left behind.
class FolderLock {
public:
    // Closing the descriptor releases the lock.
    explicit FolderLock(const fs::path& folder) : mFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (!mFd) {
            mError = {errno, std::system_category()};
            return;
        }
        while (::flock(mFd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                mError = {errno, std::system_category()};
                return;
            }
        }
    }

    std::error_code error() const { return mError; }

private:
    FileDescriptor mFd;
    std::error_code mError;
};

// What cannot be read here may still matter to a person or to another
// program: it is kept beside the domain file under a name with the date and
// time ("<domain>.plist.unreadable-2024-05-01-123456"), never over an
// earlier copy, and the move is logged.
std::error_code SetAsideUnreadableFile(const fs::path& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d-%H%M%S", &local);
    fs::path aside;
    for (int copy = 1;; ++copy) {
        aside = path;
        aside += std::string(".unreadable-") + date + (copy > 1 ? "-" + std::to_string(copy) : std::string());
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) break;
        if (errno != EEXIST || copy == 1000) return {errno, std::system_category()};
    }
    SystemLog(kLogSubsystem, "defaults", LogLevel::Error,
              "The preferences file \u201c" + path.string() + "\u201d could not be read; it was kept as \u201c" +
                  aside.filename().string() + "\u201d and a new one was written");
    return {};
}

}  // namespace

struct UserDefaults::State {
    std::string name;
    std::mutex mutex;
    bool loaded = false;
    DictionaryRef stored;                       // the domain as last read or written
    std::map<std::string, ValueRef> pending;    // an empty holder removes the key

    // The first read of the domain; later ones happen in synchronize.
    void load(const fs::path& path)
    {
        DomainFile file = ReadDomainFile(path);
        stored = file.dictionary ? file.dictionary : Dictionary::Create();
        loaded = true;
    }
};

UserDefaults& UserDefaults::Domain(const std::string& name)
{
    if (!IsPlainFileName(name)) throw std::invalid_argument("bad user-defaults domain name: " + name);
    std::lock_guard lock(RegistryMutex());
    auto& instance = Registry()[name];
    if (!instance) instance.reset(new UserDefaults(name));
    return *instance;
}

void UserDefaults::ResetAllForTesting()
{
    std::lock_guard lock(RegistryMutex());
    Registry().clear();
}

UserDefaults::UserDefaults(std::string name) : mState(std::make_unique<State>())
{
    mState->name = std::move(name);
}

UserDefaults::~UserDefaults() = default;

const std::string& UserDefaults::name() const
{
    return mState->name;
}

fs::path UserDefaults::filePath() const
{
    return UserDefaultsFolder() / (mState->name + ".plist");
}

ValueRef UserDefaults::copyValue(const std::string& key)
{
    std::lock_guard lock(mState->mutex);
    if (auto change = mState->pending.find(key); change != mState->pending.end()) return change->second;
    if (!mState->loaded) mState->load(filePath());
    return mState->stored->find(key);
}

bool UserDefaults::setValue(const std::string& key, ValueRef value)
{
    if (!IsStorableKey(key) || (value && !IsPropertyListValue(*value))) return false;
    std::lock_guard lock(mState->mutex);
    mState->pending[key] = std::move(value);
    return true;
}

DictionaryRef UserDefaults::copyAll()
{
    std::lock_guard lock(mState->mutex);
    if (!mState->loaded) mState->load(filePath());
    DictionaryBuilder all(mState->stored);
    for (const auto& [key, value] : mState->pending) all.set(key, value);
    return all.build();
}

std::error_code UserDefaults::synchronize()
{
    std::lock_guard lock(mState->mutex);
    const fs::path path = filePath();

    if (mState->pending.empty()) {
        DomainFile file = ReadDomainFile(path);
        if (file.error) return file.error;
        mState->stored = file.dictionary;
        mState->loaded = true;
        return {};
    }

    FolderLock folderLock(path.parent_path());
    if (auto error = folderLock.error()) return error;
    DomainFile file = ReadDomainFile(path);
    if (file.error) return file.error;
    mState->stored = file.dictionary;
    mState->loaded = true;

    DictionaryBuilder merged(file.dictionary);
    for (const auto& [key, value] : mState->pending) merged.set(key, value);
    DictionaryRef result = merged.build();

    if (!Equal(*result, *file.dictionary)) {
        if (file.unreadable) {
            // What cannot be read here may still matter to a person or to
            // another program: keep it rather than overwrite it, beside the
            // file a link names, so that the link stays one.
            fs::path kept;
            if (auto error = ResolveLinks(path, kept)) return error;
            if (auto error = SetAsideUnreadableFile(kept)) return error;
        }
        // A date that XML cannot name (a NaN one from a binary file) keeps
        // the domain in the binary form rather than lose it.
        const PropertyListFormat format =
            IsXmlPropertyListValue(*result) ? PropertyListFormat::Xml : PropertyListFormat::Binary;
        if (auto error = WritePropertyListFile(path, *result, format)) return error;
    }
    mState->stored = result;
    mState->pending.clear();
    return {};
}

fs::path UserDefaultsFolder()
{
    return ConfigFolder();
}

}  // namespace platform
