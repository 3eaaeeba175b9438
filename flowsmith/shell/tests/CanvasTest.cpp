#include <gtest/gtest.h>
TEST(FlowsmithCanvas, Placeholder) {}
