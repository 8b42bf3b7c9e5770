# FindGTest.cmake (Windows build): GoogleTest is built from Debian's sources by
# WindowsTests.cmake, so its targets are there already.
set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)
