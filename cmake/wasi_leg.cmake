# The WebAssembly leg: builds picprobe for WASI in a build of its own (the program inside
# the browser page, and the page around it), runs every end-to-end case against it under
# Node's WASI (wasi.*), and drives the page in Debian's Chromium (web.*). Whether clang
# builds for WASI and Node runs the result is found out by trying both. Without them, or
# without Chromium and the tests' npm packages, a leg shows as skipped with its reason;
# under CI a leg that ran no case fails.
set(PICPROBE_WASI AUTO CACHE STRING "Test the WebAssembly build and its page: AUTO or OFF")
if(PICPROBE_WASI STREQUAL "OFF")
  return()
endif()

find_program(PICPROBE_NODE node)
set(wasi_runner ${PROJECT_SOURCE_DIR}/tests/wasi/run_wasi.mjs)
set(wasi_packages "clang lld wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 \
libclang-rt-14-dev-wasm32 binaryen")

# Builds a small C++ program for WASI as picprobe is built (its memory imported) and runs
# it under Node; sets wasi_runs, or the reason.
function(wasi_probe)
  find_program(PICPROBE_WASM_OPT wasm-opt)
  if(NOT PICPROBE_WASM_OPT)
    set(wasi_reason "wasm-opt is not installed: sudo apt-get install binaryen" PARENT_SCOPE)
    return()
  endif()
  set(probe ${PROJECT_BINARY_DIR}/wasi_probe)
  file(WRITE ${probe}/probe.cpp
       "#include <cstdio>\n#include <string_view>\n"
       "int main() { std::printf(\"%s\", std::string_view(\"runs\").data()); }\n")
  execute_process(COMMAND clang++ --target=wasm32-wasi -std=c++20 -Wl,--import-memory
                          ${probe}/probe.cpp -o ${probe}/probe.wasm
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    string(REGEX REPLACE "\n.*" "" error "${error}")
    set(wasi_reason "clang++ builds nothing for WASI (${error}): sudo apt-get install \
${wasi_packages}" PARENT_SCOPE)
    return()
  endif()
  if(NOT PICPROBE_NODE)
    set(wasi_reason "Node is not installed: sudo apt-get install nodejs" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${PICPROBE_NODE} --no-warnings ${wasi_runner} ${probe}/probe.wasm
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE error)
  if(status EQUAL 0 AND output STREQUAL "runs")
    set(wasi_runs TRUE PARENT_SCOPE)
  else()
    string(REGEX REPLACE "\n.*" "" error "${error}")
    set(wasi_reason "${PICPROBE_NODE} does not run a WASI program: ${error}" PARENT_SCOPE)
  endif()
endfunction()

set(wasi_runs FALSE)
wasi_probe()
if(NOT wasi_runs)
  skipped_test(wasi.node "WebAssembly leg not run: ${wasi_reason}" NO_CASE)
  foreach(engine chromium firefox webkit)
    skipped_test(web.${engine} "The browser page is not tested: ${wasi_reason}" NO_CASE)
  endforeach()
  return()
endif()

include(ExternalProject)
set(wasi_dir ${PROJECT_BINARY_DIR}/wasi)
ExternalProject_Add(wasi_build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${wasi_dir}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/wasi.cmake
             -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

gtest_discover_tests(picprobe_e2e TEST_PREFIX wasi.e2e.
                     EXTRA_ARGS --picprobe ${wasi_dir}/picprobe.wasm --launcher ${PICPROBE_NODE}
                                --launcher --no-warnings --launcher ${wasi_runner} --wasi
                     PROPERTIES TIMEOUT 120)

# The worker's row of a file it never ran on comes from this build.
if(TEST web.modules)
  set_property(TEST web.modules APPEND PROPERTY ENVIRONMENT PICPROBE_WASM=${wasi_dir}/picprobe.wasm)
endif()

# The page embeds the module: it stays under 40 KB, where it is 38.4 KB with each run's
# table row, and fails the module that wasm-opt writes without --zero-filled-memory
# (118 KB), which keeps the data's zeros.
add_test(NAME wasi.module_size
         COMMAND sh -c "size=$(wc -c < \"$1\"); echo \"$1: $size bytes\"; [ \"$size\" -lt 40000 ]"
                 sh ${wasi_dir}/picprobe.wasm)
# The stack lies below the data (--stack-first): a stack that runs over traps at address 0
# instead of writing over the program's data. So no data may start below the first 64 KiB.
find_program(PICPROBE_WASM_DIS wasm-dis REQUIRED)
add_test(NAME wasi.stack_below_data
         COMMAND sh -c "lowest=$(\"$1\" \"$2\" | sed -n 's/^ *(data (i32.const \\([0-9]*\\)).*/\\1/p' \
                            | sort -n | head -n 1)
                        echo \"the data starts at \${lowest:-no address}\"; [ \"\${lowest:-0}\" -ge 65536 ]"
                 sh ${PICPROBE_WASM_DIS} ${wasi_dir}/picprobe.wasm)

# The page in each browser engine, against the Linux program's reports: the same cases,
# each engine through its own driver (tests/web/engines/), a test for each engine and file
# of cases (web.chromium.table, ...), so that a failure names its area. An engine whose
# browser or driver is missing shows as skipped with its reason; under CI that is a failure.
set(web_tests ${PROJECT_SOURCE_DIR}/tests/web)
file(GLOB web_case_files RELATIVE ${web_tests} CONFIGURE_DEPENDS ${web_tests}/*.test.mjs)
list(REMOVE_ITEM web_case_files modules.test.mjs)
find_program(PICPROBE_CHROMIUM chromium)
find_program(PICPROBE_FIREFOX NAMES firefox-esr firefox)
find_program(PICPROBE_WEBKIT_DRIVER WebKitWebDriver)
find_program(PICPROBE_XVFB_RUN xvfb-run)
execute_process(COMMAND sh -c "dpkg -L libwebkit2gtk-4.1-0 2>/dev/null | grep -q /MiniBrowser$"
                RESULT_VARIABLE no_minibrowser)

# web_leg(ENGINE BROWSER NPM_PACKAGE REASON_IF_MISSING [LAUNCHER...])
function(web_leg engine browser package missing)
  if(NOT browser)
    skipped_test(web.${engine} "The page is not tested in ${engine}: ${missing}" NO_CASE)
  elseif(NOT EXISTS ${web_tests}/node_modules/${package})
    skipped_test(web.${engine} "The page is not tested in ${engine}: its npm packages are not \
installed: (cd tests/web && npm ci)" NO_CASE)
  else()
    foreach(case_file IN LISTS web_case_files)
      string(REPLACE ".test.mjs" "" area ${case_file})
      add_test(NAME web.${engine}.${area}
               COMMAND ${ARGN} ${PICPROBE_NODE} --test --test-reporter=tap ${web_tests}/${case_file})
      set_tests_properties(web.${engine}.${area} PROPERTIES TIMEOUT 900 ENVIRONMENT
        "PICPROBE_ENGINE=${engine};BROWSER=${browser};PICPROBE_PAGE=${wasi_dir}/picprobe.html;PICPROBE=$<TARGET_FILE:picprobe>;PICPROBE_CSV=$<TARGET_FILE:picprobe-csv>;PICPROBE_SOURCE=${PROJECT_SOURCE_DIR}")
    endforeach()
  endif()
endfunction()

web_leg(chromium "${PICPROBE_CHROMIUM}" playwright-core
        "Chromium is not installed: sudo apt-get install chromium")
web_leg(firefox "${PICPROBE_FIREFOX}" puppeteer-core
        "Firefox is not installed: sudo apt-get install firefox-esr")
if(no_minibrowser OR NOT PICPROBE_XVFB_RUN)
  set(PICPROBE_WEBKIT_DRIVER "")
endif()
web_leg(webkit "${PICPROBE_WEBKIT_DRIVER}" selenium-webdriver
        "WebKitWebDriver, its MiniBrowser or xvfb-run is missing: sudo apt-get install \
webkit2gtk-driver xvfb" ${PICPROBE_XVFB_RUN} -a)
