// One failure as the driver client reports it: what happened, the facts it
// carries and the raw tagged line that also went to the monitor.
#pragma once

#include <QString>

namespace gui {

struct DriverFailure {
    enum class Kind {
        AlreadyAttached,  // start on a client that holds a process
        StartFailed,      // the process did not start
        ProcessError,     // QProcess reported an error (code)
        ProcessExit,      // the process ended (code, crashed)
        ParseError,       // a message that is not JSON (text: the parser's reason)
        Exception,        // an "exception" message (text, channel, reason, id)
    };

    Kind kind = Kind::Exception;
    QString raw;         // the tagged line, as the monitor shows it
    QString text;        // the exception's or parser's own text
    QString reason;      // the exception's "reason" member, when present
    QString id;          // the causing command's id (empty when none)
    int channel = -1;    // the exception's "ch"; -1 when none
    int code = 0;        // ProcessError: the error code; ProcessExit: the exit code
    bool crashed = false;  // ProcessExit: ended by a signal
};

}  // namespace gui
