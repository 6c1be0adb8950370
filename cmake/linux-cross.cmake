# Cross-compiling for Linux on another processor with Debian's cross compilers
# (g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf, g++-i686-linux-gnu), included by the toolchain
# file of each target once it has set VOZODOR_CROSS_TRIPLET and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VOZODOR_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VOZODOR_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VOZODOR_CROSS_TRIPLET})

# The target's libraries and headers from the cross compiler's own folder and from Debian's
# multiarch packages of the target; programs, and the header-only JSON library, which is the
# same for every machine, from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VOZODOR_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The build runs the programs it built (the companion writes the document's JSON Schema) through
# Debian's qemu-user, a program that is not static with the cross compiler's libraries.
find_program(VOZODOR_CROSS_EMULATOR qemu-${VOZODOR_QEMU_ARCH})
if(VOZODOR_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VOZODOR_CROSS_EMULATOR} -L /usr/${VOZODOR_CROSS_TRIPLET})
endif()
