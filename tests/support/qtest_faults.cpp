// A mistake in a fake's script fails the running Qt test.
#include <QtTest>

#include "support/fakes.h"

namespace {

[[maybe_unused]] const bool kInstalled = [] {
    mivra::test::SetFaultReporter(
        [](const std::string& message) { QTest::qFail(message.c_str(), __FILE__, __LINE__); });
    return true;
}();

}  // namespace
