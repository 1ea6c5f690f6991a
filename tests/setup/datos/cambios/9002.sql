-- Fila en una tabla que aún no existe
-- bases: tienda caja
INSERT INTO PRUEBA_DOS (CODIGO) VALUES (1);
