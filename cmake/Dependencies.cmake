# Targets: FFmpeg, GLEW (Windows only) and GoogleTest. scripts/setup makes the Windows libraries.
add_library(FFmpeg INTERFACE)

if(WIN32)
    set(TALMORA_FFMPEG ${PROJECT_SOURCE_DIR}/build/deps/ffmpeg-${TALMORA_PRESET} CACHE PATH "Static FFmpeg 5.1")
    target_include_directories(FFmpeg SYSTEM INTERFACE ${TALMORA_FFMPEG}/include)
    foreach(name avformat avcodec swscale swresample avutil)
        target_link_libraries(FFmpeg INTERFACE ${TALMORA_FFMPEG}/lib/lib${name}.a)
    endforeach()
    target_link_libraries(FFmpeg INTERFACE bcrypt)

    set(glew ${PROJECT_SOURCE_DIR}/build/deps/glew-${TALMORA_PRESET})
    add_library(GLEW INTERFACE)
    target_include_directories(GLEW SYSTEM INTERFACE ${glew}/include)
    target_compile_definitions(GLEW INTERFACE GLEW_STATIC GLEW_NO_GLU)
    target_link_libraries(GLEW INTERFACE ${glew}/lib/libglew.a opengl32)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SystemFFmpeg REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
    target_link_libraries(FFmpeg INTERFACE PkgConfig::SystemFFmpeg)
endif()

# Built from Debian's sources, so that it has each preset's compiler and sanitizer.
set(googletest /usr/src/googletest)
add_library(GoogleTest STATIC EXCLUDE_FROM_ALL
    ${googletest}/googletest/src/gtest-all.cc ${googletest}/googlemock/src/gmock-all.cc)
target_include_directories(GoogleTest SYSTEM PUBLIC ${googletest}/googletest/include ${googletest}/googlemock/include)
target_include_directories(GoogleTest PRIVATE ${googletest}/googletest ${googletest}/googlemock)
target_compile_options(GoogleTest PRIVATE -w "$<$<CXX_COMPILER_ID:GNU>:-O0>")
