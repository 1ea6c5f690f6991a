/* The procedure MOVIMIENTO_VENTAS (sale lines of a date range, for one
   customer firm's interface), as CREATE OR ALTER PROCEDURE. Empty: the
   procedure is left as the database has it. */
