/*
 * Chooses the attributes for colour or monochrome; adapter and mousePresent keep the values the
 * caller gave them.
 */
#include "menus/screensetup.h"

namespace menus {

void FillScreenSetup(ScreenSetup& setup, bool colour) {
    setup.barAttr = colour ? 0x30 : 0x70;
    setup.frameAttr = colour ? 0x31 : 0x70;
    setup.textAttr = colour ? 0x30 : 0x70;
    setup.disabledAttr = colour ? 0x34 : 0x70;
    setup.highlightAttr = colour ? 0x1F : 0x0F;
}

}  // namespace menus
