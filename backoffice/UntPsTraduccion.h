#pragma once
// The Spanish texts of the component libraries, registered once when the
// back office's frame is made. Qt's own dialogs already follow the program;
// the table of replacements comes with the localization of library texts.
void TraducirRecursos();
