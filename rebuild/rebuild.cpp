/*
 * Rebuilds each data file by writing its undeleted records to a temporary file and renaming that
 * over the original. RunRebuild takes the files in turn: FinishSwap first completes a swap left
 * pending, then a FileRebuild loads the layouts, passes the records block by block through a
 * RecordConverter, and commits. The original is only read until commit, so a stop or an error
 * during copying leaves it as it was. A change of layout needs two renames, and a swap file marks
 * the time between them. FinishSwap tells from the files still present how far such a swap got.
 */
#include "rebuild/rebuild.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/dosfiles.h"
#include "console/input.h"
#include "console/layouts.h"
#include "console/runtime.h"
#include "console/video.h"
#include "datafiles/record.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "rebuild/convert.h"

namespace rebuild {
namespace {

constexpr int kLabelRow = 10, kLabelColumn = 42;
constexpr int kCounterRow = 12, kCounterColumn = 28, kCounterWidth = 6, kCounterAttr = 0x70;
constexpr int kTerminatedRow = 10, kTerminatedColumn = 30;
constexpr int kMessageRow = 15, kPanelLeft = 23, kPanelWidth = 34, kPanelAttr = 0x70;
constexpr int kDefaultText = 0x07;
constexpr int kSummaryTop = 9, kShadowAttr = 0x08;
constexpr char kEsc = 27;
constexpr int64_t kBlockBytes = 1 << 20;
// Keys are looked at (and the counter shown) at the first record and then every 50 ms, never
// once per record: each look presents the screen.
constexpr double kKeySeconds = 0.05;
constexpr int64_t kRecordsBetweenClockReads = 256;

// The files one rebuild deals with: db and layout are in use, next is a supplied layout, temporary
// collects the rebuilt records, and swap marks a swap under way.
struct Names {
    explicit Names(std::string_view base)
        : db(std::string(base) + ".DB"), layout(std::string(base) + ".AFF"), next(std::string(base) + ".NEW"),
          temporary(std::string(base) + ".TMP"), swap(std::string(base) + ".SWP") {}
    std::string db, layout, next, temporary, swap;
};

// Longer text is cut, and an odd blank goes to the right: 29 characters in 34 places get 2 blanks
// before and 3 after.
std::string Centred(std::string_view text, size_t width) {
    std::string line(text.substr(0, width));
    line.insert(0, (width - line.size()) / 2, ' ');
    line.resize(width, ' ');
    return line;
}

// A key or a click goes on, so that the keyboard alone or the mouse alone will do.
void WaitForKeyOrClick() {
    int status = 0, clicks = 0, x = 0, y = 0;
    // This first reading is thrown away, so that the presses it reports do not end the wait.
    console::MouseGetPresses(1, status, clicks, x, y);
    for (;;) {
        if (!console::InKey().empty()) break;
        console::MouseGetPresses(1, status, clicks, x, y);
        if (clicks > 0) break;
    }
}

// Three lines in the panel below "Please Stand By a Moment", until a key is pressed.
void Tell(const std::string& what, const std::string& state, const std::string& then) {
    const std::string lines[] = {what, state, then};
    for (int i = 0; i < 3; ++i) console::PrintAt(Centred(lines[i], kPanelWidth), kMessageRow + i, kPanelLeft, kPanelAttr);
    WaitForKeyOrClick();
    for (int i = 0; i < 3; ++i) console::PrintAt(std::string(kPanelWidth, ' '), kMessageRow + i, kPanelLeft, kPanelAttr);
}

std::string Counted(int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string ErrorText(const platform::RuntimeError& error) {
    switch (error.code()) {
        case platform::kDiskFull: return "the disk is full";
        case platform::kPathFileAccess:
        case platform::kPermissionDenied: return "access denied";
        default: return "disk error " + std::to_string(error.code());
    }
}

// Six places: a count beyond them shows as 999999 until it comes down to them.
void ShowCount(int64_t left) {
    std::string text = std::to_string(std::min<int64_t>(left, 999999));
    // Padded to the full width, so that a shorter number wipes out the longer one before it: after
    // 100, 99 is shown with four blanks in front.
    if (text.size() < kCounterWidth) text.insert(0, kCounterWidth - text.size(), ' ');
    console::PrintAt(text, kCounterRow, kCounterColumn, kCounterAttr);
}

// Whether the key look is due at record r.
class KeyClock {
public:
    bool due(int64_t record) {
        // Only records 1, 256, 512 and so on get past this line; the others do not even cost a
        // clock read.
        if (record != 1 && record % kRecordsBetweenClockReads != 0) return false;
        const double now = console::Timer();
        // A clock that has fallen back, as one that restarts at midnight does, counts as due.
        // Without that test no key would be seen until it passed last_ again.
        if (record != 1 && now >= last_ && now - last_ < kKeySeconds) return false;
        last_ = now;
        return true;
    }

private:
    double last_ = 0;
};

// After Rebuilt or LeftAlone the run goes on to the next file; Stopped and Failed end it. Only
// Rebuilt counts towards an exit value of 0.
enum class Outcome { Rebuilt, LeftAlone, Stopped, Failed };

// Serves one run of one file: the counts and the pending flag are not reset, so the next file
// needs a new object. said is meaningful only after run.
class FileRebuild {
public:
    explicit FileRebuild(const RebuiltFile& file) : file_(file), names_(file.base) {}

    // What the run did to the file, for the summary.
    std::string said(Outcome outcome) const {
        if (outcome != Outcome::Rebuilt) return names_.db + ": not changed";
        // Reads, for example, "BASE.DB: 12 records, 1 deleted one dropped".
        return names_.db + ": " + Counted(kept_, "record", "records") + (converted_ ? " in the new layout" : "") +
               (dropped_ == 0 ? ", no deleted ones" : ", " + Counted(dropped_, "deleted one", "deleted ones") + " dropped");
    }

    // FinishSwap must have returned true for this file first. With a swap still pending, run would
    // delete the temporary file that the swap needs, or convert records that are already in the
    // new layout.
    Outcome run() {
        const bool converting = console::FileExists(names_.next) != 0;
        console::SetFileError(0);
        console::PrintAt(std::string(file_.label), kLabelRow, kLabelColumn, kDefaultText);
        console::Layout target, current;
        // Without a supplied layout both loads read the same file, and the run only drops deleted
        // records.
        std::string problem = console::LoadLayoutFile(converting ? names_.next : names_.layout, target);
        if (problem.empty()) problem = console::LoadLayoutFile(names_.layout, current);
        if (!problem.empty()) return leftAlone(problem);
        const RecordConverter converter(current, target);

        auto& files = platform::files();
        int64_t count = 0;
        try {
            in_ = files.freeFile();
            files.open(in_, names_.db, platform::FileMode::Binary);
            const int64_t length = files.length(in_);
            // With records of 100 bytes a length of 250 ends the run here, before the temporary
            // file is touched.
            if (length % current.recordLength != 0) return leftAlone(names_.db + " holds a part record");
            count = length / current.recordLength;
            out_ = files.freeFile();
            // A leftover would keep its own mode, and pass it on to the record file.
            if (platform::DataFileExists(names_.temporary)) platform::RemoveDataFile(names_.temporary);
            files.open(out_, names_.temporary, platform::FileMode::Output);
        } catch (const platform::RuntimeError& error) {
            // out_ gets its number only after the record file has been opened and measured, so it
            // tells which of the two files the error concerns.
            const bool temporary = out_ != 0;
            return leftAlone(temporary ? names_.temporary + " cannot be written" : names_.db + ": " + ErrorText(error));
        }
        try {
            if (!copyRecords(converter, count)) return stopped();
            // The records have to reach the disk before a rename makes them the data file;
            // otherwise a power cut could leave the name on a file without its contents.
            files.sync(out_);
            // Closed before commit renames one file over the other. The numbers go back to 0, so
            // the closeFiles call on the error path then does nothing.
            closeFiles();
            commit(converting);
            converted_ = converting;
            return Outcome::Rebuilt;
        } catch (const platform::RuntimeError& error) {
            return failed(error);
        }
    }

private:
    // Returns false when Esc was pressed; file errors leave as exceptions for run to catch.
    bool copyRecords(const RecordConverter& converter, int64_t count) {
        auto& files = platform::files();
        const auto oldLength = static_cast<int64_t>(converter.oldLength());
        const size_t newLength = converter.newLength();
        // Whole records only, and at least one even when a record is longer than a block. Records
        // of 100 bytes give 10485 to a block.
        const int64_t perBlock = std::max<int64_t>(1, kBlockBytes / oldLength);
        // Both buffers are reused, block after block.
        std::string block, output(static_cast<size_t>(perBlock) * newLength, '\0');
        KeyClock keys;
        for (int64_t first = 0; first < count; first += perBlock) {
            // The last block takes what is left: 12000 records of 100 bytes go as 10485 and 1515.
            const int64_t records = std::min(perBlock, count - first);
            block.resize(static_cast<size_t>(records * oldLength));
            // File positions count from 1, so in that example the second block starts at byte
            // 1048501.
            files.getBytes(in_, first * oldLength + 1, block);
            size_t used = 0;
            for (int64_t k = 0; k < records; ++k) {
                const int64_t record = first + k + 1;
                if (keys.due(record)) {
                    ShowCount(count - record);
                    if (console::InKeyWhileWorking() == std::string(1, kEsc)) return false;
                }
                const char* old = block.data() + k * oldLength;
                // Byte 0 carries the deleted mark and belongs to no field, which is why the fields
                // start at offset 1.
                if (old[0] == datafiles::kDeletedMark) {
                    ++dropped_;
                    continue;
                }
                ++kept_;
                // Kept records are packed one after another, so a dropped one leaves no gap. The
                // output buffer has room for a block in which nothing is dropped.
                converter.convert(old, output.data() + used);
                used += newLength;
            }
            if (used > 0) files.writeText(out_, std::string_view(output.data(), used));
        }
        // The last key look usually comes before the last record, so the counter is brought down
        // to 0 here. An empty file never shows one.
        if (count > 0) ShowCount(0);
        return true;
    }

    // The rebuilt records replace the file. With a new layout the marker goes down first, so that
    // a stop between the two renames is finished by the next run instead of leaving the new
    // records under the old layout.
    void commit(bool converting) {
        if (converting) {
            platform::ReplaceFile(names_.swap, names_.temporary + " and " + names_.next + " replace " + names_.db +
                                                   " and " + names_.layout + "\r\n");
            // Set once the marker is in place and before the first rename: from here on an error
            // must leave the temporary file for FinishSwap.
            swapPending_ = true;
        }
        // Without a new layout this one rename is the whole swap, and no marker is needed.
        platform::RenameDataFile(names_.temporary, names_.db);
        if (converting) {
            platform::RenameDataFile(names_.next, names_.layout);
            // Removed last, because while it exists FinishSwap takes the swap as unfinished.
            platform::RemoveDataFile(names_.swap);
        }
    }

    void closeFiles() {
        auto& files = platform::files();
        if (in_ != 0) files.close(in_);
        if (out_ != 0) files.close(out_);
        in_ = out_ = 0;
    }

    // A failure to remove is ignored: the next run deletes a leftover before it opens its own
    // temporary file.
    void removeTemporary() {
        closeFiles();
        try {
            platform::RemoveDataFile(names_.temporary);
        } catch (const platform::RuntimeError&) {
        }
    }

    Outcome leftAlone(const std::string& problem) {
        closeFiles();
        Tell(problem, "File Not Changed.", "Press a key or click to go on.");
        return Outcome::LeftAlone;
    }

    Outcome stopped() {
        console::PrintAt(std::string(kTerminated), kTerminatedRow, kTerminatedColumn, console::kKeepAttribute);
        removeTemporary();
        return Outcome::Stopped;
    }

    // Before the marker is down the original still stands, so the temporary file can go. After
    // that it is kept, because it may hold the records that still have to be renamed into place.
    Outcome failed(const platform::RuntimeError& error) {
        const std::string what = std::string(file_.base) + ": " + ErrorText(error);
        if (swapPending_) {
            closeFiles();
            Tell(what, "The next run finishes it.", "Press a key or click to end.");
        } else {
            removeTemporary();
            Tell(what, "File Not Changed.", "Press a key or click to end.");
        }
        return Outcome::Failed;
    }

    // Refers to the caller's entry, which must outlive this object; the entries of kRebuiltFiles
    // do.
    const RebuiltFile& file_;
    Names names_;
    int in_ = 0, out_ = 0;
    bool swapPending_ = false;
    int64_t kept_ = 0, dropped_ = 0;
    bool converted_ = false;
};

}  // namespace

// A missing source means that its rename was already done. After a stop between the two renames
// the temporary file is gone and only the layout is renamed. The marker goes last, so a failed
// attempt can be repeated.
bool FinishSwap(std::string_view base) {
    const Names names(base);
    if (!platform::DataFileExists(names.swap)) return true;
    try {
        if (platform::DataFileExists(names.temporary)) platform::RenameDataFile(names.temporary, names.db);
        if (platform::DataFileExists(names.next)) platform::RenameDataFile(names.next, names.layout);
        platform::RemoveDataFile(names.swap);
        return true;
    } catch (const platform::RuntimeError&) {
        return false;
    }
}

void ShowSummary(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    constexpr std::string_view kTitle = " Rebuild Finished ", kGoOn = "Press a key or click to go on.";
    size_t width = kGoOn.size();
    for (const std::string& line : lines) width = std::max(width, line.size());
    // Two places more than the longest line, up to 76; longer lines are cut below. A longest line
    // of 40 gives an inner width of 42, with the frame from column 19 to 62.
    width = std::min<size_t>(width + 2, 76);
    const int inner = static_cast<int>(width);
    const int top = kSummaryTop, left = 41 - (inner + 2) / 2, right = left + inner + 1;
    // The lines are followed by an empty row and the prompt. Four lines fill rows 10 to 13, the
    // prompt stands in row 15 and the frame closes in row 16.
    const int bottom = top + static_cast<int>(lines.size()) + 3;
    // Painted before the frame, which then covers all of it but a strip below and at the right.
    console::PaintArea(top + 1, left + 2, bottom + 1, right + 2, kShadowAttr);
    console::DrawFrame(top, left, bottom, right, 2, kPanelAttr);
    console::PrintAt(std::string(kTitle), top, left + (inner + 2 - static_cast<int>(kTitle.size())) / 2, kPanelAttr);
    std::vector<std::string> inside;
    for (const std::string& line : lines) inside.push_back((" " + line).substr(0, width));
    inside.emplace_back();
    inside.push_back(Centred(kGoOn, width));
    for (size_t i = 0; i < inside.size(); ++i) {
        inside[i].resize(width, ' ');
        console::PrintAt(inside[i], top + 1 + static_cast<int>(i), left + 1, kPanelAttr);
    }
    WaitForKeyOrClick();
    console::ClearScreen();
}

// summary may be null, and then no lines are collected. Otherwise it gets a line for each file
// dealt with, up to and including one that failed; a stop by the clerk empties it.
int RunRebuild(std::vector<std::string>* summary) {
    console::SetCursorVisible(0);
    int mouse = 0;
    console::MouseReset(mouse);
    std::string screen;
    if (console::FileExists(std::string(kScreenFile)) != 0) console::LoadImageFile(std::string(kScreenFile), screen);
    console::SetFileError(0);
    if (screen.empty()) console::ClearScreen();
    else console::ShowScreenImage(screen, 0);
    console::MouseShow();

    bool whole = true;
    for (const RebuiltFile& file : kRebuiltFiles) {
        // The file is passed over, since its records and its layout may not belong together yet;
        // the other files are still rebuilt.
        if (!FinishSwap(file.base)) {
            whole = false;
            Tell(std::string(file.base) + ": an earlier run is unfinished", "File Not Changed.", "Press a key or click to go on.");
            if (summary) summary->push_back(std::string(file.base) + ".DB: not changed");
            continue;
        }
        FileRebuild rebuilding(file);
        const Outcome outcome = rebuilding.run();
        if (outcome == Outcome::Stopped) {
            if (summary) summary->clear();  // the clerk asked to stop, and sees the run end at once
            whole = false;
            break;
        }
        if (summary) summary->push_back(rebuilding.said(outcome));
        if (outcome == Outcome::Failed) {
            whole = false;
            break;
        }
        if (outcome == Outcome::LeftAlone) whole = false;
    }
    // With lines to show, the screen is left standing for the summary to be drawn over it.
    if (!summary || summary->empty()) console::ClearScreen();
    return whole ? 0 : 1;
}

}  // namespace rebuild
