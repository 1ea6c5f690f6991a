/* Test failure: the table does not exist. */
UPDATE TABLA_QUE_NO_EXISTE SET X = 1;
