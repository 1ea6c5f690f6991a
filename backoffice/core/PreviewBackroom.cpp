/*
 * Hands the report preview the current user's code and a pointer to the global module's own
 * transaction.
 */
#include "backoffice/core/PreviewBackroom.h"

#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/UntPsDmglobal.h"

TPreviewQuorvi PreviewInformesBackroom() {
    TContextoInformes contexto;
    contexto.usuario = UsuarioSystema.Codigo;
    contexto.transaccion = &DMGlobal().IBTraGlobal();
    return TPreviewQuorvi(contexto);
}
