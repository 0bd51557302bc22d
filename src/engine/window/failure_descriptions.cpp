/*
 * Turns the state a window is in into the sentence that says what failed. DescriptionOfState maps
 * the state number to one of the constant descriptions, and set_state_failure_description copies
 * the names that sentence needs out of the window record. The text itself is put together later,
 * inside a DeferredText, from the translated sentence and those copies. Because the copies are
 * taken at the call, the record's state and names must already be set when it runs. A state
 * without a description of its own takes command_failure_description instead.
 */
#include "engine/window/failure_descriptions.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"

#include <boost/format.hpp>

#include <initializer_list>

namespace {

// What fills the placeholders of a description.
enum class Fill { nothing, host, item, item_and_new_name, retry_folder, local_folder };

// These records are constants with static storage, so a pointer to one can be kept by a deferred
// text for as long as needed.
struct Description {
    // The sentence in boost::format syntax. It is both the key handed to LocalizedString and the
    // fallback text, so a change of wording also changes what is looked up.
    const char* key;
    // Goes to LocalizedString beside the key and never becomes part of the sentence.
    const char* comment;
    // Must agree with the placeholders in the key, since boost::format throws on too many or too
    // few values. A key with %1% and %2% needs item_and_new_name, one with %1% alone needs a kind
    // that supplies a single value.
    Fill fill;
};

// Filled from the hostname only while the window has no protocol; otherwise the protocol words the
// sentence itself.
constexpr Description kConnecting{"Connection to \"%1%\" could not be opened",
                                  "Connecting state specific failure description; %1% = hostname", Fill::host};
constexpr Description kCurrentFolder{"Ludra could not get the current folder",
                                     "Getting current folder state specific failure description", Fill::nothing};
constexpr Description kFileList{"Ludra could not get the file list",
                                "Getting file list state specific failure description", Fill::nothing};
constexpr Description kAborting{"Ludra could not recover from stopping the current action",
                                "Aborting state specific failure description", Fill::nothing};
// Also lends its key and comment to the retry description in DescriptionOfState, so a change here
// alters both.
constexpr Description kOpenFolder{"Ludra could not open the folder \"%1%\"",
                                  "Changing folder state specific failure description; %1% = folder name",
                                  Fill::item};
constexpr Description kParentFolder{"Ludra could not open the parent folder",
                                    "Changing to parent folder state specific failure description", Fill::nothing};
constexpr Description kOpenOrGet{"Ludra could not open or get \"%1%\"",
                                 "Changing or getting item state specific failure description; %1% = item name",
                                 Fill::item};
constexpr Description kGet{"Ludra could not get \"%1%\"",
                           "Get file state specific failure description; %1% = file name", Fill::item};
// Shares its states with kPut; the window's resume_upload flag decides between the two.
constexpr Description kResumePut{"Ludra could not resume uploading \"%1%\"",
                                 "Resume uploading file state specific failure description; %1% = file name",
                                 Fill::item};
constexpr Description kPut{"Ludra could not put \"%1%\"", "Put file state specific failure description; %1% = file name",
                           Fill::item};
constexpr Description kDeleteFile{"Ludra could not delete the file \"%1%\"",
                                  "Delete file state specific failure description; %1% = file name", Fill::item};
constexpr Description kDeleteFolder{"Ludra could not delete the folder \"%1%\"",
                                    "Delete folder state specific failure description; %1% = folder name",
                                    Fill::item};
constexpr Description kRename{"Ludra could not rename \"%1%\" to \"%2%\"",
                              "Rename state specific failure description; %1% = old name, %2% = new name",
                              Fill::item_and_new_name};
constexpr Description kMakeFolder{"Ludra could not create the folder \"%1%\"",
                                  "Make/upload folder state specific failure description; %1% = folder name",
                                  Fill::item};
constexpr Description kEdit{"Ludra could not edit \"%1%\"",
                            "Edit file state specific failure description; %1% = file name", Fill::item};
constexpr Description kView{"Ludra could not view \"%1%\"",
                            "View media file state specific failure description; %1% = file name", Fill::item};
constexpr Description kTickle{"Ludra could not check in with the server", "Tickling state specific failure description",
                              Fill::nothing};
constexpr Description kCommand{"Ludra could not send the command \"%1%\"",
                               "Send FTP command state specific failure description; %1% = command text", Fill::item};
constexpr Description kSearch{"Ludra could not search for \"%1%\"",
                              "Search state specific failure description; %1% = search text", Fill::item};
constexpr Description kSize{"Ludra could not calculate size of \"%1%\"",
                            "Get Info state specific failure description; %1% = file name", Fill::item};
constexpr Description kModDate{
    "Ludra could not check the modification date of file \"%1%\"",
    "Mirror checking remote file mod date state specific failure description; %1% = file name", Fill::item};
constexpr Description kServerStrays{"Ludra could not delete stray items on the server",
                                    "Mirror upload delete strays state specific failure description", Fill::nothing};
// The one description filled from local_folder, of which just the last path component is shown.
constexpr Description kLocalStrays{
    "Ludra could not delete stray items in the local folder \"%1%\"",
    "Mirror download delete strays state specific failure description; %1% = folder name", Fill::local_folder};
constexpr Description kTransfer{"The file \"%1%\" could not be transferred",
                                "Transfer receive state specific failure description; %1% = file name", Fill::item};
constexpr Description kPermissions{"Ludra could not set permissions for \"%1%\"",
                                   "Set permissions state specific failure description; %1% = item name",
                                   Fill::item};
constexpr Description kMove{"Ludra could not move \"%1%\" to \"%2%\"",
                            "Move state specific failure description; %1% = old name, %2% = new name",
                            Fill::item_and_new_name};
constexpr Description kEncryptionOn{"Ludra could not enable encryption", "Encryption on state specific failure description",
                                    Fill::nothing};
constexpr Description kEncryptionOff{"Ludra could not disable encryption",
                                     "Encryption off state specific failure description", Fill::nothing};

// A plain linear search, which is enough for lists of at most a dozen or so numbers.
bool In(int state, std::initializer_list<int> states)
{
    for (int s : states) {
        if (s == state) return true;
    }
    return false;
}

// The description of a state; none for the states that take the command's.
const Description* DescriptionOfState(const TransferWindow* tw)
{
    const int s = tw->ludra_state;
    // State 5 matches through the range and 148 through the list. Each number occurs in a single
    // test of this function, so the order of the tests has no effect; a number added to a second
    // test would take whichever comes first.
    if ((s >= 2 && s <= 8) || In(s, {103, 148, 300, 301, 304, 305, 404})) return &kConnecting;
    if (s == 104) return &kCurrentFolder;
    if (In(s, {105, 125, 145, 172, 179, 189, 202, 209})) return &kFileList;
    if (In(s, {107, 150, 151, 152, 401})) return &kAborting;
    if (In(s, {108, 123, 143, 176, 196, 211})) return &kOpenFolder;
    if (s == 402) {
        // The same sentence as kOpenFolder, but naming retry_work_dir instead of the current item.
        // It is static because the address is returned and later captured by the deferred text,
        // long after this call has ended.
        static constexpr Description kRetryFolder{kOpenFolder.key, kOpenFolder.comment, Fill::retry_folder};
        return &kRetryFolder;
    }
    if (s == 109) return &kParentFolder;
    if (s == 110) return &kOpenOrGet;
    if (In(s, {111, 112, 126, 127, 153, 155, 164})) return &kGet;
    // The state alone cannot tell a fresh upload from a resumed one, so the flag is read here, at
    // the time of the call.
    if (In(s, {113, 114, 115, 130, 135, 136})) return tw->resume_upload ? &kResumePut : &kPut;
    if (s == 116) return &kDeleteFile;
    if (s == 117) return &kDeleteFolder;
    if (s == 118) return &kRename;
    if (In(s, {119, 131, 132, 200, 204})) return &kMakeFolder;
    // These states serve two commands: last_cmd 5 gives the view sentence, all other values the
    // edit sentence. States 139 and 140 below give the view sentence whatever last_cmd holds.
    if (In(s, {120, 121, 154})) return tw->last_cmd == 5 ? &kView : &kEdit;
    if (In(s, {139, 140})) return &kView;
    if (In(s, {137, 400})) return &kTickle;
    if (s == 138) return &kCommand;
    if (s == 162) return &kSearch;
    if (In(s, {166, 169})) return &kSize;
    if (In(s, {171, 181, 183, 198})) return &kModDate;
    if (In(s, {173, 174, 175, 177, 178, 199, 206, 207, 208, 210})) return &kServerStrays;
    if (s == 180) return &kLocalStrays;
    if (In(s, {187, 190, 191, 192, 194, 205, 212, 213, 215, 216, 217, 218})) return &kTransfer;
    if (s == 219) return &kPermissions;
    if (s == 220) return &kMove;
    if (s == 302) return &kEncryptionOn;
    if (s == 303) return &kEncryptionOff;
    // Reached, for example, by the idle state 106; the caller then falls back to the command's
    // description.
    return nullptr;
}

}  // namespace

// Replaces the description with finished text, which is neither translated nor treated as a format
// here, so a percent sign in it needs no escaping.
void set_failure_description(TransferWindow* tw, const std::string& text)
{
    tw->failure_description = text;
}

void set_state_failure_description(TransferWindow* tw)
{
    // Copying the names can throw. The exception is logged and goes no further, so a missing
    // description does not interrupt the caller.
    try {
        const Description* description = DescriptionOfState(tw);
        if (description == nullptr) {
            tw->failure_description = tw->command_failure_description;
            return;
        }
        // The protocol's text is made at once, unlike the others, so nothing deferred has to hold
        // on to the protocol object, which may be gone when the text is read.
        if (description->fill == Fill::host && tw->protocol) {
            tw->failure_description = tw->protocol->ftp_open_failure_text(tw->hostname);
            return;
        }
        // Most states are left without anyone reading their description, so
        // the text is made from these copies only when an error message asks.
        std::string first, second;
        // Fills at most two strings. The kinds handled here must match those the lambda below
        // tests, or the format gets the wrong number of values.
        switch (description->fill) {
        case Fill::nothing:
            break;
        case Fill::host:
            first = tw->hostname;
            break;
        case Fill::item:
            first = tw->cur_name.name;
            break;
        case Fill::item_and_new_name:
            first = tw->cur_name.name;
            second = tw->new_name;
            break;
        case Fill::retry_folder:
            first = tw->retry_work_dir;
            break;
        case Fill::local_folder:
            first = tw->local_folder.filename().string();
            // A folder whose name cannot be read keeps the old description.
            if (first.empty()) return;
            break;
        }
        // Captures the two strings and a pointer to a constant, not the window, so the text can
        // still be read after the record has changed or been reused.
        tw->failure_description =
            DeferredText::Later([description, first = std::move(first), second = std::move(second)] {
                // Supplies as many values as the fill kind calls for. With kRename, first "a.txt"
                // and second "b.txt", the result is: Ludra could not rename "a.txt" to "b.txt".
                auto fill = [&](const std::string& format) {
                    boost::format text(format);
                    if (description->fill != Fill::nothing) text % first;
                    if (description->fill == Fill::item_and_new_name) text % second;
                    return text.str();
                };
                // Two attempts are made, first with the translation and then with the key. An
                // exception must not escape, because it would surface wherever the description
                // happens to be read.
                try {
                    return fill(LocalizedString(description->key, description->comment));
                } catch (...) {
                    // A translation whose placeholders do not fit: logged,
                    // and the sentence is given untranslated.
                    LogCurrentException();
                }
                try {
                    return fill(description->key);
                } catch (...) {
                    // Last resort: the bare key, with its placeholders still showing. The explicit
                    // std::string keeps the return type equal to that of the other returns, which
                    // the lambda's deduced type requires.
                    return std::string(description->key);
                }
            });
    } catch (...) {
        LogCurrentException();
    }
}
