#include "ui/common/weblinks.h"

#include <QDesktopServices>
#include <QUrl>

namespace ql::ui {

bool openWebAddress(const QString &address)
{
    const QUrl url(address.trimmed());
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

QString linkMarkup(const QString &address, const QString &caption)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), caption.toHtmlEscaped());
}

} // namespace ql::ui
