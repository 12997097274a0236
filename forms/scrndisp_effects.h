#pragma once
// The transitions of screen images: effects 2..11 move a target image onto screen rows
// 1..rows in steps, starting from the old contents of those rows.
#include <vector>

#include "forms/formfile.h"
#include "platform/video.h"

namespace forms {

// old and target hold rows × 80 cells. The screen is left at the last step; the caller writes
// the whole target afterwards.
void RunTransition(int effect, int rows, const ScreenWindow& window, const std::vector<platform::Cell>& old,
                   const std::vector<platform::Cell>& target);

}  // namespace forms
