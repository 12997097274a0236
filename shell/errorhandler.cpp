/*
 * Turns a failure into a log record and a message on the screen. HandleError calls LogError first,
 * then shows the message whether or not the logging worked, and closes the files last. LogError
 * hands its own failure back as a code, which SayErrorNotLogged can later tell the user.
 */
#include "shell/errorhandler.h"

#include <cstdio>

#include "console/runtime.h"
#include "forms/formload.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "records/batchprint.h"

namespace shell {
namespace {

// Also cuts a text that is longer than the width, so the fields after it keep their places.
std::string Padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace

std::string ErrorFormName(int code) {
    char name[8];
    // Two digits at least, so code 5 looks for "EC05".
    std::snprintf(name, sizeof name, "EC%02d", code);
    for (const forms::MessageForm& form : forms::MessageForms())
        if (form.name == name) return name;
    return "EC99";
}

std::string ErrorLogRecord(const std::string& date, const std::string& time, int code) {
    // The runtime prints a number with a blank where a minus sign would stand.
    const std::string number = code < 0 ? std::to_string(code) : " " + std::to_string(code);
    return Padded(date, 12) + Padded(time, 10) + Padded(number, 3);
}

int LogError(int code) {
    auto& files = platform::files();
    int log = 0;
    try {
        log = files.freeFile();
        files.open(log, kErrorLogFile, platform::FileMode::Random, kErrorLogRecordLength);
        // Record numbers start at 1: an empty log gives 1, and one of four records gives 5.
        const int64_t record = files.length(log) / kErrorLogRecordLength + 1;
        files.putRecord(log, record, ErrorLogRecord(console::DateString(), console::TimeString(), code));
        files.sync(log);
    } catch (const platform::RuntimeError& error) {
        files.close(log);
        return error.code();
    }
    files.close(log);
    return 0;
}

int HandleError(const platform::RuntimeError& error, const std::string& libraryFile, const menus::ScreenSetup& setup) {
    const int code = error.code();
    // With every number in use the log could not be opened.
    if (code == platform::kTooManyFiles) platform::files().closeAll();
    const int unlogged = LogError(code);
    if (const auto* stopped = dynamic_cast<const records::InvoiceNotPrinted*>(&error)) {
        const std::string logged =
            unlogged == 0 ? " The error was noted in the error log, " + std::string(kErrorLogFile) + "." : "";
        forms::ShowBuiltInMessage(stopped->words() + logged + " Press a key.", setup);
    } else {
        // Both conditions are needed: a full disk met while writing another file keeps the form of
        // its own code.
        const bool printerFileFull = code == platform::kDiskFull && dynamic_cast<const platform::PrinterFailure*>(&error);
        forms::AskForm(libraryFile, printerFileFull ? "PRNFULL" : ErrorFormName(code), setup);
    }
    platform::files().closeAll();
    return unlogged;
}

void SayErrorNotLogged(int logFailure, const menus::ScreenSetup& setup) {
    forms::ShowBuiltInMessage("This error could not be noted in the error log " + std::string(kErrorLogFile) +
                                  " (error " + std::to_string(logFailure) +
                                  "); later ones may not be either. Check that the data folder may be "
                                  "written and has room. Press a key.",
                              setup);
}

}  // namespace shell
