/*
 * Collects call stacks in a bounded list and turns them into a text report on a serial queue.
 * addBacktrace fills two parallel lists under mMutex; flush swaps both out under the same lock and
 * queues a task that calls writeReport. That task brings the process-wide image list up to date,
 * resolves new records, renames the images in the frame lines and writes header, stacks and images
 * through a logger made for this one report. Resolving has to come before renaming, since it fills
 * the identifier cache and column width that the renaming reads. The caches and the image list
 * have no lock and rely on the queue running one task at a time.
 */
#include "core/backtrace_log.h"

#include "core/backtrace_frames.h"
#include "core/backtrace_images.h"
#include "core/log_file_logger.h"
#include "core/log_object.h"
#include "core/log_serial_queue.h"
#include "core/log_text.h"
#include "platform/bundle.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Utilities {

// One image of the process-wide image list, in the order the loader has
// announced the images. Everything but the loader's own facts is filled in
// by the first report after the image appeared.
struct ImageRecord {
    LoadedImage loaded;
    // Stays false when resolve finds no path for the image, so the next report tries again.
    bool isResolved = false;
    std::uint64_t textStart = 0;
    std::uint64_t textEnd = 0;
    std::string imageName;
    std::string versionText;
    std::optional<std::string> imageUUID;  // the GNU build id
    std::string imagePath;
    bool inApplication = false;
};

namespace {

#if defined(__x86_64__)
constexpr const char* kCodeType = "X86-64";
#elif defined(__aarch64__)
constexpr const char* kCodeType = "ARM-64";
#else
constexpr const char* kCodeType = "???";
#endif

// The image list is shared by every BacktraceLog and touched only by tasks
// of the trace queue. Never destroyed.
std::vector<ImageRecord>& Images()
{
    // A heap object behind a static pointer has no destructor run at exit, so a task still running
    // then finds the list intact.
    static auto* images = new std::vector<ImageRecord>;
    return *images;
}

// All three facts must agree because addresses are reused: a different library mapped where an
// unloaded one lay gets a fresh record instead of inheriting the old name and build id.
bool SameImage(const ImageRecord& record, const LoadedImage& image)
{
    return record.loaded.headerAddress == image.headerAddress && record.loaded.loadSlide == image.loadSlide &&
           record.loaded.loaderName == image.loaderName;
}

// Drops the records of images that have gone and appends the new ones.
void UpdateImageList(std::vector<ImageRecord>& records)
{
    const std::vector<LoadedImage> loaded = LoadedImages();
    // Records that survive keep their resolved fields, so a later report resolves just the
    // newcomers.
    std::erase_if(records, [&](const ImageRecord& record) {
        return std::none_of(loaded.begin(), loaded.end(),
                            [&](const LoadedImage& image) { return SameImage(record, image); });
    });
    for (const LoadedImage& image : loaded) {
        // The search covers records appended earlier in this loop too, so an image listed twice
        // still gets one record.
        bool known = std::any_of(records.begin(), records.end(),
                                 [&](const ImageRecord& record) { return SameImage(record, image); });
        if (known) continue;
        ImageRecord record;
        record.loaded = image;
        records.push_back(std::move(record));
    }
}

// ImageLine and the header put versions in parentheses, so a version such as "1.2 (beta)" becomes
// "1.2 [beta]" to keep the outer pair unambiguous.
std::string Bracketed(std::string text)
{
    std::replace(text.begin(), text.end(), '(', '[');
    std::replace(text.begin(), text.end(), ')', ']');
    return text;
}

std::optional<std::string> NonEmpty(std::optional<std::string> text)
{
    if (text && text->empty()) return std::nullopt;
    return text;
}

// Header labels are padded so that every value starts in column 24.
std::string HeaderLine(const std::string& label, const std::string& value)
{
    std::string line = label;
    // "Process:" has 8 characters and gets 15 spaces. A label of 23 or more is not cut; its value
    // follows directly.
    if (line.size() < 23) line.resize(23, ' ');
    return line + value;
}

std::string DateText(std::chrono::system_clock::time_point time)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // localtime_r fills the caller's own struct, so other threads converting times cannot change
    // it halfway.
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return text;
}

std::string AddressText(std::uint64_t address)
{
    // Formatted in two steps so that the padding covers prefix and digits together: 0x1000 is 6
    // characters and gets 12 spaces in front. The width of 18 is "0x" plus the 16 digits of a full
    // 64-bit address.
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%" PRIx64, address);
    char padded[32];
    std::snprintf(padded, sizeof padded, "%18s", hex);
    return padded;
}

std::string ImageLine(const ImageRecord& record)
{
    // The "+" marks an image inside the installation folder; the space in its place keeps the
    // columns aligned. An image without a build id shows "<>".
    return AddressText(record.textStart) + " - " + AddressText(record.textEnd) + " " +
           (record.inApplication ? "+" : " ") + record.imageName + " (" + record.versionText + ") <" +
           record.imageUUID.value_or("") + "> " + record.imagePath;
}

std::string ResolvedPath(const std::string& path)
{
    std::error_code error;
    // The overload with an error code reports a path that does not exist without throwing, and the
    // caller gets its path back unchanged. Resolving links matters because paths are later
    // compared as plain strings.
    fs::path canonical = fs::canonical(path, error);
    return error ? path : canonical.string();
}

// The installation folder (bin/, libexec/ludra/, share/ludra/) stands for the
// application's bundle; in the build tree it is the build folder.
std::string InstallationFolder(const fs::path& resourceFolder)
{
    fs::path resources = ResolvedPath(resourceFolder.string());
    // For example, /opt/x/share/ludra gives /opt/x, while a build folder matches neither name and
    // is returned whole.
    if (resources.filename() == "ludra" && resources.parent_path().filename() == "share") {
        return resources.parent_path().parent_path().string();
    }
    return resources.string();
}

void LogNotice(std::string text)
{
    Log::shared().log(LogFlag::Error, std::move(text), false);
}

}  // namespace

std::string ImageVersionText(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build)
{
    std::string buildText = build && !build->empty() ? *build : "???";
    std::string text = shortVersion && !shortVersion->empty() ? *shortVersion + " - " + buildText : buildText;
    return Bracketed(std::move(text));
}

BacktraceLog::BacktraceLog(std::unique_ptr<LogFileManager> logFileManager, BundleCache bundleCache,
                           BundleIDCache bundleIDCache)
    : mLogFileManager(std::move(logFileManager))
    , mBundleCache(std::move(bundleCache))
    , mBundleIDCache(std::move(bundleIDCache))
{
    PrepareStackCapture();
    mProgram.processName = LogFileManager::ProcessName();
    // The fields are set in order, so a throw keeps those already filled. An identifier left empty
    // stops resolve from entering the program's bundle, and an empty bundlePath means that no
    // image is marked as the application's.
    try {
        mProgram.executablePath = DecodeUtf8Lossily(ResolvedPath(platform::ExecutablePath().string()));
        const platform::Bundle& main = platform::Bundle::Main();
        mProgram.bundlePath = InstallationFolder(main.resourceFolder());
        mProgram.bundle.identifier = main.identifier();
        mProgram.bundle.shortVersion = NonEmpty(main.infoString("CFBundleShortVersionString"));
        mProgram.bundle.build = main.infoString("CFBundleVersion");
    } catch (...) {
        // Without a readable bundle the reports name the images by file.
    }
}

SerialQueue& BacktraceLog::queue()
{
    static SerialQueue* traceQueue = new SerialQueue;
    return *traceQueue;
}

void BacktraceLog::addCurrentBacktrace()
{
    try {
        // The stack is captured before addBacktrace takes the lock, so threads that record at once
        // wait only for the list update.
        addBacktrace(CurrentStackFrameLines(), std::chrono::system_clock::now());
    } catch (...) {
        // Out of memory while recording: the stack is lost, the throw goes on.
    }
}

void BacktraceLog::addBacktrace(std::vector<std::string> frameLines, std::chrono::system_clock::time_point timestamp)
{
    std::lock_guard lock(mMutex);
    // Dropping the oldest entry from both lists keeps a stack and its time at the same index,
    // which writeReport relies on.
    if (mSymbols.size() >= kMaximumRecordedStacks) {
        mSymbols.pop_front();
        mTimestamps.pop_front();
    }
    mSymbols.push_back(std::move(frameLines));
    mTimestamps.push_back(timestamp);
}

void BacktraceLog::flush(const std::string& message, bool wait)
{
    flush(message, std::nullopt, wait);
}

void BacktraceLog::flush(const std::string& message, const std::optional<std::string>& explanation, bool wait)
{
    try {
        Stacks stacks;
        Timestamps timestamps;
        {
            std::lock_guard lock(mMutex);
            // Swapping with empty lists holds the lock briefly, and a stack recorded from here on
            // belongs to the next report.
            stacks.swap(mSymbols);
            timestamps.swap(mTimestamps);
        }
        // The task owns its stacks and texts but holds a bare this pointer, so the object must
        // live until the task has run. Images() is called inside the task to keep the list on the
        // queue.
        auto task = [this, stacks = std::move(stacks), timestamps = std::move(timestamps), message,
                     explanation = explanation.value_or("<none>")] {
            writeReport(Images(), stacks, timestamps, message, explanation);
        };
        if (wait) {
            queue().sync(std::move(task));
        } else {
            queue().async(std::move(task));
        }
    } catch (...) {
        // Logging the failure can throw as well, for instance when memory is short; the inner try
        // keeps that from leaving flush.
        try {
            LogNotice("Stack trace recording failed due to an unknown error");
        } catch (...) {
        }
    }
}

std::string BacktraceLog::formatLogMessage(const LogMessage& message)
{
    return message.text;
}

void BacktraceLog::writeReport(std::vector<ImageRecord>& images, const Stacks& recordedStacks,
                               const Timestamps& timestamps, const std::string& message,
                               const std::string& explanation)
{
    try {
        UpdateImageList(images);
        for (ImageRecord& record : images) {
            if (!record.isResolved) resolve(record);
        }
        // The program is found by its resolved path and swapped to the front; the image that stood
        // there takes its old place. Without a match the order stays.
        auto main = std::find_if(images.begin(), images.end(),
                                 [&](const ImageRecord& record) { return record.imagePath == mProgram.executablePath; });
        if (main != images.end() && main != images.begin()) std::iter_swap(main, images.begin());

        auto fileLogger = std::make_shared<FileLogger>(*mLogFileManager);
        fileLogger->setFormatter(this);
        // A separate Log keeps the report's lines out of the shared log.
        Log reportLog;
        reportLog.addLogger(fileLogger);
        auto write = [&](std::string line) { reportLog.log(LogFlag::Error, std::move(line), false); };

        // Renaming edits lines in place, so it works on a copy of the const input.
        Stacks stacks = recordedStacks;
        rewriteFrameLines(images, stacks);

        const std::string process = mProgram.processName + " [" + std::to_string(::getpid()) + "]";
        write(HeaderLine("Process:", process));
        write(HeaderLine("Identifier:", mProgram.bundle.identifier));
        write(HeaderLine("Version:", Bracketed(mProgram.bundle.shortVersion.value_or("")) + " (" +
                                         Bracketed(mProgram.bundle.build.value_or("")) + ")"));
        write(HeaderLine("Code Type:", kCodeType));
        write(HeaderLine("Responsible:", process));
        write(" ");
        write(HeaderLine("Message:", SevenBitForm(message)));
        write(HeaderLine("Explanation:", SevenBitForm(explanation)));
        write(" ");
        for (std::size_t i = 0; i < stacks.size(); ++i) {
            write("Stack " + std::to_string(i) + ":: Recorded at " + DateText(timestamps[i]));
            for (const std::string& line : stacks[i]) write(line);
            write(" ");
        }
        write(" ");
        write("Binary Images:");
        for (const ImageRecord& record : images) write(ImageLine(record));

        // Sent last, so the shared log announces the report only after its lines have been handed
        // to the file logger.
        LogNotice("Stack trace recording to \u201c" + fileLogger->currentLogFilePath().string() +
                  "\u201d\nInitiated by: " + message + " (" + explanation + ")");
    } catch (...) {
        try {
            LogNotice("Stack trace recording failed due to an unknown error");
        } catch (...) {
        }
    }
}

void BacktraceLog::resolve(ImageRecord& record)
{
    const LoadedImage& image = record.loaded;
    std::string path;
    // The main program has no loader name, so its path comes from the constructor. dladdr is the
    // last resort, for another image without a name.
    if (image.isMainProgram) {
        path = mProgram.executablePath;
    } else if (!image.loaderName.empty()) {
        path = image.loaderName;
    } else {
        Dl_info info{};
        // A null or empty file name counts as failure too. Returning here leaves isResolved false.
        if (::dladdr(reinterpret_cast<void*>(image.headerAddress), &info) == 0 || info.dli_fname == nullptr ||
            *info.dli_fname == '\0') {
            char text[64];
            std::snprintf(text, sizeof text, "dladdr() failed for image at 0x%" PRIxPTR, image.headerAddress);
            LogNotice(text);
            return;
        }
        path = info.dli_fname;
    }
    record.imagePath = DecodeUtf8Lossily(ResolvedPath(path));
    const std::string fileName = fs::path(record.imagePath).filename().string();

    const Bundle* bundle = nullptr;
    bool foundAtFirstLookUp = false;
    if (auto cached = mBundleCache.find(record.imagePath); cached != mBundleCache.end()) {
        bundle = &cached->second;
        // The identifier enters mBundleIDCache only when this first look-up misses. A frame whose
        // file name has no entry there is named by its address instead.
        foundAtFirstLookUp = true;
    } else {
        // The bundles the process knows: only the program's own here.
        if (!mProgram.bundle.identifier.empty() && !mProgram.executablePath.empty()) {
            // emplace leaves an existing entry alone, so a bundle passed to the constructor for
            // this path is not replaced.
            mBundleCache.emplace(mProgram.executablePath, mProgram.bundle);
        }
        if (auto entered = mBundleCache.find(record.imagePath); entered != mBundleCache.end()) bundle = &entered->second;
    }

    std::optional<std::string> shortVersion;
    std::optional<std::string> build;
    if (bundle != nullptr && !bundle->identifier.empty()) {
        record.imageName = bundle->identifier;
        // The longest identifier met sets the column width for all frame lines; it never shrinks
        // between reports.
        mMaxBundleIDLength = std::max<std::uint64_t>(mMaxBundleIDLength, record.imageName.size());
        if (!foundAtFirstLookUp) mBundleIDCache[fileName].insert(record.imageName);
        shortVersion = NonEmpty(bundle->shortVersion);
        build = bundle->build;
    } else {
        // ELF images carry no source version, so their build is unknown.
        record.imageName = fileName;
    }
    record.versionText = ImageVersionText(shortVersion, build);
    // The added slash keeps /opt/app from matching /opt/app2/lib.so. An empty folder must be ruled
    // out first, as "/" alone would match every absolute path.
    record.inApplication = !mProgram.bundlePath.empty() && record.imagePath.starts_with(mProgram.bundlePath + "/");
    record.textStart = image.headerAddress;
    record.textEnd = image.textEnd;
    record.imageUUID = image.buildID;
    // Set last, so an exception on the way leaves the record to be resolved again.
    record.isResolved = true;
}

void BacktraceLog::rewriteFrameLines(const std::vector<ImageRecord>& images, Stacks& stacks)
{
    for (auto& stack : stacks) {
        for (std::string& line : stack) {
            auto columns = ParseFrameLine(line);
            if (!columns) {
                LogNotice("Image name rewriting RE failed to match \u201c" + line + "\u201d");
                continue;
            }
            std::optional<std::string> name;
            // A file name that stands for exactly one identifier settles the name. With none or
            // several, the address decides.
            if (auto ids = mBundleIDCache.find(columns->imageName); ids != mBundleIDCache.end() && ids->second.size() == 1) {
                name = *ids->second.begin();
            } else {
                for (const ImageRecord& record : images) {
                    // Both ends are inclusive because textEnd is the last address, not the one
                    // after it. Unresolved records are skipped, as their range and name are not
                    // filled in.
                    if (record.isResolved && record.textStart <= columns->address && columns->address <= record.textEnd) {
                        name = record.imageName;
                        break;
                    }
                }
            }
            if (!name) {
                LogNotice("Image name rewriting failed to find image name for \u201c" + columns->imageName + "\u201d");
                continue;
            }
            // With no bundle met the width is 0: the name stays whole rather
            // than the column being emptied.
            std::size_t width = mMaxBundleIDLength > 0 ? mMaxBundleIDLength : name->size();
            line = ReplaceImageColumn(line, *columns, *name, width);
        }
    }
}

}  // namespace Utilities
