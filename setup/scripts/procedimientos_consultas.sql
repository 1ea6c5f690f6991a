/* The procedures CONSULTA_INVENTARIO, MOVIMIENTO and CONSULTA_TOPES in
   their last form, each as CREATE OR ALTER PROCEDURE. Empty: they are left
   as the database has them. */
