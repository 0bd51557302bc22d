// The sheets of a transfer window: window-modal dialogs opened with open(),
// whose answer runs on a later turn of the event loop, after the sheet has
// gone, inside a catch-all that reports what escaped on the window. These
// are the simple forms the window needs (a line of text, the
// certificate question).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

using SheetAnswer = std::function<void(int result)>;
using TextAnswer = std::function<void(const std::string& text)>;
using PlainAnswer = std::function<void()>;

// Opens the dialog as a sheet on the window (the dialog is deleted after
// the answer has run). The answer gets QDialog::Accepted or Rejected.
void OpenSheet(QWidget* window, QDialog* dialog, SheetAnswer answer);
// The sheet open on the window, if any.
QDialog* OpenSheetOf(QWidget* window);
// Makes a dialog opened elsewhere the window's open sheet until it ends.
void TrackOpenSheet(QWidget* window, QDialog* dialog);

// A prompt and one line of text; OK is enabled only while the line holds
// text. The selection covers `length` characters from `start`, clamped to
// the text. An empty okTitle keeps "OK". Cancel runs `cancel` when given.
void ShowEnterLongNameSheet(QWidget* window, const std::string& prompt, const std::string& initial, int start,
                            int length, const std::string& okTitle, TextAnswer ok, PlainAnswer cancel);
// The same prompt in a window of its own, modal for the application, with
// an empty line: OK passes the text to `accept`, and the window closes only
// when that answers true (a refused text stays for the user to correct);
// Cancel closes it without asking.
void ShowEnterLongNameWindow(const std::string& prompt, std::function<bool(const std::string&)> accept);
// The question whether to trust a certificate that could not be verified;
// Show Certificate shows subject, issuer, validity and SHA-256 of the
// server's certificate (DER, the leaf first).
void ShowCertificateSheet(QWidget* window, const std::string& host, const std::string& description,
                          const std::vector<std::string>& chain, PlainAnswer proceed, PlainAnswer cancel);
