# 64-bit ARM (arm64: Raspberry Pi 3 and later on a 64-bit system), with Debian's
# g++-aarch64-linux-gnu.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VOZODOR_CROSS_TRIPLET aarch64-linux-gnu)
set(VOZODOR_QEMU_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
