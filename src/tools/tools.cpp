// The developer tools' installers (tools.h).
#include "tools/tools.h"

#include "tools/sliceedit.h"

void install_tool_hooks() {
    install_slice_editor_hooks();
}
