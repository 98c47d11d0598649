#pragma once
// Metafiles embedded in the oldest prepared-report files, one per page. Their length is
// not stored around them: it is read from the metafile's own header.

#include <string>

namespace nq {

class ByteReader;

// Reads one enhanced metafile, or one Windows metafile with or without its placeable
// header, and returns its bytes. Throws StreamError for anything else or for a metafile
// cut short.
std::string readMetafile(ByteReader& stream);

} // namespace nq
