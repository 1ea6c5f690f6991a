-- Procedimiento PRODUCTO_EXISTENCIAS (productos con existencias negativas)
-- bases: tienda
SET TERM ^ ;
/* ENNEGATIVO: how many products have stock below zero at the end of the day
   of FECHA. Stock is a double: a residue of rounding is no negative stock.
   SALDOSALDIA comes with the complements script, which may load after this
   change: it is called by name at run time. */
CREATE OR ALTER PROCEDURE PRODUCTO_EXISTENCIAS (FECHA DATE)
RETURNS (ENNEGATIVO INTEGER)
AS
DECLARE VARIABLE CODIGO INTEGER;
DECLARE VARIABLE SUBCODIGO INTEGER;
DECLARE VARIABLE EXISTENCIA DOUBLE PRECISION;
BEGIN
  ENNEGATIVO = 0;
  FOR SELECT DISTINCT CODIGO, SUBCODIGO FROM SALDOS_INVENTARIO INTO :CODIGO, :SUBCODIGO DO
  BEGIN
    EXECUTE STATEMENT ('SELECT EXISTENCIA FROM SALDOSALDIA(:C, :U, :F)')
      (C := CODIGO, U := SUBCODIGO, F := FECHA)
      INTO :EXISTENCIA;
    IF (EXISTENCIA < -0.0000005) THEN
      ENNEGATIVO = ENNEGATIVO + 1;
  END
  SUSPEND;
END^
SET TERM ; ^
