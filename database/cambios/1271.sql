-- Transacciones de la caja que escribieron sus catálogos (COPIA_CATALOGO_TRANSACCION)
-- bases: caja
/* The station file's transactions whose copies wrote the rows a catalog
   table holds: a row of any other transaction was written at the till
   itself, and the next copy then takes the whole table again. */
CREATE TABLE COPIA_CATALOGO_TRANSACCION (
    TABLA       VARCHAR(31) NOT NULL,
    TRANSACCION DOUBLE PRECISION NOT NULL,
    CONSTRAINT PK_COPIA_CATALOGO_TRANSACCION PRIMARY KEY (TABLA, TRANSACCION)
);
