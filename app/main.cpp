#include "app/shell/main_form.h"
#include "platform/vcl/forms.h"

int main(int argc, char** argv) {
    vcl::TApplication& app = vcl::Application();
    app.Initialize(argc, argv);
    app.SetTitle(kProgramTitle);
    TMainForm mainForm;
    mainForm.Show();
    return app.Run();
}
