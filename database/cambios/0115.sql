-- Modo del documento equivalente en FEL_PARAMETROS
-- bases: tienda caja
ALTER TABLE FEL_PARAMETROS
    ADD FPA_MODO_EQUIVALENTE SMALLINT;
