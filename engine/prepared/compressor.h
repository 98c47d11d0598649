#pragma once
// The hook between the prepared-page store and its file through which page data could
// be compressed. The engine's own compressor is switched off and passes nothing on, so
// files are written plain; a build that wants compression installs another one.

#include <string>
#include <string_view>

namespace nq {

class TnqCompressor {
public:
    TnqCompressor() = default;
    TnqCompressor(const TnqCompressor&) = delete;
    TnqCompressor& operator=(const TnqCompressor&) = delete;
    virtual ~TnqCompressor() = default;

    // Written as the file's compression flag; page data go through Compress when set.
    bool Enabled = false;

    // Both append to `destination`; the engine's own compressor appends nothing.
    virtual void Compress(std::string_view source, std::string& destination);
    virtual void Decompress(std::string_view source, std::string& destination);
};

// The engine's one compressor.
TnqCompressor& compressor();
// Installs a compressor the caller keeps alive; nullptr returns to the engine's own.
// Returns the previously installed one (nullptr for the engine's own).
TnqCompressor* installCompressor(TnqCompressor* replacement);

} // namespace nq
