-- Tabla COTIZACIONM (cotizaciones)
-- bases: tienda
CREATE TABLE COTIZACIONM (
    ALMACEN                  INTEGER NOT NULL,
    NUMERO_COTIZACION        VARCHAR(40) NOT NULL,
    FECHA                    DATE,
    CAJA                     INTEGER,
    TURNO                    INTEGER,
    USUARIO                  INTEGER,
    CLIENTE                  VARCHAR(20),
    VENDEDOR                 INTEGER,
    TOTAL_BRUTO              NUMERIC(15,6),
    TOTAL_DESCUENTO          NUMERIC(15,6),
    TOTAL_IVA                NUMERIC(15,6),
    TOTAL_CONSUMO            NUMERIC(15,6),
    TOTAL_NETO               NUMERIC(15,6),
    OBSERVACIONES_COTIZACION VARCHAR(256),
    CONSTRAINT PK_COTIZACIONM PRIMARY KEY (ALMACEN, NUMERO_COTIZACION)
);
