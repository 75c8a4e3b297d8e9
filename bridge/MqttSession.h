// One MQTT 5 client connection to the broker, driven by the bridge's own
// loop (no library thread; only the TCP and TLS connect, which the library
// does blocking, runs on a helper thread that owns the client meanwhile, so
// an unreachable broker never stalls the driver's side): connect with a last
// will and a kept session, read and write when the socket is ready, publish with a bound on what is
// in flight, and report connection changes and commands through callbacks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge/OutBuffer.h"
#include "bridge/Options.h"
#include "bridge/TlsContext.h"

struct mosquitto;
struct mosquitto_message;
typedef struct mqtt5__property mosquitto_property;

namespace bridge {

struct IncomingMessage {
    std::string topic;
    std::string payload;
    bool retained = false;  // held by the broker from before the subscription
    std::optional<std::string> responseTopic;  // MQTT 5 request/response
    std::optional<std::string> correlation;
};

struct MqttSettings {
    BrokerAddress broker;
    bool tls = false;
    std::string caFile;  // empty with tls: the system's CA store
    std::string certFile, keyFile;  // a client certificate and its key, when the broker asks for one
    std::string clientId;
    std::string username;  // empty: none
    std::string password;
    std::string willTopic;
    std::string willPayload;
    int keepaliveS = 30;
    // How long the broker keeps the session (and the commands queued for it)
    // while the bridge is away.
    unsigned sessionExpiryS = 24 * 3600;
};

struct MqttCallbacks {
    std::function<void()> connected;
    std::function<void(const std::string& why)> disconnected;
    std::function<void(const IncomingMessage&)> message;
};

class MqttSession {
public:
    // Throws std::runtime_error for settings the library refuses (TLS files).
    MqttSession(const MqttSettings& settings, MqttCallbacks callbacks);
    ~MqttSession();
    MqttSession(const MqttSession&) = delete;
    MqttSession& operator=(const MqttSession&) = delete;

    // Starts one connection attempt on the helper thread; connectFd() becomes
    // readable when it has ended, and finishConnect() then says how: false
    // with why when it failed, true when the CONNECT is on its way
    // (connected() follows the broker's answer). While an attempt runs,
    // nothing else here touches the library.
    void beginConnect();
    bool connecting() const { return connecting_; }
    int connectFd() const { return connecting_ ? connectPipe_[0] : -1; }
    bool finishConnect(std::string& why);
    // Whether the last failure (of an attempt or of the connection) was the
    // broker's certificate failing verification: no retry mends that.
    bool verificationFailed() const { return verificationFailed_; }
    // Ends the connection cleanly (no last will).
    void disconnect();

    int socket() const;  // -1 while not connected
    bool wantWrite() const;
    bool connected() const { return connected_; }
    // Socket work; each reports a lost connection through the callback.
    void onReadable();
    void onWritable();
    void onTick();  // keep-alive, at least once a second while connected
    // Runs the callbacks for what happened in the library's calls. The
    // library's own callbacks only record it: publishing from inside them
    // would take the library's locks in an order it does not expect.
    void dispatch();

    // Hands a message to the library. False when it was not taken (not
    // connected, or too much in flight): the caller keeps it.
    bool publish(const OutMessage& message);
    bool canPublish() const;
    // Between hold(true) and hold(false) what is published waits in the
    // kernel and then leaves in as few segments as it fits: the library
    // writes each message at once, so a batch would be a segment each,
    // and the broker would wake for each.
    void hold(bool on);
    std::size_t inFlight() const { return inFlight_.size(); }
    // newOnly: retained messages come only when the subscription is new to
    // the broker (not again on each reconnection of a kept session).
    bool subscribe(const std::string& pattern, int qos, bool newOnly = false);
    bool unsubscribe(const std::string& pattern);

private:
    static void onConnect(mosquitto*, void* self, int rc, int flags, const mosquitto_property* props);
    static void onDisconnect(mosquitto*, void* self, int rc, const mosquitto_property* props);
    static void onPublish(mosquitto*, void* self, int mid, int reason, const mosquitto_property* props);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property* props);
    static void onLog(mosquitto*, void* self, int level, const char* text);
    void lost(const std::string& why);
    // The library's reason for rc, or the verification failure behind a TLS error.
    std::string failure(int rc);
    void defer(std::function<void()> call) { deferred_.push_back(std::move(call)); }
    void check(int rc, const char* what);

    MqttSettings settings_;
    MqttCallbacks callbacks_;
    std::unique_ptr<TlsContext> tls_;
    bool verificationFailed_ = false;
    // The library's last word on a TLS failure (it empties OpenSSL's error
    // queue into its log): what failure() names beside the bare error code.
    std::string tlsError_;
    mosquitto* mosq_ = nullptr;
    bool connected_ = false;
    bool socketOpen_ = false;
    bool held_ = false;
    std::set<int> inFlight_;  // QoS 1 message ids handed on and not yet acknowledged
    std::vector<std::function<void()>> deferred_;
    std::vector<std::function<void()>> batch_;  // what dispatch() runs now
    bool dispatching_ = false;
    // The connection attempt in progress: its thread, the pipe it reports
    // its end on, and its result (read only after the thread is joined).
    std::thread connector_;
    int connectPipe_[2] = {-1, -1};
    bool connecting_ = false;
    int connectRc_ = 0;
    int connectErrno_ = 0;
};

// The bound on QoS 1 messages handed to the library and not yet acknowledged.
inline constexpr std::size_t kMaxInFlight = 64;
// QoS 1 messages the broker may send before the bridge acknowledges them.
inline constexpr int kReceiveMaximum = 65535;
// Packets read at most each time the socket is readable.
inline constexpr int kReadsPerWakeUp = 256;

}  // namespace bridge
