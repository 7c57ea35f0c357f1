// The player's main program. Until the map mode exists it does the start-up
// steps of the foundation and exits.
#include "foundation/debuglog.h"
#include "foundation/errors.h"

int main(int argc, char** argv) {
    LOWLEVEL_INIT(argc, argv);
    external_log("starting debug log...");
    START_NEW_DEBUG("Starting QELMARIN Game");
    return 0;
}
