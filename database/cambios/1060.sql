-- Clave de Quorvi NIIF cifrada: ALMACEN.EN_LINEA_KEY de 256 caracteres
-- bases: tienda caja
/* The signing key of the online accounting service is kept enciphered:
   Base64 of 28 + n bytes, 252 characters for the longest key the cipher
   takes (161 bytes). */
ALTER TABLE ALMACEN ALTER EN_LINEA_KEY TYPE VARCHAR(256);
