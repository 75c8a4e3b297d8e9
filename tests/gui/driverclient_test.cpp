// The driver client: message rules, framing of the byte stream, the facts of
// each failure, commands answered by id, and the child process from start
// to shutdown (with a stand-in driver).
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>

#include "FakeDriverScript.h"
#include "LogCapture.h"
#include "client/HubConnection.h"
#include "common/EventId.h"
#include "gui/driver/Driver.h"
#include "gui/driver/DriverLookup.h"
#include "gui/driver/DriverMessage.h"
#include "gui/driver/ErrorLineSplitter.h"
#include "gui/driver/EventIdentifier.h"
#include "client/Protocol.h"

using Kind = gui::DriverMessage::Kind;
// Kind travels through the test tables as a QVariant, so addColumn<Kind> and QFETCH need it
// registered as a meta-type. The macro has to stand at global scope, before the anonymous
// namespace opens.
Q_DECLARE_METATYPE(gui::DriverMessage::Kind)

namespace {

// Dresses a JSON text the way the driver sends it: a line feed in front and a NUL behind. The NUL
// is added as a one-byte QByteArray, since appending the literal "\0" as a C string would add
// nothing.
QByteArray framed(const QByteArray& json) { return "\n" + json + QByteArray(1, '\0'); }

QByteArray eventId() { return QByteArray(common::kEventIdText); }

// The switch has no default, so the compiler can warn when a new kind is added without a name
// here. The final return covers a value outside the enumerators.
const char* kindName(gui::DriverFailure::Kind kind) {
    using K = gui::DriverFailure::Kind;
    switch (kind) {
    case K::AlreadyAttached: return "AlreadyAttached";
    case K::StartFailed: return "StartFailed";
    case K::ProcessError: return "ProcessError";
    case K::ProcessExit: return "ProcessExit";
    case K::ParseError: return "ParseError";
    case K::Exception: return "Exception";
    }
    return "?";
}

// Everything a client emitted, in order, as text; a failure as its kind
// and its tagged line (or its own text when it has none).
struct Recorder {
    QStringList events;
    // The lambdas hold this recorder's address, so a copy would stay as it was while the original
    // goes on filling. Signals emitted before the recorder is built are not seen, which is why the
    // tests create it right after the driver.
    explicit Recorder(gui::Driver& d) {
        // The signal carries more than the text (its second argument is the channel); a lambda may
        // take just the leading arguments, and the channel is left out of the record.
        QObject::connect(&d, &gui::Driver::monitor, [this](const QString& s) { events << "monitor:" + s; });
        QObject::connect(&d, &gui::Driver::failure, [this](const gui::DriverFailure& f) {
            // Both values go into one arg() call, which fills the places in a single pass. A
            // driver text that happens to contain "%2" therefore stays as it is.
            events << QString("failure:%1:%2").arg(kindName(f.kind), f.raw.isEmpty() ? f.text : f.raw);
        });
        // Compact JSON gives a single line, and QJsonObject writes its keys in sorted order, so
        // equal objects give equal text whatever order they arrived in.
        QObject::connect(&d, &gui::Driver::info, [this](const QJsonObject& o) {
            events << "info:" + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        });
    }
};

// What the client's splitter (as the GUI's client sets it up) and the
// message rules make of a stream, one entry per message, as text.
using Framer = client::MessageSplitter;
// Each call gives a splitter that holds no bytes yet. A test that cuts a stream must therefore
// keep one Framer for all its pieces.
Framer guiFramer() { return Framer(Framer::Form::Raw); }
// Takes the framer by reference because an unfinished message stays in it between calls. The list
// has an entry just for the messages completed by these bytes, so it may well be empty, and the
// caller joins the lists of several calls.
QStringList interpretStream(Framer& framer, const QByteArray& bytes) {
    QStringList out;
    framer.feed(bytes.constData(), static_cast<std::size_t>(bytes.size()), [&](const std::string& text) {
        // The length is passed along so that the copy does not stop at a NUL byte.
        const QByteArray message(text.data(), static_cast<int>(text.size()));
        const gui::DriverMessage m = gui::interpretMessage(message, gui::eventIdentifier());
        out << QString("%1|%2|%3|%4").arg(int(m.kind)).arg(m.logLine).arg(m.progress).arg(
                   QString::fromUtf8(QJsonDocument(m.object).toJson(QJsonDocument::Compact)));
    });
    return out;
}

// A script file for the stand-in driver: one JSON text per line.
using guitest::writeScript;

}  // namespace

// Qt Test runs each private slot as a test, with a slot named ..._data supplying its rows. The
// rule tests call interpretMessage directly; the framing tests push bytes through receiveOutput of
// a driver without a process; the process tests start VARNO_FAKE_DRIVER and steer it by
// environment variables. Helpers that are not tests belong under plain private, or they would be
// run as tests too.
class DriverClientTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        for (const char* name : {"VARNO_FAKE_SCRIPT", "VARNO_FAKE_STDERR", "VARNO_FAKE_EXIT", "VARNO_FAKE_RECORD",
                                 "VARNO_FAKE_IGNORE_QUIT"})
            qunsetenv(name);
    }

    // --- one message -----------------------------------------------------------

    void messageRules_data() {
        // Rows must stream their values in this column order and with these exact types. That is
        // checked when the test runs, not by the compiler, hence the explicit QString(eventId())
        // in the rows below.
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("text");  // the exception's own text
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("progress");
        QTest::addColumn<bool>("accepted");
        // A null QString compares equal to an empty one, so this matches a field that was never
        // set as well as one set to "".
        const QString none;
        // A lone NUL is passed over silently, whereas a line feed followed by a NUL counts as a
        // parse error (see unparsableMessages_data).
        QTest::newRow("NUL only") << QByteArray(1, '\0') << Kind::Ignored << none << none << none << 0 << false;
        // Progress wins over the other keys: although monitor and tm are present, no log line is
        // made, and 42 is the one value that comes out.
        QTest::newRow("progress before monitor")
            << framed("{\"progress\":42,\"monitor\":\"x\",\"tm\":5007}") << Kind::Progress << none << none << none << 42 << false;
        // tm is in milliseconds and is written as seconds with three decimals and at least two
        // digits before the point: 5007 is 5 s and 7 ms, so "05.007". The monitor text loses its
        // outer blanks.
        QTest::newRow("monitor, tm 5007") << framed("{\"monitor\":\"  TX[0]: ?  \",\"tm\":5007,\"ch\":0}") << Kind::Monitor
                                           << "05.007: TX[0]: ?" << none << none << 0 << false;
        QTest::newRow("monitor, tm 999") << framed("{\"monitor\":\"x\",\"tm\":999}") << Kind::Monitor << "00.999: x"
                                          << none << none << 0 << false;
        // Seconds are not carried into minutes: 61234 stays "61.234".
        QTest::newRow("monitor, tm 61234") << framed("{\"monitor\":\"x\",\"tm\":61234}") << Kind::Monitor << "61.234: x"
                                            << none << none << 0 << false;
        // Two digits are a minimum width, not a limit, so 123456 gives "123.456".
        QTest::newRow("monitor, tm 123456") << framed("{\"monitor\":\"x\",\"tm\":123456}") << Kind::Monitor
                                             << "123.456: x" << none << none << 0 << false;
        // A number too large for an int is held at the largest one: 2147483647 ms reads as
        // "2147483.647".
        QTest::newRow("monitor, tm beyond int") << framed("{\"monitor\":\"x\",\"tm\":1e300}") << Kind::Monitor
                                                 << "2147483.647: x" << none << none << 0 << false;
        // Without tm the line carries no time at all, rather than a time of zero.
        QTest::newRow("monitor, no tm") << framed("{\"monitor\":\"x\"}") << Kind::Monitor << "x" << none << none << 0
                                         << false;
        // A JSON null counts as if the key were absent, so the exception behind it is found. Its
        // text is trimmed both in the log line and in the field: " boom " becomes "boom".
        QTest::newRow("null monitor falls through")
            << framed("{\"monitor\":null,\"exception\":\" boom \",\"id\":\"9\"}") << Kind::Exception << "<<EXCEPTION>>: boom"
            << "boom" << "9" << 0 << false;
        // For an exception the time stands after the tag, "<<EXCEPTION>>: 05.007: ", while an info
        // line has it before the tag (see the foreign id row). The separate text field never holds
        // the time.
        QTest::newRow("exception with tm") << framed("{\"exception\":\"Timeout\",\"tm\":5007,\"id\":\"x\"}") << Kind::Exception
                                            << "<<EXCEPTION>>: 05.007: Timeout" << "Timeout"
                                            << "x" << 0 << false;
        QTest::newRow("exception without id") << framed("{\"exception\":\"e\"}") << Kind::Exception
                                               << "<<EXCEPTION>>: e" << "e" << "" << 0 << false;
        // Even with the driver's own id and an info object inside, the exception decides the kind,
        // and infoAccepted stays false.
        QTest::newRow("exception before info")
            << framed("{\"info\":{\"event\":\"greeter\"},\"exception\":\"e\",\"id\":\"" + eventId() + "\"}") << Kind::Exception
            << "<<EXCEPTION>>: e" << "e" << QString(eventId()) << 0 << false;
        const QByteArray info = "{\"id\":\"" + eventId() + "\",\"info\":{\"event\":\"init_done\"}}";
        QTest::newRow("info of the driver") << framed(info) << Kind::Info << "<<INFO>>: " + QString(info) << none
                                             << QString(eventId()) << 0 << true;
        // The id is compared as a UUID and not as text: with braces it is still accepted, yet the
        // id field keeps the braces as received.
        const QByteArray braced = "{\"id\":\"{" + eventId() + "}\",\"info\":{\"event\":\"init_done\"}}";
        QTest::newRow("info, id in braces") << framed(braced) << Kind::Info << "<<INFO>>: " + QString(braced) << none
                                             << "{" + QString(eventId()) + "}" << 0 << true;
        // A well-formed UUID that is not the driver's is still of kind Info and still logged; just
        // infoAccepted is false. Its tm of 3 gives "00.003" in front of the tag.
        const QByteArray foreign = "{\"id\":\"11111111-2222-3333-4444-555555555555\",\"info\":{\"event\":\"x\"},\"tm\":3}";
        QTest::newRow("info, foreign id") << framed(foreign) << Kind::Info << "00.003: <<INFO>>: " + QString(foreign)
                                           << none << "11111111-2222-3333-4444-555555555555" << 0 << false;
        QTest::newRow("info, no id") << framed("{\"info\":{\"event\":\"x\"}}") << Kind::Info
                                      << "<<INFO>>: {\"info\":{\"event\":\"x\"}}" << none << none << 0 << false;
        // The keys are out of alphabetical order here and come out unchanged, so the log line has
        // to quote the message's own text. Serialising the parsed object again would put id before
        // info and fail this row.
        QTest::newRow("info, id not a uuid") << framed("{\"info\":{},\"id\":\"7\"}") << Kind::Info
                                              << "<<INFO>>: {\"info\":{},\"id\":\"7\"}" << none << "7" << 0 << false;
        // An object with none of the keys tested earlier ends up as a response, and its id is what
        // a waiting request is matched by.
        QTest::newRow("response") << framed("{\"ch\":0,\"id\":\"7\",\"result\":50}") << Kind::Response
                                   << "<<RX>>: {\"ch\":0,\"id\":\"7\",\"result\":50}" << none << "7" << 0 << false;
        // An array is valid JSON without keys: it is logged like a response, but has no id and so
        // can answer no request.
        QTest::newRow("array") << framed("[1,2]") << Kind::Response << "<<RX>>: [1,2]" << none << none << 0 << false;
    }

    void messageRules() {
        QFETCH(QByteArray, message);
        QFETCH(Kind, kind);
        QFETCH(QString, logLine);
        QFETCH(QString, text);
        QFETCH(QString, id);
        QFETCH(int, progress);
        QFETCH(bool, accepted);
        const gui::DriverMessage m = gui::interpretMessage(message, gui::eventIdentifier());
        QCOMPARE(m.kind, kind);
        QCOMPARE(m.logLine, logLine);
        QCOMPARE(m.exceptionText, text);
        QCOMPARE(m.id, id);
        QCOMPARE(m.progress, progress);
        QCOMPARE(m.infoAccepted, accepted);
    }

    void unparsableMessages_data() {
        QTest::addColumn<QByteArray>("message");
        // The size is given because the literal contains a NUL, at which a plain C string would
        // end.
        QTest::newRow("line feed only") << QByteArray("\n\0", 2);
        // Three blanks and the NUL make the four bytes: white space alone is not a message.
        QTest::newRow("white space only") << QByteArray(" \t \0", 4);
        // The framing is complete but the closing brace is missing, so the error comes from the
        // JSON parser and not from the splitter.
        QTest::newRow("cut short") << framed("{\"monitor\":\"x\"");
        // Both values are valid on their own; a message must hold exactly one.
        QTest::newRow("two values") << framed("{} {}");
    }

    void unparsableMessages() {
        QFETCH(QByteArray, message);
        const gui::DriverMessage m = gui::interpretMessage(message, gui::eventIdentifier());
        QCOMPARE(m.kind, Kind::ParseError);
        QVERIFY(m.logLine.startsWith("<<ERROR>>: "));
        QVERIFY(!m.parseFailure.isEmpty());
        // The line shown to the operator is the tag plus parseFailure and nothing more, so the two
        // can't drift apart in wording. The empty id below means that a broken message is tied to
        // no command.
        QCOMPARE(m.logLine, "<<ERROR>>: " + m.parseFailure);
        QVERIFY(m.id.isEmpty());
    }

    void infoSignalCarriesTheInfoObject() {
        gui::Driver driver;
        QSignalSpy info(&driver, &gui::Driver::info);
        // receiveOutput needs no running process, which lets the framing and rule tests feed bytes
        // straight into the driver. The signal hands on just the inner info object, without the id
        // around it.
        driver.receiveOutput(framed("{\"id\":\"" + eventId() + "\",\"info\":{\"event\":\"channels\",\"data\":[]}}"));
        QCOMPARE(info.count(), 1);
        const QJsonObject obj = info.at(0).at(0).toJsonObject();
        QCOMPARE(obj.value("event").toString(), QString("channels"));
        QVERIFY(obj.value("data").isArray());
    }

    // --- framing ------------------------------------------------------------------

    void messagesSurviveEverySplit() {
        // One message of each sort: monitor text, accepted info, broken JSON, progress and a
        // response. Progress without a request emits none of the recorded signals, so the stream
        // is also read through interpretStream, where it does leave an entry.
        const QByteArray stream = framed("{\"monitor\":\"a\",\"tm\":1}") + framed("{\"id\":\"" + eventId() +
                                                                            "\",\"info\":{\"event\":\"greeter\"}}") +
                                  framed("not json") + framed("{\"progress\":5}") + framed("{\"result\":1}");
        QStringList whole;
        QStringList wholeMessages;
        {
            gui::Driver driver;
            Recorder r(driver);
            driver.receiveOutput(stream);
            whole = r.events;
            Framer framer = guiFramer();
            wholeMessages = interpretStream(framer, stream);
        }
        QCOMPARE(whole.size(), 6);  // monitor, info x2, parse error x2, response's monitor line
        QCOMPARE(wholeMessages.size(), 5);  // the progress message too
        // Starts at 1 and stops before the size, so neither piece is ever empty. The cuts fall in
        // each possible place, including between a line feed and its JSON and right before a NUL.
        // Driver and framer are new for each cut, so nothing left from one can help the next.
        for (int cut = 1; cut < stream.size(); ++cut) {
            gui::Driver driver;
            Recorder r(driver);
            driver.receiveOutput(stream.left(cut));
            driver.receiveOutput(stream.mid(cut));
            QVERIFY2(r.events == whole, qPrintable(QString("split at %1").arg(cut)));
            Framer framer = guiFramer();
            QStringList messages = interpretStream(framer, stream.left(cut));
            // The same framer must take the second piece, because it holds the start of the
            // message that was cut.
            messages << interpretStream(framer, stream.mid(cut));
            QVERIFY2(messages == wholeMessages, qPrintable(QString("messages split at %1").arg(cut)));
        }
        gui::Driver driver;
        Recorder r(driver);
        Framer framer = guiFramer();
        QStringList messages;
        // The hardest split: each call brings one byte, so just the calls that bring a NUL can
        // complete a message. The other calls add an empty list.
        for (const char byte : stream) {
            driver.receiveOutput(QByteArray(1, byte));
            messages << interpretStream(framer, QByteArray(1, byte));
        }
        QCOMPARE(r.events, whole);
        QCOMPARE(messages, wholeMessages);
    }

    void badMessageThenGoodOne() {
        gui::Driver driver;
        Recorder r(driver);
        driver.receiveOutput(framed("{oops") + framed("{\"monitor\":\"fine\"}"));
        // Three events for two messages: the broken one gives a monitor line and then a failure,
        // the good one a monitor line. The NUL after "{oops" limits the damage to that message.
        QCOMPARE(r.events.size(), 3);
        QVERIFY(r.events.at(0).startsWith("monitor:<<ERROR>>: "));
        QVERIFY(r.events.at(1).startsWith("failure:ParseError:<<ERROR>>: "));
        QCOMPARE(r.events.at(2), QString("monitor:fine"));
    }

    void bytesAfterTheLastNulWait() {
        gui::Driver driver;
        Recorder r(driver);
        // The JSON is complete but its NUL has not come. It is the NUL and not the closing brace
        // that ends a message, so nothing may be emitted yet.
        driver.receiveOutput("\n{\"monitor\":\"x\"}");
        QVERIFY(r.events.isEmpty());
        // The first byte ends the waiting message; the other two already begin the next one and
        // have to be kept.
        driver.receiveOutput(QByteArray("\0\n{", 3));
        QCOMPARE(r.events, QStringList{"monitor:x"});
        driver.receiveOutput(QByteArray(1, '\0'));  // "\n{" alone: a parse error
        // One event from before, plus the monitor line and the failure of the parse error.
        QCOMPARE(r.events.size(), 3);
    }

    // A message past the cap is never kept whole: it is skipped up to its
    // NUL, reported once in its place, and the messages around it arrive.
    // Fed whole and a byte at a time, the memory held stays at the cap.
    void anOverlongMessageIsSkippedAndReported() {
        gui::Driver::Bounds bounds;
        // The long message has 12 bytes before the 200 letters and 2 after them, 214 in all, well
        // past 64. Its neighbours are around 20 bytes and pass.
        bounds.messageCap = 64;
        const QByteArray stream = framed("{\"monitor\":\"before\"}") +
                                  framed("{\"monitor\":\"" + QByteArray(200, 'x') + "\"}") +
                                  framed("{\"monitor\":\"after\"}");
        // Fed whole, the limit is crossed inside a single call; fed byte by byte, it is crossed in
        // one call and the NUL arrives many calls later. Both must give the same four events in
        // the same order.
        for (const bool byteWise : {false, true}) {
            gui::Driver driver(bounds);
            Recorder r(driver);
            if (!byteWise) {
                driver.receiveOutput(stream);
            } else {
                for (const char byte : stream) driver.receiveOutput(QByteArray(1, byte));
            }
            const QString report = "<<ERROR>>: a driver message longer than 64 bytes was skipped";
            const QStringList expected{"monitor:before", "monitor:" + report, "failure:ParseError:" + report,
                                       "monitor:after"};
            QVERIFY2(r.events == expected, qPrintable(r.events.join(" | ")));
        }
        // The client's own cap is the one every host keeps.
        QCOMPARE(gui::Driver::Bounds{}.messageCap, client::kMaxDriverMessage);
    }

    // The driver's standard error is cut the same way: a line that never
    // ends comes out in pieces of the cap instead of growing the buffer.
    void anEndlessErrorLineIsCutAtTheCap() {
        gui::ErrorLineSplitter splitter(8);
        QList<QByteArray> lines;
        const auto sink = [&lines](const QByteArray& line) { lines << line; };
        // 20 bytes with a cap of 8 give two full pieces of 8 at once, and the remaining 4 wait as
        // pending.
        splitter.feed(QByteArray(20, 'e'), sink);
        QCOMPARE(lines, (QList<QByteArray>{QByteArray(8, 'e'), QByteArray(8, 'e')}));
        QCOMPARE(splitter.pending(), QByteArray(4, 'e'));
        // The line feed ends the line: the 4 pending bytes and this one make 5, and the line feed
        // itself is not passed on.
        splitter.feed("e\n", sink);
        QCOMPARE(lines.last(), QByteArray(5, 'e'));
    }

    void errorOutputGoesToTheDebugLog() {
        guitest::LogCapture log;
        gui::Driver driver;
        Recorder r(driver);
        // The 21 bytes are 10 for the first line, its line feed, 6 for "second", a NUL and 3 for
        // "thi". A line feed and a NUL both end a line here, so two lines are logged while "thi"
        // waits for the rest.
        driver.receiveErrorOutput(QByteArray("first line\nsecond\0thi", 21));
        QVERIFY(log.contains("Driver STDERR"));
        QVERIFY(log.lines().filter("Driver STDERR").at(0).contains("first line"));
        QVERIFY(log.lines().filter("Driver STDERR").at(1).contains("second"));
        QCOMPARE(log.count("Driver STDERR"), 2);
        driver.receiveErrorOutput("rd\n");
        QVERIFY(log.lines().filter("Driver STDERR").at(2).contains("third"));
        QVERIFY(r.events.isEmpty());  // never the operator's
    }

    // --- the program name ----------------------------------------------------------

    void driverLookup() {
        QTemporaryDir app, path1, path2;
        // QVERIFY leaves the function it stands in with a plain return, so this lambda must return
        // void. The executable flag decides whether the lookup may pick the file.
        auto makeFile = [](const QString& path, bool executable) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                        : QFile::ReadOwner | QFile::WriteOwner);
        };
        makeFile(app.filePath("beside"), true);
        makeFile(path1.filePath("beside"), true);
        makeFile(app.filePath("plain"), false);
        makeFile(path2.filePath("plain"), true);
        makeFile(path2.filePath("onpath"), true);
        // The folders are joined with a colon, as in PATH, and searched in order.
        const QString search = path1.path() + ":" + path2.path();
        // The application's folder is asked before the search path, although path1 has a file of
        // the same name.
        QCOMPARE(gui::resolveDriverProgram("beside", app.path(), search), app.filePath("beside"));
        // The file beside the application can't be executed, so it is passed over and the search
        // goes on to path2.
        QCOMPARE(gui::resolveDriverProgram("plain", app.path(), search), path2.filePath("plain"));
        QCOMPARE(gui::resolveDriverProgram("onpath", app.path(), search), path2.filePath("onpath"));
        // A name found nowhere comes back unchanged, not empty, so the later start fails with the
        // name the user gave.
        QCOMPARE(gui::resolveDriverProgram("missing", app.path(), search), QString("missing"));
        // A name with a slash is taken as a path and left alone, even though the application's
        // folder holds a file called "beside".
        QCOMPARE(gui::resolveDriverProgram("./beside", app.path(), search), QString("./beside"));
        QCOMPARE(gui::resolveDriverProgram(path1.filePath("beside"), app.path(), search), path1.filePath("beside"));
        QCOMPARE(gui::resolveDriverProgram("onpath", app.path(), QString()), QString("onpath"));
    }

    // --- the process ----------------------------------------------------------------

    void missingProgramFailsToStart_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("bare name") << "varno-no-such-driver";
        QTest::newRow("path") << "/nonexistent/folder/VarnoTCU";
    }

    void missingProgramFailsToStart() {
        QFETCH(QString, program);
        guitest::LogCapture log;
        gui::Driver driver;
        Recorder r(driver);
        QVERIFY(!driver.start(program));
        QVERIFY(log.contains("Process didn't start"));
        // The 0 is QProcess::FailedToStart. The program is quoted as it was given, for a bare name
        // as well as for a path.
        QVERIFY2(r.events.contains("monitor:<<ERROR>>Driver error: " + program + ", [Error 0]"),
                 qPrintable(r.events.join('\n')));
        // Exactly one failure is wanted: a start that fails must not be reported twice.
        QVERIFY2(r.events.filter(QRegularExpression("^failure:StartFailed:.*No such file or directory")).size() == 1,
                 qPrintable(r.events.join('\n')));
        QVERIFY2(driver.startFailureReason().contains("No such file or directory"),
                 qPrintable(driver.startFailureReason()));
        // Shutting down after a failed start has to work too, and must leave no process object
        // behind.
        driver.shutdown();
        QVERIFY(!driver.hasProcess());
    }

    void sendWithoutProcessOnlyLogs() {
        guitest::LogCapture log;
        gui::Driver driver;
        Recorder r(driver);
        // Not even a <<TX>> line is shown, since nothing was sent; the attempt appears in the
        // debug log alone.
        driver.send(QJsonObject{{"cmd", "quit"}});
        QVERIFY(log.contains("Send while driver not running"));
        QVERIFY(r.events.isEmpty());
    }

    void runsTheDriverAndEndsItWithQuit() {
        QTemporaryDir dir;
        const QString record = dir.filePath("stdin.bin");
        // The child takes over the environment at its start, so the variables must be set before
        // start() is called.
        qputenv("VARNO_FAKE_RECORD", record.toLocal8Bit());
        qputenv("VARNO_FAKE_SCRIPT",
                writeScript(dir, {"{\"id\":\"" + eventId() + "\",\"info\":{\"event\":\"greeter\"}}"}).toLocal8Bit());
        qputenv("VARNO_FAKE_STDERR", "started fake\n");
        guitest::LogCapture log;
        gui::Driver driver;
        Recorder r(driver);
        QSignalSpy info(&driver, &gui::Driver::info);
        QVERIFY(driver.start(VARNO_FAKE_DRIVER));
        // value(0) gives an empty string when the list is empty, so a missing event fails the
        // comparison instead of hitting an assertion in at(). The line is there as soon as start()
        // returns, before any waiting.
        QCOMPARE(r.events.value(0), QString("monitor:<<EVENT>>Driver started"));
        QTRY_COMPARE_WITH_TIMEOUT(info.count(), 1, 10000);
        // Standard output and standard error are separate pipes with no order between them, so
        // each is waited for on its own.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("started fake"), 10000);

        // A second start is refused while a process is attached, and the running one goes on
        // undisturbed, as the clean exit below shows.
        QVERIFY(!driver.start(VARNO_FAKE_DRIVER));
        QVERIFY(r.events.contains("failure:AlreadyAttached:Driver already attached"));

        QSignalSpy ended(&driver, &gui::Driver::processEnded);
        // shutdown() returns only when the process is gone, so the checks after it need no
        // waiting, and the record file is complete by the time it is read.
        driver.shutdown();
        QVERIFY(!driver.hasProcess());
        QCOMPARE(ended.count(), 1);
        QVERIFY(r.events.contains("monitor:<<TX>>{\"cmd\":\"quit\"}"));
        // The first number is the exit code, the second QProcess's exit status: 0 for a normal
        // end, 1 for a crash.
        QVERIFY2(r.events.contains("monitor:<<EVENT>>Driver exit: [Exit code 0/0]"), qPrintable(r.events.join('\n')));
        QVERIFY(!log.contains("Process didn't finish, kill"));
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // Commands are framed differently from messages: the JSON text comes first, then the byte
        // 0x02 and a line feed, with no NUL.
        QCOMPARE(recorded.readAll(), QByteArray("{\"cmd\":\"quit\"}\x02\n"));
    }

    void failuresCarryTheirFacts() {
        gui::Driver driver;
        std::vector<gui::DriverFailure> seen;
        QObject::connect(&driver, &gui::Driver::failure, [&](const gui::DriverFailure& f) { seen.push_back(f); });
        QSignalSpy monitor(&driver, &gui::Driver::monitor);
        // The exception has an id, but no request is waiting for it, so it comes out as a failure
        // instead of as an answer.
        driver.receiveOutput(framed("{\"ch\":2,\"exception\":\" Unable to connect \",\"id\":\"7\",\"tm\":5007,"
                                    "\"reason\":\"in use by process 1234 (screen)\"}"));
        QCOMPARE(int(seen.size()), 1);
        QCOMPARE(seen[0].kind, gui::DriverFailure::Kind::Exception);
        QCOMPARE(seen[0].text, QString("Unable to connect"));
        QCOMPARE(seen[0].reason, QString("in use by process 1234 (screen)"));
        QCOMPARE(seen[0].channel, 2);
        QCOMPARE(seen[0].id, QString("7"));
        // The raw line has the tag and the time, 5007 ms as "05.007", while text has neither. The
        // reason is found in its own field and not in the line.
        QCOMPARE(seen[0].raw, QString("<<EXCEPTION>>: 05.007: Unable to connect"));
        // The monitor line carries the message's channel.
        QCOMPARE(monitor.last().at(1).toInt(), 2);
        driver.receiveOutput(framed("{\"exception\":\"x\"}"));
        // A message without ch gives channel -1, because 0 is a real channel.
        QCOMPARE(seen.back().channel, -1);
        QVERIFY(seen.back().reason.isEmpty());
    }

    void requestsGetExactlyOneFinalAnswer() {
        QTemporaryDir dir;
        const QString record = dir.filePath("stdin.bin");
        qputenv("VARNO_FAKE_RECORD", record.toLocal8Bit());
        gui::Driver driver;
        // The process has to run because a request without one is answered at once with an error.
        // The answers themselves are fed in by hand through receiveOutput, which fixes their
        // content and order.
        QVERIFY(driver.start(VARNO_FAKE_DRIVER));
        QSignalSpy failures(&driver, &gui::Driver::failure);

        QList<gui::Reply> replies;
        QList<int> progress;
        // request() puts an id of its own into the command and returns it; that id is what ties
        // progress and answers to the handlers. The progress handler may be called several times,
        // the reply handler once.
        const QString first = driver.request(QJsonObject{{"cmd", "getRTC"}, {"ch", 0}},
                                             [&](const gui::Reply& r) { replies << r; },
                                             [&](int p) { progress << p; });
        QVERIFY(!first.isEmpty());
        driver.receiveOutput(framed("{\"ch\":0,\"id\":\"" + first.toUtf8() + "\",\"progress\":50,\"tm\":1}"));
        QCOMPARE(progress, QList<int>{50});
        driver.receiveOutput(framed("{\"ch\":0,\"id\":\"" + first.toUtf8() + "\",\"result\":{\"h\":12}}"));
        QCOMPARE(replies.size(), 1);
        QVERIFY(replies[0].ok);
        QCOMPARE(replies[0].response.value("result").toObject().value("h").toInt(), 12);
        // Nothing for that id after its answer reaches the handler again.
        driver.receiveOutput(framed("{\"ch\":0,\"id\":\"" + first.toUtf8() + "\",\"result\":1}"));
        // The progress handler is dropped together with the reply handler, so a late 75 changes
        // nothing.
        driver.receiveOutput(framed("{\"ch\":0,\"id\":\"" + first.toUtf8() + "\",\"progress\":75}"));
        QCOMPARE(replies.size(), 1);
        QCOMPARE(progress.size(), 1);

        // An exception answers its command, and raises no failure of its own.
        const QString second = driver.request(QJsonObject{{"cmd", "getRTC"}, {"ch", 1}},
                                              [&](const gui::Reply& r) { replies << r; });
        QVERIFY(second != first);
        // For a waiting id the exception becomes the reply: ok is false, error holds its text and
        // reason its cause.
        driver.receiveOutput(framed("{\"ch\":1,\"exception\":\"Unable to connect\",\"reason\":\"no such device\","
                                    "\"id\":\"" + second.toUtf8() + "\",\"tm\":2}"));
        QCOMPARE(replies.size(), 2);
        QVERIFY(!replies[1].ok);
        QCOMPARE(replies[1].error, QString("Unable to connect"));
        QCOMPARE(replies[1].reason, QString("no such device"));
        QCOMPARE(failures.count(), 0);
        // The same exception for an id nobody waits for is a failure.
        driver.receiveOutput(framed("{\"ch\":1,\"exception\":\"Unable to connect\",\"id\":\"" + second.toUtf8() +
                                    "\"}"));
        QCOMPARE(failures.count(), 1);

        // The driver's end answers what still waits.
        driver.request(QJsonObject{{"cmd", "getIP"}, {"ch", 0}}, [&](const gui::Reply& r) { replies << r; });
        driver.shutdown();
        QCOMPARE(replies.size(), 3);
        QVERIFY(!replies[2].ok);
        QCOMPARE(replies[2].error, QString("The driver stopped"));

        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        const QByteArray bytes = recorded.readAll();
        // QJsonObject writes its keys sorted, which gives ch, cmd, id whatever order they were
        // inserted in. The file also holds the later commands and the quit, hence contains() and
        // not a full comparison.
        QVERIFY2(bytes.contains("{\"ch\":0,\"cmd\":\"getRTC\",\"id\":\"" + first.toUtf8() + "\"}\x02\n"), bytes.constData());

        // Without a process the answer comes at once.
        driver.request(QJsonObject{{"cmd", "getIP"}}, [&](const gui::Reply& r) { replies << r; });
        QCOMPARE(replies.size(), 4);
        QCOMPARE(replies[3].error, QString("The driver is not running"));
    }

    void driverIgnoringQuitIsKilled() {
        qputenv("VARNO_FAKE_IGNORE_QUIT", "1");
        guitest::LogCapture log;
        gui::Driver::Bounds bounds;
        // The time given to the driver to obey quit. It is kept short because this driver never
        // does, and the test has to wait it out in full.
        bounds.quitMs = 300;
        gui::Driver driver(bounds);
        Recorder r(driver);
        QVERIFY(driver.start(VARNO_FAKE_DRIVER));
        // Read before the shutdown, since afterwards there is no process object to ask.
        const qint64 pid = driver.process()->processId();
        driver.shutdown();
        QVERIFY(log.contains("Process didn't finish, kill"));
        QVERIFY(!driver.hasProcess());
        // Killed and reaped: the crash is reported, and the pid is gone.
        QVERIFY2(r.events.contains("monitor:<<EVENT>>Driver exit: [Exit code 9/1]"), qPrintable(r.events.join('\n')));
        // A killed child that nobody has waited for would stay as a zombie and keep its /proc
        // entry, so the missing entry proves that it was reaped.
        QVERIFY(!QFile::exists(QString("/proc/%1").arg(pid)));
    }

    void deadDriverShutsDownAtOnce() {
        qputenv("VARNO_FAKE_EXIT", "3");
        guitest::LogCapture log;
        gui::Driver driver;
        Recorder r(driver);
        QSignalSpy ended(&driver, &gui::Driver::processEnded);
        QVERIFY(driver.start(VARNO_FAKE_DRIVER));
        // wait() runs the event loop, which is how the driver object learns of the end here, in
        // contrast to the next test.
        QVERIFY(ended.wait(10000));
        QVERIFY(r.events.contains("monitor:<<EVENT>>Driver exit: [Exit code 3/0]"));
        // An end that nobody asked for is a failure as well as a monitor line; after a shutdown
        // the tests look for the line alone.
        QVERIFY(r.events.contains("failure:ProcessExit:<<EVENT>>Driver exit: [Exit code 3/0]"));
        driver.send(QJsonObject{{"cmd", "quit"}});
        QVERIFY(log.contains("Send while driver not running"));
        driver.shutdown();
        QVERIFY(log.contains("Process immediate terminate"));
        QVERIFY(!log.contains("Process didn't finish, kill"));
    }

    void driverDeadBeforeTheClientNoticed() {
        // The process is gone but, with no event processed, the client has
        // not noticed: quit goes into a broken pipe. Neither a crash nor the
        // long wait may follow.
        qputenv("VARNO_FAKE_EXIT", "0");
        guitest::LogCapture log;
        gui::Driver driver;
        Recorder r(driver);
        QVERIFY(driver.start(VARNO_FAKE_DRIVER));
        QVERIFY(waitUntilZombie(driver.process()->processId()));
        // Confirms the situation under test: the child is dead, but QProcess still believes it is
        // running. If an event had been processed before this point, the test would no longer
        // cover the broken pipe.
        QCOMPARE(driver.process()->state(), QProcess::Running);
        driver.shutdown();
        QVERIFY(!driver.hasProcess());
        QVERIFY(!log.contains("Process didn't finish, kill"));
        QVERIFY2(r.events.contains("monitor:<<EVENT>>Driver exit: [Exit code 0/0]"), qPrintable(r.events.join('\n')));
    }

    // varnod's driver instead of one of its own: the picture comes first,
    // the client's quit ends its connection alone, and varnod's end is the
    // driver's end to the window.
    void sharesVarnodsDriverAndLeavesItRunning() {
        QTemporaryDir dir;
        const QString record = dir.filePath("stdin.bin");
        QProcess varnod;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for varnod alone, whose driver inherits it, so this test's own environment stays
        // untouched.
        env.insert("VARNO_FAKE_RECORD", record);
        env.insert("VARNO_FAKE_SCRIPT",
                   writeScript(dir, {"{\"id\":\"" + eventId() + "\",\"info\":{\"event\":\"greeter\"}}",
                                     "{\"id\":\"" + eventId() + "\",\"info\":{\"event\":\"init_done\"}}"}));
        varnod.setProcessEnvironment(env);
        const QString socket = dir.filePath("varnod.sock");
        varnod.start(VARNO_HUB, {"--socket", socket, "--driver", VARNO_FAKE_DRIVER});
        QVERIFY(varnod.waitForStarted(10000));
        QByteArray said;
        // The text is gathered afresh on each poll, because the line may arrive in pieces. Clients
        // connect only after it has appeared, when varnod is ready for them.
        QTRY_VERIFY2_WITH_TIMEOUT((said += varnod.readAllStandardError()).contains("varnod: serving"), said.constData(), 10000);

        // The second round shows that the first client's quit left varnod and its driver serving,
        // and that a newcomer is given both messages although they were sent long before.
        for (int round = 0; round < 2; ++round) {
            guitest::LogCapture log;
            gui::Driver driver;
            Recorder r(driver);
            QSignalSpy info(&driver, &gui::Driver::info);
            QSignalSpy ended(&driver, &gui::Driver::processEnded);
            QVERIFY(driver.attach(std::make_unique<client::HubConnection>(socket.toStdString())));
            QVERIFY(driver.shared());
            QVERIFY(driver.hasProcess());
            QTRY_COMPARE_WITH_TIMEOUT(info.count(), 2, 10000);  // greeter, init_done: replayed to each
            QVERIFY(!driver.start(VARNO_FAKE_DRIVER));
            QVERIFY(r.events.contains("failure:AlreadyAttached:Driver already attached"));
            driver.shutdown();
            QVERIFY(!driver.hasProcess());
            // The quit is shown as sent, even though varnod doesn't pass it on to the driver.
            QVERIFY(r.events.contains("monitor:<<TX>>{\"cmd\":\"quit\"}"));
            // Leaving by one's own shutdown is not the driver's end, so processEnded stays silent.
            QCOMPARE(ended.count(), 0);
        }
        // varnod kept its driver: the clients' quits never reached it.
        QCOMPARE(varnod.state(), QProcess::Running);
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QVERIFY(!recorded.readAll().contains("quit"));

        // varnod ends: to the client, its driver has ended.
        gui::Driver driver;
        Recorder r(driver);
        QSignalSpy ended(&driver, &gui::Driver::processEnded);
        QVERIFY(driver.attach(std::make_unique<client::HubConnection>(socket.toStdString())));
        // Killed without a chance to say goodbye: the client can learn of it just from the
        // connection closing.
        varnod.kill();
        QVERIFY(ended.wait(10000));
        QVERIFY2(r.events.contains("failure:ProcessExit:<<EVENT>>Driver exit: varnod closed the connection"),
                 qPrintable(r.events.join('\n')));
        QVERIFY(!driver.hasProcess());
        // The polling also runs the event loop, so varnod's end is taken in before its QProcess is
        // destroyed.
        QTRY_COMPARE_WITH_TIMEOUT(varnod.state(), QProcess::NotRunning, 10000);
    }

private:
    // Polls the process state without running the event loop (which would
    // let the client see the end); bounded.
    static bool waitUntilZombie(qint64 pid) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            // Opened anew on each pass, so that each read gets the current state and not an
            // earlier one.
            QFile stat(QString("/proc/%1/stat").arg(pid));
            // The state letter follows the program name in parentheses: "123 (fake) Z 1" gives " Z
            // 1" after the first ")", and trimming puts the Z in front.
            if (stat.open(QIODevice::ReadOnly) && QString(stat.readAll()).section(')', 1).trimmed().startsWith('Z'))
                return true;
            QThread::usleep(500);
        }
        return false;
    }
};

QTEST_MAIN(DriverClientTest)
#include "driverclient_test.moc"
