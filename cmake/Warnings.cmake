# Warnings on and treated as errors for all of our own code.
add_library(plovik_warnings INTERFACE)
target_compile_options(plovik_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Werror)
