# The kinds of target in this project. Each takes the sources below the folder that declares it.

set(ORVANE_BIN_DIR ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN;$ORIGIN/..")

# Everything a user runs.
add_custom_target(product)

# Sets `result` to the given sources or, when there are none, to all below the present folder.
function(orvane_sources result)
    set(sources ${ARGN})
    if(NOT sources)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    endif()
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# Includes are written from the root, but no target sees the root: it sees a link to the folder that declares it and to
# those of the targets it uses, so an include against the layers, or from one of the host's siblings into another, does
# not compile. The tests, fuzz targets and benchmarks see the whole of their own top folder.
function(orvane_expose_folder target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(folder MATCHES "^(tests|fuzz|bench)/")
        string(REGEX MATCH "^[^/]+" folder ${folder})
    endif()
    set(view ${PROJECT_BINARY_DIR}/layers/${folder})
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${view}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${view})
    else()
        target_include_directories(${target} PUBLIC ${view})
    endif()
endfunction()

# orvane_precompile(<target> [<header>...]): for a large target, whose sources would spend most of their time on the
# standard library and on these headers.
function(orvane_precompile target)
    list(TRANSFORM ARGN REPLACE "^[^<].*" "\"\\0\"")
    target_precompile_headers(${target} PRIVATE <algorithm> <atomic> <cmath> <cstring> <functional> <map> <memory> <mutex>
        <optional> <span> <string> <vector> ${ARGN})
endfunction()

# orvane_library(<name> [SOURCES <file>...] [USES <target>...]): a static library, compiled into each module using it.
function(orvane_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;USES" ${ARGN})
    orvane_sources(sources ${ARG_SOURCES})
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_USES})
    orvane_expose_folder(${name})
endfunction()

# orvane_module(<name> EXPORTS <symbol>... [FOLDER <below bin>] [RESIDENT] [SOURCES <file>...] [USES <target>...]):
# lib<name>.dylib, loaded by name and exporting just the given C functions. A RESIDENT module is never unmapped.
function(orvane_module name)
    cmake_parse_arguments(ARG "RESIDENT" "FOLDER" "EXPORTS;SOURCES;USES" ${ARGN})
    orvane_sources(sources ${ARG_SOURCES})
    add_library(${name} MODULE ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_USES})
    orvane_expose_folder(${name})

    set(exports ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
    file(CONFIGURE OUTPUT ${exports} CONTENT "{ global: ${ARG_EXPORTS}; local: *; };\n")
    target_link_options(${name} PRIVATE LINKER:--version-script=${exports}
        $<$<NOT:$<BOOL:${ORVANE_FUZZ}>>:LINKER:--no-undefined> $<$<BOOL:${ARG_RESIDENT}>:LINKER:-z,nodelete>)
    set_target_properties(${name} PROPERTIES
        SUFFIX .dylib LIBRARY_OUTPUT_DIRECTORY ${ORVANE_BIN_DIR}/${ARG_FOLDER} LINK_DEPENDS ${exports})
endfunction()

# orvane_ship(<target> [<folder below bin>]): makes a program or shared library part of the product.
#
# bin/ holds the product as lib/orvane/ of an install does, so a shipped target is linked with its install search path
# and installed as it stands. Linked with the shorter one of the build, it would have that padded with empty entries to
# leave room for the install's to be written over it, and the loader takes an empty entry for the folder the program is
# started from.
function(orvane_ship target)
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
    add_dependencies(product ${target})
    install(TARGETS ${target} DESTINATION lib/orvane/${ARGN})
endfunction()
