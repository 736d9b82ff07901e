# Applies PLOVIK_SANITIZE to every target defined after this point.
if(PLOVIK_SANITIZE)
  add_compile_options(-fsanitize=${PLOVIK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${PLOVIK_SANITIZE})
endif()
