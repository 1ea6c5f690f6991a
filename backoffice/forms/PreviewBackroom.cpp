/*
 * Makes a report preview for the signed-in user that reads through the global transaction, passed
 * by pointer.
 */
#include "backoffice/forms/PreviewBackroom.h"

#include "backoffice/IngresoUsuario.h"
#include "backoffice/UntPsDmglobal.h"

TPreviewQuorvi PreviewInformesBackroom() {
    TContextoInformes contexto;
    contexto.usuario = UsuarioSystema.Codigo;
    contexto.transaccion = &DMGlobal().IBTraGlobal();
    return TPreviewQuorvi(contexto);
}
