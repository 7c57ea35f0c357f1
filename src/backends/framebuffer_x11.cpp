// The window library over Xlib. The picture lives in an XImage (in shared
// memory with MIT-SHM when the server offers it); an 8-bit picture lives in a
// buffer of its own and is converted through the palette into the image at
// each flip. Keys are tracked from the window's events, so their state is the
// window's: everything held is let go when the window loses the focus.
#include "backends/framebuffer_x11.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

std::string FB_JOYSTICK_DEVICE_PREFIX = "/dev/input/js";

namespace {

// Guards S. It is recursive because fb_lock keeps it held until fb_unlock, and the thread that
// draws may call the other functions in between.
std::recursive_mutex fb_mutex;
using Lock = std::lock_guard<std::recursive_mutex>;

// One device, closed while fd is -1. The axes hold no values until open_joystick sets them.
struct Joystick {
    int fd = -1;
    uint32_t buttons = 0;
    float axes[8];
    bool present[8] = {};
};

// Everything the library knows, in one place. win is nonzero only while dpy is open, and image
// exists only while win does; put_picture and free_image rely on that order.
struct State {
    Display* dpy = nullptr;
    Window win = 0;
    Atom wm_protocols = 0, wm_delete = 0, net_wm_state = 0, net_wm_fullscreen = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool use_shm = false;
    int width = 0, height = 0, depth = 32;  // the picture
    // The window's size and where the picture's top left corner lies in it. The offsets are 0 in a
    // window and centre the picture in fullscreen.
    int win_w = 0, win_h = 0, off_x = 0, off_y = 0;
    bool fullscreen = false;
    std::vector<uint8_t> pixels8;
    uint32_t palette[256] = {};
    std::string title, error;
    Cursor blank_cursor = 0;
    bool cursor_shown = true, clipped = false;
    // Keys: which keycodes are down and the scancode each went down as.
    bool keycode_down[256] = {};
    int keycode_scan[256] = {};
    int keycode_ascii[256] = {};  // what the press typed, which its release reports
    // How many held keys share a scancode. Return and the keypad's Enter are both 28: with both
    // held the count is 2, and letting go of one leaves 28 down.
    int scan_count[128] = {};
    std::deque<FbEvent> events;
    std::deque<int32_t> keybuffer;
    // A running total of wheel steps, up counting positive; readers take the difference
    // themselves.
    int wheel = 0;
    Joystick joys[16];
} S;

int (*previous_error_handler)(Display*, XErrorEvent*) = nullptr;
int x_errors = 0;
// Xlib's own handler ends the program on an error. This one counts it instead, which is how
// make_shm_image learns that the server refused the attachment.
int record_x_error(Display*, XErrorEvent*) {
    x_errors++;
    return 0;
}

// ---- Keys

struct KeyScan {
    KeySym sym;
    int scancode;
};
// Several keysyms may lead to one scancode. The codes must stay below 128, the size of scan_count.
const KeyScan key_table[] = {
    {XK_Escape, 1}, {XK_1, 2}, {XK_2, 3}, {XK_3, 4}, {XK_4, 5}, {XK_5, 6}, {XK_6, 7}, {XK_7, 8},
    {XK_8, 9}, {XK_9, 10}, {XK_0, 11}, {XK_minus, 12}, {XK_equal, 13}, {XK_BackSpace, 14},
    {XK_Tab, 15}, {XK_ISO_Left_Tab, 15}, {XK_q, 16}, {XK_w, 17}, {XK_e, 18}, {XK_r, 19},
    {XK_t, 20}, {XK_y, 21}, {XK_u, 22}, {XK_i, 23}, {XK_o, 24}, {XK_p, 25},
    {XK_bracketleft, 26}, {XK_bracketright, 27}, {XK_Return, 28}, {XK_KP_Enter, 28},
    {XK_Control_L, 29}, {XK_Control_R, 29}, {XK_a, 30}, {XK_s, 31}, {XK_d, 32}, {XK_f, 33},
    {XK_g, 34}, {XK_h, 35}, {XK_j, 36}, {XK_k, 37}, {XK_l, 38}, {XK_semicolon, 39},
    {XK_apostrophe, 40}, {XK_grave, 41}, {XK_Shift_L, 42}, {XK_backslash, 43}, {XK_z, 44},
    {XK_x, 45}, {XK_c, 46}, {XK_v, 47}, {XK_b, 48}, {XK_n, 49}, {XK_m, 50}, {XK_comma, 51},
    {XK_period, 52}, {XK_slash, 53}, {XK_KP_Divide, 53}, {XK_Shift_R, 54},
    {XK_KP_Multiply, 55}, {XK_Print, 55}, {XK_Alt_L, 56}, {XK_Alt_R, 56},
    {XK_ISO_Level3_Shift, 56}, {XK_Mode_switch, 56}, {XK_space, 57}, {XK_Caps_Lock, 58},
    {XK_F1, 59}, {XK_F2, 60}, {XK_F3, 61}, {XK_F4, 62}, {XK_F5, 63}, {XK_F6, 64}, {XK_F7, 65},
    {XK_F8, 66}, {XK_F9, 67}, {XK_F10, 68}, {XK_Num_Lock, 69}, {XK_Pause, 69},
    {XK_Scroll_Lock, 70}, {XK_Home, 71}, {XK_KP_Home, 71}, {XK_KP_7, 71}, {XK_Up, 72},
    {XK_KP_Up, 72}, {XK_KP_8, 72}, {XK_Prior, 73}, {XK_KP_Prior, 73}, {XK_KP_9, 73},
    {XK_KP_Subtract, 74}, {XK_Left, 75}, {XK_KP_Left, 75}, {XK_KP_4, 75}, {XK_KP_Begin, 76},
    {XK_KP_5, 76}, {XK_Right, 77}, {XK_KP_Right, 77}, {XK_KP_6, 77}, {XK_KP_Add, 78},
    {XK_End, 79}, {XK_KP_End, 79}, {XK_KP_1, 79}, {XK_Down, 80}, {XK_KP_Down, 80},
    {XK_KP_2, 80}, {XK_Next, 81}, {XK_KP_Next, 81}, {XK_KP_3, 81}, {XK_Insert, 82},
    {XK_KP_Insert, 82}, {XK_KP_0, 82}, {XK_Delete, 83}, {XK_KP_Delete, 83},
    {XK_KP_Decimal, 83}, {XK_F11, 87}, {XK_F12, 88}, {XK_Super_L, 91}, {XK_Super_R, 92},
    {XK_Menu, 93},
};

int scancode_of(XKeyEvent& ev) {
    // The key's first level names the key whatever the modifiers.
    for (int level = 0; level < 2; level++) {
        // The second level serves layouts whose digits need Shift: a key with an ampersand first
        // and 1 second is not found at level 0 and gives scancode 2 at level 1.
        const KeySym sym = XLookupKeysym(&ev, level);
        if (sym == NoSymbol) continue;
        for (const KeyScan& k : key_table)
            if (k.sym == sym) return k.scancode;
    }
    return 0;
}

// The Latin-1 character the key typed; Delete types none here, as on the
// keyboards this numbering comes from.
int ascii_of(XKeyEvent& ev) {
    char buf[8];
    KeySym sym = 0;
    const int n = XLookupString(&ev, buf, sizeof buf, &sym, nullptr);
    // Keys that type nothing, such as the arrows, give a length of 0.
    if (n != 1) return 0;
    const int ch = (unsigned char)buf[0];
    return ch == 127 ? 0 : ch;
}

void push_event(FbEventType type, int scancode, int ascii) {
    // Nobody draining the queue must not make it grow for ever.
    if (S.events.size() >= 1024) S.events.pop_front();
    S.events.push_back(FbEvent{type, scancode, ascii});
}

void push_key(int32_t code) {
    if (S.keybuffer.size() >= 256) S.keybuffer.pop_front();
    S.keybuffer.push_back(code);
}

// A press of a keycode that is already down is an auto-repeat. It reports the scancode of the
// first press and leaves scan_count alone, so that one release is enough to bring the count back.
void key_pressed(XKeyEvent& ev) {
    const unsigned kc = ev.keycode & 255;
    const int ascii = ascii_of(ev);
    if (S.keycode_down[kc]) {
        push_event(FB_EVENT_KEY_REPEAT, S.keycode_scan[kc], ascii);
    } else {
        const int scan = scancode_of(ev);
        S.keycode_down[kc] = true;
        S.keycode_scan[kc] = scan;
        S.keycode_ascii[kc] = ascii;
        // Scancode 0 stands for a key missing from the table; its events are still reported, but
        // it is not counted as held.
        if (scan) S.scan_count[scan]++;
        push_event(FB_EVENT_KEY_PRESS, scan, ascii);
    }
    // Typed characters go in as themselves, other known keys as 255 + 256 x scancode: F1 is 59 and
    // gives 15359. A key with neither adds nothing.
    if (ascii)
        push_key(ascii);
    else if (S.keycode_scan[kc])
        push_key(255 + 256 * S.keycode_scan[kc]);
}

// The release reports what the press typed, so that a key that went down as
// the keypad's digit comes up as it even when NumLock changed in between.
void key_released(unsigned kc) {
    kc &= 255;
    // A release without a press, for instance after release_all_keys let the key go, is dropped,
    // so the counts stay matched.
    if (!S.keycode_down[kc]) return;
    S.keycode_down[kc] = false;
    const int scan = S.keycode_scan[kc];
    if (scan && S.scan_count[scan] > 0) S.scan_count[scan]--;
    push_event(FB_EVENT_KEY_RELEASE, scan, S.keycode_ascii[kc]);
}

// Goes through key_released for each keycode, so that the reader of the events sees a release for
// whatever was held.
void release_all_keys() {
    for (unsigned kc = 0; kc < 256; kc++) key_released(kc);
}

// ---- The window's events

void put_picture() {
    // Called on each Expose too, which can arrive while there is no picture yet. It only queues
    // the request; the callers that need it done follow with XSync.
    if (!S.image) return;
    if (S.use_shm)
        XShmPutImage(S.dpy, S.win, S.gc, S.image, 0, 0, S.off_x, S.off_y, S.width, S.height, False);
    else
        XPutImage(S.dpy, S.win, S.gc, S.image, 0, 0, S.off_x, S.off_y, S.width, S.height);
}

// Handles what the server has sent without waiting for more, turning it into events, key codes,
// wheel steps and repaints. Callers hold the lock.
void pump() {
    if (!S.dpy) return;
    while (XPending(S.dpy) > 0) {
        XEvent ev;
        XNextEvent(S.dpy, &ev);
        // Events of a window destroyed earlier may still be queued and are skipped. MappingNotify
        // belongs to no window and must pass.
        if (ev.xany.window != S.win && ev.type != MappingNotify) continue;
        switch (ev.type) {
            case KeyPress:
                key_pressed(ev.xkey);
                break;
            case KeyRelease: {
                // Without detectable auto-repeat a repeat comes as a release
                // and a press with one time stamp: that is no release.
                if (XEventsQueued(S.dpy, QueuedAfterReading)) {
                    // XPeekEvent leaves the press in the queue, where the loop takes it next and
                    // key_pressed reports it as a repeat, because the key still counts as down.
                    XEvent next;
                    XPeekEvent(S.dpy, &next);
                    if (next.type == KeyPress && next.xkey.keycode == ev.xkey.keycode &&
                        next.xkey.time == ev.xkey.time)
                        break;
                }
                key_released(ev.xkey.keycode);
                break;
            }
            case FocusIn:
                // These details tell of the pointer's position or of a child window, not of this
                // window gaining or losing the keyboard.
                if (ev.xfocus.detail == NotifyPointer || ev.xfocus.detail == NotifyInferior) break;
                push_event(FB_EVENT_WINDOW_GOT_FOCUS, 0, 0);
                break;
            case FocusOut:
                if (ev.xfocus.detail == NotifyPointer || ev.xfocus.detail == NotifyInferior) break;
                // Releases go to whichever window has the focus, so held keys would otherwise stay
                // down. They are queued before the focus event.
                release_all_keys();
                push_event(FB_EVENT_WINDOW_LOST_FOCUS, 0, 0);
                break;
            case ButtonPress:
                // X reports wheel steps as presses of buttons 4 and 5.
                if (ev.xbutton.button == Button4) S.wheel++;
                if (ev.xbutton.button == Button5) S.wheel--;
                break;
            case ClientMessage:
                // The user asked to close the window. That only puts a key code in the buffer; the
                // window stays until fb_close.
                if (ev.xclient.message_type == S.wm_protocols &&
                    (Atom)ev.xclient.data.l[0] == S.wm_delete)
                    push_key(FB_KEY_CLOSE);
                break;
            case Expose:
                // An uncovered area may come as several events; count is 0 in the last one, so the
                // picture is drawn once.
                if (ev.xexpose.count == 0) put_picture();
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&ev.xmapping);
                break;
            default:
                break;
        }
    }
}

// ---- The picture

void free_image() {
    if (!S.image) return;
    if (S.use_shm) {
        XShmDetach(S.dpy, &S.shm);
        // The server must have handled the detach before the memory is unmapped here.
        XSync(S.dpy, False);
        shmdt(S.shm.shmaddr);
        S.image->data = nullptr;
    }
    XDestroyImage(S.image);
    S.image = nullptr;
    S.use_shm = false;
}

bool make_shm_image(Visual* visual) {
    // The extension may be offered and still not work, as on a display reached over a network,
    // where the server cannot see this machine's memory. Each failure cleans up and answers false,
    // and make_image takes an ordinary image.
    if (!XShmQueryExtension(S.dpy)) return false;
    XImage* img = XShmCreateImage(S.dpy, visual, 24, ZPixmap, nullptr, &S.shm, S.width, S.height);
    if (!img) return false;
    const size_t bytes = (size_t)img->bytes_per_line * img->height;
    S.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (S.shm.shmid < 0) {
        XDestroyImage(img);
        return false;
    }
    S.shm.shmaddr = img->data = static_cast<char*>(shmat(S.shm.shmid, nullptr, 0));
    S.shm.readOnly = False;
    // X reports errors late: XShmAttach answers before the server has tried it. XSync waits for
    // the verdict, and a changed count means it was refused.
    const int errors_before = x_errors;
    const bool attached = img->data != reinterpret_cast<char*>(-1) && XShmAttach(S.dpy, &S.shm);
    XSync(S.dpy, False);
    // Marked for removal now: it goes away with the last detach, even after a crash.
    shmctl(S.shm.shmid, IPC_RMID, nullptr);
    if (!attached || x_errors != errors_before) {
        if (img->data != reinterpret_cast<char*>(-1)) shmdt(img->data);
        img->data = nullptr;
        XDestroyImage(img);
        return false;
    }
    S.image = img;
    S.use_shm = true;
    return true;
}

bool make_image() {
    Visual* visual = DefaultVisual(S.dpy, DefaultScreen(S.dpy));
    // The drawing code stores pixels as 0xRRGGBB words, so other depths and channel orders are
    // turned down.
    if (DefaultDepth(S.dpy, DefaultScreen(S.dpy)) != 24 || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        S.error = "the display is not 24-bit true colour";
        return false;
    }
    if (!make_shm_image(visual)) {
        const size_t bytes = (size_t)S.width * S.height * 4;
        char* data = static_cast<char*>(calloc(bytes, 1));
        // On success the image owns data, and XDestroyImage frees it along with the image.
        S.image = data ? XCreateImage(S.dpy, visual, 24, ZPixmap, 0, data, S.width, S.height, 32,
                                      S.width * 4)
                       : nullptr;
        if (!S.image) {
            free(data);
            S.error = "could not make the picture";
            return false;
        }
    }
    // The picture is written as 32-bit words directly into memory, without XPutPixel, so the
    // layout must match exactly. This is known only once the image exists.
    if (S.image->bits_per_pixel != 32 || S.image->byte_order != LSBFirst) {
        free_image();
        S.error = "the display's pixels are not 32-bit little-endian";
        return false;
    }
    memset(S.image->data, 0, (size_t)S.image->bytes_per_line * S.image->height);
    return true;
}

bool open_display() {
    // The connection is made once and kept until fb_close. fb_desktop_mode may open it before
    // there is a window.
    if (S.dpy) return true;
    S.dpy = XOpenDisplay(nullptr);
    if (!S.dpy) {
        S.error = "cannot open the X display";
        return false;
    }
    previous_error_handler = XSetErrorHandler(record_x_error);
    Bool supported = False;
    // With this the server sends repeats as presses without releases between them; pump's look at
    // the next event covers servers that cannot.
    XkbSetDetectableAutoRepeat(S.dpy, True, &supported);
    S.wm_protocols = XInternAtom(S.dpy, "WM_PROTOCOLS", False);
    S.wm_delete = XInternAtom(S.dpy, "WM_DELETE_WINDOW", False);
    S.net_wm_state = XInternAtom(S.dpy, "_NET_WM_STATE", False);
    S.net_wm_fullscreen = XInternAtom(S.dpy, "_NET_WM_STATE_FULLSCREEN", False);
    return true;
}

// Takes down the window and what hangs on it, but keeps the connection, the title and the cursor
// choice for the next window.
void destroy_window() {
    if (!S.win) return;
    free_image();
    if (S.clipped) XUngrabPointer(S.dpy, CurrentTime);
    if (S.blank_cursor) XFreeCursor(S.dpy, S.blank_cursor);
    XFreeGC(S.dpy, S.gc);
    XDestroyWindow(S.dpy, S.win);
    XSync(S.dpy, False);
    S.win = 0;
    S.gc = nullptr;
    S.blank_cursor = 0;
    S.clipped = false;
    // Resets the key state, since this window will get no more releases. The events it queues are
    // thrown away by the next line.
    release_all_keys();
    S.events.clear();
}

void size_hints(int w, int h) {
    XSizeHints* hints = XAllocSizeHints();
    // Equal minimum and maximum sizes ask the window manager not to let the user resize the
    // window, so win_w and win_h stay right.
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = w;
    hints->min_height = hints->max_height = h;
    XSetWMNormalHints(S.dpy, S.win, hints);
    XFree(hints);
}

void apply_cursor() {
    if (!S.win) return;
    if (S.cursor_shown) {
        XUndefineCursor(S.dpy, S.win);
        return;
    }
    // Core X cannot hide a pointer, so an empty 1 x 1 cursor takes its place. It is made at the
    // first need and kept until the window goes.
    if (!S.blank_cursor) {
        static const char none[1] = {0};
        Pixmap pm = XCreateBitmapFromData(S.dpy, S.win, none, 1, 1);
        XColor black{};
        S.blank_cursor = XCreatePixmapCursor(S.dpy, pm, pm, &black, &black, 0, 0);
        XFreePixmap(S.dpy, pm);
    }
    XDefineCursor(S.dpy, S.win, S.blank_cursor);
}

bool create_window() {
    const int screen = DefaultScreen(S.dpy);
    S.win = XCreateSimpleWindow(S.dpy, RootWindow(S.dpy, screen), 0, 0, S.win_w, S.win_h, 0,
                                BlackPixel(S.dpy, screen), BlackPixel(S.dpy, screen));
    if (!S.win) {
        S.error = "cannot make a window";
        return false;
    }
    // Must come before the window is mapped: the wait below ends on MapNotify, which
    // StructureNotifyMask asks for.
    XSelectInput(S.dpy, S.win,
                 KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                     FocusChangeMask | ExposureMask | StructureNotifyMask);
    // Makes the window manager send a message when the user closes the window, which pump turns
    // into FB_KEY_CLOSE.
    XSetWMProtocols(S.dpy, S.win, &S.wm_delete, 1);
    XStoreName(S.dpy, S.win, S.title.c_str());
    size_hints(S.win_w, S.win_h);
    // Set before mapping, because the window manager reads the starting state from this property
    // when the window is mapped.
    if (S.fullscreen)
        XChangeProperty(S.dpy, S.win, S.net_wm_state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&S.net_wm_fullscreen), 1);
    S.gc = XCreateGC(S.dpy, S.win, 0, nullptr);
    XMapRaised(S.dpy, S.win);
    // Wait until it shows, so that the first picture and a pointer grab land.
    XEvent ev;
    XWindowEvent(S.dpy, S.win, StructureNotifyMask, &ev);
    while (ev.type != MapNotify) XWindowEvent(S.dpy, S.win, StructureNotifyMask, &ev);
    // The choice may have been made before this window existed.
    apply_cursor();
    return true;
}

// ---- Joysticks

bool device_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void close_joystick(Joystick& j) {
    if (j.fd >= 0) close(j.fd);
    j = Joystick{};
}

bool open_joystick(Joystick& j, const std::string& path) {
    // Forgets the old handle without closing it, so the caller must come here only with fd at -1.
    j = Joystick{};
    // Without O_NONBLOCK the read loop would wait for the next movement instead of ending with
    // EAGAIN.
    j.fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (j.fd < 0) return false;
    // A real device says how many axes it has; its first events give their positions.
    unsigned char count = 0;
    // When the device does not answer, an axis counts as absent until its first event.
    if (ioctl(j.fd, JSIOCGAXES, &count) == 0)
        for (int a = 0; a < std::min<int>(count, 8); a++) j.present[a] = true;
    for (int a = 0; a < 8; a++) j.axes[a] = j.present[a] ? 0.0f : FB_AXIS_ABSENT;
    return true;
}

// Reads what the device queued; false when it went away.
bool read_joystick(Joystick& j) {
    js_event ev[32];
    for (;;) {
        const ssize_t n = read(j.fd, ev, sizeof ev);
        // An empty queue or an interrupted call leaves the device alive; another error means that
        // it is gone.
        if (n < 0) return errno == EAGAIN || errno == EINTR;
        if (n == 0) return true;
        for (size_t i = 0; i < (size_t)n / sizeof(js_event); i++) {
            // The events that give the starting positions carry JS_EVENT_INIT as an extra bit and
            // are treated like later changes.
            const int type = ev[i].type & ~JS_EVENT_INIT;
            if (type == JS_EVENT_BUTTON && ev[i].number < 32) {
                if (ev[i].value)
                    j.buttons |= 1u << ev[i].number;
                else
                    j.buttons &= ~(1u << ev[i].number);
            } else if (type == JS_EVENT_AXIS && ev[i].number < 8) {
                j.present[ev[i].number] = true;
                // The raw range is -32768 to 32767, so the lowest value would come out slightly
                // below -1.
                j.axes[ev[i].number] = std::max(-1.0f, ev[i].value / 32767.0f);
            }
        }
        // Fewer than 32 events means that the queue was emptied.
        if ((size_t)n < sizeof ev) return true;
    }
}

}  // namespace

// ---- Screen modes -----------------------------------------------------------------------

bool fb_desktop_mode(int& width, int& height, int& depth, int& refresh_rate) {
    Lock lock(fb_mutex);
    if (!open_display()) return false;
    const int screen = DefaultScreen(S.dpy);
    width = DisplayWidth(S.dpy, screen);
    height = DisplayHeight(S.dpy, screen);
    depth = DefaultDepth(S.dpy, screen);
    refresh_rate = 0;  // X does not say without another extension
    return true;
}

std::string fb_driver_name() {
    Lock lock(fb_mutex);
    return S.use_shm ? "X11 MIT-SHM" : "X11";
}

bool fb_screenres(int width, int height, int depth, bool fullscreen) {
    Lock lock(fb_mutex);
    S.error.clear();
    if (width < 1 || height < 1 || width > 16384 || height > 16384 || (depth != 8 && depth != 32)) {
        S.error = "unsupported mode " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                  std::to_string(depth);
        return false;
    }
    if (!open_display()) return false;
    const int screen = DefaultScreen(S.dpy);
    const int desk_w = DisplayWidth(S.dpy, screen), desk_h = DisplayHeight(S.dpy, screen);
    // Fullscreen is set only when a window is made, so a change of it needs a new window. A mere
    // change of size keeps the old one.
    if (S.win && fullscreen != S.fullscreen) destroy_window();
    // The old image must go before width and height change, because put_picture uses them with
    // whatever image is there.
    free_image();
    S.width = width;
    S.height = height;
    S.depth = depth;
    S.fullscreen = fullscreen;
    // Never smaller than the picture, so the offsets below cannot be negative. A 320 x 200 picture
    // on a 1920 x 1080 desktop starts at 800, 440.
    S.win_w = fullscreen ? std::max(desk_w, width) : width;
    S.win_h = fullscreen ? std::max(desk_h, height) : height;
    S.off_x = (S.win_w - width) / 2;
    S.off_y = (S.win_h - height) / 2;
    S.pixels8.assign(depth == 8 ? (size_t)width * height : 0, 0);
    if (S.win) {
        // The limits move first, as the old ones would forbid the new size.
        size_hints(S.win_w, S.win_h);
        XResizeWindow(S.dpy, S.win, S.win_w, S.win_h);
        XClearWindow(S.dpy, S.win);
    } else if (!create_window()) {
        return false;
    }
    if (!make_image()) {
        destroy_window();
        return false;
    }
    XSync(S.dpy, False);
    return true;
}

// Does nothing without a connection, so it may be called twice. Unread key codes and the wheel
// total are dropped here, not in destroy_window, and so survive a change of mode.
void fb_close() {
    Lock lock(fb_mutex);
    if (!S.dpy) return;
    destroy_window();
    XSetErrorHandler(previous_error_handler);
    XCloseDisplay(S.dpy);
    S.dpy = nullptr;
    S.keybuffer.clear();
    S.wheel = 0;
}

bool fb_has_window() {
    Lock lock(fb_mutex);
    return S.win != 0;
}

// The text of the last failure; the next fb_screenres clears it.
std::string fb_error() {
    Lock lock(fb_mutex);
    return S.error;
}

// ---- The picture --------------------------------------------------------------------------

namespace {

// An 8-bit picture through the palette into the image.
void convert_8bit() {
    // The source rows follow each other without padding, while the image's rows are bytes_per_line
    // apart. Callers check first that there is an image.
    const uint8_t* src = S.pixels8.data();
    for (int y = 0; y < S.height; y++) {
        auto* dst = reinterpret_cast<uint32_t*>(S.image->data + (size_t)y * S.image->bytes_per_line);
        for (int x = 0; x < S.width; x++) dst[x] = S.palette[*src++];
    }
}

}  // namespace

void fb_set_palette(const uint8_t rgb[256][3]) {
    Lock lock(fb_mutex);
    uint32_t palette[256];
    for (int i = 0; i < 256; i++)
        palette[i] = 0xFF000000u | (uint32_t)rgb[i][0] << 16 | (uint32_t)rgb[i][1] << 8 | rgb[i][2];
    // An unchanged palette costs no redraw. The first call always gets past this, since the stored
    // entries start as 0 and new ones have the top byte set.
    if (!memcmp(palette, S.palette, sizeof palette)) return;
    memcpy(S.palette, palette, sizeof palette);
    // As on a screen with a palette, the picture shown changes at once.
    if (S.depth == 8 && S.image) {
        convert_8bit();
        put_picture();
        XSync(S.dpy, False);
    }
}

// On success the mutex stays locked until fb_unlock, which must come from the same thread. A null
// answer has already unlocked it and must not be followed by fb_unlock. The pointer holds only
// until the mode changes or the window closes.
void* fb_lock(int& pitch_bytes) {
    fb_mutex.lock();
    if (!S.image) {
        fb_mutex.unlock();
        pitch_bytes = 0;
        return nullptr;
    }
    if (S.depth == 8) {
        pitch_bytes = S.width;
        return S.pixels8.data();
    }
    pitch_bytes = S.image->bytes_per_line;
    return S.image->data;
}

void fb_unlock() { fb_mutex.unlock(); }

void fb_flip() {
    Lock lock(fb_mutex);
    if (!S.image) return;
    if (S.depth == 8) convert_8bit();
    put_picture();
    // A shared picture must not change before the server has read it.
    XSync(S.dpy, False);
}

void fb_set_title(const std::string& title) {
    Lock lock(fb_mutex);
    // Kept even without a window; create_window puts it on the next one.
    S.title = title;
    if (S.win) {
        XStoreName(S.dpy, S.win, title.c_str());
        XFlush(S.dpy);
    }
}

void* fb_window_handle() {
    Lock lock(fb_mutex);
    // The X window number dressed as a pointer; it must not be dereferenced.
    return S.win ? reinterpret_cast<void*>(S.win) : nullptr;
}

// ---- Keys and mouse ------------------------------------------------------------------------

bool fb_next_event(FbEvent& event) {
    Lock lock(fb_mutex);
    // The server is asked only when the queue is empty, so a caller can drain it in a loop.
    if (S.events.empty()) pump();
    if (S.events.empty()) return false;
    event = S.events.front();
    S.events.pop_front();
    return true;
}

// Does not fetch events: the answer is as fresh as the last fb_next_event that found the queue
// empty, fb_getkey or fb_get_mouse.
bool fb_key_down(int scancode) {
    Lock lock(fb_mutex);
    return scancode > 0 && scancode < 128 && S.scan_count[scancode] > 0;
}

int32_t fb_getkey() {
    Lock lock(fb_mutex);
    pump();
    if (S.keybuffer.empty()) return 0;
    const int32_t code = S.keybuffer.front();
    S.keybuffer.pop_front();
    return code;
}

bool fb_get_mouse(int& x, int& y, int& wheel, int& buttons) {
    Lock lock(fb_mutex);
    if (!S.win) return false;
    pump();
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    if (!XQueryPointer(S.dpy, S.win, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    // Outside the window the answer is false and the outputs stay untouched.
    if (wx < 0 || wy < 0 || wx >= S.win_w || wy >= S.win_h) return false;
    // Relative to the picture, so on a fullscreen border the result lies outside it: with an
    // offset of 800, window position 790 gives -10.
    x = wx - S.off_x;
    y = wy - S.off_y;
    wheel = S.wheel;
    // X numbers the middle button 2 and the right one 3; here right is bit 1 and middle is bit 2.
    buttons = ((mask & Button1Mask) ? 1 : 0) | ((mask & Button3Mask) ? 2 : 0) |
              ((mask & Button2Mask) ? 4 : 0);
    return true;
}

void fb_set_mouse(int x, int y) {
    Lock lock(fb_mutex);
    if (!S.win) return;
    XWarpPointer(S.dpy, None, S.win, 0, 0, 0, 0, x + S.off_x, y + S.off_y);
    XSync(S.dpy, False);
}

void fb_clip_mouse(bool on) {
    Lock lock(fb_mutex);
    if (!S.win || on == S.clipped) return;
    if (on) {
        // The grab can be refused, for instance while another program holds the pointer. clipped
        // then stays false, and the next call tries again.
        S.clipped = XGrabPointer(S.dpy, S.win, True, ButtonPressMask | ButtonReleaseMask,
                                 GrabModeAsync, GrabModeAsync, S.win, None,
                                 CurrentTime) == GrabSuccess;
    } else {
        XUngrabPointer(S.dpy, CurrentTime);
        S.clipped = false;
    }
    XFlush(S.dpy);
}

void fb_show_cursor(bool shown) {
    Lock lock(fb_mutex);
    // Remembered without a window as well, for create_window to apply.
    S.cursor_shown = shown;
    apply_cursor();
    if (S.dpy) XFlush(S.dpy);
}

// ---- Joysticks ----------------------------------------------------------------------------

bool fb_get_joystick(int n, uint32_t& buttons, float axes[8]) {
    // Opens the device at the first call that finds its node, so a joystick plugged in later, or
    // again, is picked up without a restart. On false the outputs are left as they were.
    Lock lock(fb_mutex);
    if (n < 0 || n >= 16) return false;
    Joystick& j = S.joys[n];
    const std::string path = FB_JOYSTICK_DEVICE_PREFIX + std::to_string(n);
    // An unplugged device's node goes away; its open handle may only say so later.
    if (!device_exists(path)) {
        close_joystick(j);
        return false;
    }
    if (j.fd < 0 && !open_joystick(j, path)) return false;
    if (!read_joystick(j)) {
        close_joystick(j);
        return false;
    }
    buttons = j.buttons;
    for (int a = 0; a < 8; a++) axes[a] = j.present[a] ? j.axes[a] : FB_AXIS_ABSENT;
    return true;
}
