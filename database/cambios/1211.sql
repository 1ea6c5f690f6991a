-- Meses con salidas a costo promedio negativo (SALDOS_MES_COSTO_NEGATIVO)
-- bases: tienda
/* The months of a product and unit that hold an exit at a negative average
   cost (its quantity times its unit cost above zero), kept by SALDOS. A
   month's exit cost is stored as the absolute value of the sum of its
   exits' costs; with such an exit that value no longer tells the sum's
   sign, so for these months the stock routines sum the movements again
   instead of moving or reading the stored month. */
CREATE TABLE SALDOS_MES_COSTO_NEGATIVO (
    CODIGO    INTEGER NOT NULL,
    SUBCODIGO INTEGER NOT NULL,
    PERIODO   INTEGER NOT NULL,
    MES       SMALLINT NOT NULL,
    CONSTRAINT PK_SALDOS_MES_COSTO_NEGATIVO PRIMARY KEY (CODIGO, SUBCODIGO, PERIODO, MES)
);
