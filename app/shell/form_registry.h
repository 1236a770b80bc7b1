// The table of the 94 windows the entry creates at start, one row each in
// creation order (form_list.h), and the walk that creates them.
#pragma once

#include <span>

#include "platform/vcl/forms.h"

struct TFormRow {
    int number = 0;              // place in the creation order, from 1
    const char* className = "";  // "TFormLayer"
    const wchar_t* description = L"";
    int subsystem = 0;     // the subsystem whose issue builds the window
    bool standIn = false;  // a TStandInForm until then
    // Creates the window through Application().CreateForm into its global
    // and returns it.
    vcl::TForm* (*create)() = nullptr;
    // The global's value: null before creation.
    vcl::TForm* (*global)() = nullptr;
    // Sets the global to null, for when the application has freed the window.
    void (*forget)() = nullptr;
};

// The 94 rows, in creation order.
std::span<const TFormRow> FormRows();

// Creates every window in the table's order, each inside its own CreateForm.
void CreateForms();
