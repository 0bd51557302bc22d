// A stand-in for the transfer engine's window records in model tests: each
// window is a set of fields and a server type kept here; paths follow Unix
// rules with the home folder "/home/joe".
#pragma once

#include "model/transfer_window_services.h"

#include <map>
#include <string>

namespace test_support {

class RecordingTransferWindowServices : public TransferWindowServices {
public:
    struct Window {
        TransferWindowFields fields;
        int serverType = 0;
        bool dataProtected = false;
    };

    TransferWindow* Add(const Window& window)
    {
        auto* id = reinterpret_cast<TransferWindow*>(windows.size() + 1);
        windows[id] = window;
        return id;
    }

    TransferWindowFields GetFields(const TransferWindow* window) override { return windows.at(window).fields; }
    int GetServerType(const TransferWindow* window) override { return windows.at(window).serverType; }
    bool IsDataChannelProtected(const TransferWindow* window) override { return windows.at(window).dataProtected; }
    std::string PathRelativeToHome(const TransferWindow*, const std::string& path, bool) override
    {
        const std::string home = "/home/joe/";
        if (path == "/home/joe") return "";
        return path.compare(0, home.size(), home) == 0 ? path.substr(home.size()) : path;
    }
    std::string ExpandPathForServer(const TransferWindow*, const std::string& path, bool) override
    {
        return path.empty() ? "/home/joe" : path[0] == '/' ? path : "/home/joe/" + path;
    }
    std::string JoinPath(const std::string& folder, const std::string& name, int) override
    {
        return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
    }

    std::map<const TransferWindow*, Window> windows;
};

}  // namespace test_support
