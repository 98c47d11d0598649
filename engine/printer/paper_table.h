#pragma once
// The papers the virtual printer offers.

#include <array>
#include <cstdint>

namespace nq {

inline constexpr int32_t kCustomPaper = 256;

struct TPaperInfo {
    int32_t code;
    const char* name; // UTF-8 as written; the custom size's name comes from the string table
    int32_t width;    // portrait, tenths of a millimetre
    int32_t height;
};

const std::array<TPaperInfo, 67>& paperTable();

} // namespace nq
