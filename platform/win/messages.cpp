/*
 * Keeps the application's message hook in a function-local static and passes messages through it;
 * setting it also installs pen input.
 */
#include "platform/win/messages.h"

#include <utility>

#include "platform/win/pen_input.h"

namespace win {

namespace {

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

}  // namespace

void SetApplicationMessageHook(MessageHook hook) {
    Hook() = std::move(hook);
    InstallPenInput();
}

bool SendApplicationMessage(MSG& msg) { return Hook() ? Hook()(msg) : false; }

}  // namespace win
