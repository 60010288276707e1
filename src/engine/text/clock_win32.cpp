#include "text/datetime.h"

#include <windows.h>

namespace ql::engine::text {

// The system's own time zone setting, as the desktop's clock shows it (the C runtime's
// localtime would follow a TZ variable instead, when one is set).
DateTime localNow()
{
    SYSTEMTIME t {};
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

} // namespace ql::engine::text
