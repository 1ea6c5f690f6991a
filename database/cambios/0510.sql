-- Clave del proveedor cifrada: FEL_PAR_CONEXION.FPC_VALOR de 256 caracteres
-- bases: tienda caja
/* The provider's password (parameter 3) is kept enciphered: Base64 of
   28 + n bytes, 252 characters for the longest password the cipher takes
   (161 bytes). */
ALTER TABLE FEL_PAR_CONEXION ALTER FPC_VALOR TYPE VARCHAR(256);
