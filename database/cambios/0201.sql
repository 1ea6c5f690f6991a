-- Excepción EXCSTANDAR para los procedimientos de los cambios
-- bases: tienda
/* The store creation applies the changes right after the tables, before the
   complements script; CREATE OR ALTER gives the same exception either way. */
CREATE OR ALTER EXCEPTION EXCSTANDAR '';
