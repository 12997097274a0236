#pragma once
// Fields that hold a code of one of the office's tables (status codes, return types, invoice
// terms, work codes, the employees' identifiers). F5 on such a field lists its table and takes
// the code chosen; a code typed there that the table does not hold is refused with the warning
// tune and a message at the field that names it and says what it may hold, the field showing
// what it held before and the cursor staying in it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/employeefile.h"
#include "datafiles/returntypefile.h"
#include "datafiles/statusfile.h"
#include "datafiles/termsfile.h"
#include "datafiles/workcodefile.h"
#include "forms/formscreen.h"
#include "records/recordfile.h"

namespace records {

// Where a table keeps its codes and what each means. A deleted record's code is not listed.
struct CodeTable {
    const char* file;
    int recordLength;
    RecordSlot code, meaning;
    const char* name;  // as the messages say it: "status codes"
};
inline constexpr CodeTable kStatusCodes{kStatusFile, kStatusRecordLength, kStatusCodeSlot, kStatusTextSlot,
                                        "status codes"};
inline constexpr CodeTable kReturnTypes{kReturnTypeFile, kReturnTypeRecordLength, kReturnTypeCodeSlot,
                                        kReturnTypeTextSlot, "return types"};
inline constexpr CodeTable kTermsCodes{kTermsFile, kTermsRecordLength, kTermsCodeSlot, kTermsTextSlot,
                                       "invoice terms codes"};
inline constexpr CodeTable kWorkCodes{kWorkCodeFile, kWorkCodeRecordLength, kWorkCodeSlot, kWorkDescriptionSlot,
                                      "work codes"};
inline constexpr CodeTable kEmployeeIds{kEmployeeFile, kEmployeeRecordLength, kEmployeeIdSlot, kEmployeeNameSlot,
                                        "employee IDs"};

struct CodeFieldRule {
    int16_t field;
    std::string label;  // the field as its form labels it: "Status"
    const CodeTable* table;
    bool blankAllowed = true;
    bool deletedCount = false;  // a code only a deleted record holds is still taken
    std::string only{};         // the one code of the table the field may hold; empty: any
};

// One code of a table, as read when the screen opened.
struct TableCode {
    std::string code, meaning;  // trimmed of blanks and NULs at both ends
    bool deleted;
};

// A table's records in file order; a missing file has none (and is not made).
std::vector<TableCode> ReadCodeTable(const CodeTable& table);

// What the refusal of `typed` in the field says; `codes` is the field's table.
std::string RefusedCodeMessage(const CodeFieldRule& field, const std::vector<TableCode>& codes, std::string_view typed);

class CodeFields {
public:
    // The tables are read once, here: a screen opens its code fields when it opens.
    explicit CodeFields(std::vector<CodeFieldRule> fields);

    // After each call of the edit loop and before the screen acts on its key. true when the call
    // was one of the code fields' own and has been dealt with, the screen then going straight on
    // to its next call: a code typed there refused as the field was left or the form was about to
    // be saved or left (Esc, F2, F3, F4, F10), or F5 there, whose list took a code into the field
    // (`taken` is then that field, for the screen to fill in what follows from the code) or none
    // (taken 0; a code typed that the table does not hold is then refused).
    bool handle(forms::FormScreen& screen, int16_t& taken);

private:
    struct Field {
        CodeFieldRule rule;
        const std::vector<TableCode>* codes;
    };
    const Field* find(int16_t field) const;
    bool holds(const Field& field, std::string_view code) const;
    void refuse(forms::FormScreen& screen, const Field& field, std::string_view typed) const;
    int16_t list(forms::FormScreen& screen, const Field& field) const;

    std::vector<std::vector<TableCode>> tables_;  // one per table used, in the order first named
    std::vector<const CodeTable*> tableNames_;
    std::vector<Field> fields_;
};

}  // namespace records
