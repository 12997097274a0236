// Figures for field conversion: a record of mixed fields loaded into texts and stored back.
#include <chrono>
#include <cstdio>

#include "formmodel/fieldconvert.h"

using namespace forms;

namespace {

FieldDef Field(FieldType type, int width, int recordLen, int decimals) {
    FieldDef def;
    def.setFieldType(type);
    // Both columns count, so 1 to width is exactly width columns.
    def.setLeftCol(1);
    def.setRightCol(width);
    def.setRecordLen(recordLen);
    def.setDecimals(decimals);
    def.setLowLimit(-1e308);
    def.setHighLimit(1e308);
    return def;
}

}  // namespace

int main() {
    // About the shape of an employee record: names and addresses, dates, a phone, eight rates.
    FieldDefTable defs(1);
    for (int i = 0; i < 8; ++i) defs.push_back(Field(FieldType::Text, 26, 26, 0));
    defs.push_back(Field(FieldType::Phone, 14, 10, 0));
    defs.push_back(Field(FieldType::SocialSecurity, 11, 9, 0));
    // Shown in 10 columns but kept in 2 bytes: the width on screen and the length in the record
    // are separate.
    defs.push_back(Field(FieldType::Date, 10, 2, 0));
    defs.push_back(Field(FieldType::Date, 10, 2, 0));
    for (int i = 0; i < 8; ++i) {
        defs.push_back(Field(FieldType::UpperText, 2, 2, 0));
        defs.push_back(Field(FieldType::Money, 12, 8, 2));
    }
    // Entry 0 holds the figures of the whole record, so 29 entries make 28 fields. The record
    // length is read from it only after ComputeRecordPositions has run.
    defs[0].setFieldCount(static_cast<int>(defs.size()) - 1);
    ComputeRecordPositions(defs, 0);

    FieldTextTable texts(defs.size());
    RecordBuffer(texts) = std::string(defs[0].recordLength(), ' ');
    // Fills the blank record once, so that the first timed load finds real values in it.
    for (std::size_t k = 1; k < defs.size(); ++k) {
        switch (EffectiveType(defs[k])) {
            case FieldType::Money: texts[k].value = "$1,234.5"; break;
            case FieldType::Date: texts[k].value = "03-07-1993"; break;
            case FieldType::Phone: texts[k].value = "(555) 123-4567"; break;
            case FieldType::SocialSecurity: texts[k].value = "123-45-6789"; break;
            default: texts[k].value = "some text"; break;
        }
        int error = 0;
        StoreField(static_cast<int>(k), texts, defs, error);
    }

    const int fields = static_cast<int>(defs.size()) - 1;
    const int rounds = 20000;
    int errors = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        // One call loads the whole record, while storing goes field by field. Each round reads
        // back what the round before stored.
        LoadFieldsFromRecord(1, 0, texts, defs);
        for (int k = 1; k <= fields; ++k) {
            int error = 0;
            StoreField(k, texts, defs, error);
            errors += error != 0;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The last division by 2 is there because each field is both loaded and stored. With 0.56 s in
    // all, that gives 28 us per record and 500 ns per field.
    std::printf("record of %d fields (%d bytes): load + store %.2f us per record, %.0f ns per field, %d errors\n",
                fields, defs[0].recordLength(), seconds * 1e6 / rounds, seconds * 1e9 / rounds / fields / 2, errors);
    return 0;
}
