-- Índice descendente de las líneas de cada documento de inventario
-- bases: tienda caja
SET TERM ^ ;
/* The trigger that posts the till's sale lines (RESUMEND) numbers each
   stock movement after the largest line of the day's document; read
   backwards on this index that is one step, however many lines the day
   already has. The till databases hold no stock movements and are left as
   they are. */
EXECUTE BLOCK AS
BEGIN
  IF (EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TRANSACCIONES_INVENTARIO')
      AND NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'TRANSACCIONES_INVENTARIO_IDX2')) THEN
    EXECUTE STATEMENT 'CREATE DESCENDING INDEX TRANSACCIONES_INVENTARIO_IDX2 ON TRANSACCIONES_INVENTARIO '
                      || '(DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO)';
END^
SET TERM ; ^
