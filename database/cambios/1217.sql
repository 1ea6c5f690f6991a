-- Índice descendente de los documentos de inventario por fecha y consecutivo
-- bases: tienda
/* A new inventory document takes the next CONSECUTIVO of its date
   (DOCUMENTO_TRANSACCION_BI0, the largest of the date plus one): read
   backwards on this index that is one step; without it every new document
   read all the documents the store ever had. */
CREATE DESCENDING INDEX DOCUMENTO_TRANSACCION_IDX1 ON DOCUMENTO_TRANSACCION (FECHA, CONSECUTIVO);
