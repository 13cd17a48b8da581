# Compiles wizard/background.jpg into the program as BuiltInBackground (see background.h).
set(background_jpg ${CMAKE_CURRENT_LIST_DIR}/background.jpg)
set(background_cpp ${CMAKE_BINARY_DIR}/generated/background.cpp)
add_custom_command(OUTPUT ${background_cpp}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${background_jpg} -DOUTPUT=${background_cpp}
          -P ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  DEPENDS ${background_jpg} ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  COMMENT "Embedding background.jpg")
add_library(wizard_background STATIC ${background_cpp})
target_include_directories(wizard_background PUBLIC ${CMAKE_CURRENT_LIST_DIR})
