# Warnings on for all of our own code. They become errors only where we ask for it: our
# own CI and test builds turn PLOVIK_WERROR on (scripts/test), while a user's or a
# distribution's build with another compiler must not fail on a warning it adds.
option(PLOVIK_WERROR "Treat compiler warnings as errors" OFF)

# -Werror alone, for targets that keep their own warning set (C sources).
add_library(plovik_werror INTERFACE)
if(PLOVIK_WERROR)
  target_compile_options(plovik_werror INTERFACE -Werror)
endif()

add_library(plovik_warnings INTERFACE)
target_compile_options(plovik_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
target_link_libraries(plovik_warnings INTERFACE plovik_werror)
