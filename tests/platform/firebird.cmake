quorvi_test(tst_firebird SOURCES platform/FirebirdTest.cpp platform/FirebirdValoresTest.cpp LIBS platform LABELS firebird)
quorvi_test(tst_zvqudfs SOURCES platform/ZvqUdfsTest.cpp LIBS platform LABELS firebird)

# Transactions over two databases, limbo recovery and lock waits; the limbo
# test kills a helper process between the two phases of a commit.
add_executable(quorvi_limbo_hijo platform/LimboHijo.cpp)
quorvi_raiz(quorvi_limbo_hijo)
target_link_libraries(quorvi_limbo_hijo PRIVATE platform)
quorvi_test(tst_firebird_transacciones SOURCES platform/FirebirdTransaccionesTest.cpp LIBS platform LABELS firebird)
quorvi_test_definir(tst_firebird_transacciones LIMBO_HIJO="$<TARGET_FILE:quorvi_limbo_hijo>")
add_dependencies(${tst_firebird_transacciones_PROGRAMA} quorvi_limbo_hijo)
