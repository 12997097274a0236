#pragma once
// An entry of the shared lookup lists that the record screens pick clients and codes from.
#include <cstdint>
#include <string>

namespace records {

// 34 bytes in the files: record number, code, name.
struct LookupEntry {
    int32_t recordNumber = 0;
    std::string code = std::string(4, ' ');
    std::string name = std::string(26, ' ');
};

}  // namespace records
