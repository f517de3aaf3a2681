cmake_minimum_required(VERSION 3.25)
# Fails when a file includes a header from a folder its layer may not use, or when a file outside
# platform/ includes a header of the operating system.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
# Each folder lists the folders it may include; a folder not listed here is not checked.
set(allowed_common "common")
set(allowed_image "common;image")
set(allowed_import "common;image;import")
set(allowed_device "common;image;device")
set(allowed_transfer "common;image;device;transfer")
set(allowed_platform "common;device;platform;platform/posix;platform/windows")
set(allowed_platform/posix "common;device;platform;platform/posix")
set(allowed_platform/windows "common;device;platform;platform/windows")
set(allowed_sim "common;image;device;platform;sim")
set(allowed_resources "resources")
set(allowed_app/logic "common;image;import;device;transfer;platform;app/logic;resources")
set(allowed_app/win32 "common;image;import;device;transfer;platform;platform/windows;app/logic;app/win32;resources")
set(layers common image import device transfer platform platform/posix platform/windows sim
    app/logic app/win32 resources)

# Programs and libraries that reach the system only through platform/. The simulator's pty server
# and its port alias are a POSIX program of its own and use the system directly. Tests and benchmarks that drive
# processes and ptys are not checked.
set(system_free common image import device transfer sim app app/logic cli fuzz)
set(pty_server sim/PtyServer.h sim/PtyServer.cpp sim/PortAlias.h sim/PortAlias.cpp)
# What those may include in angle brackets: the C++ library (less <csignal>), Qt and CLI11.
set(cpp_library
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfloat charconv chrono
    cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
    cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
    execution expected filesystem format forward_list fstream functional future initializer_list
    iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
    memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
    scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
    stop_token streambuf string string_view syncstream system_error thread tuple type_traits
    typeindex typeinfo unordered_map unordered_set utility valarray variant vector version)

set(faults "")
foreach(layer IN LISTS layers)
  file(GLOB sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+/[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
      string(REGEX REPLACE "/[^/]*$" "" folder "${header}")
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      if(shown IN_LIST pty_server AND folder STREQUAL "platform/posix")
        continue()
      endif()
      if(NOT folder IN_LIST allowed_${layer})
        string(APPEND faults "  ${shown} includes ${header}: ${layer}/ may use only ${allowed_${layer}}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(folder IN LISTS system_free)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    if(shown IN_LIST pty_server)
      continue()
    endif()
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]+>")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^<]*<([^>]+)>.*$" "\\1" header "${line}")
      if(NOT header IN_LIST cpp_library AND NOT header MATCHES "^Q[A-Za-z]*$|^Qt|^CLI/")
        string(APPEND faults "  ${shown} includes <${header}>: only platform/ uses the system's headers\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layer order:\n${faults}")
endif()
