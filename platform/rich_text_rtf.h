#pragma once
// The rich text format (RTF) of rich text objects: reading what word processors and
// templates hold, and writing what reads back the same and opens in word processors.
//
// Reading never fails: unknown control words and destinations are skipped, damaged
// input gives the text that could be read. The text grows with the input only (a
// character costs at least one byte), group nesting is bounded and \bin data skipped.

#include "platform/rich_text.h"

#include <string>
#include <string_view>

namespace platform {

bool looksLikeRtf(std::string_view bytes);
RichDocument readRtf(std::string_view rtf);
std::string writeRtf(const RichDocument& doc);
// What a rich text object loads from a stream or a database field: rich text format
// when the bytes begin with "{\rtf", else plain GBK text.
RichDocument loadRichText(std::string_view bytes);

// The code page the rich text format uses for a font character set (\fcharset).
int codePageOfCharset(int charset);

} // namespace platform
