# The rooms of the program and which room each may link, from the bottom up. The
# table is the map in ARCHITECTURE.md; normodoc_check_rooms() fails the configure
# where a room's target links a room it must not, so that the map stays true.
set(NORMODOC_ROOMS
  normodoc_platform normodoc_core normodoc_look normodoc_storage normodoc_helpviewer
  normodoc_view normodoc_app)
set(NORMODOC_ROOM_MAY_LINK_normodoc_platform "")
set(NORMODOC_ROOM_MAY_LINK_normodoc_core normodoc_platform)
set(NORMODOC_ROOM_MAY_LINK_normodoc_look normodoc_platform)
set(NORMODOC_ROOM_MAY_LINK_normodoc_storage normodoc_platform)
set(NORMODOC_ROOM_MAY_LINK_normodoc_helpviewer normodoc_platform normodoc_look normodoc_storage)
set(NORMODOC_ROOM_MAY_LINK_normodoc_view normodoc_platform normodoc_core normodoc_look)
set(NORMODOC_ROOM_MAY_LINK_normodoc_app
  normodoc_platform normodoc_core normodoc_look normodoc_storage normodoc_helpviewer
  normodoc_view)

# Checks every room's direct links (private and public) against the table. The table
# has no cycle, so that what a room reaches through others is within it too.
function(normodoc_check_rooms)
  set(wrong "")
  foreach(room IN LISTS NORMODOC_ROOMS)
    if(NOT TARGET ${room})
      list(APPEND wrong "${room}: no such target")
      continue()
    endif()
    get_target_property(links ${room} LINK_LIBRARIES)
    if(NOT links)
      set(links "")
    endif()
    foreach(link IN LISTS links)
      if(link IN_LIST NORMODOC_ROOMS AND NOT link IN_LIST NORMODOC_ROOM_MAY_LINK_${room})
        list(APPEND wrong "${room} links ${link}")
      endif()
    endforeach()
  endforeach()
  if(wrong)
    list(JOIN wrong "\n  " text)
    message(FATAL_ERROR "Rooms linked against the direction of the layers (cmake/Rooms.cmake):\n  ${text}")
  endif()
endfunction()
