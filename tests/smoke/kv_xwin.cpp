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
//   kv_xwin drag TITLE X1 Y1 X2 Y2  drags with the left button (X test extension)
//   kv_xwin key TITLE [MOD+...]KEYSYM  focuses the window and presses a key there,
//                                 the modifiers held ("Control_L+Shift_L+t")
//   kv_xwin dark TITLE            prints the number of the window's dark pixels
//   kv_xwin whites TITLE          prints the number of its pure white pixels
//   kv_xwin white FILE W H        writes a white W × H PNG (needs no display)
//   kv_xwin jpeg FILE W H RRGGBB  writes a JPEG of one colour (needs no display)
//   kv_xwin dblclick TITLE X Y    double-clicks the left button there
//   kv_xwin click TITLE X Y       clicks the left button there
//   kv_xwin type TITLE TEXT       focuses the window and types the text
//   kv_xwin colour TITLE RRGGBB   prints the number of pixels within 24 of the colour
//   kv_xwin darkrows FILE.png     prints "W H FIRST LAST" of a PNG: its size and the
//                                 first and last row holding dark pixels (-1 -1: none)
//   kv_xwin runs FILE.png         for each band of rows holding dark pixels, top
//                                 down, prints how many dark runs its middle row has
//   kv_xwin find TITLE RRGGBB ROWS  prints "X Y", the centre of the first place of the
//                                 window showing the picture ROWS (rows joined by '/':
//                                 '#' a pixel of exactly the colour, any other character
//                                 one of another colour)
//
// Exit code 0 on success, 1 when the window is not there (in time), 2 for
// bad usage or no display.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <jpeglib.h>

#include <algorithm>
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

// A left-button drag with the pointer, through the X test extension (as a
// user's hand would: the server routes it), from (x1, y1) to (x2, y2) in the
// window's coordinates, in small steps.
int Drag(const std::string& title, int x1, int y1, int x2, int y2) {
    const Window w = One(title);
    if (w == 0) return 1;
    int ox = 0, oy = 0;
    Window child = 0;
    XTranslateCoordinates(gDisplay, w, DefaultRootWindow(gDisplay), 0, 0, &ox, &oy, &child);
    const int screen = DefaultScreen(gDisplay);
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(15)); };
    XTestFakeMotionEvent(gDisplay, screen, ox + x1, oy + y1, CurrentTime);
    XFlush(gDisplay);
    pause();
    XTestFakeButtonEvent(gDisplay, 1, True, CurrentTime);
    XFlush(gDisplay);
    pause();
    constexpr int kSteps = 20;
    for (int i = 1; i <= kSteps; ++i) {
        XTestFakeMotionEvent(gDisplay, screen, ox + x1 + (x2 - x1) * i / kSteps, oy + y1 + (y2 - y1) * i / kSteps,
                             CurrentTime);
        XFlush(gDisplay);
        pause();
    }
    XTestFakeButtonEvent(gDisplay, 1, False, CurrentTime);
    XSync(gDisplay, False);
    return 0;
}

// The parts of text between the separators.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// A key press and release (a key symbol name such as "n", or with held
// modifiers "Alt_L+f", "Control_L+Shift_L+t") given to the window with the
// input focus set on it first (no window manager gives focus here).
int Key(const std::string& title, const std::string& keys) {
    const Window w = One(title);
    std::vector<KeyCode> codes;  // the modifiers, then the key
    for (const std::string& name : Split(keys, '+')) {
        const KeySym sym = XStringToKeysym(name.c_str());
        if (sym == NoSymbol) return 1;
        codes.push_back(XKeysymToKeycode(gDisplay, sym));
    }
    if (w == 0) return 1;
    XSetInputFocus(gDisplay, w, RevertToParent, CurrentTime);
    XSync(gDisplay, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (KeyCode code : codes) XTestFakeKeyEvent(gDisplay, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(gDisplay, *code, False, CurrentTime);
    XSync(gDisplay, False);
    return 0;
}

// The number of the window's dark pixels (each channel below 64), or with
// white its pure white ones.
int Count(const std::string& title, bool white) {
    const Window w = One(title);
    XWindowAttributes a;
    if (w == 0 || !XGetWindowAttributes(gDisplay, w, &a)) return 1;
    XImage* img = XGetImage(gDisplay, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (img == nullptr) return 1;
    long dark = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const unsigned long r = (p & img->red_mask) >> __builtin_ctzl(img->red_mask);
            const unsigned long g = (p & img->green_mask) >> __builtin_ctzl(img->green_mask);
            const unsigned long b = (p & img->blue_mask) >> __builtin_ctzl(img->blue_mask);
            if (white ? (r == 255 && g == 255 && b == 255) : (r < 64 && g < 64 && b < 64)) ++dark;
        }
    XDestroyImage(img);
    std::printf("%ld\n", dark);
    return 0;
}

// A white RGB PNG of w × h pixels.
int White(const char* file, int w, int h) {
    if (w <= 0 || h <= 0) return 2;
    FILE* out = std::fopen(file, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    int rc = 1;
    if (out != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(w) * 3, 255);
        for (int y = 0; y < h; ++y) png_write_row(png, row.data());
        png_write_end(png, nullptr);
        rc = 0;
    }
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (out != nullptr) std::fclose(out);
    return rc;
}

// The size of a PNG and the rows its dark pixels (each channel below 64,
// over white where transparent) span.
int DarkRows(const char* file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file)) return 1;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, pixels.data(), 0, nullptr)) return 1;
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const png_byte* p = &pixels[(static_cast<size_t>(y) * w + x) * 3];
            if (p[0] < 64 && p[1] < 64 && p[2] < 64) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    std::printf("%d %d %d %d\n", w, h, first, last);
    return 0;
}

// A JPEG of one colour, quality 95.
int Jpeg(const char* file, int w, int h, unsigned long rgb) {
    if (w <= 0 || h <= 0) return 2;
    FILE* out = std::fopen(file, "wb");
    if (out == nullptr) return 1;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[x * 3 + 0] = static_cast<JSAMPLE>(rgb >> 16 & 0xFF);
        row[x * 3 + 1] = static_cast<JSAMPLE>(rgb >> 8 & 0xFF);
        row[x * 3 + 2] = static_cast<JSAMPLE>(rgb & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    for (int y = 0; y < h; ++y) jpeg_write_scanlines(&c, rows, 1);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
    return 0;
}

// Clicks (one or a double click) of the left button at (x, y) of the window.
int Click(const std::string& title, int x, int y, int clicks) {
    const Window w = One(title);
    if (w == 0) return 1;
    int ox = 0, oy = 0;
    Window child = 0;
    XTranslateCoordinates(gDisplay, w, DefaultRootWindow(gDisplay), 0, 0, &ox, &oy, &child);
    XTestFakeMotionEvent(gDisplay, DefaultScreen(gDisplay), ox + x, oy + y, CurrentTime);
    for (int i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(gDisplay, 1, True, CurrentTime);
        XTestFakeButtonEvent(gDisplay, 1, False, CurrentTime);
        XFlush(gDisplay);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    XSync(gDisplay, False);
    return 0;
}

// Types the text into the window that has the focus set on it: letters,
// digits and the few signs a path holds.
int Type(const std::string& title, const std::string& text) {
    const Window w = One(title);
    if (w == 0) return 1;
    XSetInputFocus(gDisplay, w, RevertToParent, CurrentTime);
    XSync(gDisplay, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const KeyCode shift = XKeysymToKeycode(gDisplay, XK_Shift_L);
    for (char ch : text) {
        const char* name = nullptr;
        switch (ch) {
            case '/': name = "slash"; break;
            case '.': name = "period"; break;
            case '-': name = "minus"; break;
            case '_': name = "underscore"; break;
            default: break;
        }
        const std::string single(1, ch);
        const KeySym sym = XStringToKeysym(name != nullptr ? name : single.c_str());
        if (sym == NoSymbol) return 2;
        const KeyCode code = XKeysymToKeycode(gDisplay, sym);
        const bool shifted = XkbKeycodeToKeysym(gDisplay, code, 0, 0) != sym;
        if (shifted) XTestFakeKeyEvent(gDisplay, shift, True, CurrentTime);
        XTestFakeKeyEvent(gDisplay, code, True, CurrentTime);
        XTestFakeKeyEvent(gDisplay, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(gDisplay, shift, False, CurrentTime);
        XSync(gDisplay, False);
    }
    return 0;
}

// The number of the window's pixels within 24 of the colour in each channel.
int Colour(const std::string& title, unsigned long rgb) {
    const Window w = One(title);
    XWindowAttributes a;
    if (w == 0 || !XGetWindowAttributes(gDisplay, w, &a)) return 1;
    XImage* img = XGetImage(gDisplay, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (img == nullptr) return 1;
    long n = 0;
    const long want[3] = {static_cast<long>(rgb >> 16 & 0xFF), static_cast<long>(rgb >> 8 & 0xFF),
                          static_cast<long>(rgb & 0xFF)};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const long c[3] = {static_cast<long>((p & img->red_mask) >> __builtin_ctzl(img->red_mask)),
                               static_cast<long>((p & img->green_mask) >> __builtin_ctzl(img->green_mask)),
                               static_cast<long>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask))};
            if (std::labs(c[0] - want[0]) <= 24 && std::labs(c[1] - want[1]) <= 24 && std::labs(c[2] - want[2]) <= 24)
                ++n;
        }
    XDestroyImage(img);
    std::printf("%ld\n", n);
    return 0;
}

// Where the window shows a picture of one colour: rows joined by '/', '#'
// a pixel of exactly rgb, any other character a pixel of another colour.
// Prints the centre of the first place, row by row.
int Find(const std::string& title, unsigned long rgb, const std::string& rows) {
    const std::vector<std::string> picture = Split(rows, '/');
    const int ph = static_cast<int>(picture.size());
    int pw = 0;
    for (const std::string& r : picture) pw = std::max(pw, static_cast<int>(r.size()));
    const Window w = One(title);
    XWindowAttributes a;
    if (w == 0 || pw == 0 || !XGetWindowAttributes(gDisplay, w, &a)) return 1;
    XImage* img = XGetImage(gDisplay, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (img == nullptr) return 1;
    std::vector<char> is(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const unsigned long c = ((p & img->red_mask) >> __builtin_ctzl(img->red_mask)) << 16 |
                                    ((p & img->green_mask) >> __builtin_ctzl(img->green_mask)) << 8 |
                                    ((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
            is[static_cast<size_t>(y) * a.width + x] = c == rgb;
        }
    XDestroyImage(img);
    for (int y = 0; y + ph <= a.height; ++y)
        for (int x = 0; x + pw <= a.width; ++x) {
            bool match = true;
            for (int py = 0; py < ph && match; ++py)
                for (int px = 0; px < pw && match; ++px) {
                    const bool want = px < static_cast<int>(picture[py].size()) && picture[py][px] == '#';
                    match = is[static_cast<size_t>(y + py) * a.width + x + px] == want;
                }
            if (match) {
                std::printf("%d %d\n", x + pw / 2, y + ph / 2);
                return 0;
            }
        }
    return 1;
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

int Runs(const char* file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file)) return 1;
    image.format = PNG_FORMAT_GRAY;
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    std::vector<png_byte> grey(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return 1;
    auto dark = [&](int x, int y) {
        return grey[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] < 128;
    };
    auto rowDark = [&](int y) {
        for (int x = 0; x < w; ++x) {
            if (dark(x, y)) return true;
        }
        return false;
    };
    for (int y = 0; y < h;) {
        if (!rowDark(y)) {
            ++y;
            continue;
        }
        int end = y;
        while (end < h && rowDark(end)) ++end;
        const int mid = (y + end) / 2;
        int runs = 0;
        for (int x = 0; x < w; ++x) {
            if (dark(x, mid) && (x == 0 || !dark(x - 1, mid))) ++runs;
        }
        std::printf("%d ", runs);
        y = end;
    }
    std::printf("\n");
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (std::string(argv[1]) == "darkrows") return argc == 3 ? DarkRows(argv[2]) : 2;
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
    } else if (cmd == "drag" && argc == 7) {
        rc = Drag(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    } else if (cmd == "key" && argc == 4) {
        rc = Key(argv[2], argv[3]);
    } else if (cmd == "white" && argc == 5) {
        rc = White(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    } else if (cmd == "dark" && argc == 3) {
        rc = Count(argv[2], false);
    } else if (cmd == "whites" && argc == 3) {
        rc = Count(argv[2], true);
    } else if (cmd == "dpi" && argc == 3) {
        rc = Dpi(argv[2]);
    } else if (cmd == "jpeg" && argc == 6) {
        rc = Jpeg(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::strtoul(argv[5], nullptr, 16));
    } else if (cmd == "dblclick" && argc == 5) {
        rc = Click(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), 2);
    } else if (cmd == "click" && argc == 5) {
        rc = Click(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), 1);
    } else if (cmd == "type" && argc == 4) {
        rc = Type(argv[2], argv[3]);
    } else if (cmd == "colour" && argc == 4) {
        rc = Colour(argv[2], std::strtoul(argv[3], nullptr, 16));
    } else if (cmd == "runs" && argc == 3) {
        rc = Runs(argv[2]);
    } else if (cmd == "find" && argc == 5) {
        rc = Find(argv[2], std::strtoul(argv[3], nullptr, 16), argv[4]);
    }
    XCloseDisplay(gDisplay);
    return rc;
}
