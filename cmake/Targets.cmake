# How a folder becomes a library or a test program.
include(GoogleTest)

set(TALMORA_TEST_TIMEOUT 300)

# The sources below the current folder, but for those in the other platform's win/ or posix/, and those of a sub-folder
# that has a CMakeLists.txt of its own.
function(talmora_sources result)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "(^|/)posix/")
    else()
        list(FILTER sources EXCLUDE REGEX "(^|/)win/")
    endif()
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} */CMakeLists.txt)
    foreach(list IN LISTS lists)
        get_filename_component(folder ${list} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${folder}/")
    endforeach()
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# The libraries for this platform out of a function's LINKS, WIN_LINKS and POSIX_LINKS.
macro(talmora_parse_links)
    cmake_parse_arguments(arg "" "" "LINKS;WIN_LINKS;POSIX_LINKS" ${ARGN})
    if(WIN32)
        set(links ${arg_LINKS} ${arg_WIN_LINKS})
    else()
        set(links ${arg_LINKS} ${arg_POSIX_LINKS})
    endif()
endmacro()

# talmora_library(NAME [LINKS ...] [WIN_LINKS ...] [POSIX_LINKS ...])
function(talmora_library name)
    talmora_parse_links(${ARGN})
    talmora_sources(sources)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC ${links})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${links})
    endif()
endfunction()

# talmora_test(NAME [LINKS ...] [WIN_LINKS ...] [POSIX_LINKS ...]): a GoogleTest program. Natively each case is a
# CTest test. Under Wine the whole program is one, in a rig of its own; emulation is too slow for more than the smoke
# tests, so in 32 bits the program is built only when it is asked for by name.
function(talmora_test name)
    talmora_parse_links(${ARGN})
    talmora_sources(sources)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE TestMain ${links})

    if(NOT WIN32)
        gtest_discover_tests(${name} TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                             NO_PRETTY_VALUES PROPERTIES TIMEOUT ${TALMORA_TEST_TIMEOUT})
    elseif(TALMORA_PRESET STREQUAL "win64")
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/rig win64 wine $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES TIMEOUT 900)
    else()
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endfunction()

# talmora_rig_cases(NAME): the cases of a native program that drives a DLL under Wine, each in a rig of its own and once
# for each DLL (see RigCases.cmake.in), labelled with the DLL's preset.
function(talmora_rig_cases name)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/RigCases.cmake.in ${name}Cases.cmake @ONLY)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}Cases.cmake)
endfunction()

# Adds those of the named sub-folders that have a CMakeLists.txt.
function(talmora_add_folders)
    foreach(folder IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS ${folder}/CMakeLists.txt)
        foreach(list IN LISTS found)
            get_filename_component(path ${list} DIRECTORY)
            add_subdirectory(${path})
        endforeach()
    endforeach()
endfunction()
