/*
 * Runs an MQTT 5 client on libmosquitto without a thread of its own. Network work goes on only
 * while a method runs mosquitto_loop through step(), which the bounded waits call in slices of at
 * most 100 ms. The callbacks run inside that loop on the caller's thread and just update plain
 * members, so no lock is needed, but one probe must not be used from two threads. Messages pile up
 * in received_, and the waits walk it by index, so a position taken with mark() before an action
 * finds what came after it.
 */
#include "harness/MqttProbe.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down, so 0.7 ms left already gives 0, which the waits take as expired. A past deadline
// gives 0 too, never a negative number, which mosquitto_loop would read as its default time-out.
int millisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// A broker drops an older connection when a second client comes with the same id. The process id
// keeps programs running side by side apart, the counter the probes within one: process 812 gets
// varno-test-812-1, then varno-test-812-2.
std::string freshId() {
    static std::atomic<int> next{1};
    return "varno-test-" + std::to_string(::getpid()) + "-" + std::to_string(next++);
}

struct Library {
    Library() { mosquitto_lib_init(); }
};

}  // namespace

MqttProbe::MqttProbe(ProbeSettings settings) : settings_(std::move(settings)) {
    // A function-local static is initialised once, even with several threads, and here before the
    // first mosquitto_new, which needs the library set up.
    static Library library;
    if (settings_.clientId.empty()) settings_.clientId = freshId();
    // The second argument is the clean start flag, the reverse of keepSession. The callbacks get
    // this back as self, so the probe must stay at its address; that is why it cannot be copied.
    mosq_ = mosquitto_new(settings_.clientId.c_str(), !settings_.keepSession, this);
    if (!mosq_) throw std::runtime_error("mosquitto_new failed");
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);
    if (settings_.receiveMaximum > 0) mosquitto_int_option(mosq_, MOSQ_OPT_RECEIVE_MAXIMUM, settings_.receiveMaximum);
    if (!settings_.username.empty())
        mosquitto_username_pw_set(mosq_, settings_.username.c_str(), settings_.password.c_str());
    // rc is the broker's answer, 0 for accepted. After a refusal connected_ stays false, and
    // connect() ends with false.
    mosquitto_connect_v5_callback_set(mosq_, [](mosquitto*, void* self, int rc, int, const mosquitto_property*) {
        auto* p = static_cast<MqttProbe*>(self);
        p->connected_ = rc == 0;
        // Subscribed again after the library call returns, not inside its callback.
        p->resubscribe_ = rc == 0;
    });
    mosquitto_disconnect_v5_callback_set(mosq_, [](mosquitto*, void* self, int, const mosquitto_property*) {
        static_cast<MqttProbe*>(self)->connected_ = false;
    });
    mosquitto_publish_v5_callback_set(mosq_, [](mosquitto*, void* self, int, int, const mosquitto_property*) {
        --static_cast<MqttProbe*>(self)->unacked_;
    });
    // A counter rather than a flag: subscribe() notes its value beforehand and waits for it to
    // change.
    mosquitto_subscribe_v5_callback_set(
        mosq_, [](mosquitto*, void* self, int, int, const int*, const mosquitto_property*) {
            ++static_cast<MqttProbe*>(self)->subacks_;
        });
    mosquitto_message_v5_callback_set(
        mosq_, [](mosquitto*, void* self, const mosquitto_message* m, const mosquitto_property* props) {
            Received r;
            r.topic = m->topic;
            // An empty message has a null payload and leaves the string empty. The length is
            // given, so zero bytes inside a payload are kept.
            if (m->payload) r.payload.assign(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen));
            r.retained = m->retain;
            void* data = nullptr;
            uint16_t length = 0;
            // The library hands out a copy from malloc, which must be freed here. The data is
            // binary, hence the string built from a length.
            if (mosquitto_property_read_binary(props, MQTT_PROP_CORRELATION_DATA, &data, &length, false)) {
                r.correlation = std::string(static_cast<const char*>(data), length);
                std::free(data);
            }
            static_cast<MqttProbe*>(self)->received_.push_back(std::move(r));
        });
}

MqttProbe::~MqttProbe() {
    if (connected_) mosquitto_disconnect(mosq_);
    mosquitto_destroy(mosq_);
}

// Each wait makes its progress here. Subscriptions are sent on every accepted connect, the first
// one included, and their SUBACKs are not awaited: connect() may return before they arrive.
bool MqttProbe::step(int timeoutMs) {
    const int rc = mosquitto_loop(mosq_, timeoutMs, 1);
    if (rc != MOSQ_ERR_SUCCESS) connected_ = false;
    if (resubscribe_) {
        resubscribe_ = false;
        for (const Subscription& sub : subscriptions_)
            mosquitto_subscribe_v5(mosq_, nullptr, sub.pattern.c_str(), sub.qos, sub.options, nullptr);
    }
    return rc == MOSQ_ERR_SUCCESS;
}

bool MqttProbe::connect(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    mosquitto_property* props = nullptr;
    // In MQTT 5 a session ends with its connection unless an expiry is given, here 3600 seconds,
    // so keepSession needs this as well as the clean start flag being off.
    if (settings_.keepSession) mosquitto_property_add_int32(&props, MQTT_PROP_SESSION_EXPIRY_INTERVAL, 3600);
    const int rc = mosquitto_connect_bind_v5(mosq_, "127.0.0.1", settings_.port, 120, nullptr, props);
    // The property list stays the caller's and is freed before the result is looked at, so the
    // failing path does not leak it.
    mosquitto_property_free_all(&props);
    if (rc != MOSQ_ERR_SUCCESS) return false;
    // The call above only opens the connection and sends the request; the answer arrives through
    // the loop.
    while (!connected_ && millisLeft(deadline) > 0)
        if (!step(std::min(millisLeft(deadline), 100))) return false;
    return connected_;
}

void MqttProbe::subscribe(const std::string& pattern, int qos, int options) {
    // Recorded before sending, so a pattern given while disconnected is subscribed by the next
    // successful connect().
    subscriptions_.push_back({pattern, qos, options});
    const int before = subacks_;
    mosquitto_subscribe_v5(mosq_, nullptr, pattern.c_str(), qos, options, nullptr);
    // The SUBACK, so that what is published next is seen.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (subacks_ == before && millisLeft(deadline) > 0)
        if (!step(std::min(millisLeft(deadline), 100))) break;
}

int MqttProbe::publish(const std::string& topic, const std::string& payload, int qos, bool retain,
                       const std::optional<std::string>& responseTopic,
                       const std::optional<std::string>& correlation) {
    mosquitto_property* props = nullptr;
    // An absent optional adds no property, while a present but empty one adds a property with an
    // empty value.
    if (responseTopic) mosquitto_property_add_string(&props, MQTT_PROP_RESPONSE_TOPIC, responseTopic->c_str());
    if (correlation)
        mosquitto_property_add_binary(&props, MQTT_PROP_CORRELATION_DATA, correlation->data(),
                                      static_cast<uint16_t>(correlation->size()));
    const int rc = mosquitto_publish_v5(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                                        qos, retain, props);
    mosquitto_property_free_all(&props);
    if (qos > 0) ++unacked_;
    return rc;
}

bool MqttProbe::settle(std::chrono::milliseconds bound) {
    const std::string topic = "varno-probe/settle/" + settings_.clientId;
    if (settles_ == 0) subscribe(topic, 1);
    // The number tells this marker from a late one: if call 1 timed out, call 2 waits for "2" and
    // passes over "1".
    const std::string marker = std::to_string(++settles_);
    // Taken before publishing, so the marker cannot land ahead of the search.
    const std::size_t from = mark();
    publish(topic, marker, 1);
    const auto back = waitFor([&](const Received& r) { return r.topic == topic && r.payload == marker; }, bound, from);
    // The markers are no messages of the system under test.
    received_.erase(std::remove_if(received_.begin() + static_cast<std::ptrdiff_t>(from), received_.end(),
                                   [&](const Received& r) { return r.topic == topic; }),
                    received_.end());
    return back.has_value();
}

std::optional<Received> MqttProbe::waitFor(const std::function<bool(const Received&)>& pred,
                                           std::chrono::milliseconds bound, std::size_t from) {
    const auto deadline = Clock::now() + bound;
    std::size_t next = from;
    for (;;) {
        // What has already arrived is tested before the deadline, so a bound of 0 still finds a
        // stored message. next outlives the steps, so no message is tested twice in one call.
        while (next < received_.size()) {
            const Received r = received_[next++];
            if (pred(r)) return r;
        }
        const int left = millisLeft(deadline);
        if (left == 0) return std::nullopt;
        // A lost connection ends the wait: the test connects again when the broker is back.
        if (!step(std::min(left, 100))) return std::nullopt;
    }
}

std::optional<Received> MqttProbe::waitForTopic(const std::string& topic, std::chrono::milliseconds bound,
                                                std::size_t from) {
    return waitFor([&](const Received& r) { return r.topic == topic; }, bound, from);
}

bool MqttProbe::waitPublished(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (unacked_ > 0 && millisLeft(deadline) > 0) step(std::min(millisLeft(deadline), 100));
    return unacked_ <= 0;
}

// Looks at the whole store from the first message on, whatever mark() was taken.
std::size_t MqttProbe::count(const std::function<bool(const Received&)>& pred) const {
    std::size_t n = 0;
    for (const Received& r : received_)
        if (pred(r)) ++n;
    return n;
}

}  // namespace harness
