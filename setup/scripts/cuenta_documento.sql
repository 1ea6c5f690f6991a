/* Every document type of LISTA_DOCUMENTOS without accounts gets one
   CUENTA_DOCUMENTO row per classification, with the accounts "0" that the
   user fills in later. Types that have accounts are left alone. */

INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO, CREDITO_NIIF, DEBITO_NIIF)
SELECT C.CODIGO, L.TIPO, '0', '0', '0', '0'
FROM (SELECT DISTINCT TIPO FROM LISTA_DOCUMENTOS) L
CROSS JOIN CLASIFICACION C
WHERE NOT EXISTS (SELECT 1 FROM CUENTA_DOCUMENTO D WHERE D.TIPO = L.TIPO);
