/* Default print layout 1014 ("SUGERIDO TICKET") with its FORMAS objects.
   Runs when FORMATOS has no layout 1014. No layout is shipped in this
   release. */
