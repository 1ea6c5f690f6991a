-- Generador GEN_FORMAS de las claves de las filas de FORMAS
-- bases: tienda caja
/* Every row of a layout written by the designer takes its INDICE_PRIMARIO
   from it, so two saves at once never hand out the same key. Rows shipped by
   the scripts carry keys of their own, inserted after this change: the
   writer moves the generator past them when it finds it behind. */
CREATE SEQUENCE GEN_FORMAS;
