// One run of varno against the driver: starts VarnoTCU, waits for its
// start-up, picks the TCU, runs the subcommand's work, quits the driver, and
// turns every failure into its message and exit code.
#pragma once

#include <functional>
#include <string>

#include "cli/Choice.h"
#include "cli/Options.h"
#include "cli/Progress.h"
#include "client/DriverClient.h"
#include "json/jsonx.h"

namespace cli {

// How a command's progress is shown.
struct Transfer {
    std::string label;               // empty: no progress shown
    Progress::Measure measure = Progress::Measure::Percent;
    int offset = 0;                  // for counts: the driver's value before the first item
};

class Session {
public:
    Session(const GlobalOptions& options, client::DriverClient& driver, int channel);

    const GlobalOptions& options() const { return options_; }
    int channel() const { return channel_; }
    const client::Installation& installation() const { return driver_.installation(); }
    client::DriverClient& driver() { return driver_; }

    // Runs command on the chosen TCU ("ch" filled in) and returns the
    // response's "result". Throws CommandFailure (the driver's refusal or
    // the TCU's failure in words) and the driver's failures.
    jsonx::json call(jsonx::json command, const Transfer& transfer = {});
    // The observer that prints driver diagnostics and stray exceptions.
    client::Observer observer() const;

private:
    const GlobalOptions& options_;
    client::DriverClient& driver_;
    int channel_;
};

// The arguments varno starts the driver with: -k, so that the TCU's clock
// is read but never corrected behind the user's back (`varno rtc` shows its
// real offset and `varno rtc set` lasts).
const std::vector<std::string>& driverArguments();

// What a subcommand does with the driver.
struct Plan {
    Needs needs = Needs::Tcu;
    std::function<int(Session&)> run;
    // Output that goes on until its reader goes (the monitor): a reader that
    // goes away ends the run at once, even while nothing is written. Any
    // other command runs to its end, so that a change to the TCU is never
    // cut short by a closed pipe, and finds the reader gone when it writes.
    bool followsReader = false;
    // The exit code when the reader of standard output has gone: a failure
    // for a result that was not delivered, the normal end for a monitor.
    int outputClosed = 1;
};

// Runs the plan with a started driver and returns the exit code. Every
// failure ends here: its message goes to standard error. A reader of
// standard output that has gone ends the run quietly, with outputClosed.
int runSession(const GlobalOptions& options, const Plan& plan);

// "varno: " + text on standard error.
void complain(const std::string& text);

// A driver's exception for a command that never reached the TCU (an
// unknown command, a parameter it refused, a command it could not read),
// as opposed to a failure on the TCU. The driver reads a command's "data"
// before the TCU hears anything, so a number in it that is none (or too
// large) is its refusal too; the same texts for a command without "data"
// come from the TCU's answer.
bool isDriverRefusal(const std::string& exceptionText, const jsonx::json& command);

}  // namespace cli
