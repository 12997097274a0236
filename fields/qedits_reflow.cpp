/*
 * Keeps wrapped text inside a table with a fixed number of lines. push carries text beyond the
 * margin downwards and pull draws whole words back up; both work on two neighbouring lines at a
 * time and go on until a line fits or the paragraph ends. The table never changes size: an
 * insertion uses up an empty last line and a deletion gives one back. When no line is left,
 * overflow is set, and nothing here clears it.
 */
#include "fields/qedits_reflow.h"

#include <span>

#include "console/strings.h"

namespace fields {

namespace {

// Index of the first character at or after `from` that is not a blank.
size_t SkipBlanks(const std::string& text, size_t from) {
    const size_t at = text.find_first_not_of(' ', from);
    return at == std::string::npos ? text.size() : at;
}

}  // namespace

int SpacingAfter(const std::string& text) {
    if (text.empty() || text.back() == ' ') return 0;
    const char last = text.back();
    return last == '.' || last == '!' || last == '?' ? 2 : 1;
}

int FirstNonBlank(const std::string& text) {
    const size_t at = text.find_first_not_of(' ');
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

int LineTable::lastNonEmpty() const {
    return lines_.empty() ? 0 : console::LastNonEmpty(std::span<const std::string>(lines_).subspan(1));
}

long LineTable::textSize() const {
    long total = 0;
    for (int n = lastNonEmpty(); n >= 1; --n) total += static_cast<long>((*this)[n].size()) + 1;
    return total;
}

bool LineTable::insertLine(int at, std::string text) {
    const int n = size();
    if (at < 1 || at > n || !(*this)[n].empty()) return false;
    lines_.erase(lines_.end() - 1);
    lines_.insert(lines_.begin() + at, std::move(text));
    if (line >= at && line < n) ++line;
    // An edited line that stood last has just fallen off the table, so its mark goes to 0.
    if (editedLine >= at) editedLine = editedLine < n ? editedLine + 1 : 0;
    return true;
}

void LineTable::deleteLine(int at) {
    if (at < 1 || at > size()) return;
    lines_.erase(lines_.begin() + at);
    lines_.emplace_back();
    if (line > at) --line;
    if (editedLine == at)
        editedLine = 0;
    else if (editedLine > at)
        --editedLine;
}

void LineTable::push(int from, int margin) {
    const size_t limit = static_cast<size_t>(margin);
    for (int i = from; i >= 1 && i <= size(); ++i) {
        std::string& text = (*this)[i];
        const size_t end = text.find(kParagraphEnd);
        if (text.size() <= limit && end == std::string::npos) return;

        // The break: the head keeps [0, headEnd), the tail moves from tailStart on.
        size_t headEnd = limit, tailStart = limit;
        if (end != std::string::npos && end <= limit) {
            headEnd = end;
            tailStart = end + 1;
        } else {
            // Only a blank after the first word breaks: breaking at the indentation would leave an
            // empty line and move the same text down for ever.
            const size_t blank = text.rfind(' ', limit);
            // A blank at index limit still counts, since the head ends before it: under margin 11
            // "hello brave world" breaks at index 11 into "hello brave" and "world". Without a
            // usable blank the word is cut at the margin.
            if (blank != std::string::npos && blank + 1 > static_cast<size_t>(FirstNonBlank(text))) {
                headEnd = blank;
                tailStart = SkipBlanks(text, blank);
            }
        }
        std::string tail = text.substr(tailStart);
        if (tail.empty()) {
            text = console::RightTrimBlanks(text.substr(0, headEnd));
            return;
        }
        if (i == size()) {
            overflow = true;
            return;
        }
        const std::string& next = (*this)[i + 1];
        const bool join = !next.empty() && next[0] != ' ' && next[0] != kParagraphEnd;
        const bool cursorMoves = line == i && static_cast<size_t>(col - 1) >= tailStart;
        if (join) {
            const std::string lead = tail + std::string(static_cast<size_t>(SpacingAfter(tail)), ' ');
            if (line == i + 1) col += static_cast<int>(lead.size());
            (*this)[i + 1].insert(0, lead);
        } else if (!insertLine(i + 1, tail)) {
            overflow = true;
            return;
        }
        // The line is cut only once its tail has a place, so on both overflow returns above it
        // still holds all its text.
        std::string& broken = (*this)[i];
        broken = console::RightTrimBlanks(broken.substr(0, headEnd));
        if (cursorMoves) {
            line = i + 1;
            col -= static_cast<int>(tailStart);
        }
    }
}

void LineTable::pull(int from, int margin, int oldMargin) {
    for (int i = from; i >= 1 && i < size() && i < lastNonEmpty();) {
        if ((*this)[i].find_first_not_of(' ') == std::string::npos) return;
        if ((*this)[i + 1].find(kParagraphEnd) != std::string::npos) {
            push(i + 1, margin);
            if (overflow) return;
        }
        // These references are taken after the push, which can shift the lines under them.
        const std::string& current = (*this)[i];
        const std::string& next = (*this)[i + 1];
        if (next.empty() || next[0] == ' ') return;
        const int spacing = SpacingAfter(current);
        // Length of the whole words at the start of `next` that fit beside `current` within `limit`.
        auto fitting = [&](int limit) -> size_t {
            const long room = static_cast<long>(limit) - static_cast<long>(current.size()) - spacing;
            if (room <= 0) return 0;
            if (next.size() <= static_cast<size_t>(room)) return next.size();
            // With limit 20, "The cat sat." and two blanks leave room for 6, and the search in "on
            // the mat" back from index 6 yields "on the", which ends exactly at the limit.
            size_t cut = next.rfind(' ', static_cast<size_t>(room));
            if (cut == std::string::npos) return 0;
            while (cut > 0 && next[cut - 1] == ' ') --cut;
            return cut;
        };
        const size_t take = fitting(margin);
        if (i == from) {
            // A line that leaves room for more than one word looks like a deliberate break. Lines laid
            // out under a smaller margin are judged by that margin.
            const size_t tested = margin > oldMargin ? fitting(oldMargin) : take;
            // Later lines are not tested: they have just lost words to the line above, so a gap
            // there means nothing.
            if (next.find(' ') < tested) return;
        }
        if (take == 0) return;

        const size_t restStart = SkipBlanks(next, take);
        const bool emptied = restStart == next.size();
        const int base = static_cast<int>(current.size()) + spacing;
        if (line == i + 1) {
            // The cursor goes up with the taken words and the blanks behind them; otherwise it
            // only loses the restStart characters cut off in front of it.
            if (emptied || static_cast<size_t>(col - 1) < restStart) {
                line = i;
                col += base;
            } else {
                col -= static_cast<int>(restStart);
            }
        }
        // Both strings are built before either line is assigned, because current and next refer to
        // those lines.
        std::string joined = current + std::string(static_cast<size_t>(spacing), ' ') + next.substr(0, take);
        std::string rest = next.substr(restStart);
        (*this)[i] = std::move(joined);
        if (emptied) {
            // i stays, since this line may have room for words of the line that has just moved up.
            deleteLine(i + 1);
        } else {
            (*this)[i + 1] = std::move(rest);
            ++i;
        }
    }
}

void LineTable::reflow(int from, int margin, int oldMargin) {
    push(from, margin);
    pull(from, margin, oldMargin);
}

void LineTable::pushAll(int margin) {
    // A push stops at the first line that fits, so an over-long line further down needs its own
    // start.
    for (int i = 1; i <= size(); ++i)
        if (!(*this)[i].empty()) push(i, margin);
}

}  // namespace fields
