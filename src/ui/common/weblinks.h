#pragma once
// Addresses from the gateway or from other users open only in the system's web browser, and
// only as web pages: a file, a script or a program's own scheme never opens from a link.

#include <QString>

class QUrl;

namespace ql::ui {

// An http or https address with a host: what the web browser may be given and what the
// browser boxes load.
bool isWebAddress(const QUrl &url);
// True when the address was handed to the web browser. When the desktop cannot open it (no web
// browser), a message says so with the address to copy.
bool openWebAddress(const QString &address);
bool openWebAddress(const QUrl &url);
// A link of the program's own making in any scheme (the messenger's), said like a web address
// when nothing opens it.
bool openDesktopLink(const QUrl &url);
// The rich text of a link label: `caption` underlined, the address as its target.
QString linkMarkup(const QString &address, const QString &caption);

} // namespace ql::ui
