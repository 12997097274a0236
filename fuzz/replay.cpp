// A fuzz target without libFuzzer: each file of the directories named is given to it once, so
// that a test replays the seeds. A finding ends the program as it would end the fuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fs::absolute(argv[i]), error))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        if (error) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no seeds\n");
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    // All read first: a target may change its working directory.
    std::vector<std::string> bytes;
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (size_t k = 0; k < inputs.size(); ++k) {
        std::fprintf(stderr, "%s\n", inputs[k].c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes[k].data()), bytes[k].size());
    }
    std::printf("%zu seeds replayed\n", inputs.size());
    return 0;
}
