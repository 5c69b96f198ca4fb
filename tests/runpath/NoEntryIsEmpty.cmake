# cmake -DBUILD=<build folder> -DPREFIX=<scratch folder> -P NoEntryIsEmpty.cmake
#
# Installs the build under PREFIX, then reads the dynamic section of every program and shared library of the build and
# of the install: it fails on a RUNPATH or RPATH with an empty entry, and on a library that the loader does not find.

cmake_minimum_required(VERSION 3.25)

foreach(tool readelf ldd)
    find_program(${tool}_program ${tool} NO_CACHE)
    if(NOT ${tool}_program)
        message(FATAL_ERROR "${tool} is not installed")
    endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(result)
    message(FATAL_ERROR "cannot install the build: ${error}")
endif()

# Objects, archives and CMake's own probes hold no dynamic section.
file(GLOB_RECURSE files LIST_DIRECTORIES false ${BUILD}/*)
list(FILTER files EXCLUDE REGEX "/CMakeFiles/|\\.(o|a|gch|pch)$")
set(checked "")
set(faults "")
foreach(file ${files})
    # A link is read as the file it names; the loader would take $ORIGIN for the folder of the link.
    if(IS_SYMLINK ${file})
        continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    list(APPEND checked ${file})
    execute_process(COMMAND ${readelf_program} -d -W ${file} OUTPUT_VARIABLE section RESULT_VARIABLE result)
    if(result)
        list(APPEND faults "${file}: readelf failed")
        continue()
    endif()
    string(REGEX MATCHALL "\\((RUNPATH|RPATH)\\)[^\n]*\\[[^]\n]*\\]" paths "${section}")
    foreach(path ${paths})
        string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" entries "${path}")
        if(entries MATCHES "^$|^:|::|:$")
            list(APPEND faults "${file}: empty entry in ${path}")
        endif()
    endforeach()
    execute_process(COMMAND ${ldd_program} ${file} OUTPUT_VARIABLE libraries ERROR_QUIET)
    string(REGEX MATCHALL "[^\t\n ]+ => not found" missing "${libraries}")
    foreach(library ${missing})
        list(APPEND faults "${file}: ${library}")
    endforeach()
endforeach()

# A check of nothing would pass: the build's program, a plug-in and their install must have been among the files read.
foreach(expected ${BUILD}/bin/orvane ${BUILD}/bin/Plugins/libKXEncoder.dylib ${PREFIX}/lib/orvane/orvane
        ${PREFIX}/lib/orvane/Plugins/libKXEncoder.dylib)
    if(NOT expected IN_LIST checked)
        list(APPEND faults "${expected}: not built or not installed")
    endif()
endforeach()
if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "${faults}")
endif()
file(REMOVE_RECURSE ${PREFIX})
list(LENGTH checked count)
message(STATUS "${count} programs and libraries have no empty entry in their search paths and find their libraries")
