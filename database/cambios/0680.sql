-- Tabla MODALIDAD_PAGO en la plantilla de caja (el arqueo la lee del archivo de la estación)
-- bases: caja
/* The till's cash audit lists the payment means of its station file. The
   store's table, with its key; the rows come with change 0681. */
CREATE TABLE MODALIDAD_PAGO (
    CODIGO      INTEGER NOT NULL,
    DESCRIPCION VARCHAR(40),
    CONSTRAINT PK_MODALIDAD_PAGO PRIMARY KEY (CODIGO)
);
