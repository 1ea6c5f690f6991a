-- Concepto del retiro en RETIRO_PARCIALM
-- bases: tienda caja
ALTER TABLE RETIRO_PARCIALM
    ADD CONCEPTO VARCHAR(80);
