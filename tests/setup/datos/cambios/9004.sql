-- Fila repetida
-- bases: tienda caja
INSERT INTO PRUEBA_UNO (CODIGO, NOMBRE) VALUES (1, 'otra');
