-- Procedimiento CREA_CUENTA_DOCUMENTO (cuentas de un tipo de documento nuevo)
-- bases: tienda
SET TERM ^ ;
/* A new document type gets one CUENTA_DOCUMENTO row per classification,
   with the accounts "0" that the user fills in later; rows already there
   are kept. */
CREATE OR ALTER PROCEDURE CREA_CUENTA_DOCUMENTO (TIPO VARCHAR(4))
AS
BEGIN
  IF (COALESCE(TRIM(TIPO), '') = '') THEN
    EXIT;
  INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO, DEBITO_NIIF, CREDITO_NIIF)
  SELECT C.CODIGO, :TIPO, '0', '0', '0', '0' FROM CLASIFICACION C
  WHERE NOT EXISTS (SELECT 1 FROM CUENTA_DOCUMENTO D WHERE D.CLASIFICACION = C.CODIGO AND D.TIPO = :TIPO);
END^
SET TERM ; ^
