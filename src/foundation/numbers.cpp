// Interim: the full module replaces this file.
#include "foundation/numbers.h"

void RESEED_PRNG(double) {}
