/*
 * Builds the one table on first use; it lasts until exit.
 */
#include "app/common/panel_calls.h"

TPanelCalls& PanelCalls() {
    static TPanelCalls calls;
    return calls;
}
