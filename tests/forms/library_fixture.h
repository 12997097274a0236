#pragma once
// A headless machine and a scratch data directory (the current directory) holding form
// libraries compiled from sources with the designer's code.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "designer/compiler.h"
#include "forms/formlib.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "tests/support/datadir.h"

namespace forms::testing {

// A form whose window is filled with one character in one colour.
struct TestForm {
    std::string name = "TEST";
    // Both corners belong to the window: 1, 1, 3, 40 is 3 rows of 40 columns.
    int top = 1, left = 1, bottom = 1, right = 1;
    int effect = 0;
    int rows = 25;
    char fill = 'x';
    int attribute = 0x1F;
    // Plain pointers: GCC takes omitted std::string members of a designated initializer for
    // missing initializers.
    const char* texts = "";   // "help" and "formulas" sections
    const char* fields = "";  // lines of the "fields" section

    // Each window row becomes its characters and then one palette letter per character, so a
    // window two columns wide gives "|xx|AA". The letter A stands for the attribute written as two
    // hex digits, 1F by default.
    std::string source() const {
        static const char hex[] = "0123456789ABCDEF";
        std::string text = "form " + name + "\neffect " + std::to_string(effect) + "\nrows " + std::to_string(rows) +
                           "\nwindow " + std::to_string(top) + " " + std::to_string(left) + " " +
                           std::to_string(bottom) + " " + std::to_string(right) + "\npalette\nA " +
                           hex[(attribute >> 4) & 15] + hex[attribute & 15] + "\nscreen\n";
        const size_t width = static_cast<size_t>(right - left + 1);
        for (int r = top; r <= bottom; ++r) text += "|" + std::string(width, fill) + "|" + std::string(width, 'A') + "\n";
        if (*fields) text += std::string("fields\n") + fields;
        return text + texts;
    }
};

class LibraryTest : public support::DataDirTest {
protected:
    LibraryTest() : backend(clock), scope(backend, clock), machine(scope.get()) {}

    void TearDown() override {
        platform::files().closeAll();
        DataDirTest::TearDown();
    }

    // Compiles the forms into base.QSL and base.QFL of the data directory.
    void Build(const std::vector<TestForm>& forms, const std::string& base = "TALY15") {
        std::vector<designer::FormSource> sources;
        std::vector<designer::Diagnostic> diagnostics;
        for (const TestForm& form : forms) {
            designer::FormSource source;
            // The message is built only on failure, so back() is not called on an empty list when
            // parsing succeeds. A failed ASSERT returns from Build, not from the test that called
            // it.
            ASSERT_TRUE(designer::ParseFormSource(form.source(), form.name, source, diagnostics))
                << designer::FormatDiagnostic(diagnostics.back());
            sources.push_back(source);
        }
        designer::LibraryFiles files;
        ASSERT_TRUE(designer::CompileLibrary(sources, files, diagnostics)) << designer::FormatDiagnostic(diagnostics.back());
        Write(base + ".QSL", files.screenLibrary);
        Write(base + ".QFL", files.fieldLibrary);
    }

    static void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so a following Read sees all
        // the bytes.
        std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // 1-based screen cells.
    uint8_t charAt(int row, int column) const { return platform::CellChar(machine.video.at(row - 1, column - 1)); }
    uint8_t attrAt(int row, int column) const { return platform::CellAttr(machine.video.at(row - 1, column - 1)); }
    void fillScreen(char c, uint8_t attribute) {
        for (auto& cell : machine.video.cells()) cell = platform::MakeCell(static_cast<uint8_t>(c), attribute);
    }

    // Members are built in this order, and each of the next three needs the ones before it.
    platform::FakeClock clock;
    platform::HeadlessBackend backend;
    platform::MachineScope scope;
    platform::Machine& machine;
};

}  // namespace forms::testing
