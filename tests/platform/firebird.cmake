quorvi_test(tst_firebird SOURCES platform/FirebirdTest.cpp LIBS platform LABELS firebird)
quorvi_test(tst_zvqudfs SOURCES platform/ZvqUdfsTest.cpp LIBS platform LABELS firebird)
