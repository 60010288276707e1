/*
 * Builds on demand the single QWebEngineProfile that browser boxes share, owned by the application
 * object and held through a QPointer. setBrowserStorage only records a directory;
 * sharedBrowserProfile reads it on its first call, so the directory must be set before that call
 * to have any effect. With a directory, the profile is named and keeps storage, an HTTP cache and
 * cookies on disk under it. Without one, it is an off-the-record profile. Either way restrict()
 * turns the listed engine features off on its settings.
 */
#include "ui/browser/browserprofile.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QString>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace ql::ui {
namespace {

// A function-local static, so the string exists before its first use whatever order statics are
// initialised in.
QString &storageDirectory()
{
    static QString directory;
    return directory;
}

// Pages show what our servers send; they never reach the disk and never open windows
// without a click.
void restrict(QWebEngineSettings *settings)
{
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
}

} // namespace

void setBrowserStorage(const QString &directory)
{
    storageDirectory() = directory;
}

QWebEngineProfile *sharedBrowserProfile()
{
    // The QPointer turns null if the profile is deleted, so the next call builds a new one instead
    // of returning a dangling pointer.
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    const QString directory = storageDirectory();
    if (directory.isEmpty()) {
        // No home given (a test of one box): nothing is kept.
        profile = new QWebEngineProfile(QCoreApplication::instance());
    } else {
        profile = new QWebEngineProfile(QStringLiteral("qingluan"), QCoreApplication::instance());
        // Creates the directory and any missing parents before the profile's paths point into it.
        QDir().mkpath(directory);
        profile->setPersistentStoragePath(directory + QStringLiteral("/storage"));
        profile->setCachePath(directory + QStringLiteral("/cache"));
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    }
    // Applied to both kinds of profile, so the same features are off whether or not anything is
    // kept.
    restrict(profile->settings());
    return profile;
}

} // namespace ql::ui
