set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_DEBUG "-g1")

# A compiler cache cannot work with precompiled headers. Going without them also shows up a missing include.
if(CMAKE_CXX_COMPILER_LAUNCHER OR ORVANE_FUZZ)
    set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

# Every module has its own copy of the core. With default visibility, or GNU's unique symbols, the dynamic linker
# would merge their string managers and refuse to unload them.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

add_compile_options(-Wall -Wextra $<$<BOOL:${ORVANE_WERROR}>:-Werror> -ffunction-sections -fdata-sections)
add_link_options(LINKER:--gc-sections LINKER:--as-needed)

if(ORVANE_SANITIZERS)
    add_compile_options(-fsanitize=${ORVANE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ORVANE_SANITIZERS})
endif()
