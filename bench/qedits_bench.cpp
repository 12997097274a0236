// CPU per key of the notes editor on a 60-line text wrapped at margin 60, re-flow and window
// drawing included.
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/runtime.h"
#include "fields/qedits.h"
#include "platform/headless.h"

namespace {

// Replays fixed runs of keys through the notes editor and divides the CPU time by the keys sent. A
// session object keeps the lines, the editor state and the mode between calls, so a key acts on
// what the one before it left. Measure opens a new session on the same text for every round, times
// the key run alone, and takes the number of keys from what the run returns. A session must be
// opened before keys are pressed.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Six paragraphs of ten lines each at margin 60, as a notes field hands them over.
std::string NotesText() {
    const std::vector<std::string> words = {"client", "called", "about", "the", "extension", "for", "partnership",
                                            "return,", "estimated", "payments", "are", "due", "soon."};
    std::string text;
    for (int paragraph = 0; paragraph < 6; ++paragraph) {
        std::string line, para;
        int lines = 0;
        // Starts one word later for each paragraph, so their texts differ. The loop has no end
        // test of its own and stops at the tenth line.
        for (size_t w = static_cast<size_t>(paragraph);; ++w) {
            const std::string& word = words[w % words.size()];
            // The 1 is the blank before the word, counted even on an empty line, so a line stays
            // within 60. A word that does not fit opens the next line, or is dropped after the
            // tenth.
            if (line.size() + 1 + word.size() > 60) {
                para += line + " ";
                line.clear();
                if (++lines == 10) break;
            }
            line += (line.empty() ? "" : " ") + word;
        }
        // Lines were joined by blanks, so the paragraph is one long string; its last blank gives
        // way to the 0x14 that ends it.
        text += para.substr(0, para.size() - 1) + "\x14";
    }
    return text;
}

// One editing session. open resets the lines, state and mode, while press changes only the key and
// passes the rest as it stands.
struct Editor {
    std::vector<std::string> lines;
    fields::EditorState state;
    std::string key;
    int16_t mode = fields::kEditOpen;

    void open(const std::string& text, int line, int col) {
        lines.assign(101, "");
        // The whole text goes into entry 1 as a single string, and the other entries, 0 included,
        // start empty.
        lines[1] = text;
        state = {};
        state.rows = 15;
        state.width = 61;
        state.margin = 60;
        state.tabWidth = 8;
        state.textAttr = 0x1E;
        state.line = static_cast<int16_t>(line);
        state.col = static_cast<int16_t>(col);
        console::Locate(5, 10);
        mode = fields::kEditOpen;
        fields::EditText(lines, key, mode, state);
    }
    void press(const std::string& k) {
        key = k;
        fields::EditText(lines, key, mode, state);
    }
};

template <typename Keys>
void Measure(const char* name, int line, int col, Keys keys) {
    const std::string text = NotesText();
    Editor editor;
    double seconds = 0;
    long count = 0;
    for (int round = 0; round < 200; ++round) {
        // Opening lies outside the timed part, so breaking up and first drawing the text do not
        // weigh on the keys.
        editor.open(text, line, col);
        const double start = CpuSeconds();
        count += keys(editor);
        seconds += CpuSeconds() - start;
    }
    std::printf("%-52s %8.2f us per key (%d lines)\n", name, seconds * 1e6 / static_cast<double>(count),
                editor.state.lastLine);
}

}  // namespace

int main() {
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    backend.idleLimit = 1 << 30;
    platform::MachineScope scope(backend, clock);

    const auto typeWords = [](Editor& editor) {
        const std::string typed = "note added while on the phone ";
        // The phrase has 30 characters, so 150 keys type it five times.
        for (int i = 0; i < 150; ++i) editor.press(std::string(1, typed[static_cast<size_t>(i) % typed.size()]));
        return 150;
    };
    Measure("typing at the start of a 10-line paragraph", 1, 1, typeWords);
    Measure("typing in the middle of the text", 25, 30, typeWords);
    // Six paragraphs of ten lines fill 60, which makes 61 the line after the text.
    Measure("typing after the last line", 61, 1, typeWords);
    Measure("Backspace in the middle of a paragraph", 3, 40, [](Editor& editor) {
        // 35 is less than the 39 columns to the left of column 40, so the run does not use up the
        // line.
        for (int i = 0; i < 35; ++i) editor.press("\b");
        return 35;
    });
    Measure("Down and Up over the whole text", 1, 1, [](Editor& editor) {
        // A zero byte and then the scan code, 80 for Down and 72 for Up. The braces build both
        // characters; a plain literal would end at the zero.
        for (int i = 0; i < 60; ++i) editor.press(std::string{'\0', 80});
        for (int i = 0; i < 60; ++i) editor.press(std::string{'\0', 72});
        return 120;
    });
    return 0;
}
