/*
 * Two loops carry integers of size bytes, lowest byte first, and the typed helpers narrow or
 * bit-cast around them, so a float or double keeps its exact bit pattern. Nothing here checks
 * bounds: p must have size bytes, and size may be at most 8.
 */
#pragma once
// Little-endian numbers in byte buffers, whatever the host's byte order.
#include <bit>
#include <cstdint>

namespace forms {

// Runs from the last byte down so that p[0] ends up lowest: bytes 01 80 give 0x80, then 0x8001,
// which GetInt16 returns as -32767.
inline uint64_t GetLittleEndian(const uint8_t* p, int size) {
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

inline void PutLittleEndian(uint8_t* p, int size, uint64_t v) {
    for (int i = 0; i < size; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v & 0xFF);
}

inline int16_t GetInt16(const uint8_t* p) { return static_cast<int16_t>(GetLittleEndian(p, 2)); }
inline int32_t GetInt32(const uint8_t* p) { return static_cast<int32_t>(GetLittleEndian(p, 4)); }
inline float GetSingle(const uint8_t* p) {
    return std::bit_cast<float>(static_cast<uint32_t>(GetLittleEndian(p, 4)));
}
inline double GetDouble(const uint8_t* p) { return std::bit_cast<double>(GetLittleEndian(p, 8)); }

inline void PutInt16(uint8_t* p, int16_t v) { PutLittleEndian(p, 2, static_cast<uint16_t>(v)); }
inline void PutInt32(uint8_t* p, int32_t v) { PutLittleEndian(p, 4, static_cast<uint32_t>(v)); }
inline void PutSingle(uint8_t* p, float v) { PutLittleEndian(p, 4, std::bit_cast<uint32_t>(v)); }
inline void PutDouble(uint8_t* p, double v) { PutLittleEndian(p, 8, std::bit_cast<uint64_t>(v)); }

}  // namespace forms
