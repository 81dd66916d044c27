# Compiler settings shared by every target of the project, set once.
add_library(varnel_options INTERFACE)
target_compile_options(varnel_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual
    -Wold-style-cast)
if(VARNEL_WERROR)
    target_compile_options(varnel_options INTERFACE -Werror)
endif()
target_compile_definitions(varnel_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    VARNEL_VERSION="${PROJECT_VERSION}")
if(VARNEL_SANITIZE)
    target_compile_options(varnel_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(varnel_options INTERFACE -fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Coverage for the fuzz targets, which link the same core.
        target_compile_options(varnel_options INTERFACE -fsanitize=fuzzer-no-link)
    endif()
endif()
