// The states of a transfer window, their names and kinds, and set_state,
// the one operation that changes a window's state.
//
// States are small numbers in five ranges: -1 to 8 (not connected and
// connecting), 103 to 220 (connected: idle, commands and their steps), 300
// to 309 (security negotiation and questions during a command) and 400 to
// 404 (retrying a failed step). Other numbers are not states.
#pragma once

#include <cstdint>

struct TransferWindow;

namespace WindowState {
enum : int16_t {
    NOT_CONNECTED_RECYCLING = -1,
    NOT_CONNECTED = 0,
    IDLE_DISC = 1,
    CONNECTING_ASK_SECURE_PASS = 2,
    CONNECTING_ASK_PASS = 3,
    CONNECTING_ASK_PASS_FIRST = 4,
    CONNECTING_ASK_SSL_CERT_ERROR = 5,
    CONNECTING_FAILED = 6,
    CONNECTING = 7,
    CONNECTING_CONTINUED = 8,
    GETTING_INFO = 103,
    GETTING_WD = 104,
    GETTING_LIST = 105,
    IDLE = 106,
    ABORTING = 107,
    CHANGING_DIR = 108,
    CHANGING_DIR_UP = 109,
    GET_CHGING_DIR = 110,
    GET_NO_CHNG_DIR = 111,
    GET_RETRIEVING = 112,
    PUT_SETTING_UP = 113,
    PUT_SENDING = 114,
    PUT_CLOSING = 115,
    DELETING_FILE = 116,
    DELETING_DIR = 117,
    RENAMING_FILE = 118,
    MAKING_DIR = 119,
    EDIT_START = 120,
    EDIT_RETRIEVING = 121,
    RGET_START = 122,
    RGET_TRY_CWD = 123,
    RGET_GETTING_WD = 124,
    RGET_GET_LIST = 125,
    RGET_FILE_START = 126,
    RGET_RETRIEVING = 127,
    RGET_BACKTRACK = 128,
    RPUT_START = 129,
    RPUT_SETTING_UP = 130,
    RPUT_MAKING_DIR = 131,
    RPUT_ENTERING_DIR = 132,
    RPUT_LEAVING_DIR = 133,
    RPUT_GETTING_WD = 134,
    RPUT_SENDING = 135,
    RPUT_CLOSING = 136,
    TICKLING = 137,
    QUOTE_CMD = 138,
    VIEW_FILE_START = 139,
    VIEW_FILE_RETRIEVING = 140,
    VIEW_GETTING_LIST = 141,
    RDEL_START = 142,
    RDEL_TRY_CWD = 143,
    RDEL_GETTING_WD = 144,
    RDEL_GET_LIST = 145,
    RDEL_DELETING = 146,
    RDEL_BACKTRACK = 147,
    SENDING_ACCT_PW = 148,
    SENDING_DIR_ACCT_PW = 149,
    GET_CANCELING = 150,
    EDIT_CANCELING = 151,
    RGET_CANCELING = 152,
    GET_NO_CHNG_DIR_RETRY = 153,
    EDIT_START_RETRY = 154,
    RGET_FILE_START_RETRY = 155,
    CHANGING_DIR_HOMEREL = 156,
    GET_CHGING_DIR_HOMEREL = 157,
    RGET_TRY_CWD_HOMEREL = 158,
    RDEL_TRY_CWD_HOMEREL = 159,
    RGET_FILE_START_HOMEREL = 160,
    RDEL_DELETING_HOMEREL = 161,
    SITE_INDEX_CMD = 162,
    RESTART_START = 163,
    RESTART_RETRIEVING = 164,
    RINFO_START = 165,
    RINFO_TRY_CWD = 166,
    RINFO_TRY_CWD_HOMEREL = 167,
    RINFO_GETTING_WD = 168,
    RINFO_GET_LIST = 169,
    RINFO_BACKTRACK = 170,
    RPUT_CHECKING_DATE = 171,
    RPUT_GET_LIST = 172,
    RPUT_DELETE_STRAYS = 173,
    RPUT_RDEL_START = 174,
    RPUT_RDEL_DELETING = 175,
    RPUT_RDEL_TRY_CWD = 176,
    RPUT_RDEL_BACKTRACK = 177,
    RPUT_RDEL_GETTING_WD = 178,
    RPUT_RDEL_GET_LIST = 179,
    RGET_DELETE_STRAYS = 180,
    RGET_CHECKING_DATE = 181,
    XFER_GET_BACKTRACK = 182,
    XFER_GET_CHECKING_DATE = 183,
    XFER_GET_COMPARE_DATES = 184,
    XFER_GET_DELETE_STRAYS = 185,
    XFER_GET_DONE = 186,
    XFER_GET_FILE_START = 187,
    XFER_GET_GETTING_WD = 188,
    XFER_GET_GET_LIST = 189,
    XFER_GET_PASV = 190,
    XFER_GET_TRANSMITTING = 191,
    XFER_GET_SETMODE = 192,
    XFER_GET_START = 193,
    XFER_GET_START_XFER = 194,
    XFER_GET_SYNC_WAIT = 195,
    XFER_GET_TRY_CWD = 196,
    XFER_PUT_BACKTRACK = 197,
    XFER_PUT_CHECKING_DATE = 198,
    XFER_PUT_DELETE_STRAYS = 199,
    XFER_PUT_ENTERING_DIR = 200,
    XFER_PUT_GETTING_WD = 201,
    XFER_PUT_GET_LIST = 202,
    XFER_PUT_LEAVING_DIR = 203,
    XFER_PUT_MAKING_DIR = 204,
    XFER_PUT_PORT = 205,
    XFER_PUT_RDEL_BACKTRACK = 206,
    XFER_PUT_RDEL_DELETING = 207,
    XFER_PUT_RDEL_GETTING_WD = 208,
    XFER_PUT_RDEL_GET_LIST = 209,
    XFER_PUT_RDEL_START = 210,
    XFER_PUT_RDEL_TRY_CWD = 211,
    XFER_PUT_SETMODE = 212,
    XFER_PUT_STORING = 213,
    XFER_PUT_WAITING = 214,
    XFER_GET_RETRIEVING = 215,
    XFER_PUT_SETTING_UP = 216,
    XFER_PUT_SENDING = 217,
    XFER_PUT_CLOSING = 218,
    SETTING_PERMS = 219,
    MOVING_FILE = 220,
    SENDING_PBSZ = 300,
    SENDING_PROT = 301,
    ENABLING_ENCRYPTION = 302,
    DISABLING_ENCRYPTION = 303,
    SENDING_TEST_PWD = 304,
    SENDING_DUMMY_PASSWORD = 305,
    GET_CHGING_DIR_ASK_PASS = 306,
    SENDING_DIR_ACCT_PW_ASK_PASS = 307,
    RGET_GETTING_WD_ASK_FOLDER = 308,
    GET_NO_CHNG_DIR_ASK_FOLDER = 309,
    RETRY_TICKLING = 400,
    RETRY_CANCELING = 401,
    RETRY_CHANGING_DIR = 402,
    RETRY_RETRIEVING_START = 403,
    RETRY_WAITING_TO_RECONNECT = 404,};
}  // namespace WindowState

// What a state means to the windows and the engine.
enum EStateKind : int {
    kind_NotConnected = 0,
    kind_ClosedAfterIdle = 1,
    kind_Idle = 2,
    kind_Stopping = 3,
    kind_Receiving = 4,  // downloads, server-to-server steps and retries
    kind_KeepAlive = 5,
    kind_Other = 6,      // connecting, commands, and numbers that are no state
};

// The state's name; for a number that is not a state "UNKNOWN_STATE_<n>" in
// one static buffer, valid until the next such call.
const char* state_name(int state);
EStateKind state_kind(int state);
// Working: 2 or more as an unsigned 16-bit number, and neither idle nor
// keep-alive. A working window refuses idle sleep.
bool state_is_working(int state);
// Busy for a window without queued commands: 9 or more as an unsigned
// number, except the connected states that are only looking around.
bool state_is_busy(int state);
// Entering a retry point starts a fresh retry record.
bool state_is_retry_point(int state);

// The only way to change ludra_state; carries out every side effect of a
// change in order, also when the state is set again.
void set_state(TransferWindow* tw, int16_t state);
// Refreshes the window's controls that depend on the kind.
void state_kind_changed(TransferWindow* tw);
