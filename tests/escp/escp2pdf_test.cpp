// escp2pdf, the program: a printer file by hand, and the printer's jobs one after another.
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pdfbytes.h"
#include "tests/support/scratch.h"

extern char** environ;

namespace escp {
namespace {

struct Ran {
    int status = -1;
    std::string out, err;
};

// The program with the arguments, its standard input read from the file, in the current
// directory.
Ran Escp2pdf(const std::vector<std::string>& arguments, const std::string& input = "/dev/null") {
    std::vector<std::string> words{ESCP2PDF_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "run.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "run.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Ran run;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 && waitpid(pid, &run.status, 0) == pid)
        run.status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    run.out = support::ReadFile("run.out");
    run.err = support::ReadFile("run.err");
    return run;
}

class Escp2pdfTest : public ::testing::Test {
protected:
    support::DataDirectory dir_{"escp2pdf"};
};

const std::string kInvoice = "\x1b" "C\x40\r\n\x1b" "E\x1b" "G Verdimo Tax Service\x1b" "F\x1b" "H\r\n" +
                             std::string(80, '\xc4') + "\r\n\r\n\f\r\n\x1b\r\nsecond copy \x9c" "5\r\n\f";

// A printer file by hand: the same document as the renderer makes here, on standard output or
// in a file of its own that only its owner may read.
TEST_F(Escp2pdfTest, AFileByHandIsTheDocumentTheRendererMakes) {
    support::WriteFile("PRINTER.PRN", kInvoice);
    const Ran piped = Escp2pdf({}, "PRINTER.PRN");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(support::WithoutCreationDate(piped.out), support::RenderedHere(kInvoice));
    const Ran named = Escp2pdf({"-o", "old invoices.pdf", "PRINTER.PRN"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, "");
    EXPECT_EQ(support::WithoutCreationDate(support::ReadFile("old invoices.pdf")), support::RenderedHere(kInvoice));
    struct stat st {};
    ASSERT_EQ(::stat("old invoices.pdf", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// What it refuses says why, on standard error, and writes nothing.
TEST_F(Escp2pdfTest, RefusalsSayWhyAndWriteNothing) {
    support::WriteFile("EMPTY.PRN", "\x1b@\r");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"-o", "x.pdf", "NONE.PRN"}, 1, "escp2pdf: NONE.PRN: No such file or directory\n"},
        {{"-o", "x.pdf", "EMPTY.PRN"}, 1, "escp2pdf: EMPTY.PRN prints no page; no PDF was made\n"},
        {{"-o", "x.pdf", "EMPTY.PRN", "NONE.PRN"}, 2, "escp2pdf: unexpected argument \"NONE.PRN\"\n"},
        {{"-o"}, 2, "escp2pdf: -o needs the name of the PDF file\n"},
    };
    for (const Case& c : cases) {
        const Ran run = Escp2pdf(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.says;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.says);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists("x.pdf")) << c.says;
    }
    // Nor does it write a document onto a terminal.
    int master = -1, terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(terminal, 1);
        dup2(::open("/dev/null", O_WRONLY), 2);
        execl(ESCP2PDF_PATH, ESCP2PDF_PATH, "EMPTY.PRN", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    ::close(master);
    ::close(terminal);
}

// The printer's jobs: each a length and its bytes, each answered with the length of its
// document and the document; 0 for a job that printed no page. Input that ends within a job is
// a failure.
TEST_F(Escp2pdfTest, ThePrintersJobsEachAnsweredWithItsDocument) {
    const std::string jobs[] = {kInvoice, "", "\x1b" "E\x1b" "F\r\n", "just one line"};
    std::string input;
    for (const std::string& job : jobs) input += std::to_string(job.size()) + "\n" + job;
    support::WriteFile("jobs", input);
    const Ran run = Escp2pdf({"--jobs"}, "jobs");
    EXPECT_EQ(run.status, 0) << run.err;
    size_t at = 0;
    for (const std::string& job : jobs) {
        const size_t end = run.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const size_t length = std::stoul(run.out.substr(at, end - at));
        EXPECT_EQ(support::WithoutCreationDate(run.out.substr(end + 1, length)), support::RenderedHere(job));
        at = end + 1 + length;
    }
    EXPECT_EQ(at, run.out.size());

    for (const char* broken : {"20\nshort", "twelve\n", "5"}) {
        support::WriteFile("jobs", broken);
        EXPECT_EQ(Escp2pdf({"--jobs"}, "jobs").status, 1) << broken;
    }
}

}  // namespace
}  // namespace escp
