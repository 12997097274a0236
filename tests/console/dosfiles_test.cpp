/*
 * Exercises the handle-based file calls against real files in a test directory. The calls report
 * failure through one shared error code, so the tests read it right after the call they are
 * checking, before another call can replace it. Handles come from OpenFile, carry a read position
 * that reads and seeks move, and must be closed again. Truth values are -1 for yes and 0 for no.
 */
#include "console/dosfiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/datadir.h"

namespace console {
namespace {

// Each test works in a fresh data directory of its own.
class DosFiles : public support::DataDirTest {
protected:
    // The base class runs first to prepare the directory. The error code is then cleared so that a
    // failure left by an earlier test cannot show up in this one.
    void SetUp() override {
        DataDirTest::SetUp();
        SetFileError(0);
    }
    static void Write(const std::string& name, const std::string& bytes) { WriteFile(name, bytes); }
    // A failed open is recorded but does not stop the test, which then goes on with a handle of
    // -1.
    static int Open(const std::string& name) {
        int handle = -1;
        OpenFile(name, handle);
        EXPECT_EQ(FileErrorCode(), 0) << name;
        return handle;
    }
};

TEST_F(DosFiles, FileExistsMatchesWithoutRegardToCase) {
    Write("client.db", "x");
    std::filesystem::create_directory("SUBDIR");
    EXPECT_EQ(FileExists("CLIENT.DB"), -1);
    EXPECT_EQ(FileErrorOccurred(), 0);
    EXPECT_EQ(FileExists("MISSING.DB"), 0);
    EXPECT_EQ(FileErrorOccurred(), 0);  // a missing file is no error
    EXPECT_EQ(FileExists("SUBDIR"), 0);
    // An empty name and one of 65 characters set error 64. A name of 64 characters is accepted,
    // and since it is merely missing the code returns to 0.
    EXPECT_EQ(FileExists(""), 0);
    EXPECT_EQ(FileErrorCode(), 64);
    EXPECT_EQ(FileExists(std::string(65, 'A')), 0);
    EXPECT_EQ(FileErrorCode(), 64);
    EXPECT_EQ(FileExists(std::string(64, 'A')), 0);
    EXPECT_EQ(FileErrorCode(), 0);
}

TEST_F(DosFiles, OpenAndCloseReportTheirErrors) {
    // Starting from 99 shows that the failed open itself stores -1.
    int handle = 99;
    OpenFile("NONE.DB", handle);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(FileErrorCode(), 53);
    EXPECT_EQ(FileErrorOccurred(), -1);
    Write("A.DB", "abc");
    handle = Open("a.db");
    EXPECT_GT(handle, 4);
    // Handles 0 to 4 are refused with error 52, the same code as for a handle already closed.
    // Opened files therefore get numbers above 4.
    for (int standard = 0; standard <= 4; ++standard) {
        CloseFile(standard);
        EXPECT_EQ(FileErrorCode(), 52);
    }
    CloseFile(handle);
    EXPECT_EQ(FileErrorCode(), 0);
    CloseFile(handle);
    EXPECT_EQ(FileErrorCode(), 52);
}

TEST_F(DosFiles, ReadsOfFixedCounts) {
    Write("DATA.BIN", "0123456789");
    const int handle = Open("DATA.BIN");
    // The string's length is the number of bytes asked for, here 4.
    std::string buffer(4, '.');
    ReadIntoString(handle, buffer);
    EXPECT_EQ(buffer, "0123");
    EXPECT_EQ(FileErrorCode(), 0);
    // Offsets count from 0, so only the bytes 8 and 9 remain for a request of four.
    SeekFile(handle, 8);
    ReadIntoString(handle, buffer);
    EXPECT_EQ(buffer, "8923");  // fewer bytes than asked: the rest is left as it was
    EXPECT_EQ(FileErrorCode(), 62);
    // A request for no bytes also reports 62, even though nothing could be missing.
    std::string empty;
    ReadIntoString(handle, empty);
    EXPECT_EQ(FileErrorCode(), 62);

    SeekFile(handle, 2);
    EXPECT_EQ(OpenFileSize(handle), 10);
    char near[3] = {};
    ReadNear(handle, near, 3);
    EXPECT_EQ(std::string(near, 3), "234");  // the size call left the position alone
    EXPECT_EQ(FileErrorCode(), 0);
    // The position is 5 after the previous read. The count is cut to the three bytes of the array,
    // yet 62 is reported because 1000 were asked for.
    ReadNear(handle, near, 1000);  // never more than the buffer holds
    EXPECT_EQ(std::string(near, 3), "567");
    EXPECT_EQ(FileErrorCode(), 62);
    std::string far(100, '\0');
    SeekFile(handle, 0);
    // Reading exactly up to the end is no error; the next read, which finds nothing, is.
    ReadFar(handle, far, 10);
    EXPECT_EQ(far.substr(0, 10), "0123456789");
    EXPECT_EQ(FileErrorCode(), 0);
    ReadFar(handle, far, 1);
    EXPECT_EQ(FileErrorCode(), 62);
    SeekFile(handle, -1);
    EXPECT_NE(FileErrorCode(), 0);
    CloseFile(handle);
    ReadIntoString(handle, buffer);
    EXPECT_EQ(FileErrorCode(), 52);
    EXPECT_EQ(OpenFileSize(handle), -1);
}

TEST_F(DosFiles, ReadLineSplitsAtCarriageReturns) {
    // The buffer size limits how much of a line one call can take, carriage return included. In
    // the first case "one" ends at offset 3, the line feed at 4 is skipped and the next call
    // starts at 5. A \x1A byte ends the text and is not returned. Code 62 stands both for the end
    // and for a line that does not fit, so only the returned text tells the two apart.
    const struct {
        const char* content;
        size_t buffer;
        std::vector<std::pair<std::string, int>> lines;  // line and error code, in order
    } cases[] = {
        {"one\r\ntwo\r\nthree", 10, {{"one", 0}, {"two", 0}, {"three", 0}, {"", 62}}},
        {"last\x1A", 10, {{"last", 0}, {"", 62}}},
        {"x\r\n\x1A", 10, {{"x", 0}, {"", 0}, {"", 62}}},
        {"a\rbc\r\n", 10, {{"a", 0}, {"c", 0}, {"", 62}}},  // whatever follows the CR is passed over
        {"abcdefgh\r\n", 5, {{"abcde", 62}}},              // the line does not fit
        {"abcd\r\nef", 5, {{"abcd", 0}, {"ef", 0}}},         // the CR is the buffer's last byte
        {"\r\n\r\n", 10, {{"", 0}, {"", 0}, {"", 62}}},
        {"", 10, {{"", 62}}},
    };
    for (const auto& c : cases) {
        Write("LINES.TXT", c.content);
        const int handle = Open("LINES.TXT");
        std::string buffer(c.buffer, ' ');
        for (const auto& [line, error] : c.lines) {
            EXPECT_EQ(ReadLine(handle, buffer), line) << c.content;
            EXPECT_EQ(FileErrorCode(), error) << c.content << " / " << line;
        }
        CloseFile(handle);
    }
    std::string buffer(10, ' ');
    EXPECT_EQ(ReadLine(77, buffer), "");
    EXPECT_EQ(FileErrorCode(), 52);
}

TEST_F(DosFiles, FileSizeAndImageFiles) {
    // The length is given explicitly because the seven header bytes contain nulls. FileSize counts
    // header and payload, 7 + 7 = 14, while LoadImageFile returns the payload alone.
    Write("screen.img", std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7) + "payload");
    EXPECT_EQ(FileSize("SCREEN.IMG"), 14);
    EXPECT_EQ(FileErrorCode(), 0);
    EXPECT_EQ(FileSize("NOSUCH.IMG"), -1);
    EXPECT_EQ(FileErrorCode(), 53);

    std::string image = "old";
    LoadImageFile("SCREEN.IMG", image);
    EXPECT_EQ(image, "payload");
    EXPECT_EQ(FileErrorCode(), 0);

    // A payload of 70000 bytes is cut to 65535 without any error.
    Write("BIG.IMG", std::string(7, 'h') + std::string(70000, 'b'));
    LoadImageFile("BIG.IMG", image);
    EXPECT_EQ(image.size(), 65535u);
    EXPECT_EQ(FileErrorCode(), 0);

    // Three bytes cannot fill the seven-byte header, so the earlier image is replaced by an empty
    // one.
    Write("TINY.IMG", "abc");
    LoadImageFile("TINY.IMG", image);
    EXPECT_EQ(image, "");
    EXPECT_EQ(FileErrorCode(), 62);
    LoadImageFile("NOSUCH.IMG", image);
    EXPECT_EQ(FileErrorCode(), 53);

    // No handle is left open by the loads: all of them can still be had.
    std::vector<int> handles;
    for (int i = 0; i < 15; ++i) {
        int handle = -1;
        OpenFile("SCREEN.IMG", handle);
        if (handle >= 0) handles.push_back(handle);
    }
    EXPECT_EQ(handles.size(), 15u);
    for (int handle : handles) CloseFile(handle);
}

TEST_F(DosFiles, ErrorCodeCanBeSetAndCleared) {
    SetFileError(71);
    EXPECT_EQ(FileErrorOccurred(), -1);
    EXPECT_EQ(FileErrorCode(), 71);
    SetFileError(0);
    EXPECT_EQ(FileErrorOccurred(), 0);
    // Dividing by 100 leaves the major version, so any value from 600 to 699 passes.
    EXPECT_EQ(DosVersion() / 100, 6);
}

}  // namespace
}  // namespace console
