#include "slices/classslice.h"

bool InitClassSliceByName(Slice*, const std::string&) {
    return false;
}
