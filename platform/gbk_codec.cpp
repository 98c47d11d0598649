/*
 * Converts between UTF-8 and GBK through iconv, with one converter per direction per thread,
 * because an iconv descriptor carries conversion state. Pure ASCII input is returned as it is,
 * since its bytes are the same in both encodings. Bytes iconv rejects become '?' and conversion
 * resumes after them, so bad input never makes a conversion throw.
 */
#include "platform/gbk_codec.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // fromUtf8: an unconvertible character is skipped whole, continuation bytes included.
    std::string convert(std::string_view in, bool fromUtf8, int* replaced = nullptr)
    {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 8);
        // Resets the descriptor's shift state so that leftovers from a previous call cannot affect
        // this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, size_t(dst - buffer));
            if (r == size_t(-1)) {
                // E2BIG only means the 1024-byte buffer filled; its output is already appended, so
                // the loop converts on.
                if (errno == E2BIG)
                    continue;
                // Invalid or incomplete sequence: replace one unit and go on.
                out += '?';
                if (replaced)
                    ++*replaced;
                ++src;
                --srcLeft;
                // From UTF-8, bytes of the form 10xxxxxx after the rejected lead byte belong to
                // the same character and are skipped, giving one '?' per character.
                while (fromUtf8 && srcLeft > 0 &&
                       (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
                    ++src;
                    --srcLeft;
                }
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

bool isAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

Converter& toGbk()
{
    thread_local Converter converter("GBK", "UTF-8");
    return converter;
}

} // namespace

std::string gbkToUtf8(std::string_view gbk)
{
    if (isAscii(gbk))
        return std::string(gbk);
    // Decoding reads GB18030, which also accepts every GBK byte string.
    thread_local Converter converter("UTF-8", "GB18030");
    return converter.convert(gbk, false);
}

std::string utf8ToGbk(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    return toGbk().convert(utf8, true);
}

std::string utf8ToGbk(std::string_view utf8, int& replaced)
{
    replaced = 0;
    if (isAscii(utf8))
        return std::string(utf8);
    return toGbk().convert(utf8, true, &replaced);
}

} // namespace platform
