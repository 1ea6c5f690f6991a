/* Test layout 1015: the test's database already has it, so this never runs. */
INSERT INTO FORMATOS (CODIGO, NOMBRE, CODIGO_USUARIO) VALUES (1015, 'SUGERIDO NOTA CREDITO', 1);
