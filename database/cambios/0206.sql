-- Procedimiento LIMPIA_DATOS_CAJA_CONTROL (día de una caja con control de existencias)
-- bases: tienda
SET TERM ^ ;
/* When the store controls stock the sales reached the store one by one and
   the shift closing does not send them again: only the day's rows that it
   does send again by plain insert are removed (LIMPIA_REENVIO_CAJA: shift
   log, withdrawals, cash income, customer notebook, card commissions). That
   procedure comes with the complements script, which may load after this
   change: it is called by name at run time. */
CREATE OR ALTER PROCEDURE LIMPIA_DATOS_CAJA_CONTROL (ALMACEN INTEGER, FECHA DATE, CAJA INTEGER)
AS
BEGIN
  EXECUTE STATEMENT ('EXECUTE PROCEDURE LIMPIA_REENVIO_CAJA(:A, :F, :C)') (A := ALMACEN, F := FECHA, C := CAJA);
END^
SET TERM ; ^
