-- Procedimiento SALDOS_ANUAL (arrastre de saldos a los años siguientes)
-- bases: tienda
SET TERM ^ ;
/* Every year after the one of FECHA opens with the closing of the year
   before, for one product and unit. ARRASTRE_SALDOS comes with the
   complements script, which may load after this change: it is called by
   name at run time. */
CREATE OR ALTER PROCEDURE SALDOS_ANUAL (COD INTEGER, SUB INTEGER, FECHA DATE)
AS
BEGIN
  IF (COD IS NULL OR SUB IS NULL OR FECHA IS NULL) THEN
    EXIT;
  EXECUTE STATEMENT ('EXECUTE PROCEDURE ARRASTRE_SALDOS(:C, :U, :P)')
    (C := COD, U := SUB, P := EXTRACT(YEAR FROM FECHA));
END^
SET TERM ; ^
