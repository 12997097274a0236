#pragma once
// The lookup list: a vertical menu of 26-character record keys titled " LOOKUP ".
#include <cstdint>
#include <span>
#include <string>

#include "menus/screensetup.h"

namespace menus {

constexpr int kLookupEntryLength = 26;

// items[0] is entry 1; the entries end at the last non-blank text. Arguments and actions as
// VerticalMenu's, without separators.
void LookupList(std::span<const std::string> items, int16_t& current, int16_t& bottomLimit, std::string& key,
                int16_t& action, const ScreenSetup& colours);

}  // namespace menus
