#pragma once
// An Epson ESC/P printer on paper: any byte stream becomes the pages it would print, line by
// line and column by column, with emphasized or double-strike print marked bold.
#include <cstdint>
#include <string_view>
#include <vector>

namespace escp {

constexpr int kColumns = 80;            // 8 inches at 10 characters an inch
constexpr int kDefaultPageLength = 66;  // 11 inches at 6 lines an inch

struct Cell {
    uint8_t ch = ' ';  // code page 437
    bool bold = false;
};

struct Page {
    int length = kDefaultPageLength;  // lines; at least as many as were fed onto the page
    // Lines from the top of the page up to the last one printed on; each as long as its last
    // printed column.
    std::vector<std::vector<Cell>> lines;
};

// Line feed and form feed advance the paper, carriage return goes back to column 1, a
// character past column 80 goes to the start of the next line, ESC "C" n (or ESC "C" 0 and
// inches) sets the page length from the current page on, ESC "E"/"F" and ESC "G"/"H" switch
// emphasized and double-strike print, ESC "@" switches both off. Other sequences are skipped by
// their lengths (bit images and ESC "(" by their counts); an unknown ESC takes one byte with
// it. A sequence cut off by the end of the stream is dropped. Every page that has been
// advanced onto is kept except a last one that nothing was printed on.
std::vector<Page> Interpret(std::string_view bytes);

}  // namespace escp
