#include "ui/common/weblinks.h"

#include <QDesktopServices>
#include <QUrl>

namespace ql::ui {

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool openWebAddress(const QUrl &url)
{
    return isWebAddress(url) && QDesktopServices::openUrl(url);
}

bool openWebAddress(const QString &address)
{
    return openWebAddress(QUrl(address.trimmed()));
}

QString linkMarkup(const QString &address, const QString &caption)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), caption.toHtmlEscaped());
}

} // namespace ql::ui
