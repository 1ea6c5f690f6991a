-- Código de proveedor en PROVEEDOR
-- bases: tienda
ALTER TABLE PROVEEDOR
    ADD CODIGO_PROVEEDOR VARCHAR(4);
