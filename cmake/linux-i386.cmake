# 32-bit x86 (i386: old PCs), with Debian's g++-i686-linux-gnu.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VOZODOR_CROSS_TRIPLET i686-linux-gnu)
set(VOZODOR_QEMU_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
