# Libraries and flags of the Windows build.
set(ZEV_BUILD_SHELL OFF CACHE BOOL "" FORCE)

# libstdc++'s semaphores and stop-token waits otherwise wait on atomics, which hang under wine;
# POSIX semaphores (winpthreads) do not. Every file, so that all share one implementation.
add_compile_definitions(_GLIBCXX_USE_POSIX_SEMAPHORE=1 UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                        NOMINMAX)
# The C++ runtime and winpthreads inside each program and the module: nothing to ship beside
# them. What crosses from the module to the program (strings, JSON) is allocated through the one
# C runtime that both use, msvcrt.dll.
add_link_options(-static)

find_package(CURL 7.88 CONFIG REQUIRED)  # static, HTTP only, Schannel
add_library(zev_curl ALIAS CURL::libcurl)

find_path(ZEV_BROTLI_INCLUDE brotli/decode.h REQUIRED)
find_library(ZEV_BROTLIENC brotlienc REQUIRED)
find_library(ZEV_BROTLIDEC brotlidec REQUIRED)
find_library(ZEV_BROTLICOMMON brotlicommon REQUIRED)
add_library(zev_brotli INTERFACE)
target_include_directories(zev_brotli INTERFACE ${ZEV_BROTLI_INCLUDE})
target_link_libraries(zev_brotli INTERFACE ${ZEV_BROTLIENC} ${ZEV_BROTLIDEC} ${ZEV_BROTLICOMMON})

# nlohmann/json is headers only: the Debian package's own, without the rest of /usr/include.
set(ZEV_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${ZEV_JSON_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${ZEV_JSON_INCLUDE}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${ZEV_JSON_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# Programs and the module in one folder, where Windows looks for a program's modules.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
