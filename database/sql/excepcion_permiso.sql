/* The exception the store database's creation adds right after the users
   and grants, connected as the engine administrator. */
CREATE EXCEPTION RDB$QVPERMISO 'La operacion no se puede realizar.';
