/* The procedure REAFECTACION (stock and cost recomputed from a date), as
   CREATE OR ALTER PROCEDURE. Empty: the procedure is left as the database
   has it. */
