#include <cstdlib>

#include "app/shell/entry.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/sysutils.h"

int main(int argc, char** argv) {
    // One canvas pixel is one screen pixel: the program scales its panels by
    // its own factor, never through the desktop's.
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    vcl::SetCommandLine(argc, argv);
    const int result = wWinMain(0, 0, nullptr, 0);
    // The windows go while the window system is still there, then the window
    // system with its font caches, before the run-time's own clean-up.
    vcl::Application().DestroyComponents();
    vcl::Application().Finalize();
    return result;
}
