-- Claves de la tienda durante la copia de un catálogo (CLAVE_COPIA_CATALOGO)
-- bases: caja
/* The keys of one store table, as text, while the login's copy looks for
   the rows the store deleted since the last copy. */
CREATE GLOBAL TEMPORARY TABLE CLAVE_COPIA_CATALOGO (
    CLAVE VARCHAR(400) NOT NULL,
    CONSTRAINT PK_CLAVE_COPIA_CATALOGO PRIMARY KEY (CLAVE)
) ON COMMIT DELETE ROWS;
