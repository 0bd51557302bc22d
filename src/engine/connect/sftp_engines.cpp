#include "engine/connect/sftp_engines.h"

#include "protocol/sftp/sftp.h"

#include <new>

namespace {

std::vector<std::string>& OptionsForNewEngines()
{
    static auto* options = new std::vector<std::string>;  // lives for the whole run
    return *options;
}

}  // namespace

GFTP* new_sftp_engine()
{
    auto* engine = new (std::nothrow) SFTP();
    if (engine != nullptr && !OptionsForNewEngines().empty()) engine->SetSSHOptions(OptionsForNewEngines());
    return engine;
}

void SetSSHOptionsForNewEngines(std::vector<std::string> options) { OptionsForNewEngines() = std::move(options); }
