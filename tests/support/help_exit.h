// A death test of a message that ends the program: the text goes to standard
// output, which death tests do not read, so the child sends it to standard
// error first. Header-only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#define EXPECT_HELP_EXIT(statement, code, text)   \
    EXPECT_EXIT(                                  \
        {                                         \
            dup2(2, 1);                           \
            statement;                            \
        },                                        \
        ::testing::ExitedWithCode(code), text)
