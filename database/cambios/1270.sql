-- Registro de las copias de catálogos de la caja (COPIA_CATALOGO)
-- bases: caja
/* What the login's catalog copy left in each catalog table of a station
   file (and of the template it is made from): the store it came from, the
   shapes of the store's table, of the station's table and of the copy's
   column list, the store's oldest active transaction read before the copy,
   and the rows the copy left. The next copy reads from the store only the
   rows written since, while all of it still holds. */
CREATE TABLE COPIA_CATALOGO (
    TABLA          VARCHAR(31) NOT NULL,
    ORIGEN         VARCHAR(300) NOT NULL,
    FORMATO_ORIGEN INTEGER NOT NULL,
    FORMATO_CAJA   INTEGER NOT NULL,
    LISTA          VARCHAR(40) NOT NULL,
    MARCA          DOUBLE PRECISION NOT NULL,
    FILAS          INTEGER NOT NULL,
    CONSTRAINT PK_COPIA_CATALOGO PRIMARY KEY (TABLA)
);
