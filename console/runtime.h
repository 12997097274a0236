#pragma once
// The language runtime's screen, keyboard, sound and clock statements.
#include <string>

namespace console {

// "" when no key waits, else the key: one character, or "\0" + scan code for an extended key.
std::string InKey();
// The same for a loop busy with work between its looks at the keys: the screen is shown, and
// when no key waits there is no idle wait.
std::string InKeyWhileWorking();
void ClearScreen();  // blanks in attribute 7, cursor home
void Locate(int row, int column);  // 1-based; clipped to the screen
int CursorRow();                   // 1-based
int CursorColumn();
void SetCursorVisible(int visible);  // nonzero shows the cursor
void SetCursorShape(int startLine, int endLine);
void Beep();
void Play(const std::string& music);  // music-macro string, played without waiting
void SetSound(bool on);  // off: Play and the warning tunes stay silent
double Timer();  // seconds since midnight
std::string DateString();  // "MM-DD-YYYY"
std::string TimeString();  // "HH:MM:SS"

}  // namespace console
