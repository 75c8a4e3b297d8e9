// The command line, where the settings file lives, and the file itself.
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "LogCapture.h"
#include "gui/startup/CommandLine.h"
#include "gui/startup/Settings.h"
#include "gui/startup/SettingsFileName.h"
#include "gui/startup/Startup.h"

namespace {

// True only if the file opened and took all the bytes; the && keeps write from running on a file
// that failed to open. Existing content is replaced, and the bytes are flushed when f closes on
// return.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array, so a test that must
// tell them apart needs a check of its own.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs fn with standard error going into a file; returns what was written.
template <class Fn>
QByteArray captureStderr(Fn fn) {
    // The folder and the file in it go away on return, after the text has been read into the
    // result.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("stderr"));
    // Anything still buffered goes to the old target first, or it would be counted as output of
    // fn.
    std::fflush(stderr);
    // A second descriptor keeps the real standard error open, because dup2 closes what 2 referred
    // to before.
    const int saved = ::dup(2);
    std::FILE* out = std::fopen(path.constData(), "w");
    ::dup2(::fileno(out), 2);
    fn();
    // This flush has to come before descriptor 2 is put back, while it still leads into the file.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(out);
    return readFile(QString::fromLocal8Bit(path));
}

// Family, size and italics are all set by hand, so a font that was replaced can be told from one
// left alone. Each call builds an equal font, so tests compare against a fresh one.
QFont distinctFont() {
    QFont font(QStringLiteral("Monospace"), 13);
    font.setItalic(true);
    return font;
}

// A settings file holding file reads member as expected, and a save
// and a new read keep it.
void readAndKept(const QByteArray& file, int gui::Settings::*member, int expected) {
    // The member pointer lets one helper serve different int fields. A failing check returns only
    // from this helper, but the row of the calling test still counts as failed.
    QTemporaryDir dir;
    const QString path = dir.filePath("pad.cnf");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    // out lives until the end of the function, so without this close the bytes could still be in
    // its buffer when load opens the file.
    out.close();
    gui::Settings s;
    s.load(path);
    QCOMPARE(s.*member, expected);
    QVERIFY(s.save());
    // A fresh object proves that the value comes from the file. A rejected 5 for the log lines,
    // read as 5000, must still read as 5000 after the save.
    gui::Settings again;
    again.load(path);
    QCOMPARE(again.*member, expected);
}

}  // namespace

// Qt Test calls each slot once per row of the slot with the same name and _data. The tests share
// no settings object or folder; each one that touches the disk makes its own, so their order does
// not matter.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // --- command line ------------------------------------------------------------

    void commandLine_data() {
        // usages is how often the usage text appears on standard error in one parse, not how many
        // options were wrong.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("help");
        QTest::addColumn<int>("usages");
        QTest::newRow("none") << QStringList{} << "" << false << 0;
        QTest::newRow("-c site") << QStringList{"-c", "site"} << "site" << false << 0;
        QTest::newRow("-csite") << QStringList{"-csite"} << "site" << false << 0;
        QTest::newRow("later -c wins") << QStringList{"-c", "a", "-c", "b"} << "b" << false << 0;
        QTest::newRow("-h") << QStringList{"-h"} << "" << true << 1;
        // Two bad options still print the text once, and the same holds for a bad option followed
        // by -h.
        QTest::newRow("two unknown") << QStringList{"-x", "-y"} << "" << false << 1;
        QTest::newRow("unknown then -h") << QStringList{"-x", "-h"} << "" << true << 1;
        // -h ends the parse, so the later -c leaves the name empty. In -hc the h likewise comes
        // first, and the c that lacks its argument adds no second usage text.
        QTest::newRow("nothing after -h") << QStringList{"-h", "-c", "late"} << "" << true << 1;
        QTest::newRow("-hc") << QStringList{"-hc"} << "" << true << 1;
        QTest::newRow("-- ends options") << QStringList{"--", "-h"} << "" << false << 0;
        QTest::newRow("-c without argument") << QStringList{"-c"} << "" << false << 1;
        // Parsing stops at the first operand, so this -h is not seen; options are not picked out
        // from behind operands.
        QTest::newRow("operand ends options") << QStringList{"file", "-h"} << "" << false << 0;
    }

    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, config);
        QFETCH(bool, help);
        QFETCH(int, usages);
        // The first entry stands for the program name, as in a real argv, and is counted in the
        // argument count.
        QList<QByteArray> storage{"VarnoPad"};
        for (const QString& a : args) storage << a.toLocal8Bit();
        // argv points into the byte arrays of storage, so storage must be filled before this loop
        // and stay unchanged until the parse returns.
        std::vector<char*> argv;
        for (QByteArray& s : storage) argv.push_back(s.data());
        // C promises a null pointer after the last argument. It is left out of the count, which is
        // taken from storage.
        argv.push_back(nullptr);
        gui::CommandLine result;
        // The parse result leaves through the captured reference, since captureStderr returns only
        // the text.
        const QByteArray err = captureStderr([&] { result = gui::parseCommandLine(int(storage.size()), argv.data()); });
        QCOMPARE(result.configName, config);
        QCOMPARE(result.help, help);
        QCOMPARE(err.count("Usage: VarnoPad\n"), usages);
        if (usages > 0) {
            QVERIFY(err.contains("\t-c <Configuration name> .. Use configuration name\n"
                                 "\t-h ....................... Print help (this message)\n"));
        }
    }

    // --- file names ----------------------------------------------------------------

    void configFileName_data() {
        // What follows the last dot of the whole text decides: nothing there, or no dot at all,
        // means .cnf is added. So "site." becomes "site..cnf", while "dir.d/cfg" stays as it is
        // because "d/cfg" follows its dot.
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("file");
        QTest::newRow("no dot") << "site" << "site.cnf";
        QTest::newRow("extension") << "site.json" << "site.json";
        QTest::newRow("trailing dot") << "site." << "site..cnf";
        QTest::newRow("dot in a folder counts") << "dir.d/cfg" << "dir.d/cfg";
        QTest::newRow("absolute") << "/etc/varno/pad" << "/etc/varno/pad.cnf";
        QTest::newRow("folder dot, trailing dot") << "a.b/c." << "a.b/c..cnf";
    }

    void configFileName() {
        QFETCH(QString, config);
        QFETCH(QString, file);
        QCOMPARE(gui::configFileName(config), file);
    }

    void besideProgram_data() {
        // Unlike a configuration name, only dots in the program's own file name count here, and
        // its last extension is replaced, not kept: "v.1.2" loses ".2" and becomes "v.1.cnf".
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "/opt/varno/bin/VarnoPad" << "/opt/varno/bin/VarnoPad.cnf";
        QTest::newRow("dotted folder") << "/home/u/.local/bin/VarnoPad" << "/home/u/.local/bin/VarnoPad.cnf";
        QTest::newRow("dot only in a folder") << "/a.b/prog" << "/a.b/prog.cnf";
        QTest::newRow("extension") << "/x/VarnoPad.bin" << "/x/VarnoPad.cnf";
        QTest::newRow("two dots") << "/x/v.1.2" << "/x/v.1.cnf";
    }

    void besideProgram() {
        QFETCH(QString, exe);
        QFETCH(QString, file);
        QCOMPARE(gui::besideProgramFileName(exe), file);
    }

    void defaultLocation_data() {
        // A writable program folder wins even when the XDG folder is set. Otherwise an absolute
        // XDG folder is used, and an empty or relative one falls back to .config in the home
        // folder.
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("file");
        QTest::newRow("writable folder") << true << "/xdg" << "/opt/v/VarnoPad.cnf";
        QTest::newRow("read-only, XDG set") << false << "/xdg" << "/xdg/VarnoPad/VarnoPad.cnf";
        QTest::newRow("read-only, XDG unset") << false << "" << "/home/u/.config/VarnoPad/VarnoPad.cnf";
        QTest::newRow("read-only, XDG relative") << false << "rel" << "/home/u/.config/VarnoPad/VarnoPad.cnf";
    }

    void defaultLocation() {
        QFETCH(bool, writable);
        QFETCH(QString, configHome);
        QFETCH(QString, file);
        // All inputs are passed in, so the rows depend neither on the environment nor on whether
        // these folders exist.
        QCOMPARE(gui::defaultSettingsFileName("/opt/v/VarnoPad", writable, configHome, "/home/u"), file);
    }

    void installedProgramUsesTheConfigFolder_data() {
        // Only the start of the path counts, and by whole folder names: a usr further down or a
        // name that merely begins with usr does not make a system folder.
        QTest::addColumn<QString>("exe");
        QTest::addColumn<bool>("system");
        QTest::newRow("package") << "/usr/bin/VarnoPad" << true;
        QTest::newRow("local install") << "/usr/local/bin/VarnoPad" << true;
        QTest::newRow("merged /bin") << "/bin/VarnoPad" << true;
        QTest::newRow("opt") << "/opt/v/VarnoPad" << false;
        QTest::newRow("usr deeper down") << "/home/u/usr/bin/VarnoPad" << false;
        QTest::newRow("usr as a prefix of a name") << "/usrdata/VarnoPad" << false;
    }

    void installedProgramUsesTheConfigFolder() {
        QFETCH(QString, exe);
        QFETCH(bool, system);
        QCOMPARE(gui::systemProgramFolder(exe), system);
    }

    void defaultIsBesideTheRunningProgram() {
        // Not argv[0]: the executable's real path.
        const QString exe = QCoreApplication::applicationFilePath();
        QCOMPARE(gui::runningExecutablePath("some/relative/name"), exe);
        QTemporaryDir dir;
        // The argument is the program's path, and its folder is what gets judged; no file of that
        // name exists here.
        QVERIFY(gui::folderWritable(dir.filePath("VarnoPad")));
        // The build folder may be read-only, and then the default lies elsewhere, so this is
        // checked only where it applies.
        if (gui::folderWritable(exe))
            QCOMPARE(gui::settingsFileFor(QString(), "whatever"), gui::besideProgramFileName(exe));
        // A name given by the user is not moved to the program's folder; it stays relative to the
        // working directory.
        QCOMPARE(gui::settingsFileFor("site", "whatever"), QString("site.cnf"));
    }

    void readOnlyFolderIsNotWritable() {
        if (::geteuid() == 0) QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        // Execute permission stays, so the folder can still be entered and only writing is
        // refused.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(!gui::folderWritable(dir.filePath("VarnoPad")));
        // Write permission is back before the destructor of dir deletes the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // --- the file --------------------------------------------------------------------

    void logLineCount_data() {
        // A value out of range is not moved to the nearest limit but replaced by the default: 5
        // gives 5000, just as an absent key or a text does.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("lines");
        QTest::newRow("absent") << QByteArray("{\"driver\":\"x\"}") << 5000;
        QTest::newRow("set") << QByteArray("{\"driver\":\"x\",\"monitorlines\":20000}") << 20000;
        QTest::newRow("too small") << QByteArray("{\"driver\":\"x\",\"monitorlines\":5}") << 5000;
        QTest::newRow("not a number") << QByteArray("{\"driver\":\"x\",\"monitorlines\":\"many\"}") << 5000;
    }

    void logLineCount() {
        QFETCH(QByteArray, file);
        QFETCH(int, lines);
        readAndKept(file, &gui::Settings::logLines, lines);
    }

    void unitsQuietSeconds_data() {
        // A day has 24 * 60 * 60 = 86400 seconds, so 86401 is one too many and gives the default
        // 120, not 86400. Zero is refused in the same way.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("seconds");
        QTest::newRow("absent") << QByteArray("{\"driver\":\"x\"}") << 120;
        QTest::newRow("set") << QByteArray("{\"driver\":\"x\",\"unitsquietseconds\":30}") << 30;
        QTest::newRow("zero") << QByteArray("{\"driver\":\"x\",\"unitsquietseconds\":0}") << 120;
        QTest::newRow("beyond a day") << QByteArray("{\"driver\":\"x\",\"unitsquietseconds\":86401}") << 120;
        QTest::newRow("not a number") << QByteArray("{\"driver\":\"x\",\"unitsquietseconds\":\"long\"}") << 120;
    }

    void unitsQuietSeconds() {
        QFETCH(QByteArray, file);
        QFETCH(int, seconds);
        readAndKept(file, &gui::Settings::unitsQuietSeconds, seconds);
    }

    void firstRunCreatesTheFile() {
        QTemporaryDir dir;
        // The folder sub does not exist yet, so the save has to create it as well.
        const QString path = dir.filePath("sub/VarnoPad.cnf");
        gui::Settings s;
        s.load(path);
        // A missing file is no error: the defaults stay, the path is remembered for save, and
        // writing is allowed. A file that exists but cannot be parsed is treated differently, see
        // badFilesAreKeptAsTheyAre.
        QCOMPARE(s.driver, QString("VarnoTCU"));
        QCOMPARE(s.fileName, path);
        QVERIFY(s.mayWrite());
        QVERIFY(s.save());
        const QByteArray text = readFile(path);
        QVERIFY2(text.startsWith("{\n    \"driver\": \"VarnoTCU\",\n    \"monitorfont\": \""), text.constData());
        QVERIFY(text.endsWith("\"\n}\n"));
        // indexOf gives -1 for a missing key, which breaks the chain for the last three; the
        // driver key is already proved by the start of the text.
        const int d = text.indexOf("\"driver\""), f = text.indexOf("\"monitorfont\""),
                  g = text.indexOf("\"winGeometry\""), st = text.indexOf("\"winState\"");
        QVERIFY(d < f && f < g && g < st);
    }

    void roundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pad.cnf");
        gui::Settings out;
        // save writes to fileName, which load would otherwise set, so an object that never loaded
        // needs it by hand.
        out.fileName = path;
        out.driver = "/opt/varno/VarnoTCU";
        out.monitorFont = distinctFont();
        // The two window texts differ, so keys mixed up between save and load would show.
        out.winGeometry = "AdnQywADAAA=";
        out.winState = "AAAA/wAAAAD9";
        QVERIFY(out.save());
        gui::Settings in;
        in.load(path);
        QCOMPARE(in.driver, out.driver);
        QCOMPARE(in.monitorFont, out.monitorFont);
        QCOMPARE(in.winGeometry, out.winGeometry);
        QCOMPARE(in.winState, out.winState);
        QVERIFY(in.mayWrite());
    }

    void readingFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<bool>("fontKept");
        QTest::newRow("driver only") << QByteArray("{\"driver\":\"x\"}") << "x" << "" << true;
        // Valid JSON that is not an object still counts as read: the driver becomes empty and does
        // not stay at its default. A value of the wrong type, as in the next row, has the same
        // effect on its own field only.
        QTest::newRow("array") << QByteArray("[1,2]") << "" << "" << true;
        QTest::newRow("not a string") << QByteArray("{\"driver\":5,\"winGeometry\":\"g\"}") << "" << "g" << true;
        // The length is given because the text would otherwise end at the NUL: 14 bytes of JSON,
        // the NUL, 7 of garbage and the literal's own closing NUL make 23.
        QTest::newRow("text after NUL") << QByteArray("{\"driver\":\"y\"}\0garbage", 23) << "y" << "" << true;
        QTest::newRow("unusable font") << QByteArray("{\"driver\":\"z\",\"monitorfont\":\"Serif,9,x\"}") << "z" << ""
                                        << true;
        QTest::newRow("usable font") << QByteArray("{\"driver\":\"z\",\"monitorfont\":\"Serif,9,-1,5,50,0,0,0,0,0\"}")
                                      << "z" << "" << false;
    }

    void readingFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, driver);
        QFETCH(QString, geometry);
        QFETCH(bool, fontKept);
        QTemporaryDir dir;
        const QString path = dir.filePath("pad.cnf");
        QVERIFY(writeFile(path, content));
        gui::Settings s;
        // The font and geometry get values before the load, so that each row shows what load
        // leaves and what it overwrites: an absent geometry clears "before", an absent or unusable
        // font keeps this one.
        s.monitorFont = distinctFont();
        s.winGeometry = "before";
        s.load(path);
        QCOMPARE(s.driver, driver);
        QCOMPARE(s.winGeometry, geometry);
        QCOMPARE(s.winState, QString());
        QCOMPARE(s.monitorFont == distinctFont(), fontKept);
        QVERIFY(s.mayWrite());
    }

    void badFilesAreKeptAsTheyAre_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"driver\": oops");
        // A file of no bytes is not valid JSON, so it counts as damaged and not as a first run.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }

    void badFilesAreKeptAsTheyAre() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("pad.cnf");
        QVERIFY(writeFile(path, content));
        // The capture has to exist before load, which logs the path of the file it could not use.
        guitest::LogCapture log;
        gui::Settings s;
        s.load(path);
        QCOMPARE(s.driver, QString("VarnoTCU"));
        QVERIFY(!s.mayWrite());
        QVERIFY(log.contains(path));
        s.winGeometry = "changed";
        // The refusal from load lasts: even with a changed field, save must not replace content
        // that someone may still want to repair.
        QVERIFY(!s.save());
        QCOMPARE(readFile(path), content);
    }

    void unreadableFileIsKept() {
        QTemporaryDir dir;
        // A folder where the file should be: it exists, and cannot be read.
        const QString path = dir.filePath("pad.cnf");
        // Unlike missing permissions, a folder in this place stops root too, so this test needs no
        // skip.
        QVERIFY(QDir().mkpath(path));
        guitest::LogCapture log;
        gui::Settings s;
        s.load(path);
        QCOMPARE(s.driver, QString("VarnoTCU"));
        QVERIFY(!s.mayWrite());
        QVERIFY(log.contains(path));
        QVERIFY(!s.save());
        QVERIFY(QFileInfo(path).isDir());
    }

    void unreadablePermissionsAreKept() {
        if (::geteuid() == 0) QSKIP("root reads any file");
        QTemporaryDir dir;
        const QString path = dir.filePath("pad.cnf");
        QVERIFY(writeFile(path, "{\"driver\":\"x\"}"));
        // An empty set takes every permission away, the owner's included.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        gui::Settings s;
        s.load(path);
        QCOMPARE(s.driver, QString("VarnoTCU"));
        QVERIFY(!s.save());
        // Without read permission readFile would return an empty array, and the comparison below
        // would fail for the wrong reason.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(readFile(path), QByteArray("{\"driver\":\"x\"}"));
    }

    void failedSaveIsLogged() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("plainfile"), "x"));
        guitest::LogCapture log;
        // Nothing was loaded, so writing is still allowed here and the save fails at the disk, not
        // at the mayWrite rule.
        gui::Settings s;
        s.fileName = dir.filePath("plainfile/pad.cnf");  // its folder is a file
        QVERIFY(!s.save());
        QVERIFY(log.contains("not written"));
        // The file standing in the way must not be removed to make room for the folder.
        QCOMPARE(readFile(dir.filePath("plainfile")), QByteArray("x"));
    }
};

// The macro also creates the application object, which applicationFilePath needs.
QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
