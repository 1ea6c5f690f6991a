/* Default print layouts 1000 to 1009 ("SUGERIDO FACTURA MOSTRADOR" to
   "SUGERIDO CONTROL ENTREGAS MOST"): their FORMATOS rows and FORMAS objects
   in the print-form engine's object format. Runs when FORMATOS has none of
   these codes. No layout is shipped in this release. */
