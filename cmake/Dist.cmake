# `dist`: what an administrator copies to a Windows machine, laid out in
# build/win64/dist/Tessaly/. Key files are made per company and never shipped;
# the test tools (guidriver, payloadtool, sfxmaker, residentstub) stay out.
if(NOT WIN32)
  return()
endif()

set(TESS_DIST_DIR ${CMAKE_BINARY_DIR}/dist/Tessaly)
set(dist_programs sealtool unsealtool keytool cabtool z4ud)
# Sealdesk is linked as Sealdesk.bare.exe; the finished Sealdesk.exe beside it
# carries the Unsealer container.
set(dist_files $<TARGET_FILE_DIR:Sealdesk>/Sealdesk.exe)
foreach(target ${dist_programs})
  list(APPEND dist_files $<TARGET_FILE:${target}>)
endforeach()

add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TESS_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TESS_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${dist_files} ${TESS_DIST_DIR}
  # The reference copy Sealdesk verifies every self-decrypting file against.
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Unsealer> ${TESS_DIST_DIR}/Unsealer.EXE
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/dist/README-ja.txt
          ${PROJECT_SOURCE_DIR}/docs/dist/README-en.txt ${TESS_DIST_DIR}
  DEPENDS ${dist_programs} Sealdesk Unsealer
  COMMENT "Laying out ${TESS_DIST_DIR}"
  VERBATIM)
