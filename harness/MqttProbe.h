// A test's or benchmark's own MQTT 5 client: subscribes, publishes (with
// response topic and correlation data when asked) and waits for messages with
// a bound, driving the library's loop on its caller's thread only.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct mosquitto;

namespace harness {

struct Received {
    std::string topic;
    std::string payload;
    bool retained = false;
    std::optional<std::string> correlation;
};

struct ProbeSettings {
    int port = 0;
    std::string clientId;       // empty: a fresh one
    bool keepSession = false;   // a session the broker keeps (and queues QoS 1 for)
    std::string username, password;
    // QoS 1 messages the broker may send before they are acknowledged (the
    // library's default: 20); more lets a client that takes thousands at once
    // keep the broker's queue empty.
    int receiveMaximum = 0;  // 0: the library's default
};

class MqttProbe {
public:
    explicit MqttProbe(ProbeSettings settings);
    ~MqttProbe();
    MqttProbe(const MqttProbe&) = delete;
    MqttProbe& operator=(const MqttProbe&) = delete;

    // Connects (or connects again) and waits for the broker's answer.
    bool connect(std::chrono::milliseconds bound = std::chrono::seconds(10));
    bool connected() const { return connected_; }
    // options: MQTT 5 subscription options (MQTT_SUB_OPT_RETAIN_AS_PUBLISHED, ...).
    void subscribe(const std::string& pattern, int qos = 1, int options = 0);
    // Waits (bounded) until a marker published now comes back: everything the
    // broker routed to this client before it has arrived by then, retained
    // messages of earlier subscriptions included.
    bool settle(std::chrono::milliseconds bound = std::chrono::seconds(20));
    // Returns the library's result code (0: sent; a QoS 1 message queued
    // while disconnected is sent again on the next connect).
    int publish(const std::string& topic, const std::string& payload, int qos = 1, bool retain = false,
                const std::optional<std::string>& responseTopic = std::nullopt,
                const std::optional<std::string>& correlation = std::nullopt);
    // Runs the loop until pred holds for a message received at or after
    // position from (see mark()), bounded; nothing on time-out or a lost connection.
    std::optional<Received> waitFor(const std::function<bool(const Received&)>& pred,
                                    std::chrono::milliseconds bound = std::chrono::seconds(20), std::size_t from = 0);
    std::optional<Received> waitForTopic(const std::string& topic,
                                         std::chrono::milliseconds bound = std::chrono::seconds(20),
                                         std::size_t from = 0);
    // QoS 1 messages published and not yet acknowledged by the broker.
    int unacknowledged() const { return unacked_; }
    // The position of the next message to come.
    std::size_t mark() const { return received_.size(); }
    // Runs the loop until every QoS 1 publish was acknowledged (bounded).
    bool waitPublished(std::chrono::milliseconds bound = std::chrono::seconds(10));
    const std::vector<Received>& received() const { return received_; }
    std::size_t count(const std::function<bool(const Received&)>& pred) const;

private:
    bool step(int timeoutMs);

    ProbeSettings settings_;
    mosquitto* mosq_ = nullptr;
    bool connected_ = false;
    bool resubscribe_ = false;
    int unacked_ = 0;
    int subacks_ = 0;
    std::vector<Received> received_;
    struct Subscription {
        std::string pattern;
        int qos;
        int options;
    };
    std::vector<Subscription> subscriptions_;
    int settles_ = 0;
};

}  // namespace harness
