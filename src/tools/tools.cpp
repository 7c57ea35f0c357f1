// The developer tools' installers (tools.h).
#include "tools/tools.h"

#include "tools/editorlink.h"
#include "tools/sliceedit.h"

void install_tool_hooks() {
    install_slice_editor_hooks();
    install_editor_link_hooks();
}
