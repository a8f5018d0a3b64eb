# Language, warnings, and what keeps builds short.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# Designated initialisers leave fields out on purpose.
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)

string(APPEND CMAKE_CXX_FLAGS " -D_FILE_OFFSET_BITS=64")
if(WIN32)
    string(APPEND CMAKE_CXX_FLAGS " -DUNICODE -D_UNICODE -DNOMINMAX -DWIN32_LEAN_AND_MEAN -D_WIN32_WINNT=0x0601")
    string(APPEND CMAKE_CXX_FLAGS " -D__MINGW_USE_VC2005_COMPAT") # a 64-bit time_t in 32 bits too
    add_link_options(-static)
else()
    string(APPEND CMAKE_CXX_FLAGS " -pthread -fPIC")
endif()

if(DEFINED ENV{TALMORA_CACHE})
    set(TALMORA_CACHE $ENV{TALMORA_CACHE} CACHE PATH "" FORCE)
endif()
set(TALMORA_CACHE $ENV{HOME}/.cache/talmora CACHE PATH "Results that all checkouts share")

# Paths are hashed relative to the checkout, so a second checkout finds the first one's objects.
set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_DIR=${TALMORA_CACHE}/ccache CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_PCH_EXTSUM=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ccache)
# An object found in the cache names its sources as the checkout that made it did: relative paths are the same in all.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Parsing the standard library is most of a small file's compile time. CMake's own precompiled headers hold the
# checkout's path, which would defeat ccache, so this one is made in the cache, under the hash of all it depends on.
function(precompile_standard_headers)
    set(source ${CMAKE_CURRENT_LIST_DIR}/StandardHeaders.h)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    file(TIMESTAMP ${CMAKE_CXX_COMPILER} compilerDate)
    string(SHA1 key "${text} ${CMAKE_CXX_COMPILER} ${compilerDate} ${CMAKE_CXX_FLAGS}")
    set(folder ${TALMORA_CACHE}/headers/${key})
    set(header ${folder}/StandardHeaders.h)

    file(LOCK ${folder} DIRECTORY GUARD FUNCTION)
    if(NOT EXISTS ${header}.gch.sum)
        file(WRITE ${header} "${text}")
        separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            list(APPEND flags -fpch-instantiate-templates -Xclang -fno-pch-timestamp)
        endif()
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -std=c++20 -x c++-header ${header} -o ${header}.gch
                        COMMAND_ERROR_IS_FATAL ANY)
        file(WRITE ${header}.gch.sum ${key})
    endif()
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include '${header}'>")
endfunction()
precompile_standard_headers()
