/*
 * Builds the OpenSSL client context for the broker connection and turns a failed certificate check
 * into a readable sentence. The constructor loads the trusted CAs, sets the host name to expect
 * and adds a client certificate if one is given, throwing on the first step that fails. During a
 * handshake OpenSSL calls verify, which finds its object through the context's extra data and
 * records the error and its depth. problem() then words that record for the user.
 */
#include "bridge/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <stdexcept>

namespace bridge {

namespace {

// Where each context finds its TlsContext from inside the verification callback.
int contextIndex() {
    // The static makes the process reserve one slot, which the constructor and verify must share;
    // a fresh index at each call would find no object.
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

std::string lastSslError() {
    // This takes the earliest queued error and empties the rest, so that leftovers do not turn up
    // in a later message.
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) return "unknown reason";
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return text;
}

// A key that is encrypted would make the library ask on the terminal; the
// bridge runs unattended, so it refuses instead.
int noPassword(char*, int, int, void*) { return 0; }

bool isAddress(const std::string& host) {
    // 16 bytes hold an IPv6 address, the longer of the two forms. Neither form is accepted with
    // brackets around it.
    unsigned char buffer[16];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

TlsContext::TlsContext(const TlsSettings& settings) : settings_(settings) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) throw std::runtime_error("TLS: cannot create a context: " + lastSslError());
    const auto fail = [&](const std::string& what) {
        // The error text is fetched before the context is freed. Freeing has to happen here
        // because the destructor does not run when a constructor throws.
        const std::string text = what + ": " + lastSslError();
        SSL_CTX_free(ctx_);
        ctx_ = nullptr;
        throw std::runtime_error(text);
    };
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx_, SSL_OP_NO_COMPRESSION);
    // A given CA file takes the place of the system's store; the two are not combined.
    if (settings_.caFile.empty()) {
        if (SSL_CTX_set_default_verify_paths(ctx_) != 1) fail("TLS: cannot read the system's CA store");
    } else if (SSL_CTX_load_verify_locations(ctx_, settings_.caFile.c_str(), nullptr) != 1) {
        fail("TLS: the CA file " + settings_.caFile + " holds no usable PEM certificate");
    }
    // The context keeps a plain pointer to this object, so the object must stay at its address for
    // as long as connections use the context.
    SSL_CTX_set_ex_data(ctx_, contextIndex(), this);
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, reinterpret_cast<SSL_verify_cb>(&TlsContext::verify));
    // The broker's certificate must name the host the bridge was told to reach.
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx_);
    // A wildcard for a whole label, as in "*.example.org", still matches; one for part of a label,
    // as in "b*.example.org", does not.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An address is compared with the IP entries of the certificate and a name with its DNS names,
    // so each needs its own call.
    const int named = isAddress(settings_.host) ? X509_VERIFY_PARAM_set1_ip_asc(param, settings_.host.c_str())
                                                : X509_VERIFY_PARAM_set1_host(param, settings_.host.c_str(), 0);
    if (named != 1) fail("TLS: cannot check the broker's name " + settings_.host);
    if (!settings_.certFile.empty()) {
        SSL_CTX_set_default_passwd_cb(ctx_, &noPassword);
        // The certificate goes in before the key, because OpenSSL compares a key being loaded with
        // the certificate already there. That is how a mismatch can show up in the next call.
        if (SSL_CTX_use_certificate_chain_file(ctx_, settings_.certFile.c_str()) != 1)
            fail("TLS: the client certificate " + settings_.certFile + " is no usable PEM certificate");
        if (SSL_CTX_use_PrivateKey_file(ctx_, settings_.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            // Peeking leaves the error in the queue for fail to report.
            if (ERR_GET_REASON(ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH)
                fail("TLS: the key " + settings_.keyFile + " does not belong to the certificate " + settings_.certFile);
            fail("TLS: the key " + settings_.keyFile + " is no usable PEM private key (an encrypted key is not taken)");
        }
        if (SSL_CTX_check_private_key(ctx_) != 1)
            fail("TLS: the key " + settings_.keyFile + " does not belong to the certificate " + settings_.certFile);
    }
}

TlsContext::~TlsContext() {
    if (ctx_) SSL_CTX_free(ctx_);
}

int TlsContext::verify(int ok, void* storeContext) {
    auto* store = static_cast<X509_STORE_CTX*>(storeContext);
    // OpenSSL also calls this for each certificate that passes; those need no record.
    if (ok) return 1;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* self = ssl ? static_cast<TlsContext*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), contextIndex())) : nullptr;
    // Only the first failure is kept, with its depth: 0 is the broker's own certificate, higher
    // numbers are the CAs above it.
    if (self && self->error_ == 0) {
        self->error_ = X509_STORE_CTX_get_error(store);
        self->depth_ = X509_STORE_CTX_get_error_depth(store);
    }
    // Returning 0 upholds the rejection, and the handshake fails.
    return 0;
}

std::string TlsContext::problem() const {
    if (error_ == 0) return {};
    const std::string detail = std::string(" (") + X509_verify_cert_error_string(error_) + ")";
    const std::string trust = settings_.caFile.empty() ? "a CA of the system's store" : "a CA in " + settings_.caFile;
    switch (error_) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        // An expired certificate at depth 1 is reported as a CA's, one at depth 0 as the broker's.
        return (depth_ > 0 ? "a CA certificate of the broker's chain has expired" : "the broker's certificate has expired") +
               detail;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "the broker's certificate is not valid yet: check this PC's clock" + detail;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return "host name mismatch: the broker's certificate is not for " + settings_.host + detail;
    // These codes share one text because the user's remedy starts at the same place, the set of
    // trusted CAs named in it.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return "the broker's certificate is not trusted: it does not chain to " + trust + detail;
    default:
        return "the broker's certificate failed verification" + detail;
    }
}

}  // namespace bridge
