# Builds picprobe for WebAssembly and WASI, the program inside the browser page:
#   cmake --preset web     (or -DCMAKE_TOOLCHAIN_FILE=cmake/wasi.cmake)
# Debian's clang finds the wasm32-wasi headers and libraries that wasi-libc and
# libc++-14-dev-wasm32 install, so no sysroot is named: one at the system's root would
# pull in the host's C++ headers.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}) # Platform/WASI.cmake

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The checks link no program for the host.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# WebAssembly has no exceptions here: a bounds check that fails ends the run (a trap),
# which the page reports as a run that stopped.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
