/* External functions of the store database: the first script of the store
   database's creation, before the tables.

   The seven functions of the project's UDF library (module zvqudfs, built
   into the folder the engine's UdfAccess setting allows). Arguments come by
   reference without the NULL keyword, so a null argument arrives as zero:
   VALOR(MAX(...)) + 1 starts a numbering at 1. */

DECLARE EXTERNAL FUNCTION VALOR
  DOUBLE PRECISION
  RETURNS DOUBLE PRECISION BY VALUE
  ENTRY_POINT 'valor' MODULE_NAME 'zvqudfs';

DECLARE EXTERNAL FUNCTION BLOBASTRING
  BLOB
  RETURNS CSTRING(80) FREE_IT
  ENTRY_POINT 'BlobAsPChar' MODULE_NAME 'zvqudfs';

DECLARE EXTERNAL FUNCTION CODIFICARFECHANORMAL
  SMALLINT, SMALLINT, SMALLINT
  RETURNS INTEGER BY VALUE
  ENTRY_POINT 'CodiFicarFechaNormal' MODULE_NAME 'zvqudfs';

DECLARE EXTERNAL FUNCTION CONDICION
  DOUBLE PRECISION, CSTRING(2), DOUBLE PRECISION
  RETURNS SMALLINT BY VALUE
  ENTRY_POINT 'Condicion' MODULE_NAME 'zvqudfs';

DECLARE EXTERNAL FUNCTION DIASDELMES
  INTEGER, INTEGER
  RETURNS INTEGER BY VALUE
  ENTRY_POINT 'DiasDelMesQuorvi' MODULE_NAME 'zvqudfs';

DECLARE EXTERNAL FUNCTION DIVISION
  DOUBLE PRECISION, DOUBLE PRECISION
  RETURNS DOUBLE PRECISION BY VALUE
  ENTRY_POINT 'division' MODULE_NAME 'zvqudfs';

DECLARE EXTERNAL FUNCTION REDONDEAR
  DOUBLE PRECISION, INTEGER
  RETURNS DOUBLE PRECISION BY VALUE
  ENTRY_POINT 'RedondearValor' MODULE_NAME 'zvqudfs';

/* Of the engine's standard library ib_udf, RTRIM and STRLEN are declared by
   the numbered change 0305, which every store database runs, new or
   updated (the engine's UDF folder must be allowed by UdfAccess). ABS is
   built into Firebird 3. SUBSTR is called by name from the programs' SQL, so
   it is a stored function with ib_udf's meaning: the characters from
   position INICIO to position FIN, both counted from 1 and both included. */

SET TERM ^ ;

CREATE FUNCTION SUBSTR (CADENA VARCHAR(4000), INICIO SMALLINT, FIN SMALLINT)
RETURNS VARCHAR(4000)
AS
DECLARE VARIABLE DESDE SMALLINT;
BEGIN
  IF (CADENA IS NULL OR INICIO IS NULL OR FIN IS NULL) THEN
    RETURN NULL;
  DESDE = IIF(INICIO < 1, 1, INICIO);
  IF (FIN < DESDE) THEN
    RETURN '';
  RETURN SUBSTRING(CADENA FROM DESDE FOR FIN - DESDE + 1);
END^

SET TERM ; ^
