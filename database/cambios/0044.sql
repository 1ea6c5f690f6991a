-- Contingencia y costos de inventario permitidos a USUARIO
-- bases: tienda caja
ALTER TABLE USUARIO
    ADD ELABORAR_CONTINGENCIA CHAR(1),
    ADD MOSTRAR_COSTOS_INVENTARIO CHAR(1);
