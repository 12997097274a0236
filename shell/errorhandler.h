#pragma once
// The one error handler of the main program: every failure is logged to ERCODE.DBF, reported
// with its message form, and answered with all files closed and a fresh main screen.
#include <stdexcept>
#include <string>
#include <string_view>

#include "datafiles/errorlogfile.h"
#include "menus/screensetup.h"
#include "platform/errors.h"

namespace shell {

using datafiles::kErrorLogFile, datafiles::kErrorLogRecordLength;

// "EC" and the code's two digits for each code that has a message form of its own (every code
// the platform raises has one: "EC61" disk full, "EC70" write-protected, ...); "EC99" for the rest.
std::string ErrorFormName(int code);

// The log record: the date in 12 bytes, the time in 10 and the code as the runtime prints a
// number (a blank for the sign) in 3, each left-aligned and blank-padded.
std::string ErrorLogRecord(const std::string& date, const std::string& time, int code);

// Appends the record for the code at the present date and time to the error log when it can:
// 0, or the error that kept the record out (a full disk, a log that is a directory).
int LogError(int code);

// Logs the failure, shows its message form and waits for an answer, then closes all files.
// The caller goes on at the main screen's re-entry point. Returns what LogError gave; a log that
// cannot be written does not stop the message. Other failures inside are not caught here.
// A printer file (or PDF file) that the full disk stops has the message form PRNFULL, and a
// batch that stopped at an invoice that did not print is told in its own words, which say
// which invoice and why.
int HandleError(const platform::RuntimeError& error, const std::string& libraryFile, const menus::ScreenSetup& setup);
// Tells the user that an error could not be logged (once a run is enough).
void SayErrorNotLogged(int logFailure, const menus::ScreenSetup& setup);

// Ends the program when the handler itself fails: nothing is left to report it on screen.
class HandlerFailed : public std::runtime_error {
public:
    HandlerFailed(int code, const std::string& what)
        : std::runtime_error("the error handler failed (" + what + ") while reporting error " +
                             std::to_string(code)) {}
};

}  // namespace shell
