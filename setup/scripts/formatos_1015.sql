/* Default print layout 1015 ("SUGERIDO NOTA CREDITO") with its FORMAS
   objects. Runs when FORMATOS has no layout 1015. No layout is shipped in
   this release. */
