/* The procedure INV_BRIVA (movements of one date with their suppliers, for
   one customer firm's interface), as CREATE OR ALTER PROCEDURE. Empty: the
   procedure is left as the database has it. */
