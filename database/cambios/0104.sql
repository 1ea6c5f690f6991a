-- BORRADO_ANULADO admite varias filas por documento y fecha
-- bases: tienda
ALTER TABLE BORRADO_ANULADO DROP CONSTRAINT PK_BORRADO_ANULADO;
