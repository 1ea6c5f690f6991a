/* Customers' cities from the running municipality number (CIUDAD.CIU_CODIGO)
   to the municipality's DIVIPOLA code. A city that already holds a DIVIPOLA
   code is left alone, so a second run changes nothing. */

UPDATE CLIENTE C
SET C.CIUDAD = (SELECT FIRST 1 M.CIU_CODIGO_DANE FROM CIUDAD M WHERE M.CIU_CODIGO = C.CIUDAD)
WHERE TRIM(C.CIUDAD) <> ''
  AND EXISTS (SELECT 1 FROM CIUDAD M WHERE M.CIU_CODIGO = C.CIUDAD AND TRIM(M.CIU_CODIGO_DANE) <> '')
  AND NOT EXISTS (SELECT 1 FROM CIUDAD D WHERE D.CIU_CODIGO_DANE = C.CIUDAD);
