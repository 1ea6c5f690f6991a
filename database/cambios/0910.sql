-- Tabla SEPARACIONA en las bases de caja (los abonos a la separación se graban también en la estación)
-- bases: caja
CREATE TABLE SEPARACIONA (
    SEA_ALMACEN           INTEGER,
    SEA_NUMERO_RECIBO     VARCHAR(40),
    SEA_FECHA_ABONO       DATE,
    SEA_CONSECUTIVO       INTEGER,
    SEA_NUMERO_SEPARACION VARCHAR(40),
    SEA_CODIGO_CONCEPTO   INTEGER,
    SEA_SUBCODIGO         INTEGER,
    SEA_VALOR_ANTICIPO    NUMERIC(15,6),
    SEA_VALOR_SALDO       NUMERIC(15,6),
    SEA_CAJA              INTEGER,
    SEA_TURNO             INTEGER,
    SEA_USUARIO           INTEGER
);
