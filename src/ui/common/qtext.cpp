/*
 * Converts between QString and the engine's GBK bytes by way of UTF-8, passing explicit lengths so
 * no conversion stops at an embedded zero byte.
 */
#include "ui/common/qtext.h"

#include "text/gbk.h"

namespace ql::ui {

QString fromGbk(std::string_view gbk)
{
    const std::string utf8 = engine::text::gbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toGbk(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return engine::text::gbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

} // namespace ql::ui
