#include "designer/compiler.h"

#include <algorithm>
#include <set>

#include "console/layouts.h"
#include "fields/qscalc.h"
#include "forms/formfile.h"

namespace designer {

using forms::FieldDef;
using forms::FieldType;

namespace {

// Only blanks at the end go, so a name of blanks alone comes back empty, which CheckForm takes as
// unnamed.
std::string RightTrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Types stored as their display text, whose width is therefore their record length.
bool IsTextType(int type) {
    switch (static_cast<FieldType>(type)) {
        case FieldType::Text: case FieldType::UpperText: case FieldType::NumericText:
        case FieldType::Choice: case FieldType::Capitalised: return true;
        default: return false;
    }
}

// Must agree with the length Elements stores in element 0; both add up recordLen over the same
// fields.
int RecordLength(const FormSource& form) {
    int total = 0;
    for (const auto& f : form.fields) total += f.def.recordLen();
    return total;
}

// The record layout a loaded form gets: field positions one after another from 1.
std::vector<FieldDef> Elements(const FormSource& form) {
    // Element 0 is a header with the field count and record length, so field k stands at index k.
    // Fields of 1, 4 and 26 bytes get positions 1, 2 and 6; position ends at 32, and the record
    // length is 31.
    std::vector<FieldDef> elements(1);
    elements[0].setFieldCount(static_cast<int>(form.fields.size()));
    int position = 1;
    for (const auto& f : form.fields) {
        FieldDef def = f.def;
        def.setRecordPos(position);
        position += def.recordLen();
        elements.push_back(def);
    }
    elements[0].setRecordLength(position - 1);
    return elements;
}

std::string BsaveHeader(size_t imageBytes) {
    std::string header = "\xFD";
    forms::AppendInt16(header, 0);  // segment
    forms::AppendInt16(header, 0);  // offset
    // The length word is 16 bits wide, so a larger image gets 65535 here; 70000 would otherwise
    // wrap to 4464.
    forms::AppendInt16(header, static_cast<int>(std::min<size_t>(imageBytes, 0xFFFF)));
    return header;
}

std::string FieldBlock(const FormSource& form) {
    std::string block;
    for (const FieldDef& def : Elements(form)) block += def.toBytes();
    for (const bool help : {true, false}) {
        const bool any = std::any_of(form.fields.begin(), form.fields.end(),
                                     [&](const SourceField& f) { return !(help ? f.help : f.formula).empty(); });
        // A section that no field uses is left out together with its marker.
        if (!any) continue;
        block += help ? forms::kHelpMarker : forms::kFormulaMarker;
        // A field without a text still gets an empty line, because the lines carry no field
        // number: line k belongs to field k.
        for (const auto& f : form.fields) block += (help ? f.help : f.formula) + "\r\n";
    }
    return block;
}

}  // namespace

// Carries on after an error, so one run reports every problem it can find. The result compares the
// list with its size on entry, since it may already hold entries for other forms.
bool CheckForm(const FormSource& form, std::vector<Diagnostic>& diagnostics) {
    const size_t before = diagnostics.size();
    const auto error = [&](int line, std::string message) { diagnostics.push_back({form.file, line, std::move(message)}); };
    const auto& w = form.image.window;
    if (std::any_of(form.name.begin(), form.name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        error(form.line, "a form name is written in capitals");
    // The name is also a file name (the layout file, the record files).
    if (std::any_of(form.name.begin(), form.name.end(), [](char c) {
            // The unsigned cast keeps characters from 80h up from counting as negative and so as
            // control characters.
            return static_cast<uint8_t>(c) <= ' ' || std::string_view("./\\:*?\"<>|").find(c) != std::string_view::npos;
        }))
        error(form.line, "a form name cannot hold blanks, control characters or any of . / \\ : * ? \" < > |");
    if (w.bottom > form.rows) error(form.line, "the window reaches below row " + std::to_string(form.rows));
    if (form.image.cells.size() != static_cast<size_t>(w.width()) * w.height()) error(form.line, "the screen does not fill the window");

    std::set<std::string> names;
    for (const auto& f : form.fields) {
        const FieldDef& def = f.def;
        // A notes field covers several rows and keeps its last one in extra(); other fields take a
        // single row.
        const int bottom = def.fieldType() == static_cast<int>(FieldType::Notes) ? def.extra() : def.row();
        if (def.leftCol() > def.rightCol() || bottom < def.row())
            error(f.line, "the field's last column or row lies before its first");
        else if (def.row() < w.top || bottom > w.bottom || def.leftCol() < w.left || def.rightCol() > w.right)
            error(f.line, "the field lies outside the window");
        if (IsTextType(LayoutType(def)) && def.recordLen() != def.width())
            error(f.line, "a text field stores as many bytes as it shows (" + std::to_string(def.width()) + ")");
        const std::string name = RightTrim(def.name());
        // Unnamed fields may repeat. Names are compared without their trailing blanks but with
        // case kept.
        if (!name.empty() && !names.insert(name).second) error(f.line, "a second field named " + name);
    }
    for (const auto& f : form.fields) {
        if (f.formula.empty()) continue;
        // One field name found in the formula is enough, and the field's own name counts.
        const bool named = std::any_of(form.fields.begin(), form.fields.end(), [&](const SourceField& other) {
            const std::string name = RightTrim(other.def.name());
            return !name.empty() && fields::FindFieldName(f.formula, name) != 0;
        });
        if (!named) error(f.line, "the formula of " + RightTrim(f.def.name()) + " names no field");
    }
    const int length = RecordLength(form);
    if (length > 32767) error(form.line, "the record is longer than 32767 bytes");
    // A declared length of 0 means there is nothing to compare with.
    if (form.declaredRecordLength > 0 && length != form.declaredRecordLength)
        error(form.line, "the fields make a record of " + std::to_string(length) + " bytes, not the declared " +
                             std::to_string(form.declaredRecordLength));
    // LayoutFile writes no entry for field 1 and counts one byte in its place, hence the one-byte
    // rule and the limit on size() - 1.
    if (form.layout) {
        if (form.fields.empty() || form.fields[0].def.recordLen() != 1)
            error(form.line, "a layout needs field 1 as the one-byte deletion mark");
        else if (form.fields.size() - 1 > static_cast<size_t>(console::kLayoutMaxFields))
            error(form.line, "a layout holds at most " + std::to_string(console::kLayoutMaxFields) + " fields");
    }
    return diagnostics.size() == before;
}

// Entry 0 holds the field count and record length; the fields from the second on follow, one entry
// each. Fields of 1, 4 and 26 bytes give count 2 and length 1 + 31 - 1 = 31.
std::string LayoutFile(const FormSource& form) {
    const std::vector<FieldDef> elements = Elements(form);
    const size_t count = elements.size() > 2 ? elements.size() - 2 : 0;
    std::string image;
    forms::AppendInt16(image, static_cast<int>(count));
    forms::AppendInt16(image, 1 + RecordLength(form) - (form.fields.empty() ? 0 : form.fields[0].def.recordLen()));
    // Pads entry 0 to full size, so that entry i starts at i times the entry length.
    image.resize(console::kLayoutEntryWords * 2, '\0');
    for (size_t i = 2; i < elements.size(); ++i) image += elements[i].toBytes().substr(0, console::kLayoutEntryWords * 2);
    return BsaveHeader(image.size()) + image;
}

std::string ScreenImageFile(const FormSource& form) {
    const std::string block = forms::EncodeScreenBlock(form.image);
    return BsaveHeader(block.size()) + block;
}

// On failure files is left untouched, as the first assignment to it comes after the last check
// that can return false.
bool CompileLibrary(std::vector<FormSource> forms, LibraryFiles& files, std::vector<Diagnostic>& diagnostics) {
    bool ok = true;
    // Sorting also brings equal names together, so comparing neighbours finds every duplicate.
    std::sort(forms.begin(), forms.end(), [](const FormSource& a, const FormSource& b) { return a.name < b.name; });
    for (size_t i = 0; i < forms.size(); ++i) {
        // CheckForm stands before the && so that it still runs for the forms after a failed one.
        ok = CheckForm(forms[i], diagnostics) && ok;
        if (i > 0 && forms[i].name == forms[i - 1].name) {
            diagnostics.push_back({forms[i].file, forms[i].line, "form " + forms[i].name + " is also in " + forms[i - 1].file});
            ok = false;
        }
    }
    if (!ok) return false;

    // Screen library: word image from position 7; slot 0 holds F and the mark.
    std::string directory, blocks;
    // The extra entry is slot 0, which is put in front of the directory below.
    const size_t firstBlock = forms::kScreenEntryBytes * (forms.size() + 1);
    for (const auto& form : forms) {
        const std::string block = forms::EncodeScreenBlock(form.image);
        // Positions count 16-bit words from the start of the image, without the header, so they
        // reach up to byte 131070.
        const size_t start = (firstBlock + blocks.size()) / 2;
        if (start > 0xFFFF || block.size() > 0xFFFF) {
            diagnostics.push_back({form.file, form.line, "the screen library grows past its 16-bit positions"});
            return false;
        }
        forms::AppendInt16(directory, static_cast<int>(start));
        forms::AppendInt16(directory, static_cast<int>(block.size()));
        directory += static_cast<char>(form.effect);
        directory += static_cast<char>(form.rows);
        const auto key = forms::ScreenKey(form.name);
        directory.append(key.begin(), key.end());
        blocks += block;
        // Blocks are padded to an even length, or the next start would lose half a word in the
        // division. The directory keeps the unpadded size.
        if (blocks.size() % 2) blocks += '\0';
    }
    std::string image;
    forms::AppendInt16(image, static_cast<int>(forms.size()));
    forms::AppendInt16(image, forms::kScreenLibraryMark);
    image.resize(forms::kScreenEntryBytes, '\0');
    image += directory + blocks;
    files.screenLibrary = BsaveHeader(image.size()) + image;

    // Field library: the directory, then each block at its 1-based position.
    std::string fieldDirectory, fieldBlocks;
    const size_t directoryBytes = forms::kFieldEntryBytes * forms.size();
    for (const auto& form : forms) {
        const auto key = forms::FieldKey(form.name);
        fieldDirectory.append(key.begin(), key.end());
        // Positions here count bytes from 1 and include the directory, so the first block is at
        // directoryBytes + 1.
        forms::AppendInt32(fieldDirectory, static_cast<int32_t>(directoryBytes + fieldBlocks.size() + 1));
        fieldBlocks += FieldBlock(form);
    }
    files.fieldLibrary = fieldDirectory + fieldBlocks;

    // The caller may pass files from an earlier run, and emplace_back would add to its layouts.
    files.layouts.clear();
    for (const auto& form : forms)
        if (form.layout) files.layouts.emplace_back(form.name + ".AFF", LayoutFile(form));
    return true;
}

// A form that cannot be read is reported and skipped, while the others are still appended to
// forms. A false result can therefore come with usable forms.
bool DecompileLibrary(std::string_view screenLibrary, std::string_view fieldLibrary, std::vector<FormSource>& forms,
                      std::vector<Diagnostic>& diagnostics) {
    forms::MemorySource screens(screenLibrary), fields(fieldLibrary);
    const size_t before = diagnostics.size();
    for (const forms::ScreenEntry& entry : forms::ReadScreenDirectory(screens)) {
        FormSource form;
        form.name.assign(entry.formName.begin(), std::find(entry.formName.begin(), entry.formName.end(), '\0'));
        form.file = form.name;
        const auto problem = [&](const std::string& message) { diagnostics.push_back({form.name, 0, message}); };
        form.effect = entry.effect;
        form.rows = entry.screenRows;
        form.image = forms::DecodeScreenBlock(screens.read(entry.blockOffset(), entry.screenBytes));
        if (form.image.cells.size() != static_cast<size_t>(form.image.window.width()) * form.image.window.height()) {
            problem("the screen block does not fill its window");
            continue;
        }
        forms::FieldBlock block;
        if (forms::FindFieldBlock(fields, forms::FieldKey(form.name), block) != 0) {
            problem("not in the field library");
            continue;
        }
        const forms::FormBlock data = forms::ReadFormBlock(fields, block);
        // Elements include the header at index 0, hence the + 1; the loop below indexes up to
        // fieldCount and relies on this test.
        if (data.elements.size() != static_cast<size_t>(data.fieldCount) + 1) {
            problem("the field block is cut short");
            continue;
        }
        for (int k = 1; k <= data.fieldCount; ++k) {
            SourceField f;
            f.def = data.elements[static_cast<size_t>(k)];
            // Elements assigns positions again when compiling, so a source field carries none.
            f.def.setRecordPos(0);
            f.help = data.help[static_cast<size_t>(k - 1)];
            f.formula = data.formulas[static_cast<size_t>(k - 1)];
            form.fields.push_back(std::move(f));
        }
        // Recording the sum as the declared length lets CheckForm report a later edit that changes
        // the record size.
        form.declaredRecordLength = RecordLength(form);
        forms.push_back(std::move(form));
    }
    if (!forms::IsScreenLibrary(screens)) diagnostics.push_back({"", 0, "not a screen library"});
    return diagnostics.size() == before;
}

}  // namespace designer
