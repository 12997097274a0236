/*
 * Checks the sentence that turns down a code, word for word, by passing RefusedCodeMessage a field
 * rule, a code table and the typed text. The rule decides whether blank is allowed and may narrow
 * the field to one code; the table supplies the codes offered. An empty table gets its own
 * wording, with no offer of F5.
 */
#include "records/codefields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace records {
namespace {

// Makes live entries without a description, in the order given, which is the order the message
// lists them in.
std::vector<TableCode> Live(const std::vector<std::string>& codes) {
    std::vector<TableCode> table;
    for (const std::string& code : codes) table.push_back({code, "", false});
    return table;
}

// What a refusal says: the field, what was typed, and what the field may hold.
TEST(RefusedCodeMessage, NamesTheFieldAndWhatItMayHold) {
    std::vector<TableCode> statuses = Live({"R", "P", "R"});
    // The table becomes R, retired Q, P, R: the message skips Q and names R once.
    statuses.insert(statuses.begin() + 1, TableCode{"Q", "Retired", true});
    std::vector<std::string> many;
    // E101 to E123 are 23 codes, so the message names 20 and counts "3 more".
    for (int i = 1; i <= 23; ++i) many.push_back("E" + std::to_string(100 + i));
    struct Case {
        CodeFieldRule field;
        std::vector<TableCode> codes;
        std::string typed, said;
    };
    const Case cases[] = {
        {{6, "Status", &kStatusCodes}, statuses, "Q",
         "Status \"Q\" is not one of the status codes. It may hold R or P, or stay blank. F5 lists them."},
        {{8, "Work code", &kWorkCodes, false}, Live({"01", "02", "03"}), "",
         "Work code may not stay blank. It may hold 01, 02 or 03. F5 lists them."},
        {{23, "Slot 4's work code", &kWorkCodes, true, true, "04"}, Live({"01", "04", "08"}), "08",
         "Slot 4's work code \"08\" does not belong here. It may hold 04, or stay blank. F5 lists the work codes."},
        {{32, "Slot 7's work code", &kWorkCodes, true, true, "07"}, Live({"01", "08"}), "07",
         "Slot 7's work code \"07\" is not one of the work codes. It may only stay blank."},
        {{9, "Terms code", &kTermsCodes, false, true}, {}, "X",
         "Terms code \"X\" is not one of the invoice terms codes. There are no invoice terms codes yet."},
        {{12, "Preparer", &kEmployeeIds}, Live(many), "ZZ",
         "Preparer \"ZZ\" is not one of the employee IDs. It may hold E101, E102, E103, E104, E105, E106, E107, "
         "E108, E109, E110, E111, E112, E113, E114, E115, E116, E117, E118, E119, E120 and 3 more, or stay blank. "
         "F5 lists them."},
    };
    for (const Case& c : cases) EXPECT_EQ(RefusedCodeMessage(c.field, c.codes, c.typed), c.said);
}

}  // namespace
}  // namespace records
