cmake_minimum_required(VERSION 3.25)
# Fails when a file includes a header from a folder its layer may not use, when a file outside
# platform/ includes a header of the operating system, when Qt is included outside the Qt
# front-end or CLI11 outside the two command-line programs.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
# Each folder lists the folders it may include. A file belongs to the deepest folder of the table
# that holds it, however deep it sits; a header belongs to a folder the same way.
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
# The tool that draws the art under resources/ with Qt.
set(allowed_resources/art "resources/art")
set(allowed_app/logic "common;image;import;device;transfer;platform;app/logic;resources")
set(allowed_app "common;image;import;device;transfer;platform;app/logic;app;resources")
set(allowed_app/win32 "common;image;import;device;transfer;platform;platform/windows;app/logic;app/win32;resources")
set(allowed_cli "common;image;import;device;transfer;platform;cli")
set(layers common image import device transfer platform platform/posix platform/windows sim
    app app/logic app/win32 cli resources resources/art)

# Programs and libraries that reach the system only through platform/. The simulator's pty server
# and its port alias are a POSIX program of its own and use the system directly. Tests and
# benchmarks that drive processes and ptys are not checked.
set(system_free common image import device transfer sim app app/logic cli)
set(pty_server sim/PtyServer.h sim/PtyServer.cpp sim/PortAlias.h sim/PortAlias.cpp)
set(qt_front_end app resources/art)
set(command_lines cli sim)
# What the system-free folders may include in angle brackets: the C++ library (less <csignal>).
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

# The deepest folder of the table that holds `path` (relative to the tree), else its first part.
function(owner_of path out)
  set(best "")
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}" length)
    string(LENGTH "${best}" best_length)
    if(path MATCHES "^${layer}/" AND length GREATER best_length)
      set(best "${layer}")
    endif()
  endforeach()
  if(best STREQUAL "")
    string(REGEX REPLACE "/.*$" "" best "${path}")
  endif()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(include_pattern "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
set(faults "")
set(seen "")
foreach(root IN LISTS layers)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${root}/*.h"
       "${SOURCE_DIR}/${root}/*.hpp" "${SOURCE_DIR}/${root}/*.cpp" "${SOURCE_DIR}/${root}/*.cc")
  foreach(shown IN LISTS sources)
    if(shown IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${shown}")
    owner_of("${shown}" layer)
    file(STRINGS "${SOURCE_DIR}/${shown}" includes REGEX "${include_pattern}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
      if(line MATCHES "^[^\"<]*\"")
        # A header of the tree, named from the root; one beside the file names no folder.
        if(header MATCHES "(^|/)\\.\\.(/|$)")
          string(APPEND faults "  ${shown} includes \"${header}\": name headers from the root\n")
          continue()
        endif()
        if(NOT header MATCHES "/")
          continue()
        endif()
        if(shown IN_LIST pty_server AND header MATCHES "^platform/posix/")
          continue()
        endif()
        owner_of("${header}" folder)
        if(NOT folder IN_LIST allowed_${layer})
          string(APPEND faults
                 "  ${shown} includes ${header}: ${layer}/ may use only ${allowed_${layer}}\n")
        endif()
        continue()
      endif()
      if(header MATCHES "^Q[A-Za-z]*$|^Qt")
        if(NOT layer IN_LIST qt_front_end)
          string(APPEND faults "  ${shown} includes <${header}>: Qt belongs to the window in app/\n")
        endif()
      elseif(header MATCHES "^CLI/")
        if(NOT layer IN_LIST command_lines)
          string(APPEND faults "  ${shown} includes <${header}>: CLI11 belongs to cli/ and sim/\n")
        endif()
      elseif(layer IN_LIST system_free AND NOT shown IN_LIST pty_server
             AND NOT header IN_LIST cpp_library)
        string(APPEND faults
               "  ${shown} includes <${header}>: only platform/ uses the system's headers\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layer order:\n${faults}")
endif()
