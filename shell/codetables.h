#pragma once
// The office's company record and its code tables (invoice terms, status codes, return types),
// each kept on its form over its record file.
#include <string>

#include "shell/formload.h"

namespace shell {

// Key codes the form screens act on, as the edit loop reports them.
namespace keys {
constexpr int16_t kEsc = 27;
constexpr int16_t kF2 = -60;
constexpr int16_t kF3 = -61;
constexpr int16_t kF4 = -62;
constexpr int16_t kF6 = -64;
constexpr int16_t kF7 = -65;
}  // namespace keys

// Record 1 of COMPINF.DBF on the form "COMPINF", whose file the action frame has opened.
void CompanyInformation(FormScreen& screen);

// A code table on its form, whose file the action frame has opened: F2 new, F3 save, F4 update
// the record last browsed to, F6 browse back, F7 delete it, Esc end. The table's file is read a
// second time with its own record length for the deletion marks.
void CodeTable(FormScreen& screen, const std::string& tableName, int recordLength);

}  // namespace shell
