#pragma once
// Keyboard and mouse calls. Without a mouse (MouseReset found none) every mouse call does
// nothing and returns zeros.
#include <string>

namespace console {

int AltKeyDown();  // -1 while Alt is held
// 0 when no key waits; the character code; minus the scan code of an extended key. The key stays.
int PeekKey();
// Whether a key already waits in the buffer; unlike PeekKey, no new input is looked for.
bool KeyWaiting();
// Empties the keyboard buffer and puts the keys in: one character each, or "\0" + scan code for
// an extended key. At most 15 fit.
void StuffKeys(const std::string& keys);

// Driver coordinates: 8 pixels per text cell both ways.
void MouseReset(int& present);  // present -1 when a driver answered, else 0
int MousePresent();             // the flag MouseReset left: -1 or 0
void MouseShow();
void MouseHide();
void MouseGetState(int& x, int& y, int& buttons);
// button 1 left, 2 right, 3 middle: current button bits, presses since the last call, last press.
void MouseGetPresses(int button, int& status, int& count, int& x, int& y);
int MouseGetWheel();  // wheel steps since the last call: positive down the page, negative up
void MouseSetWindow(int top, int left, int bottom, int right);  // text cells, 1-based
void MouseSetPosition(int x, int y);
// -1 keeps the cell's colour, -2 inverts it, any other value replaces it.
void MouseSetTextPointer(int foreground, int background);
int MouseStateSize();
// 0 on success; -1 without a mouse or when the string is shorter than the state.
int MouseSaveState(std::string& buffer);
int MouseRestoreState(const std::string& buffer);

}  // namespace console
