#pragma once
// What terminfo says about the terminal (kept apart: <term.h> defines macros with common names).

namespace platform::terminfo {

struct Description {
    bool known = false;  // TERM has a terminfo entry
    int colours = 0;     // 0 when the entry names none
    bool mouse = false;  // the terminal reports the mouse (xterm protocol)
};

Description Describe(int fd);

}  // namespace platform::terminfo
