#include "ui/helpviewer.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "storage/filelayer.h"

// ---- Help files ------------------------------------------------------------------------------

std::string LOAD_HELP_FILE(const std::string& helpkey) {
    const std::string name = helpkey + ".txt";
    const std::string dir = GET_HELP_DIR(name);
    const std::string path = JOIN_PATH(dir, name);
    int32_t fh = 0;
    if (ISDIR(dir) && ISFILE(path) && OPENFILE(path, FOR_INPUT, fh) == 0) {
        std::string text, line;
        while (file_line_input(fh, line)) text += line + "\n";
        file_close(fh);
        return text;
    }
    return "No help found for \"" + helpkey + "\"";
}

void SAVE_HELP_FILE(const std::string& helpkey, const std::string& text) {
    const std::string dir = GET_HELP_DIR("");
    if (!ISDIR(dir) && MAKEDIR(dir) != 0) {
        VISIBLE_DEBUG("\"" + dir + "\" does not exist and could not be created.");
        return;
    }
    const std::string path = JOIN_PATH(dir, helpkey + ".txt");
    int32_t fh = 0;
    if (OPENFILE(path, FOR_BINARY | ACCESS_WRITE, fh) != 0) {
        VISIBLE_DEBUG("help file \"" + path + "\" is not writeable.");
        return;
    }
    std::string out = text;
    out.erase(out.find_last_not_of(" \r\n") + 1);
    out += '\n';
    if (!file_put(fh, 1, out.data(), out.size())) VISIBLE_DEBUG("help file \"" + path + "\" is not writeable.");
    file_close(fh);
}
