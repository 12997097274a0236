#pragma once
// A headless machine in a scratch data directory that holds a copy of the built form library.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "forms/formlib.h"
#include "formmodel/form.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "tests/support/datadir.h"

namespace installation::testing {

inline const std::filesystem::path kLibraryDir = VERDIMO_LIBRARY_DIR;

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

class BuiltLibraryTest : public support::DataDirTest {
protected:
    BuiltLibraryTest() : backend(clock), scope(backend, clock), machine(scope.get()) {}

    void SetUp() override {
        DataDirTest::SetUp();
        for (const char* file : {"TALY15.QSL", "TALY15.QFL"})
            ASSERT_TRUE(std::filesystem::exists(kLibraryDir / file)) << (kLibraryDir / file);
        std::filesystem::copy(kLibraryDir / "TALY15.QSL", dir_);
        std::filesystem::copy(kLibraryDir / "TALY15.QFL", dir_);
    }
    void TearDown() override {
        platform::files().closeAll();
        DataDirTest::TearDown();
    }

    // The form's tables as a screen gets them from LoadForm; fails the test when it is missing.
    void Load(const std::string& name, forms::FieldDefTable& defs, forms::FieldTextTable& texts) {
        int error = 0;
        forms::LoadFormTables("TALY15.QSL", name, defs, texts, error);
        ASSERT_EQ(error, 0) << name << " is not in the field library";
    }

    // The declaration order is the construction order: the backend takes the clock, and the scope
    // takes both.
    platform::FakeClock clock;
    platform::HeadlessBackend backend;
    platform::MachineScope scope;
    platform::Machine& machine;
};

}  // namespace installation::testing
