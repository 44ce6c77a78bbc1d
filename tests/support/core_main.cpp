// Entry point of the core test binary.
#include <gtest/gtest.h>

#include "support/TestProcess.h"

int main(int argc, char** argv) {
    zeltest::TestProcess process;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
