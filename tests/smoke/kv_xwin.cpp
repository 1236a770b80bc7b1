// A small X client for the smoke tests: it looks at the top-level windows of
// a display the way a person (or a window manager) would, without needing a
// window manager itself.
//
//   kv_xwin wait TITLE SECONDS    waits until a window titled TITLE shows
//   kv_xwin count TITLE           prints how many windows titled TITLE show
//   kv_xwin shown                 prints how many top-level windows show
//   kv_xwin size TITLE            prints the window's width and height
//   kv_xwin close TITLE           asks the window to close (WM_DELETE_WINDOW)
//   kv_xwin grab TITLE FILE.png   writes the window's pixels to a PNG file
//   kv_xwin dpi DPI               sets Xft.dpi for programs started later
//
// Exit code 0 on success, 1 when the window is not there (in time), 2 for
// bad usage or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

Display* gDisplay = nullptr;

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // a window may go while we look

std::string Title(Window w) {
    const Atom netName = XInternAtom(gDisplay, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(gDisplay, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(gDisplay, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && type == utf8) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(gDisplay, w, &name) && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// The viewable children of the root window (without a window manager these
// are the programs' top-level windows), with the given title unless empty.
std::vector<Window> Shown(const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    std::vector<Window> found;
    if (!XQueryTree(gDisplay, DefaultRootWindow(gDisplay), &root, &parent, &children, &n)) return found;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(gDisplay, children[i], &a) || a.map_state != IsViewable) continue;
        if (a.override_redirect) continue;  // pop-ups and tool tips are no windows of their own
        if (title.empty() || Title(children[i]) == title) found.push_back(children[i]);
    }
    if (children != nullptr) XFree(children);
    return found;
}

Window One(const std::string& title) {
    const std::vector<Window> w = Shown(title);
    return w.empty() ? 0 : w.front();
}

int Wait(const std::string& title, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (One(title) != 0) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 1;
}

int Close(const std::string& title) {
    const Window w = One(title);
    if (w == 0) return 1;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(gDisplay, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(gDisplay, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(gDisplay, w, False, NoEventMask, &e);
    XFlush(gDisplay);
    return 0;
}

int Grab(const std::string& title, const char* file) {
    const Window w = One(title);
    XWindowAttributes a;
    if (w == 0 || !XGetWindowAttributes(gDisplay, w, &a)) return 1;
    XImage* img = XGetImage(gDisplay, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (img == nullptr) return 1;
    FILE* out = std::fopen(file, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    int rc = 1;
    if (out != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, a.width, a.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(a.width) * 3);
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                row[x * 3 + 0] = static_cast<png_byte>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
                row[x * 3 + 1] = static_cast<png_byte>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
                row[x * 3 + 2] = static_cast<png_byte>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        rc = 0;
    }
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (out != nullptr) std::fclose(out);
    XDestroyImage(img);
    return rc;
}

// Programs read the desktop's font resolution from the root window's resources.
int Dpi(const char* dpi) {
    const std::string resources = std::string("Xft.dpi:\t") + dpi + "\n";
    XChangeProperty(gDisplay, DefaultRootWindow(gDisplay), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(gDisplay, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    gDisplay = XOpenDisplay(nullptr);
    if (gDisplay == nullptr) {
        std::fprintf(stderr, "kv_xwin: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const std::string cmd = argv[1];
    int rc = 2;
    if (cmd == "wait" && argc == 4) {
        rc = Wait(argv[2], std::atof(argv[3]));
    } else if (cmd == "count" && argc == 3) {
        std::printf("%zu\n", Shown(argv[2]).size());
        rc = 0;
    } else if (cmd == "shown" && argc == 2) {
        std::printf("%zu\n", Shown("").size());
        rc = 0;
    } else if (cmd == "size" && argc == 3) {
        XWindowAttributes a;
        const Window w = One(argv[2]);
        rc = 1;
        if (w != 0 && XGetWindowAttributes(gDisplay, w, &a)) {
            std::printf("%d %d\n", a.width, a.height);
            rc = 0;
        }
    } else if (cmd == "close" && argc == 3) {
        rc = Close(argv[2]);
    } else if (cmd == "grab" && argc == 4) {
        rc = Grab(argv[2], argv[3]);
    } else if (cmd == "dpi" && argc == 3) {
        rc = Dpi(argv[2]);
    }
    XCloseDisplay(gDisplay);
    return rc;
}
