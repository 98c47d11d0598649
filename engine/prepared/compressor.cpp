/*
 * Keeps a pointer to an installed compressor. compressor() returns that one, or else a static
 * default whose methods leave the destination unchanged. installCompressor swaps the pointer and
 * returns the previous one.
 */
#include "engine/prepared/compressor.h"

namespace nq {
namespace {

TnqCompressor* installed = nullptr;

} // namespace

void TnqCompressor::Compress(std::string_view, std::string&) {}

void TnqCompressor::Decompress(std::string_view, std::string&) {}

TnqCompressor& compressor()
{
    static TnqCompressor own;
    return installed ? *installed : own;
}

TnqCompressor* installCompressor(TnqCompressor* replacement)
{
    TnqCompressor* previous = installed;
    installed = replacement;
    return previous;
}

} // namespace nq
