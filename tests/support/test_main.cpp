// Entry of every test program: the drawing library and COM are started once,
// as the program itself does at start.
#include <gtest/gtest.h>

#include "tests/support/program_start.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    StartLikeTheProgram();
    return RUN_ALL_TESTS();
}
