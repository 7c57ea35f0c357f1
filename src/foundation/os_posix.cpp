// Interim: the full module replaces this file.
#include "foundation/os_posix.h"

void os_init() {}
