-- Identidad de cada copia de catálogos de la caja (COPIA_CATALOGO.COPIA)
-- bases: caja
/* A name of its own for the copy that left each catalog table as it stands,
   new at every copy: what the till keeps made from a table (its product
   list) names the copy it was made after, and is used again only while the
   table still stands as that copy left it. */
ALTER TABLE COPIA_CATALOGO ADD COPIA VARCHAR(38);
