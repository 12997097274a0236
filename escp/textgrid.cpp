/*
 * Flattens a page's cells into one byte string per line, with or without bold marks, for both
 * public functions.
 */
#include "escp/textgrid.h"

namespace escp {
namespace {

std::vector<std::string> Lines(const Page& page, bool marked) {
    std::vector<std::string> out;
    out.reserve(page.lines.size());
    for (const std::vector<Cell>& cells : page.lines) {
        std::string line;
        bool bold = false;
        for (const Cell& cell : cells) {
            // Without marking, every cell counts as plain, so no mark is ever added.
            const bool cellBold = marked && cell.bold;
            if (cellBold != bold) line += cellBold ? '<' : '>';
            bold = cellBold;
            line += static_cast<char>(cell.ch);
        }
        // A run still open at the end of the line gets its closing mark here.
        if (bold) line += '>';
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace

std::vector<std::string> TextLines(const Page& page) { return Lines(page, false); }
std::vector<std::string> MarkedLines(const Page& page) { return Lines(page, true); }

}  // namespace escp
