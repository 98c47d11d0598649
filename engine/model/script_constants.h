#pragma once
// The names scripts may use for the values of frames, alignments, band alignments, line
// styles, font styles and picture field kinds. The expression layer loads them into
// its constant list.

#include <cstdint>
#include <span>

namespace nq {

struct TnqScriptConstant {
    const char* Name;
    int32_t Value;
};

std::span<const TnqScriptConstant> objectScriptConstants();
// The 42 colour names, from "clWhite" to "clInfoBk" (the designer lists them in this order).
std::span<const TnqScriptConstant> colourScriptConstants();

} // namespace nq
