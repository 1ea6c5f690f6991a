/* Colombian territorial division by the DANE DIVIPOLA codes: the country
   and its departments (CIUDAD, the municipalities, takes its current columns
   from the numbered changes). Runs on a database without DEPARTAMENTO. */

CREATE TABLE PAIS (
    PAI_CODIGO VARCHAR(3) NOT NULL,
    PAI_NOMBRE VARCHAR(60) DEFAULT '',
    CONSTRAINT PK_PAIS PRIMARY KEY (PAI_CODIGO)
);

CREATE TABLE DEPARTAMENTO (
    DEP_CODIGO VARCHAR(2) NOT NULL,
    DEP_NOMBRE VARCHAR(60) DEFAULT '',
    CONSTRAINT PK_DEPARTAMENTO PRIMARY KEY (DEP_CODIGO)
);

INSERT INTO PAIS (PAI_CODIGO, PAI_NOMBRE) VALUES ('169', 'COLOMBIA');
