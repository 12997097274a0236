// Record and notes files of any content: reading every record never fails or reads out of
// bounds, and a record written over them reads back with its notes.
#include <cstdint>
#include <string>

#include "formmodel/form.h"
#include "fuzz/scratch.h"
#include "forms/taly15io.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

// NAME (text 6), NOTES (position 4), COUNT (integer 2).
void Form(forms::FieldDefTable& defs, forms::FieldTextTable& texts) {
    defs.assign(4, forms::FieldDef{});
    defs[0].setFieldCount(3);
    using forms::FieldType;
    const FieldType types[] = {FieldType::Text, FieldType::Notes, FieldType::Integer};
    const int lengths[] = {6, 4, 2};
    for (int k = 1; k <= 3; ++k) {
        defs[k].setFieldType(types[k - 1]);
        defs[k].setRecordLen(lengths[k - 1]);
    }
    forms::ComputeRecordPositions(defs, 0);
    texts.assign(defs.size(), forms::FieldText{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::InScratchDirectory("taly15io_fuzz") || size < 1) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min<size_t>(static_cast<uint8_t>(input[0]), size - 1);
    fuzz::WriteScratchFile("FUZZ.DB", input.substr(1, split));
    fuzz::WriteScratchFile("FUZZ.NOT", input.substr(1 + split));

    auto& files = platform::files();
    forms::FieldDefTable defs;
    forms::FieldTextTable texts;
    Form(defs, texts);
    forms::OpenRecordFile("FUZZ", texts, defs);
    const int32_t count = forms::RecordCount(defs);
    for (int32_t n = 1; n <= count + 1; ++n) {
        forms::ReadRecord(n, texts, defs);
        fuzz::Check(forms::RecordBuffer(texts).size() == 12);
    }
    // Rewrite an existing record (its old slot may be garbage) and append a new one.
    const std::string notes = input.substr(0, std::min<size_t>(size, 40));
    for (const int32_t n : {count > 0 ? 1 : count + 1, count + 1}) {
        forms::ReadRecord(n, texts, defs);
        texts[2].value = notes;
        forms::WriteRecord(n, texts, defs);
        texts[2].value.clear();
        forms::ReadRecord(n, texts, defs);
        fuzz::Check(texts[2].value == notes);
    }
    files.closeAll();
    return 0;
}
