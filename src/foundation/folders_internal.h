// Tests only.
#pragma once

#include <string>

// When not empty, program_dir() answers this instead of asking the system.
extern std::string program_dir_override;
