#pragma once
// Direct text-mode video: display detection, text writing, areas, frames, scrolls and stored
// screen images. Rows and columns are 1-based; everything is clipped to the screen. Attribute
// 255 (or -1) given to a write keeps the colours on screen and writes the characters only.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.h"

namespace console {

constexpr int kKeepAttribute = 255;

// Display code, probed once per machine: 7 for a colour terminal (VGA, analog colour), 1 for a
// monochrome one (MDA, CRT port 3B4h). Later calls return the first result.
int DetectMonitor();
// mode 3 (colour) or 7 (monochrome), page 0, page size in bytes, screen rows, columns (80
// unless a wide text mode is on).
void GetVideoState(int& mode, int& page, int& pageSize, int& rows, int& columns);
// Switches the text mode to 25, 43 or 50 rows (the font switch of an EGA or VGA).
void SetScreenRows(int rows);
// The columns of the widest text mode the display shows (80 to 512), and a text mode of that
// many, as a wide text mode of a VGA for a report's long lines. The screen is cleared.
int DisplayColumns();
void SetScreenColumns(int columns);

// None of the text writers moves the cursor.
void PrintAtCursor(const std::string& text, int attribute);  // hides the mouse pointer meanwhile
void PrintAt(const std::string& text, int row, int column, int attribute);
// display < 0: a display code (1..11) turned into a class; display > 0: the class itself.
// Class 1 is the monochrome segment, shown only on a monochrome display; classes 2 and 3 the
// colour segment, shown only on a colour display; any other class writes nothing.
void PrintAtForDisplay(const std::string& text, int attribute, int display, int row, int column);
// From the cursor downwards, one row per string of `lines` (at most count of them): characters
// start..start + width - 1 of each, blank-padded.
void PrintLines(std::span<const std::string> lines, int count, int start, int width, int attribute);
// page -1 is the active page; there is only page 0.
void PrintLinesOnPage(std::span<const std::string> lines, int count, int start, int width, int attribute,
                      int page);
// The same over a table of fixed-length strings laid end to end.
void PrintFixedLines(std::string_view table, int elementLength, int count, int start, int width,
                     int attribute);

// Areas: top row, left column, bottom row, right column, inclusive.
void PaintArea(int top, int left, int bottom, int right, int attribute);
// The buffer holds rows × columns cells, row by row; a shorter buffer stops at its end.
void SaveArea(int top, int left, int bottom, int right, std::span<platform::Cell> buffer);
void RestoreArea(int top, int left, int bottom, int right, std::span<const platform::Cell> buffer);
// Rows 1..25 whole, for a screen that is put back exactly as it was.
std::vector<platform::Cell> SaveScreen();
void RestoreScreen(std::span<const platform::Cell> screen);
// Copies the rectangle from an image whose rows are imageWidth cells long, starting at its first cell.
void RestoreAreaFromImage(int top, int left, int bottom, int right, int imageWidth,
                          std::span<const platform::Cell> image);
// Styles 1 single, 2 double, 3 double horizontal/single vertical, 4 single horizontal/double
// vertical; any other value is the character of every part. Needs an inner row and column.
void DrawFrame(int top, int left, int bottom, int right, int style, int attribute);
// Uncovered cells get a blank and keep their attribute. page 255 is the active page.
void ScrollAreaUp(int top, int left, int bottom, int right, int count, int page);
void ScrollAreaDown(int top, int left, int bottom, int right, int count, int page);
void ScrollAreaLeft(int top, int left, int bottom, int right, int count, int page);
void ScrollAreaRight(int top, int left, int bottom, int right, int count, int page);

// Screen image: 4 bytes top, left, bottom, right (1-based), then cell words (character low byte,
// attribute high byte) run-encoded: a word with character 7 repeats the next word
// (its attribute byte + 1) times. Mode 0..4 changes each attribute as it is written.
void ShowScreenImage(std::string_view image, int mode);
// The cells of the image's rectangle row by row with their runs expanded; fewer when the image
// ends early, none when its rectangle is empty.
std::vector<platform::Cell> ExpandScreenImage(std::string_view image);
// The same into a screen-sized buffer, 80 cells per row.
void DecodeScreenImage(std::string_view image, std::span<platform::Cell> buffer, int mode);
// The attribute as image mode 0..4 turns it.
int ImageModeAttribute(int attribute, int mode);

// foreground = (attribute and 15) + 16 with the blink bit; background = (attribute and 70h) \ 16.
void SplitAttribute(int attribute, int& foreground, int& background);

}  // namespace console
