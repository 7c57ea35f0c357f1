// Class slices: Special slices whose behaviour comes from an object of a
// class. No class is known yet, so none is ever made.
#pragma once

#include <string>

#include "slices/slices.h"

// Turns sl into a slice of the named class; false (and sl unchanged, nothing
// logged) when there is no such class, which is so for every name for now.
bool InitClassSliceByName(Slice* sl, const std::string& classname);
