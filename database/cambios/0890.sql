-- Llave de los rangos de descuento sobre el total de la factura (caja y valor inicial)
-- bases: tienda caja
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    -- A repeated initial value of one till keeps its first row: the key refuses the others from now on.
    DELETE FROM DESCUENTO_TOTAL_FACTURA D
        WHERE EXISTS (SELECT 1 FROM DESCUENTO_TOTAL_FACTURA O
                      WHERE O.DTF_CAJA = D.DTF_CAJA AND O.DTF_VR_INICIAL = D.DTF_VR_INICIAL
                        AND O.RDB$DB_KEY < D.RDB$DB_KEY);
    EXECUTE STATEMENT 'ALTER TABLE DESCUENTO_TOTAL_FACTURA ADD CONSTRAINT PK_DESCUENTO_TOTAL_FACTURA PRIMARY KEY (DTF_CAJA, DTF_VR_INICIAL)';
END^
SET TERM ; ^
