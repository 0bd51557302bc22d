// CLineStream: the lines of a control connection over a byte stream. Lines
// end in LF or CR LF and come out without their ending; Putline sends a line
// with CR LF. It owns its stream and forwards the operations the FTP engine
// needs, so the engine holds one object per connection.
#pragma once

#include "transport/stream.h"

#include <cstddef>
#include <memory>
#include <string>

// No complete line has arrived yet.
inline constexpr DomainError kLineNotComplete{kErrorDomainMacOS, -20000};
// The line did not fit and was cut; the rest of it is dropped.
inline constexpr DomainError kLineTooLong{kErrorDomainMacOS, -20002};

class CLineStream {
public:
    static constexpr size_t kBufferSize = 2048;

    // Takes over the stream, which it disposes of when it is destroyed.
    explicit CLineStream(CStream* transport);
    virtual ~CLineStream();
    CLineStream(const CLineStream&) = delete;
    CLineStream& operator=(const CLineStream&) = delete;

    // The next line, NUL-terminated, into destination (size bytes). A line
    // that does not fit, or that is longer than the line buffer, comes out cut
    // to size - 1 bytes with kLineTooLong, and the next call returns the next
    // line.
    DomainError Getline(char* destination, size_t size);
    // The line and CR LF in one write.
    DomainError Putline(const char* line);

    DomainError Result() { return mTransport->Result(); }
    bool Connected() { return mTransport->Connected(); }
    bool Disconnected() { return mTransport->Disconnected(); }
    uint32_t LocalAddr() { return mTransport->LocalAddr(); }
    uint32_t RemoteAddr() { return mTransport->RemoteAddr(); }
    uint16_t RemotePort() { return mTransport->RemotePort(); }
    DomainError Disconnect() { return mTransport->Disconnect(); }
    virtual DomainError EnableSSL() { return mTransport->EnableSSL(); }
    void SetPinnedCertificate(const std::string& der) { mTransport->SetPinnedCertificate(der); }
    bool CanWrite() { return mTransport->CanWrite(); }

    // These empty the line buffer first.
    DomainError Connect(const char* hostname, uint16_t port, uint16_t sourcePort, bool active, long bufferSize,
                        bool useTLS, bool validateCertificates, const char* hostnameToValidate, bool readOnly,
                        bool writeOnly);
    DomainError Interrupt();
    DomainError Release();

    CStream* Transport() const { return mTransport; }

private:
    DomainError Fill();
    void SkipToLineEnd();
    void Empty() { mReadPosition = mDataEnd = 0; }

    std::unique_ptr<char[]> mBuffer;
    size_t mDataEnd = 0;       // one past the last byte received
    size_t mReadPosition = 0;  // the first byte not yet returned
    bool mDiscarding = false;  // dropping the rest of a cut line
    DomainError mLastResult;
    CStream* mTransport;
};
