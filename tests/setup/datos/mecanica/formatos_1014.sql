/* Test layout 1014: a second run of this script would repeat its key. */
INSERT INTO FORMATOS (CODIGO, NOMBRE, CODIGO_USUARIO) VALUES (1014, 'SUGERIDO TICKET', 1);
