-- USUARIO: clave cifrada de hasta 100 caracteres
-- bases: tienda caja
ALTER TABLE USUARIO
    ALTER COLUMN CLAVE TYPE VARCHAR(100);
