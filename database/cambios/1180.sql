-- Intentos de ingreso fallidos por usuario (INTENTOS_INGRESO)
-- bases: tienda
/* The wrong passwords typed in a row for each user at any till of the store
   and the moment of the last one: the login locks the user for a while after
   the fifth. */
CREATE TABLE INTENTOS_INGRESO (
    INI_USUARIO      INTEGER NOT NULL,
    INI_FALLIDOS     INTEGER DEFAULT 0 NOT NULL,
    INI_ULTIMO_FALLO DATE,
    CONSTRAINT PK_INTENTOS_INGRESO PRIMARY KEY (INI_USUARIO)
);
