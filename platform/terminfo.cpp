/*
 * Asks terminfo for the terminal's colours and mouse support, then lets the name in TERM switch
 * the mouse on as well.
 */
#include "platform/terminfo.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace platform::terminfo {

Description Describe(int fd) {
    Description d;
    const char* term = std::getenv("TERM");
    const std::string_view name = term ? term : "";
    int error = 0;
    if (!name.empty() && setupterm(const_cast<char*>(term), fd, &error) == OK) {
        d.known = true;
        // tigetnum answers with a negative number when the entry has no such value; that becomes
        // 0.
        d.colours = std::max(0, tigetnum(const_cast<char*>("colors")));
        const char* kmous = tigetstr(const_cast<char*>("kmous"));
        // tigetstr has two failure values, null and -1 cast to a pointer, and neither means a
        // mouse.
        d.mouse = kmous != nullptr && kmous != reinterpret_cast<char*>(-1);
        del_curterm(cur_term);
    }
    // Terminals that speak the xterm mouse protocol even where their entry does not say so.
    for (const std::string_view family : {"xterm", "tmux", "screen", "rxvt", "alacritty", "foot", "kitty", "wezterm", "vte", "konsole", "gnome"})
        if (name.substr(0, family.size()) == family) d.mouse = true;
    return d;
}

}  // namespace platform::terminfo
