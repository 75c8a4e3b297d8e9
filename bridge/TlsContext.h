// The TLS side of the broker connection, set up by the bridge itself rather
// than left to the MQTT library, so that a failed verification can be named
// (certificate not trusted, host name mismatch, expired) instead of "a TLS
// error", and a client certificate's key is never asked for on a terminal.
#pragma once

#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace bridge {

struct TlsSettings {
    std::string host;      // the broker's host name or address, which its certificate must name
    std::string caFile;    // PEM; empty: the system's CA store
    std::string certFile;  // client certificate (PEM); empty: none
    std::string keyFile;   // its private key (PEM, not encrypted)
};

class TlsContext {
public:
    // Throws std::runtime_error saying which file is unusable and why.
    explicit TlsContext(const TlsSettings& settings);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    SSL_CTX* get() const { return ctx_; }
    // Forgets the last verification failure: called before each attempt.
    void reset() { error_ = 0; depth_ = -1; }
    // Whether the last handshake failed verifying the broker's certificate,
    // and why in words ("the broker's certificate has expired ...").
    bool verificationFailed() const { return error_ != 0; }
    std::string problem() const;

private:
    static int verify(int ok, void* store);

    SSL_CTX* ctx_ = nullptr;
    TlsSettings settings_;
    long error_ = 0;  // the first X509 verification error of the handshake
    int depth_ = -1;  // where in the chain it was (0: the broker's own certificate)
};

}  // namespace bridge
