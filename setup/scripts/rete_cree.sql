/* CREE self-withholding rates by economic activity. The updater owns this
   table: every back-office run empties it and loads the published list
   again, so the rows below are the whole table. The four activities without
   CREE (10, 81, 82 and 90) are added by the updater after this script. */

DELETE FROM RETE_CREE;
