# Precompiled headers. Most of a source's compile time goes into reading
# Qt's, GoogleTest's and the standard library's headers again; each kind of
# target gets them precompiled once, by a small host target built with the
# same flags, and its users take the host's file (REUSE_FROM):
#   quorvi_pch_logica  - the logic libraries: Qt Core and the standard library,
#                        no widget header (tst_capas);
#   quorvi_pch_formas  - the window libraries: the same and Qt Widgets;
#   quorvi_pch_pruebas - the test programs (tests/CMakeLists.txt), at -O0 with
#                        GoogleTest and the test support headers.
# A precompiled header is valid only for a compile with the same options and
# the same macros in the headers it holds: a library or test program whose
# flags differ from its host's gets a warning (-Winvalid-pch, which CMake
# adds) and reads the headers itself. Headers are named <...> so the file the hosts compile says
# no folder of a checkout (ccache then hits across worktrees).
# QUORVI_PCH=OFF builds without them.
option(QUORVI_PCH "Precompiled headers for the libraries and the tests" ON)

set(QUORVI_PCH_QTCORE
  <QByteArray> <QChar> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QMap> <QObject> <QPointer> <QRegularExpression> <QScopeGuard> <QSet> <QString> <QStringList> <QTimer>
  <QVariant> <QtGlobal>
  <algorithm> <array> <cmath> <functional> <map> <memory> <optional> <utility> <vector>)
set(QUORVI_PCH_QTWIDGETS
  <QAction> <QApplication> <QCheckBox> <QCloseEvent> <QComboBox> <QDateEdit> <QDialog> <QFileDialog>
  <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMdiSubWindow> <QMenu> <QMouseEvent> <QPainter>
  <QPushButton> <QRegularExpressionValidator> <QStyledItemDelegate> <QTableView> <QWidget>)

# quorvi_pch_anfitrion(NAME [PROPIOS] LIBS... HEADERS...): the host target
# NAME, an object library of one empty source linking LIBS, holding HEADERS.
# PROPIOS: HEADERS reach headers of the checkout itself. The precompiled file
# then records their absolute paths (what #pragma once goes by), so it must
# not come out of the cache from another checkout: with CCACHE_BASEDIR the
# compile of a worktree would take a file naming the other's headers, and a
# source including one of them again fails with redefinitions. Such a host is
# cached by its own paths (no CCACHE_BASEDIR).
function(quorvi_pch_anfitrion nombre)
  cmake_parse_arguments(PA "PROPIOS" "" "LIBS;HEADERS" ${ARGN})
  add_library(${nombre} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompilados/Anfitrion.cpp)
  set_target_properties(${nombre} PROPERTIES AUTOMOC OFF)
  if(PA_PROPIOS AND QUORVI_LANZADOR_CHECKOUT)
    set_target_properties(${nombre} PROPERTIES CXX_COMPILER_LAUNCHER "${QUORVI_LANZADOR_CHECKOUT}")
  endif()
  target_link_libraries(${nombre} PRIVATE ${PA_LIBS})
  target_precompile_headers(${nombre} PRIVATE ${PA_HEADERS})
endfunction()

# quorvi_pch_usar(TARGET HOST): TARGET's C++ sources take HOST's headers.
function(quorvi_pch_usar nombre anfitrion)
  if(NOT QUORVI_PCH)
    return()
  endif()
  target_precompile_headers(${nombre} REUSE_FROM ${anfitrion})
  # The preprocessor pass ccache makes on a miss keeps the precompiled file
  # instead of expanding every header it holds again.
  target_compile_options(${nombre} PRIVATE $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-fpch-preprocess>)
endfunction()

if(QUORVI_PCH)
  quorvi_pch_anfitrion(quorvi_pch_logica LIBS Qt6::Core HEADERS ${QUORVI_PCH_QTCORE})
  target_compile_definitions(quorvi_pch_logica PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
  quorvi_pch_anfitrion(quorvi_pch_formas LIBS Qt6::Widgets HEADERS ${QUORVI_PCH_QTCORE} ${QUORVI_PCH_QTWIDGETS})
  target_compile_definitions(quorvi_pch_formas PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endif()
