#include "bridge/MqttSession.h"

#include <fcntl.h>
#include <poll.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace bridge {

namespace {

struct Properties {
    mosquitto_property* list = nullptr;
    ~Properties() { mosquitto_property_free_all(&list); }
};

std::optional<std::string> readString(const mosquitto_property* props, int id) {
    char* value = nullptr;
    if (!mosquitto_property_read_string(props, id, &value, false) || value == nullptr) return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

// What an OpenSSL error line of the library means for the operator.
std::string tlsProblem(const std::string& error) {
    const auto has = [&error](const char* text) { return error.find(text) != std::string::npos; };
    if (has("certificate required"))
        return "the broker asks for a client certificate: give it with --tls-cert and --tls-key (" + error + ")";
    if (has("unknown ca") || has("bad certificate") || has("certificate unknown") || has("unsupported certificate") ||
        has("certificate revoked") || has("certificate expired"))
        return "the broker does not accept the client certificate (" + error + ")";
    if (has("wrong version number") || has("packet length too long") || has("record layer failure") ||
        has("unexpected eof while reading"))
        return "the broker ended the TLS handshake: does it speak TLS on this port? (mqtt:// is for a plain one; " +
               error + ")";
    return error;
}

std::optional<std::string> readBinary(const mosquitto_property* props, int id) {
    void* value = nullptr;
    uint16_t length = 0;
    if (!mosquitto_property_read_binary(props, id, &value, &length, false)) return std::nullopt;
    std::string data(static_cast<const char*>(value), length);
    std::free(value);
    return data;
}

}  // namespace

MqttSession::MqttSession(const MqttSettings& settings, MqttCallbacks callbacks)
    : settings_(settings), callbacks_(std::move(callbacks)) {
    // A kept session: the broker holds the subscription and queues QoS 1
    // commands while the bridge is away.
    mosq_ = mosquitto_new(settings_.clientId.c_str(), false, this);
    if (mosq_ == nullptr) throw std::runtime_error("cannot create the MQTT client");
    check(mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5), "MQTT version 5");
    // Small messages go out at once rather than waiting for the peer's delayed acknowledgement.
    check(mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1), "TCP_NODELAY");
    // The broker may hand over every queued command without waiting for
    // acknowledgements: with the library's 20 it keeps the rest in its own
    // queue, which drops what is past its bound (1000 by default), and the
    // bridge answers what it cannot take itself.
    check(mosquitto_int_option(mosq_, MOSQ_OPT_RECEIVE_MAXIMUM, kReceiveMaximum), "receive maximum");
    mosquitto_connect_v5_callback_set(mosq_, &MqttSession::onConnect);
    mosquitto_disconnect_v5_callback_set(mosq_, &MqttSession::onDisconnect);
    mosquitto_publish_v5_callback_set(mosq_, &MqttSession::onPublish);
    mosquitto_message_v5_callback_set(mosq_, &MqttSession::onMessage);
    mosquitto_log_callback_set(mosq_, &MqttSession::onLog);
    check(mosquitto_will_set_v5(mosq_, settings_.willTopic.c_str(), static_cast<int>(settings_.willPayload.size()),
                                settings_.willPayload.data(), 1, true, nullptr),
          "last will");
    if (!settings_.username.empty())
        check(mosquitto_username_pw_set(mosq_, settings_.username.c_str(),
                                        settings_.password.empty() ? nullptr : settings_.password.c_str()),
              "user name and password");
    // The library keeps its own copy; none stays here.
    std::fill(settings_.password.begin(), settings_.password.end(), '\0');
    settings_.password.clear();
    if (settings_.tls) {
        try {
            tls_ = std::make_unique<TlsContext>(
                TlsSettings{settings_.broker.host, settings_.caFile, settings_.certFile, settings_.keyFile});
        } catch (...) {
            mosquitto_destroy(mosq_);
            mosq_ = nullptr;
            throw;
        }
        // The broker's certificate is verified against the CA and must name the host.
        check(mosquitto_void_option(mosq_, MOSQ_OPT_SSL_CTX, tls_->get()), "TLS context");
        // The context is complete as it is: the library adds none of its own settings.
        check(mosquitto_int_option(mosq_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0), "TLS context as given");
    }
}

std::string MqttSession::failure(int rc) {
    if (rc == MOSQ_ERR_TLS && tls_ && tls_->verificationFailed()) {
        verificationFailed_ = true;
        return "TLS: " + tls_->problem();
    }
    // A TLS failure can show as a lost connection too (the broker's alert
    // comes after the handshake): OpenSSL's word on it names the cause.
    if (!tlsError_.empty()) return "TLS: " + tlsProblem(tlsError_);
    // The library's "errno" error with none set: the peer closed the socket.
    if (rc == MOSQ_ERR_ERRNO && errno == 0) return "the broker closed the connection";
    return mosquitto_strerror(rc);
}

MqttSession::~MqttSession() {
    if (connector_.joinable()) connector_.join();
    for (const int fd : connectPipe_)
        if (fd >= 0) ::close(fd);
    if (mosq_) mosquitto_destroy(mosq_);
}

void MqttSession::check(int rc, const char* what) {
    if (rc != MOSQ_ERR_SUCCESS) {
        if (mosq_) mosquitto_destroy(mosq_);
        mosq_ = nullptr;
        throw std::runtime_error(std::string("MQTT ") + what + ": " + mosquitto_strerror(rc));
    }
}

void MqttSession::beginConnect() {
    if (connecting_) return;
    if (connectPipe_[0] < 0 && ::pipe2(connectPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    connecting_ = true;
    verificationFailed_ = false;
    tlsError_.clear();
    if (tls_) tls_->reset();
    connector_ = std::thread([this] {
        Properties props;
        mosquitto_property_add_int32(&props.list, MQTT_PROP_SESSION_EXPIRY_INTERVAL, settings_.sessionExpiryS);
        connectRc_ = mosquitto_connect_bind_v5(mosq_, settings_.broker.host.c_str(), settings_.broker.port,
                                               settings_.keepaliveS, nullptr, props.list);
        connectErrno_ = errno;
        const char done = 1;
        const ssize_t n = ::write(connectPipe_[1], &done, 1);
        (void)n;  // a pipe of one byte per attempt cannot be full
    });
}

bool MqttSession::finishConnect(std::string& why) {
    if (!connecting_) return false;
    char done = 0;
    const ssize_t n = ::read(connectPipe_[0], &done, 1);
    (void)n;
    connector_.join();
    connecting_ = false;
    if (connectRc_ != MOSQ_ERR_SUCCESS) {
        why = connectRc_ != MOSQ_ERR_ERRNO ? failure(connectRc_)
              : connectErrno_ != 0       ? std::string(std::strerror(connectErrno_))
                                         : "the broker closed the connection";
        return false;
    }
    socketOpen_ = true;
    return true;
}

void MqttSession::disconnect() {
    if (connecting_) {
        std::string ignored;
        finishConnect(ignored);  // waits for the attempt; the library's client is free again after it
    }
    if (socketOpen_) {
        mosquitto_disconnect_v5(mosq_, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
        // Flush the DISCONNECT; the library closes the socket.
        mosquitto_loop_write(mosq_, 1);
    }
    socketOpen_ = false;
    connected_ = false;
    held_ = false;
}

int MqttSession::socket() const { return socketOpen_ ? mosquitto_socket(mosq_) : -1; }

bool MqttSession::wantWrite() const { return socketOpen_ && mosquitto_want_write(mosq_); }

void MqttSession::lost(const std::string& why) {
    const bool was = socketOpen_;
    socketOpen_ = false;
    connected_ = false;
    held_ = false;  // the next connection's socket starts without
    // Only QoS 1 messages survive a lost connection (the library sends them
    // again); the count starts afresh with the next connection.
    inFlight_.clear();
    if (was && callbacks_.disconnected) defer([this, why] { callbacks_.disconnected(why); });
}

void MqttSession::onReadable() {
    if (!socketOpen_) return;
    // The library reads one packet a call when nothing of ours is in flight:
    // all that is there is read now, up to a bound that keeps the loop turning.
    for (int packets = 0; packets < kReadsPerWakeUp && socketOpen_; ++packets) {
        const int rc = mosquitto_loop_read(mosq_, 1);
        if (rc != MOSQ_ERR_SUCCESS) {
            if (socketOpen_) lost(failure(rc));
            return;
        }
        // (The library itself reads on while TLS holds decrypted bytes.)
        pollfd more{mosquitto_socket(mosq_), POLLIN, 0};
        if (::poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) return;
    }
}

void MqttSession::onWritable() {
    if (!socketOpen_) return;
    const int rc = mosquitto_loop_write(mosq_, 16);
    if (rc != MOSQ_ERR_SUCCESS && socketOpen_) lost(failure(rc));
}

void MqttSession::onTick() {
    if (!socketOpen_) return;
    const int rc = mosquitto_loop_misc(mosq_);
    if (rc != MOSQ_ERR_SUCCESS && socketOpen_) lost(failure(rc));
}

void MqttSession::dispatch() {
    // A callback that dispatches again leaves it to this loop.
    if (dispatching_) return;
    dispatching_ = true;
    while (!deferred_.empty()) {
        batch_.swap(deferred_);
        for (auto& call : batch_) call();
        batch_.clear();  // its room stays for the next turn
    }
    dispatching_ = false;
}

// Only what the socket takes now is handed on: while the library still
// holds unwritten packets, messages wait in the bridge's bounded buffer.
bool MqttSession::canPublish() const {
    return connected_ && inFlight_.size() < kMaxInFlight && !mosquitto_want_write(mosq_);
}

void MqttSession::hold(bool on) {
    if (on == held_ || (on && !socketOpen_)) return;
    held_ = on;
    const int fd = socketOpen_ ? mosquitto_socket(mosq_) : -1;
    if (fd < 0) return;
    const int value = on ? 1 : 0;
    // Only an optimisation: where the socket takes no cork, each message goes alone.
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}

bool MqttSession::publish(const OutMessage& message) {
    if (!canPublish()) return false;
    Properties props;
    if (message.correlation)
        mosquitto_property_add_binary(&props.list, MQTT_PROP_CORRELATION_DATA, message.correlation->data(),
                                      static_cast<uint16_t>(message.correlation->size()));
    int mid = 0;
    const int rc = mosquitto_publish_v5(mosq_, &mid, message.topic.c_str(), static_cast<int>(message.payload.size()),
                                        message.payload.data(), message.qos, message.retain, props.list);
    if (rc == MOSQ_ERR_SUCCESS) {
        // QoS 0 completes as it is written (its callback may come inside this
        // call); QoS 1 when the broker acknowledges it.
        if (message.qos > 0) inFlight_.insert(mid);
        return true;
    }
    if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO) {
        lost(mosquitto_strerror(rc));
        return false;
    }
    // A message the library refuses for itself (a bad topic from a sender):
    // said here, and not offered again.
    std::fprintf(stderr, "VarnoBridge: cannot publish to %s: %s\n", message.topic.c_str(), mosquitto_strerror(rc));
    return true;
}

bool MqttSession::subscribe(const std::string& pattern, int qos, bool newOnly) {
    const int options = newOnly ? MQTT_SUB_OPT_SEND_RETAIN_NEW : 0;
    const int rc = mosquitto_subscribe_v5(mosq_, nullptr, pattern.c_str(), qos, options, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(mosquitto_strerror(rc));
        return false;
    }
    return true;
}

bool MqttSession::unsubscribe(const std::string& pattern) {
    const int rc = mosquitto_unsubscribe_v5(mosq_, nullptr, pattern.c_str(), nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(mosquitto_strerror(rc));
        return false;
    }
    return true;
}

void MqttSession::onConnect(mosquitto*, void* self, int rc, int, const mosquitto_property*) {
    auto* s = static_cast<MqttSession*>(self);
    if (rc != 0) {
        s->lost(std::string("the broker refused the connection: ") + mosquitto_reason_string(rc));
        return;
    }
    s->connected_ = true;
    if (s->callbacks_.connected) s->defer([s] { s->callbacks_.connected(); });
}

void MqttSession::onDisconnect(mosquitto*, void* self, int rc, const mosquitto_property*) {
    auto* s = static_cast<MqttSession*>(self);
    if (!s->socketOpen_) return;
    // The broker's reason codes start at 128; below are the library's own errors.
    if (rc == 0) s->lost("disconnected");
    else if (rc >= 128) s->lost(std::string("the broker ended the connection: ") + mosquitto_reason_string(rc));
    else s->lost(s->failure(rc));
}

void MqttSession::onLog(mosquitto*, void* self, int level, const char* text) {
    // "OpenSSL Error[0]: error:0A000410:SSL routines::sslv3 alert handshake failure"
    static const std::string mark = "OpenSSL Error[";
    if (level != MOSQ_LOG_ERR || text == nullptr) return;
    const std::string line = text;
    if (line.rfind(mark, 0) != 0) return;
    const std::size_t colon = line.find("::");
    static_cast<MqttSession*>(self)->tlsError_ = colon == std::string::npos ? line : line.substr(colon + 2);
}

void MqttSession::onPublish(mosquitto*, void* self, int mid, int, const mosquitto_property*) {
    static_cast<MqttSession*>(self)->inFlight_.erase(mid);
}

void MqttSession::onMessage(mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property* props) {
    auto* s = static_cast<MqttSession*>(self);
    if (!s->callbacks_.message) return;
    IncomingMessage in;
    in.topic = message->topic ? message->topic : "";
    in.retained = message->retain;
    if (message->payload && message->payloadlen > 0)
        in.payload.assign(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
    in.responseTopic = readString(props, MQTT_PROP_RESPONSE_TOPIC);
    in.correlation = readBinary(props, MQTT_PROP_CORRELATION_DATA);
    s->defer([s, in = std::move(in)] { s->callbacks_.message(in); });
}

}  // namespace bridge
