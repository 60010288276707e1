#include "platform/chat/x11desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
extern "C" {
#include <xdo.h>
}

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace ql::platform {
namespace {

// Xlib has one error handler for all connections of the process, and its default one ends the
// process. Ours counts the errors of our own connections and hands every other connection's
// errors to the handler that was there before (the toolkit's).
std::mutex g_handlerMutex;
std::vector<std::pair<Display *, unsigned long>> g_errorCounts;
XErrorHandler g_previousHandler = nullptr;
bool g_handlerInstalled = false;

int onXError(Display *display, XErrorEvent *event)
{
    {
        std::lock_guard lock(g_handlerMutex);
        for (auto &[d, count] : g_errorCounts) {
            if (d == display) {
                ++count;
                return 0;
            }
        }
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

void watchErrors(Display *display)
{
    std::lock_guard lock(g_handlerMutex);
    if (!g_handlerInstalled) {
        g_previousHandler = XSetErrorHandler(onXError);
        g_handlerInstalled = true;
    }
    g_errorCounts.emplace_back(display, 0);
}

void unwatchErrors(Display *display)
{
    std::lock_guard lock(g_handlerMutex);
    std::erase_if(g_errorCounts, [display](const auto &entry) { return entry.first == display; });
}

unsigned long errorCount(Display *display)
{
    std::lock_guard lock(g_handlerMutex);
    for (const auto &[d, count] : g_errorCounts)
        if (d == display)
            return count;
    return 0;
}

constexpr Window kPointerRoot = 1;

struct Property {
    Atom type = 0;
    int format = 0;
    std::string bytes; // format 8
    std::vector<unsigned long> values; // format 32, as Xlib hands them out
};

std::string latin1ToUtf8(const std::string &latin1)
{
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

struct X11Desktop::Connection {
    Display *display = nullptr;
    xdo_t *xdo = nullptr;
    Window root = 0;
    Atom windowType = 0;
    Atom atomType = 0;
    Atom stringType = 0;
    Atom utf8StringType = 0;
    Atom wmName = 0;
    Atom netWmName = 0;
    Atom netClientList = 0;
    Atom netSupported = 0;
    Atom netSupportingWmCheck = 0;
    Atom netActiveWindow = 0;

    explicit Connection(Display *d)
        : display(d)
    {
        watchErrors(display);
        root = XDefaultRootWindow(display);
        auto atom = [this](const char *name) { return XInternAtom(display, name, False); };
        windowType = atom("WINDOW");
        atomType = atom("ATOM");
        stringType = atom("STRING");
        utf8StringType = atom("UTF8_STRING");
        wmName = atom("WM_NAME");
        netWmName = atom("_NET_WM_NAME");
        netClientList = atom("_NET_CLIENT_LIST");
        netSupported = atom("_NET_SUPPORTED");
        netSupportingWmCheck = atom("_NET_SUPPORTING_WM_CHECK");
        netActiveWindow = atom("_NET_ACTIVE_WINDOW");
        xdo = xdo_new_with_opened_display(display, nullptr, 0);
        if (xdo)
            xdo->quiet = 1;
    }

    ~Connection()
    {
        if (xdo)
            xdo_free(xdo);
        XCloseDisplay(display);
        unwatchErrors(display);
    }

    // Runs what was sent and says whether it all went through since `errorsBefore`.
    bool syncedWithoutError(unsigned long errorsBefore) const
    {
        XSync(display, False);
        return errorCount(display) == errorsBefore;
    }

    // `type` 0 takes any type. Nothing when the property or the window is missing.
    std::optional<Property> read(Window window, Atom property, Atom type) const
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        // Up to 4 MiB, more than any title or client list.
        if (XGetWindowProperty(
                display, window, property, 0, 1L << 20, False, type, &actualType, &format, &count, &after, &data)
                != Success
            || actualType == 0) {
            if (data)
                XFree(data);
            return std::nullopt;
        }
        Property p;
        p.type = actualType;
        p.format = format;
        if (data && format == 8)
            p.bytes.assign(reinterpret_cast<const char *>(data), count);
        else if (data && format == 32)
            p.values.assign(
                reinterpret_cast<const unsigned long *>(data), reinterpret_cast<const unsigned long *>(data) + count);
        if (data)
            XFree(data);
        if (type != 0 && actualType != type)
            return std::nullopt;
        return p;
    }

    std::vector<unsigned long> values(Window window, Atom property, Atom type) const
    {
        auto p = read(window, property, type);
        return p && p->format == 32 ? p->values : std::vector<unsigned long>();
    }

    // A window manager that runs now: the check window root names names itself. A manager that
    // has gone leaves its properties on root, and a client list that lists nobody.
    bool windowManagerRuns() const
    {
        const auto check = values(root, netSupportingWmCheck, windowType);
        if (check.size() != 1)
            return false;
        const auto self = values(check[0], netSupportingWmCheck, windowType);
        return self.size() == 1 && self[0] == check[0];
    }

    bool windowManagerActivates() const
    {
        if (!windowManagerRuns())
            return false;
        const auto supported = values(root, netSupported, atomType);
        return std::find(supported.begin(), supported.end(), netActiveWindow) != supported.end();
    }

    std::string title(Window window) const
    {
        if (auto net = read(window, netWmName, utf8StringType); net && net->format == 8)
            return net->bytes;
        auto plain = read(window, wmName, 0);
        if (!plain || plain->format != 8)
            return {};
        if (plain->type == utf8StringType)
            return plain->bytes;
        if (plain->type == stringType)
            return latin1ToUtf8(plain->bytes);
        // Compound text: Xlib converts it.
        XTextProperty text {};
        if (!XGetWMName(display, window, &text))
            return {};
        std::string out;
        char **list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(display, &text, &list, &count) == Success && list) {
            for (int i = 0; i < count; ++i)
                out += list[i];
            XFreeStringList(list);
        }
        if (text.value)
            XFree(text.value);
        return out;
    }

    std::string className(Window window) const
    {
        XClassHint hint {};
        if (!XGetClassHint(display, window, &hint))
            return {};
        std::string out = hint.res_class ? hint.res_class : "";
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        return out;
    }

    bool hasOwner(Window window) const
    {
        Window owner = 0;
        return XGetTransientForHint(display, window, &owner) && owner != 0 && owner != root;
    }

    // Root's children from the top of the stack down, as far as they are mapped clients.
    std::vector<Window> stackedClients() const
    {
        Window rootReturn = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
            return {};
        std::vector<Window> out;
        for (unsigned int i = count; i-- > 0;) {
            XWindowAttributes attributes {};
            // Hidden helper windows of toolkits carry classes and titles too; menus and tips
            // are override-redirect, never clients.
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
                && !attributes.override_redirect)
                out.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return out;
    }

    Window parentOf(Window window) const
    {
        Window rootReturn = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        return parent;
    }
};

X11Desktop::X11Desktop() = default;
X11Desktop::~X11Desktop() = default;

bool X11Desktop::available()
{
    if (!m_tried) {
        m_tried = true;
        if (Display *display = XOpenDisplay(nullptr))
            m_connection = std::make_unique<Connection>(display);
    }
    return m_connection && m_connection->xdo;
}

std::vector<engine::chat::TopLevelWindow> X11Desktop::topLevelWindows()
{
    if (!available())
        return {};
    const Connection &c = *m_connection;
    std::vector<Window> clients;
    if (c.windowManagerRuns()) {
        const auto listed = c.values(c.root, c.netClientList, c.windowType);
        clients.assign(listed.begin(), listed.end());
    } else {
        clients = c.stackedClients();
    }
    std::vector<engine::chat::TopLevelWindow> out;
    out.reserve(clients.size());
    for (Window w : clients)
        out.push_back({w, c.title(w), c.className(w), c.hasOwner(w)});
    // Errors of windows that closed while we looked are counted and dropped with them.
    XSync(c.display, False);
    return out;
}

bool X11Desktop::activate(std::uint64_t window)
{
    if (!available() || window == 0)
        return false;
    const Connection &c = *m_connection;
    const bool viaManager = c.windowManagerActivates();
    XSync(c.display, False);
    const unsigned long before = errorCount(c.display);
    const Window w = static_cast<Window>(window);
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(c.display, w, &attributes) || !c.syncedWithoutError(before))
        return false;
    if (viaManager) {
        // Asked as a pager asks (source 2), which focus-stealing prevention lets through.
        // Not libxdo's activation: it reads the attributes of a window that may be gone
        // without looking whether that failed, and crashes on a closed window.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.send_event = True;
        event.xclient.display = c.display;
        event.xclient.window = w;
        event.xclient.message_type = c.netActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(c.display, c.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        return c.syncedWithoutError(before);
    }
    const int failed = xdo_raise_window(c.xdo, w) | xdo_focus_window(c.xdo, w);
    return c.syncedWithoutError(before) && failed == 0;
}

bool X11Desktop::hasFocus(std::uint64_t window)
{
    if (!available() || window == 0)
        return false;
    const Connection &c = *m_connection;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(c.display, &focus, &revert);
    // At most as deep as any real window tree.
    for (int depth = 0; depth < 64 && focus != 0 && focus != kPointerRoot && focus != c.root; ++depth) {
        if (focus == window)
            return true;
        focus = c.parentOf(focus);
    }
    return false;
}

std::uint64_t X11Desktop::focusedWindow()
{
    if (!available())
        return 0;
    const Connection &c = *m_connection;
    if (c.windowManagerActivates()) {
        const auto active = c.values(c.root, c.netActiveWindow, c.windowType);
        return active.size() == 1 ? active[0] : 0;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(c.display, &focus, &revert);
    return focus == kPointerRoot || focus == c.root ? 0 : focus;
}

bool X11Desktop::giveFocusTo(std::uint64_t window)
{
    if (!available() || window == 0)
        return false;
    const Connection &c = *m_connection;
    if (c.windowManagerActivates())
        return activate(window);
    XSync(c.display, False);
    const unsigned long before = errorCount(c.display);
    const Window w = static_cast<Window>(window);
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(c.display, w, &attributes) || !c.syncedWithoutError(before)
        || attributes.map_state != IsViewable)
        return false;
    XSetInputFocus(c.display, w, RevertToParent, CurrentTime);
    return c.syncedWithoutError(before);
}

bool X11Desktop::pressKeys(const char *sequence)
{
    return sendKeys(sequence, true);
}

bool X11Desktop::releaseKeys(const char *sequence)
{
    return sendKeys(sequence, false);
}

bool X11Desktop::sendKeys(const char *sequence, bool down)
{
    if (!available())
        return false;
    const auto send = down ? xdo_send_keysequence_window_down : xdo_send_keysequence_window_up;
    const bool sent = send(m_connection->xdo, CURRENTWINDOW, sequence, 0) == 0;
    XFlush(m_connection->display);
    return sent;
}

} // namespace ql::platform
