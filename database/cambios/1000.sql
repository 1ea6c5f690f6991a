-- Conceptos de gastos del estado de resultados (MAYOR_CONCEPTOS) y sus valores por mes (DETALLE_CONCEPTOS)
-- bases: tienda
/* The expense concepts of the income statement, a tree under three fixed
   concepts, and one value per concept and month (on the month's last day).
   A concept's values go before the concept: the key does not cascade. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'MAYOR_CONCEPTOS')) THEN
        EXECUTE STATEMENT 'CREATE TABLE MAYOR_CONCEPTOS (
            MAC_CODIGO      INTEGER NOT NULL,
            MAC_DESCRIPCION VARCHAR(60),
            MAC_PADRE       INTEGER,
            CONSTRAINT PK_MAYOR_CONCEPTOS PRIMARY KEY (MAC_CODIGO))';
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DETALLE_CONCEPTOS')) THEN
        EXECUTE STATEMENT 'CREATE TABLE DETALLE_CONCEPTOS (
            DEC_CODIGO INTEGER NOT NULL,
            DEC_FECHA  DATE NOT NULL,
            DEC_VALOR  NUMERIC(15,2) DEFAULT 0,
            CONSTRAINT PK_DETALLE_CONCEPTOS PRIMARY KEY (DEC_CODIGO, DEC_FECHA),
            CONSTRAINT FK_DETALLE_CONCEPTOS FOREIGN KEY (DEC_CODIGO) REFERENCES MAYOR_CONCEPTOS (MAC_CODIGO))';
END^
SET TERM ; ^
