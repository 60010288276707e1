/*
 * Checks addresses before they reach the desktop's opener and hands them over: openWebAddress lets
 * through only addresses that pass isWebAddress, and openDesktopLink tries the desktop, showing a
 * box with the fully encoded address when that fails.
 */
#include "ui/common/weblinks.h"

#include "ui/common/messages.h"

#include <QDesktopServices>
#include <QUrl>

namespace ql::ui {

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool openDesktopLink(const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    Messages::show(nullptr,
        QStringLiteral("本机没有能打开这个地址的程序（例如网页浏览器），请复制下面的地址自行打开：\n\n")
            + url.toString(QUrl::FullyEncoded));
    return false;
}

bool openWebAddress(const QUrl &url)
{
    return isWebAddress(url) && openDesktopLink(url);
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
