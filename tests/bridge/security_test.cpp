// The broker connection's safety, end to end with the real VarnoBridge and a
// real mosquitto: TLS with the broker's CA, failures named by their cause and
// ending the bridge before its first connection, a client certificate, and
// credentials from a private file only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/jsonx.h"
#include "tests/bridge/BridgeRig.h"

namespace {

using namespace bridgetest;
using jsonx::json;

// A CA named caName, made with the openssl program, and a certificate it
// signed for each name in `names` (its subjectAltName, its validity in days).
struct Certificate {
    std::string name;
    std::string altNames;
    std::string days;
};

void makeCertificates(const TempDir& dir, const std::string& caName, const std::vector<Certificate>& certificates) {
    const auto f = [&](const std::string& name) { return dir.file(name); };
    ASSERT_EQ(runProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                          "-nodes", "-keyout", f(caName + "-ca.key"), "-out", f(caName + "-ca.pem"), "-days", "2",
                          "-subj", "/CN=" + caName}),
              0);
    for (const Certificate& c : certificates) {
        ASSERT_EQ(runProgram({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", f(c.name + ".key"), "-out", f(c.name + ".csr"), "-subj", "/CN=" + c.name}),
                  0);
        dir.write(c.name + "-ext.cnf", "subjectAltName=" + c.altNames + "\n", 0600);
        ASSERT_EQ(runProgram({"openssl", "x509", "-req", "-in", f(c.name + ".csr"), "-CA", f(caName + "-ca.pem"),
                              "-CAkey", f(caName + "-ca.key"), "-CAcreateserial", "-out", f(c.name + ".pem"), "-days",
                              c.days, "-extfile", f(c.name + "-ext.cnf")}),
                  0);
    }
}

BrokerSettings tlsBroker(const TempDir& certs, const std::string& name) {
    BrokerSettings settings;
    settings.persistence = false;
    settings.tlsCert = certs.file(name + ".pem");
    settings.tlsKey = certs.file(name + ".key");
    return settings;
}

std::string tlsUrl(const Broker& broker) { return "mqtts://127.0.0.1:" + std::to_string(broker.tlsPort()); }

TEST(BridgeTls, FailuresAreNamedByTheirCauseAndEndTheBridgeBeforeItsFirstConnection) {
    TempDir certs;
    ASSERT_NO_FATAL_FAILURE(makeCertificates(certs, "site",
                                             {{"good", "IP:127.0.0.1,DNS:localhost", "2"},
                                              {"elsewhere", "DNS:broker.elsewhere.example", "2"},
                                              {"expired", "IP:127.0.0.1,DNS:localhost", "-1"}}));
    ASSERT_NO_FATAL_FAILURE(makeCertificates(certs, "stranger", {}));
    BridgeRig rig(1, tlsBroker(certs, "good"));
    auto watch = rig.probe();

    struct Case {
        const char* name;
        std::string server;  // the broker's certificate
        std::string ca;      // what the bridge trusts
        const char* said;
    } cases[] = {
        {"another CA", "good", "stranger-ca.pem", "the broker's certificate is not trusted"},
        {"a certificate for another host", "elsewhere", "site-ca.pem", "host name mismatch"},
        {"an expired certificate", "expired", "site-ca.pem", "the broker's certificate has expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Broker broker(tlsBroker(certs, c.server));
        broker.start();
        WatchedProgram& bridge = rig.startBridge({"--tls-ca", certs.file(c.ca)}, tlsUrl(broker));
        EXPECT_EQ(bridge.waitExit(30s), 1) << bridge.output();
        EXPECT_NE(bridge.output().find(c.said), std::string::npos) << bridge.output();
        EXPECT_EQ(bridge.output().find("trying again"), std::string::npos) << bridge.output();
        EXPECT_EQ(bridge.output().find("connected to the broker"), std::string::npos) << bridge.output();
    }
    EXPECT_EQ(watch->count([](const Received& m) { return m.topic == "varno/lab/bridge/availability"; }), 0u);

    const std::size_t from = watch->mark();
    rig.startBridge({"--tls-ca", certs.file("site-ca.pem")}, tlsUrl(rig.broker()));
    const auto online = watch->waitFor(
        [](const Received& m) { return m.topic == "varno/lab/bridge/availability" && m.payload == "online"; }, 30s, from);
    ASSERT_TRUE(online) << rig.bridge().output();
    rig.waitState(*watch, 0, "connected", from);
}

TEST(BridgeTls, AClientCertificateForABrokerThatAsksForOne) {
    TempDir certs;
    ASSERT_NO_FATAL_FAILURE(makeCertificates(
        certs, "site", {{"good", "IP:127.0.0.1,DNS:localhost", "2"}, {"north-bridge", "DNS:north-bridge", "2"}}));
    BrokerSettings settings = tlsBroker(certs, "good");
    settings.tlsClientCa = certs.file("site-ca.pem");
    BridgeRig rig(1, settings);
    auto watch = rig.probe();

    // Without one, or with one the broker does not trust, the broker ends the
    // handshake: no connection, the cause in words, and the bridge keeps trying.
    // So it does when told TLS for the broker's plain port.
    ASSERT_NO_FATAL_FAILURE(makeCertificates(certs, "stranger", {{"impostor", "DNS:north-bridge", "2"}}));
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string broker;
        const char* said;
    } refused[] = {
        {"no client certificate", {"--tls-ca", certs.file("site-ca.pem")}, tlsUrl(rig.broker()),
         "the broker asks for a client certificate: give it with --tls-cert and --tls-key"},
        {"a client certificate of another CA",
         {"--tls-ca", certs.file("site-ca.pem"), "--tls-cert", certs.file("impostor.pem"), "--tls-key",
          certs.file("impostor.key")},
         tlsUrl(rig.broker()), "the broker does not accept the client certificate"},
        {"TLS to a plain port", {"--tls-ca", certs.file("site-ca.pem")},
         "mqtts://127.0.0.1:" + std::to_string(rig.broker().port()), "does it speak TLS on this port?"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        WatchedProgram& without = rig.startBridge(c.options, c.broker);
        // (An attempt the broker ends before its alert is read says less; the next one says it.)
        EXPECT_TRUE(without.waitOutput(c.said, 30s)) << without.output();
        EXPECT_FALSE(without.waitExit(1ms)) << "it keeps trying: " << without.output();
        EXPECT_EQ(without.output().find("connected to the broker"), std::string::npos) << without.output();
        rig.stopBridge();
    }

    const std::size_t from = watch->mark();
    rig.startBridge({"--tls-ca", certs.file("site-ca.pem"), "--tls-cert", certs.file("north-bridge.pem"), "--tls-key",
                     certs.file("north-bridge.key")},
                    tlsUrl(rig.broker()));
    const auto online = watch->waitFor(
        [](const Received& m) { return m.topic == "varno/lab/bridge/availability" && m.payload == "online"; }, 30s, from);
    ASSERT_TRUE(online) << rig.bridge().output();

    // A key that is not the certificate's is refused before anything starts.
    WatchedProgram& mismatched = rig.startBridge({"--tls-ca", certs.file("site-ca.pem"), "--tls-cert",
                                                certs.file("north-bridge.pem"), "--tls-key", certs.file("good.key")},
                                               tlsUrl(rig.broker()));
    EXPECT_EQ(mismatched.waitExit(20s), 1);
    EXPECT_NE(mismatched.output().find("does not belong to the certificate"), std::string::npos) << mismatched.output();

    // An encrypted key would have the library ask on a terminal: refused in words instead.
    ASSERT_EQ(runProgram({"openssl", "pkey", "-in", certs.file("north-bridge.key"), "-aes256", "-passout", "pass:x",
                          "-out", certs.file("encrypted.key")}),
              0);
    WatchedProgram& encrypted = rig.startBridge({"--tls-ca", certs.file("site-ca.pem"), "--tls-cert",
                                               certs.file("north-bridge.pem"), "--tls-key", certs.file("encrypted.key")},
                                              tlsUrl(rig.broker()));
    EXPECT_EQ(encrypted.waitExit(20s), 1);
    EXPECT_NE(encrypted.output().find("an encrypted key is not taken"), std::string::npos) << encrypted.output();
}

TEST(BridgeCredentials, FromAPrivateFileOnly) {
    TempDir dir;
    dir.write("passwd", "", 0600);
    ASSERT_EQ(runProgram({"mosquitto_passwd", "-b", dir.file("passwd"), "north", "pa55-Word"}), 0);
    BrokerSettings settings;
    settings.passwordFile = dir.file("passwd");
    BridgeRig rig(1, settings);

    // Readable by others: refused before anything starts, with the fix, without the secret.
    dir.write("open", "north\npa55-Word\n", 0644);
    WatchedProgram& open = rig.startBridge({"--credentials", dir.file("open")});
    EXPECT_EQ(open.waitExit(20s), 2);
    EXPECT_NE(open.output().find("chmod 600 " + dir.file("open")), std::string::npos) << open.output();
    EXPECT_EQ(open.output().find("pa55-Word"), std::string::npos);
    EXPECT_TRUE(rig.tcu(0).received().empty()) << "no driver was started";

    // The wrong password: refused by the broker, said, and the password never shown.
    dir.write("wrong", "north\nnot-it\n", 0600);
    WatchedProgram& wrong = rig.startBridge({"--credentials", dir.file("wrong")});
    ASSERT_TRUE(wrong.waitOutput("refused", 30s)) << wrong.output();
    EXPECT_EQ(wrong.output().find("not-it"), std::string::npos);
    rig.stopBridge();

    dir.write("good", "north\npa55-Word\n", 0600);
    ProbeSettings probeSettings;
    probeSettings.port = rig.broker().port();
    probeSettings.username = "north";
    probeSettings.password = "pa55-Word";
    MqttProbe watch(probeSettings);
    ASSERT_TRUE(watch.connect());
    watch.subscribe("varno/#");
    WatchedProgram& good = rig.startBridge({"--credentials", dir.file("good")});
    ASSERT_TRUE(watch.waitFor([](const Received& m) { return m.topic == "varno/lab/bridge/availability" && m.payload == "online"; }, 30s));
    rig.waitState(watch, 0, "connected");
    EXPECT_EQ(good.output().find("pa55-Word"), std::string::npos);
}

}  // namespace
