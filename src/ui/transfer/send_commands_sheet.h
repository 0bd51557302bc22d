// The sheet that sends commands of the user's own to an FTP server: set
// the permissions uploads get (as a umask), search on the server, or send
// any command lines. The continuation turns the answer into commands, with
// the special cases of a single listing line and of a typed USER line.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;
struct TransferWindow;

// The answer's kinds.
enum SendCommandsKind : int {
    kSendOther = 4,
    kSendSearch = 6,
    kSendUploadPermissions = 8,
};

using SendCommandsAnswer = std::function<void(int kind, const std::string& text)>;

// The sheet on the window; `answer` runs after it has gone, for Send only.
void RunSendCommandsSheet(QWidget* window, SendCommandsAnswer answer);
void ShowSendCommandsSheet(TransferWindow* tw);
// Sends what the sheet answered; a command that fails to start throws
// OSError with its status.
void SendCommandsContinuation(TransferWindow* tw, int kind, const std::string& text);
// The USER line, then "PASS " and the password, as raw commands.
void ResendPassContinuation(TransferWindow* tw, const std::string& password, const std::string& userLine);
// The lines of the command field: split at CR, LF and CR LF; empty lines
// and lines of 512 bytes or more are dropped.
std::vector<std::string> CommandLines(const std::string& text);
// The single line of SITE UMASK for three octal digits (or four with a
// leading 0); empty for anything else.
std::string UmaskCommandFor(const std::string& permissions);
