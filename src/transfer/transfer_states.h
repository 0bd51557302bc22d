// The window state numbers that transfer data shows in its status texts.
// The transfer engine owns the full state table; these are the numbers and
// names that the status line needs, kept low enough for both libraries.
#pragma once

namespace TransferState {

inline constexpr short NOT_CONNECTED = 0;
inline constexpr short IDLE_DISC = 1;
inline constexpr short CONNECTING_ASK_SECURE_PASS = 2;
inline constexpr short CONNECTING_ASK_PASS = 3;
inline constexpr short CONNECTING_ASK_PASS_FIRST = 4;
inline constexpr short CONNECTING_ASK_SSL_CERT_ERROR = 5;
inline constexpr short CONNECTING_FAILED = 6;
// What a queued command shows before it runs.
inline constexpr short QUEUED_COMMAND = 9;
inline constexpr short GETTING_INFO = 103;
inline constexpr short IDLE = 106;
inline constexpr short DELETING_FILE = 116;
inline constexpr short DELETING_DIR = 117;
inline constexpr short RENAMING_FILE = 118;
inline constexpr short TICKLING = 137;
inline constexpr short QUOTE_CMD = 138;
inline constexpr short SITE_INDEX_CMD = 162;
inline constexpr short RINFO_START = 165;
inline constexpr short SETTING_PERMS = 219;
inline constexpr short MOVING_FILE = 220;
inline constexpr short ENABLING_ENCRYPTION = 302;
inline constexpr short DISABLING_ENCRYPTION = 303;

}  // namespace TransferState
