-- Índice de los movimientos de inventario por producto, unidad y fecha
-- bases: tienda
/* The stock routines read one product's movements of a month, or of the
   days after a date; on the foreign key alone (CODIGO, SUBCODIGO) they read
   every movement the product ever had. */
CREATE INDEX TRANSACCIONES_INVENTARIO_IDX3 ON TRANSACCIONES_INVENTARIO (CODIGO, SUBCODIGO, FECHA);
