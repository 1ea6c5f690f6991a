-- Índices por número de documento en las tablas de venta
-- bases: tienda caja
SET TERM ^ ;
/* The save of a sale reads its rows back by their number alone: the day's
   summary, the copy into the store and the check for a number in use. The
   keys begin with the store, so without these indexes each of those reads
   walks the whole table, and a day's saves grow with the square of its
   sales. */
EXECUTE BLOCK AS
DECLARE VARIABLE TABLA VARCHAR(31);
BEGIN
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE RDB$RELATION_NAME IN ('MOVIMIENTOM', 'MOVIMIENTOD', 'MOVIMIENTO_MODPAGOS', 'MOVIMIENTO_BASES',
                                  'MOVIMIENTO_KIT', 'RESUMEND', 'RESUMEND_KIT')
      INTO :TABLA DO
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :TABLA || '_NUMERO')) THEN
      EXECUTE STATEMENT 'CREATE INDEX ' || TABLA || '_NUMERO ON ' || TABLA || ' (NUMERO_FACTURA)';
END^
SET TERM ; ^
