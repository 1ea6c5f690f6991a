/* Default print layouts 1012 and 1013 ("SUGERIDO RECIBO CAJA ANTICIPO",
   "SUGERIDO SEPARACION ARTICULOS") with their FORMAS objects. Runs when
   FORMATOS has neither code. No layout is shipped in this release. */
