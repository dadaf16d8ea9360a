# Cross-compiles the 32-bit Windows program (x86, runs on 32- and 64-bit
# Windows) with Debian's MinGW-w64:
#   cmake -S . -B build/windows-x86 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# A cross build leaves the tests out by itself.
set(MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Arithmetic in SSE2 registers, as on x64: the number formatting relies on
# doubles rounding as IEEE 754 says, which the x87 unit's wider registers do
# not. (Every processor that runs Windows 8 or later has SSE2.)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
