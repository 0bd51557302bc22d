#include "core/bundle_function.h"

#include <dlfcn.h>

#include <array>
#include <map>
#include <mutex>
#include <string_view>

namespace Utilities::Detail {

namespace {

// Which shared library stands for each system bundle the program names. A
// null library is the program itself (its exported symbols). Bundles
// without a Linux counterpart are left out, so everything asked of them is
// "not available".
struct BundleLibrary {
    std::string_view bundleIdentifier;
    const char* library;
};

constexpr std::array<BundleLibrary, 4> kBundleLibraries{{
    {"com.ludralabs.Ludra", nullptr},
    {"com.apple.security", "libssl.so.3"},
    {"com.apple.ApplicationServices", "libgio-2.0.so.0"},
    {"com.apple.CoreServices", "libgio-2.0.so.0"},
}};

// Libraries stay open for the whole run, as loaded bundles do; a library
// that failed to open is not tried again.
void* OpenLibrary(const char* library)
{
    static std::mutex mutex;
    static auto* opened = new std::map<std::string, void*>;
    const std::string key = library != nullptr ? library : "";
    std::lock_guard lock(mutex);
    if (auto found = opened->find(key); found != opened->end()) return found->second;
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    opened->emplace(key, handle);
    return handle;
}

}  // namespace

void* LookUpLibrarySymbol(const char* library, const std::string& symbolName)
{
    void* handle = OpenLibrary(library);
    if (handle == nullptr) return nullptr;
    return ::dlsym(handle, symbolName.c_str());
}

void* LookUpBundleSymbol(const std::string& bundleIdentifier, const std::string& symbolName)
{
    for (const auto& entry : kBundleLibraries) {
        if (entry.bundleIdentifier == bundleIdentifier) return LookUpLibrarySymbol(entry.library, symbolName);
    }
    return nullptr;
}

}  // namespace Utilities::Detail
