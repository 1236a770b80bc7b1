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
    // The windows go while the window system is still there.
    vcl::Application().DestroyComponents();
    return result;
}
