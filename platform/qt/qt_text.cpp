#include "platform/qt/qt_text.h"

#include "platform/gbk_codec.h"

#include <QString>

namespace platform {

QString toQString(std::string_view gbk)
{
    std::string utf8 = gbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string fromQString(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    return utf8ToGbk(std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::optional<std::string> fileNameFromQString(const QString& name)
{
    // The engine opens the file under the UTF-8 of its GBK name: only a name that comes
    // back whole names the file chosen.
    std::string gbk = fromQString(name);
    if (toQString(gbk) != name)
        return std::nullopt;
    return gbk;
}

} // namespace platform
