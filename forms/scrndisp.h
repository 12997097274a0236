#pragma once
// SCRNDISP: a form's screen image brought onto the screen (at once or with a transition, its
// colours optionally turned for a monochrome display), and its field texts written over it.
#include <string_view>

#include "formmodel/form.h"

namespace forms {

// The attribute colour mode 0..4 gives a cell: 1 white on black, 2 black on grey, 3 coloured
// text white on black and black text black on grey, 4 grey text black on grey and the rest on
// black. Blink and intensity are kept; other modes leave the attribute as it is.
int ColourModeAttribute(int attribute, int colourMode);

// Draws a screen block (window corners, then run-encoded cells). Effect 0 lays the window over
// the screen, 1 (and 12 or more) clears the screen first, 2..11 bring it in with a transition.
void DrawScreenImage(std::string_view block, int colourMode, int effect);

// Writes the texts of fields first..last in the colours the screen has under them. A first
// field below 1 is taken as 1; a last field of 0 means the last field of the last block.
void ShowFields(int firstField, int lastField, const FieldTextTable& texts, const FieldDefTable& defs);

}  // namespace forms
