/* Default print layouts 1010 and 1011 ("SUGERIDO FACTURA DIS. CREDITO",
   "SUGERIDO RECIBO CARTERA") with their FORMAS objects. Runs when FORMATOS
   has neither code. No layout is shipped in this release. */
