#include "app/shell/form_registry.h"

#include "app/docwindow/form_export.h"
#include "app/docwindow/form_koma_div.h"
#include "app/panels/env_form.h"
#include "app/panels/layer_merge_form.h"
#include "app/project/new_form.h"
#include "app/project/print_out_form.h"
#include "app/project/progress_form.h"
#include "app/project/rasterize_option_form.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "app/shell/stand_ins.h"

namespace {

template <class T, T** Global>
vcl::TForm* Create() {
    vcl::Application().CreateForm(*Global);
    return *Global;
}

template <int Number, vcl::TForm** Global>
vcl::TForm* CreateStandIn() {
    vcl::TApplication& app = vcl::Application();
    app.CreateForm(*Global, [&app] { return new TStandInForm(&app, FormRows()[Number - 1]); });
    return *Global;
}

// Read and Forget are instantiated once per global, so a row's plain function pointer reaches
// exactly its own global without the row storing an address.
template <class T, T** Global>
vcl::TForm* Read() {
    return *Global;
}

template <class T, T** Global>
void Forget() {
    *Global = nullptr;
}

#define KV_REAL_ROW(number, cls, global, description, subsystem) \
    {number, #cls, description, subsystem, false, &Create<cls, &global>, &Read<cls, &global>, &Forget<cls, &global>},
#define KV_STAND_IN_ROW(number, cls, global, description, subsystem) \
    {number,                                                         \
     #cls,                                                           \
     description,                                                    \
     subsystem,                                                      \
     true,                                                           \
     &CreateStandIn<number, &global>,                                \
     &Read<vcl::TForm, &global>,                                     \
     &Forget<vcl::TForm, &global>},

constexpr TFormRow kFormRows[] = {KV_FORM_LIST(KV_REAL_ROW, KV_STAND_IN_ROW)};

#undef KV_STAND_IN_ROW
#undef KV_REAL_ROW

constexpr bool NumberedInOrder() {
    for (size_t i = 0; i < std::size(kFormRows); ++i)
        if (kFormRows[i].number != static_cast<int>(i) + 1) return false;
    return true;
}
// Adding, removing or misnumbering a row in the form list stops the build here.
static_assert(std::size(kFormRows) == 94 && NumberedInOrder());

}  // namespace

std::span<const TFormRow> FormRows() { return kFormRows; }

void CreateForms() {
    for (const TFormRow& row : kFormRows) row.create();
}
