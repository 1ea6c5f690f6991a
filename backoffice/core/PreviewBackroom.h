#pragma once
// The report preview as the back office's report forms open it: the
// logged-in user's code (the archive) and the global data module's
// transaction (the mail settings) come from here.
#include "printing/UntPsPreviewInformes.h"

// The preview interface with the back office's context; call it after the
// login, while the global data module is open.
TPreviewQuorvi PreviewInformesBackroom();
