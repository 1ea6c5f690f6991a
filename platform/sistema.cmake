# Registry store, message hook, process runner, termination signals and the
# cipher key file live in platform; the Qt dialog and the stand-in
# libraries are targets of their own.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Registro.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mensajes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Procesos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Senales.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZvqEncripta/ClaveCifrado.cpp
)
# The stand-in libraries are shared objects that link platform.
set_target_properties(platform PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The cipher key's random bytes and wiping.
target_link_libraries(platform PRIVATE OpenSSL::Crypto)

add_library(platform_gui STATIC ${CMAKE_CURRENT_LIST_DIR}/DialogoQt.cpp)
target_link_libraries(platform_gui PUBLIC platform Qt6::Widgets)

# Shared libraries the programs load by name: only their C entry points are
# exported, and what they take from static libraries stays inside.
function(quorvi_biblioteca_externa nombre)
  set_target_properties(${nombre} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${nombre} PRIVATE -Wl,--exclude-libs,ALL -Wl,--as-needed -Wl,--no-undefined)
endfunction()

add_library(ZvqEncripta SHARED ${CMAKE_CURRENT_LIST_DIR}/ZvqEncripta/ZvqEncripta.cpp)
target_link_libraries(ZvqEncripta PRIVATE platform OpenSSL::Crypto)
quorvi_biblioteca_externa(ZvqEncripta)

add_library(DllEmailNucleo STATIC ${CMAKE_CURRENT_LIST_DIR}/DllEmail/CorreoSmtp.cpp)
set_target_properties(DllEmailNucleo PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(DllEmailNucleo PUBLIC Qt6::Core CURL::libcurl PRIVATE platform_https)

add_library(DllEmail SHARED ${CMAKE_CURRENT_LIST_DIR}/DllEmail/DllEmail.cpp)
target_link_libraries(DllEmail PRIVATE DllEmailNucleo)
quorvi_biblioteca_externa(DllEmail)

add_library(SignatureDLL SHARED ${CMAKE_CURRENT_LIST_DIR}/SignatureDLL/SignatureDLL.cpp)
target_link_libraries(SignatureDLL PRIVATE OpenSSL::Crypto)
quorvi_biblioteca_externa(SignatureDLL)
