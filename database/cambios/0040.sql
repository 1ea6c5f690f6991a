-- Cuenta NIIF de las modalidades de pago del almacén
-- bases: tienda
ALTER TABLE ALMACENXMODALIDAD_PAGO
    ADD CUENTA_CONTABLE_NIIF VARCHAR(16);
