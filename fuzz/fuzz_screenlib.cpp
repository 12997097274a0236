/*
 * Passes the fuzzer's bytes unchanged to fuzz::ScreenLibrary as pointer and length.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ScreenLibrary({reinterpret_cast<const char*>(data), size});
    return 0;
}
