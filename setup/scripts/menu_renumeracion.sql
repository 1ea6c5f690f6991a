/* Moves a database from the old menu numbering (options under parents below
   199) to the current one: each user's MENUUSR grants go to the new option
   numbers, MENUPRINCIPAL_AI0 is switched off while the current options are
   inserted and switched on again. Runs only on a database with the old
   numbering; afterwards the updater deletes every option below 200. */
