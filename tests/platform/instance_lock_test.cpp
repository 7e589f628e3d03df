/*
 * InstanceLock lets one holder have a lock file at a time, frees it again when that holder is
 * destroyed, and reports success when the lock file cannot be made at all.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace mivra {
namespace {

TEST(InstanceLock, OneHolderAtATimeAndFreeAgainOnceItIsGone) {
    test::TempDir dir;
    const std::string path = dir.File("mivra.lock");
    {
        InstanceLock first(path);
        ASSERT_TRUE(first.acquired());
        InstanceLock second(path);
        EXPECT_FALSE(second.acquired());
    }
    InstanceLock after(path);
    EXPECT_TRUE(after.acquired());
}

TEST(InstanceLock, ALockFileThatCannotBeMadeDoesNotStopTheProgram) {
    test::TempDir dir;
    EXPECT_TRUE(InstanceLock(dir.File("saknas/mivra.lock")).acquired());
}

}  // namespace
}  // namespace mivra
