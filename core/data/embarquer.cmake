# The data files of the libraries become one C++ source of the core, so that both builds (native and
# wasm) carry them: each JSON file turns into a raw string literal named after the file.
# Included by core/CMakeLists.txt; appends the generated source to TESSARO_CORE_SOURCES.

set(TESSARO_DONNEES_JSON
  ${CMAKE_CURRENT_LIST_DIR}/catalogue.json
  ${CMAKE_CURRENT_LIST_DIR}/bibliotheques.json
  ${CMAKE_CURRENT_LIST_DIR}/mes_donnees.json
  ${CMAKE_CURRENT_LIST_DIR}/dispo.json
  ${CMAKE_CURRENT_LIST_DIR}/projet.json)
set(TESSARO_DONNEES_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/donnees_embarquees.cpp)

add_custom_command(
  OUTPUT ${TESSARO_DONNEES_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DSORTIE=${TESSARO_DONNEES_SOURCE} "-DFICHIERS=${TESSARO_DONNEES_JSON}"
          -P ${CMAKE_CURRENT_LIST_DIR}/ecrire_source.cmake
  DEPENDS ${TESSARO_DONNEES_JSON} ${CMAKE_CURRENT_LIST_DIR}/ecrire_source.cmake
  COMMENT "Données des bibliothèques : ${TESSARO_DONNEES_SOURCE}"
  VERBATIM)

list(APPEND TESSARO_CORE_SOURCES ${TESSARO_DONNEES_SOURCE})
