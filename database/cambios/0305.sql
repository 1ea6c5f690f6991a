-- Funciones externas RTRIM y STRLEN de la biblioteca estándar ib_udf
-- bases: tienda
/* The two functions of the engine's standard library that the programs'
   SQL calls by name. A store database that already declares them (one
   brought over from an older installation) keeps its declarations. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'RTRIM')) THEN
    EXECUTE STATEMENT 'DECLARE EXTERNAL FUNCTION RTRIM
      CSTRING(80)
      RETURNS CSTRING(80) FREE_IT
      ENTRY_POINT ''IB_UDF_rtrim'' MODULE_NAME ''ib_udf''';
  IF (NOT EXISTS (SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'STRLEN')) THEN
    EXECUTE STATEMENT 'DECLARE EXTERNAL FUNCTION STRLEN
      CSTRING(32767)
      RETURNS INTEGER BY VALUE
      ENTRY_POINT ''IB_UDF_strlen'' MODULE_NAME ''ib_udf''';
END^
SET TERM ; ^
