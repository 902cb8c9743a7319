# Checks that the READMEs name every keyboard layout that the keyboard
# manager offers: the items of its Setup > Keyboard Layout menu in the
# resource script must each appear in README.md and in the README.txt that
# the packages ship.
#   cmake -DRC=manager/res/varnel.rc -DREADMES="README.md;installer/README.txt.in" \
#         -P cmake/CheckReadmeLayouts.cmake
file(READ "${RC}" rc)
string(REGEX MATCH "POPUP \"Keyboard Layout\"[^E]*BEGIN(.*)" tail "${rc}")
string(FIND "${CMAKE_MATCH_1}" "END" end)
string(SUBSTRING "${CMAKE_MATCH_1}" 0 ${end} items)
string(REGEX MATCHALL "MENUITEM \"[^\"]+\"" entries "${items}")
set(layouts "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "MENUITEM \"([^\"]+)\"" "\\1" name "${entry}")
  list(APPEND layouts "${name}")
endforeach()
list(LENGTH layouts count)
if(count LESS 2)
  message(FATAL_ERROR "found no layout menu in ${RC} (found: ${layouts})")
endif()
set(failed FALSE)
foreach(readme IN LISTS READMES)
  file(READ "${readme}" text)
  foreach(name IN LISTS layouts)
    string(FIND "${text}" "${name}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${readme} does not name the layout ${name}")
      set(failed TRUE)
    endif()
  endforeach()
endforeach()
if(NOT failed)
  message(STATUS "every README names the ${count} layouts: ${layouts}")
endif()
