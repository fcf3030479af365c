# eobd-linkcheck: the real serial port and the box commands against a box on a COM port,
# plain C++ so it builds for Windows too. Linked statically there, so the .exe runs from
# anywhere without the MinGW runtime beside it.
add_executable(eobd-linkcheck ${CMAKE_CURRENT_LIST_DIR}/linkcheck.cpp)
target_link_libraries(eobd-linkcheck PRIVATE eobd_link)
if(MINGW)
    target_link_options(eobd-linkcheck PRIVATE -static)
endif()
