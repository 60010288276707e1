#pragma once
// The X11 desktop as the chat sender needs it: top-level client windows, keyboard focus and
// keystrokes. Xlib and libxdo stay inside the .cpp, so that X11's macros (None, Bool, Status…)
// never meet Qt's headers.
//
// Whether a window manager runs changes everything here: with one, root's children are its
// frames, clients are listed in _NET_CLIENT_LIST and focus is asked of it (_NET_ACTIVE_WINDOW);
// without one, clients are root's children and take focus directly.
//
// A window may vanish between any two calls. Errors of this connection are caught by an X
// error handler and turn into a false result, never into the end of the program.

#include "chat/chatrules.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ql::platform {

class X11Desktop {
public:
    // Connects to $DISPLAY on first use.
    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop &) = delete;
    X11Desktop &operator=(const X11Desktop &) = delete;

    // False when there is no X server to talk to (every call then does nothing).
    bool available();

    // The client windows in the desktop's order: the window manager's client list, else root's
    // viewable children from the top of the stack down (the order another desktop enumerates
    // its windows in, and one that bringing a window forward does not change for it).
    std::vector<engine::chat::TopLevelWindow> topLevelWindows();

    // Brings the window forward and asks for the keyboard focus on it. False when the window
    // is gone or cannot take the focus. The window manager may grant the focus later.
    bool activate(std::uint64_t window);

    // Whether the keyboard focus is on the window or inside it.
    bool hasFocus(std::uint64_t window);

    // The window the keyboard works in now (the window manager's active client, else the focus
    // window itself); 0 when none. giveFocusTo() hands it the focus again later, without the
    // raise activate() does when no window manager runs. False when it is gone.
    std::uint64_t focusedWindow();
    bool giveFocusTo(std::uint64_t window);

    // Presses or releases a key sequence ("ctrl+v", "Return") through XTest: the keys go to
    // the window that has the focus.
    bool pressKeys(const char *sequence);
    bool releaseKeys(const char *sequence);

private:
    bool sendKeys(const char *sequence, bool down);

    struct Connection;
    std::unique_ptr<Connection> m_connection;
    bool m_tried = false;
};

} // namespace ql::platform
