/* Colombian territorial division by the DANE DIVIPOLA codes: the country
   and its departments (CIUDAD, the municipalities, takes its current columns
   from the numbered changes). Runs on a database without DEPARTAMENTO.
   DEPARTAMENTO comes last: a run cut short before it (PAIS made, its row
   perhaps not) is taken up again by the next one, which makes PAIS only
   when it is missing and adds the country only when it is not there. */

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PAIS')) THEN
        EXECUTE STATEMENT 'CREATE TABLE PAIS (
            PAI_CODIGO VARCHAR(3) NOT NULL,
            PAI_NOMBRE VARCHAR(60) DEFAULT '''',
            CONSTRAINT PK_PAIS PRIMARY KEY (PAI_CODIGO))';
END^
SET TERM ; ^
COMMIT;

INSERT INTO PAIS (PAI_CODIGO, PAI_NOMBRE)
    SELECT '169', 'COLOMBIA' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PAIS WHERE PAI_CODIGO = '169');
COMMIT;

CREATE TABLE DEPARTAMENTO (
    DEP_CODIGO VARCHAR(2) NOT NULL,
    DEP_NOMBRE VARCHAR(60) DEFAULT '',
    CONSTRAINT PK_DEPARTAMENTO PRIMARY KEY (DEP_CODIGO)
);
