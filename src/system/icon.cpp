#include "system/icon.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"

#include <array>
#include <utility>

namespace Utilities {

namespace {

// No icon is registered for the codes (Icon Services' "noSuchIconErr").
constexpr int32_t kNoSuchIconError = -2582;

struct SystemIcon {
    FourCharCode creator;
    FourCharCode type;
    const char* themeName;
};

// The system icons the program asks for, by the codes the system registers
// them under, with the freedesktop theme icon that stands for each.
constexpr std::array kSystemIcons{
    SystemIcon{MakeFourCharCode("macs"), MakeFourCharCode("ftps"), "network-server"},
    SystemIcon{MakeFourCharCode("macs"), MakeFourCharCode("gnet"), "network-workgroup"},
    SystemIcon{MakeFourCharCode("macs"), MakeFourCharCode("ilge"), "network-wired"},
    SystemIcon{MakeFourCharCode("macs"), MakeFourCharCode("htps"), "applications-internet"},
    SystemIcon{MakeFourCharCode("macs"), MakeFourCharCode("abdg"), "emblem-symbolic-link"},
    SystemIcon{MakeFourCharCode("macs"), MakeFourCharCode("APPL"), "application-x-executable"},
    SystemIcon{MakeFourCharCode("macs"), MakeFourCharCode("docu"), "text-x-generic"},
    SystemIcon{MakeFourCharCode("macs"), MakeFourCharCode("fldr"), "folder"},
};

}  // namespace

Icon::Icon(FourCharCode creator, FourCharCode type)
{
    for (const SystemIcon& icon : kSystemIcons) {
        if (icon.creator == creator && icon.type == type) {
            mName = icon.themeName;
            return;
        }
    }
    ThrowWithBacktrace(OSError(kNoSuchIconError));
}

Icon::Icon(std::string themeName) : mName(std::move(themeName)) {}

Icon::Icon(const std::vector<std::string>& themeNames)
    : mName(themeNames.at(0)), mFallbacks(themeNames.begin() + 1, themeNames.end())
{
}

Icon CompositeIcons(const Icon& base, const Icon& badge)
{
    Icon composite = base;
    composite.mBadge = badge.mName;
    return composite;
}

Icon LoadBundleIcon(FourCharCode /*creator*/, FourCharCode /*type*/, const std::string& resourceName)
{
    Icon icon(resourceName);
    icon.mProgramImage = true;
    return icon;
}

}  // namespace Utilities
