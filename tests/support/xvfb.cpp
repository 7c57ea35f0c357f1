#include "support/xvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "support/child_process.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qeltest {

namespace {

// Skips white space and "#" comments between the fields of a PPM header.
bool ppm_number(std::istream& in, int& out) {
    while (in) {
        const int c = in.peek();
        if (c == '#') {
            std::string skip;
            std::getline(in, skip);
        } else if (isspace(c)) {
            in.get();
        } else {
            break;
        }
    }
    return static_cast<bool>(in >> out);
}

// A window can vanish between two requests (SDL replaces its first window
// while the program starts up): the request then fails with BadWindow, which
// Xlib's default handler answers with exit() of the test. These requests only
// look or ask, so such an error just means that the window is gone.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// One short connection to the server, its errors ignored while it is open.
class Connection {
  public:
    explicit Connection(const std::string& display)
        : old_handler_(XSetErrorHandler(ignore_x_error)), dpy_(XOpenDisplay(display.c_str())) {}
    ~Connection() {
        if (dpy_) {
            XSync(dpy_, False);  // every error of ours arrives while ours is the handler
            XCloseDisplay(dpy_);
        }
        XSetErrorHandler(old_handler_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* get() const { return dpy_; }

  private:
    XErrorHandler old_handler_;
    Display* dpy_;
};

}  // namespace

Xvfb::Xvfb(int width, int height) {
    if (on_path("Xvfb").empty()) {
        why_ = "Xvfb is not installed";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        why_ = "no pipe";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-br",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        why_ = "fork failed";
        return;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&pfd, 1, 10000) > 0) {
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, n);
    }
    close(fds[0]);
    while (!number.empty() && isspace((unsigned char)number.back())) number.pop_back();
    if (number.empty()) {
        why_ = "Xvfb did not report a display";
        return;
    }
    display_ = ":" + number;
}

Xvfb::~Xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

bool Xvfb::screenshot(RgbImage& out, const std::string& scratch_dir) const {
    const std::string import = on_path("import");
    if (import.empty()) return false;
    const std::string file = scratch_dir + "/root.ppm";
    const int rc = run_program({import, "-display", display_, "-window", "root",
                                "-depth", "8", "ppm:" + file},
                               scratch_dir);
    if (rc != 0) return false;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic) || magic != "P6" || !ppm_number(in, out.w) || !ppm_number(in, out.h) ||
        !ppm_number(in, maxval) || maxval != 255)
        return false;
    in.get();
    out.rgb.resize((size_t)out.w * out.h * 3);
    in.read(reinterpret_cast<char*>(out.rgb.data()), (std::streamsize)out.rgb.size());
    return static_cast<bool>(in);
}

unsigned long Xvfb::mapped_window() const {
    Connection connection(display_);
    Display* dpy = connection.get();
    if (!dpy) return 0;
    Window root_ret, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root_ret, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; i++) {
            XWindowAttributes attrs;
            if (XGetWindowAttributes(dpy, children[i], &attrs) && attrs.map_state == IsViewable)
                found = children[i];
        }
        XFree(children);
    }
    return found;
}

std::string Xvfb::window_name(unsigned long window) const {
    Connection connection(display_);
    Display* dpy = connection.get();
    if (!dpy) return "";
    // WM_NAME of whatever text type the client chose (SDL sets UTF8_STRING).
    std::string result;
    XTextProperty prop;
    if (XGetWMName(dpy, window, &prop) && prop.value) {
        result.assign(reinterpret_cast<const char*>(prop.value), prop.nitems);
        XFree(prop.value);
    }
    return result;
}

bool Xvfb::close_window(unsigned long window) const {
    Connection connection(display_);
    Display* dpy = connection.get();
    if (!dpy) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    return XSendEvent(dpy, window, False, NoEventMask, &ev) != 0;
}

bool Xvfb::warp_pointer(int x, int y) const {
    Connection connection(display_);
    Display* dpy = connection.get();
    if (!dpy) return false;
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
    return true;
}

}  // namespace qeltest
