# 32-bit ARM with hardware floating point (armhf: Raspberry Pi OS 32-bit), with Debian's
# g++-arm-linux-gnueabihf.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VOZODOR_CROSS_TRIPLET arm-linux-gnueabihf)
set(VOZODOR_QEMU_ARCH arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
