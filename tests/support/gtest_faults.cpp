// A mistake in a fake's script fails the running GoogleTest test.
#include <gtest/gtest.h>

#include "support/fakes.h"

namespace {

[[maybe_unused]] const bool kInstalled = [] {
    mivra::test::SetFaultReporter([](const std::string& message) { ADD_FAILURE() << message; });
    return true;
}();

}  // namespace
