-- Número de espera de 40 caracteres: MOVIMIENTOM.NUMERO_ESPERA
-- bases: tienda caja
/* A held invoice's number is "FAC_ESP", a blank and a name of up to 32
   characters, the same text as its NUMERO_FACTURA (40): the column held
   10, so only names of one or two characters could be parked. */
ALTER TABLE MOVIMIENTOM ALTER NUMERO_ESPERA TYPE VARCHAR(40);
