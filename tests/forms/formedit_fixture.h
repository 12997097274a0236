#pragma once
// A headless machine with a small form built in code, and the edit loop driven one call per
// scripted key or click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/dates.h"
#include "console/input.h"
#include "console/video.h"
#include "forms/formedit.h"
#include "formmodel/fieldconvert.h"
#include "platform/headless.h"

namespace forms::testing {

namespace scan = platform::scan;

// A fixed-size type takes its stored size, a text its width; a button stores nothing.
inline int StoredLength(FieldType type, int width) {
    if (type == FieldType::Button) return 0;
    const int fixed = forms::StoredSize(type);
    return fixed > 0 && type != FieldType::Toggle ? fixed : width;
}

class FormEditTest : public ::testing::Test {
protected:
    explicit FormEditTest(bool colour = true) : backend(clock, colour), scope(backend, clock), machine(scope.get()) {
        int present = 0;
        console::MouseReset(present);
        defs.resize(1);
        texts.resize(1);
        setup.mousePresent = -1;
        state.insertMode = -1;
    }

    // Appends a field to the last block; widths of masked types are their mask's length.
    FieldDef& Add(FieldType type, int row, int left, int width, const std::string& name = "") {
        FieldDef d;
        d.setFieldType(type);
        d.setRow(row);
        d.setLeftCol(left);
        d.setRightCol(left + width - 1);
        d.setRecordLen(StoredLength(type, width));
        d.setName(name);
        const bool date = type == FieldType::Date || type == FieldType::DateDMY;
        d.setLowLimit(date ? console::kFirstDay : -1e9);
        d.setHighLimit(date ? console::kLastDay : 1e9);
        if (type == FieldType::Notes) d.setExtra(row + 2);
        defs.push_back(d);
        texts.push_back({});
        // Looked up after the push, which could have moved the header.
        FieldDef& header = defs[static_cast<size_t>(header_)];
        header.setFieldCount(header.fieldCount() + 1);
        return defs.back();
    }
    // Starts another stacked block after the fields added so far.
    void NewPage() {
        // Must run before header_ moves on, because it lays out the block that header_ still
        // points to. Open does the same for the last block.
        ComputeRecordPositions(defs, header_);
        // The size before the push is the index of the new header: after a header and two fields
        // it is 3.
        header_ = static_cast<int>(defs.size());
        defs.push_back(FieldDef{});
        texts.push_back({});
    }
    // Record positions, a blank record buffer, then the start call.
    void Open(int current = 0) {
        ComputeRecordPositions(defs, header_);
        state.current = static_cast<int16_t>(current);
        action = kFormStart;
        Call();
    }

    // The action is set to the start value by Open; later calls pass on what the previous call
    // left in it.
    void Call() { EditForm(texts, defs, state, setup, action); }
    void Key(platform::BiosKey k) {
        // The key has to be queued first, so that the call finds it waiting.
        backend.key(k);
        Call();
    }
    // The cast keeps characters above 127 from turning into negative codes.
    void Char(char c) { Key(platform::CharKey(static_cast<uint8_t>(c))); }
    void Ext(uint8_t scanCode) { Key(platform::ExtendedKey(scanCode)); }
    void Type(const std::string& text) {
        for (const char c : text) Char(c);
    }
    void Tab() { Char('\t'); }
    void Esc() { Char(27); }
    // One call sees the press; the release (if the call did not wait for it) comes with the next.
    void Click(int row, int column) {
        backend.click(row, column);
        Call();
        if (!backend.scriptDone()) Call();
    }

    std::string& Text(int k) { return texts[static_cast<size_t>(k)].value; }
    std::string Chars(int row, int column, int length) const {
        std::string out;
        for (int c = column; c < column + length; ++c)
            out += static_cast<char>(platform::CellChar(machine.video.at(row - 1, c - 1)));
        return out;
    }
    int Attr(int row, int column) const { return platform::CellAttr(machine.video.at(row - 1, column - 1)); }
    std::string RecordBytes(int k) const {
        const FieldDef& d = defs[static_cast<size_t>(k)];
        // Positions count from 1, so a field at position 3 with length 2 is read from offset 2.
        return RecordBuffer(texts).substr(static_cast<size_t>(d.recordPos() - 1), static_cast<size_t>(d.recordLen()));
    }
    int CursorRow() const { return machine.video.cursor.row + 1; }
    int CursorColumn() const { return machine.video.cursor.column + 1; }

    // Declaration order is construction order: the backend needs the clock, the scope needs both,
    // and machine refers to what the scope holds.
    platform::FakeClock clock;
    platform::HeadlessBackend backend;
    platform::MachineScope scope;
    platform::Machine& machine;
    FieldDefTable defs;
    FieldTextTable texts;
    FormEditState state;
    menus::ScreenSetup setup;
    int16_t action = kFormStart;

private:
    // Index of the header of the block that Add is filling.
    int header_ = 0;
};

}  // namespace forms::testing
