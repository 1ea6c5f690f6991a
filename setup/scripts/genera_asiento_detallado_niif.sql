/* Text of the procedure GENERA_ASIENTO_DETALLADO_NIIF after its name
   (parameters, results and body, without terminator): the updater puts
   "CREATE PROCEDURE GENERA_ASIENTO_DETALLADO_NIIF" or "ALTER PROCEDURE
   GENERA_ASIENTO_DETALLADO_NIIF" before it. Empty: the procedure is left as
   the database has it. */
