#pragma once
// Small pieces shared by the object records of templates and built pages.

#include <cstdint>

namespace nq {

// The stored form of a frame width: whole widths up to 10 as they are, anything else in
// thousandths.
int32_t encodeFrameWidth(float width);
float decodeFrameWidth(int32_t code);

// The version of the stream being read (engine-wide while a template or page loads).
int readingVersion();

} // namespace nq
