-- La clave del correo cifrada: MAIL_PARAMETROS.CLAVE de 256 caracteres
-- bases: tienda caja
/* The mail password is kept enciphered: Base64 of 28 + n bytes, 252
   characters for the longest password the cipher takes (161 bytes). */
ALTER TABLE MAIL_PARAMETROS ALTER CLAVE TYPE VARCHAR(256);
