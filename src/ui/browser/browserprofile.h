#pragma once
// The one web profile every browser box shares: a disk cache and persistent cookies under the
// program's home, so the maker's pages keep their state between boxes and runs.

class QString;
class QWebEngineProfile;

namespace ql::ui {

// Where the profile keeps its files. Takes effect when the first browser box makes its view;
// later calls change nothing for the running profile.
void setBrowserStorage(const QString &directory);

// Made on first use, owned by the application (it outlives every view); UI thread only.
QWebEngineProfile *sharedBrowserProfile();

} // namespace ql::ui
