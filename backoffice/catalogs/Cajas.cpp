/*
 * Answers questions about tills from row counts, the e-invoicing parameters and the registry.
 * Counts and modes go back as plain values for the caller to judge; only the prerequisites come
 * back as a ready message. The routines share no state and need no order between them.
 */
#include "backoffice/catalogs/Cajas.h"

#include "backoffice/core/RutinasCartilla.h"
#include "common/ClavesRegistro.h"
#include "platform/Registro.h"

QString UrlPruebasDefecto() {
    return plataforma::Registro::Leer(kClaveRegistroAdministrador, kValorUrlPruebas, kUrlPruebasDefecto);
}

QString PrerrequisitosCajas(fb::Transaction& tr) {
    const bool turnos = fb::Contar(tr, QStringLiteral("SELECT COUNT(*) FROM TURNO")) > 0;
    // User 1 is left out, so a database holding just that user still lacks users.
    const bool usuarios = fb::Contar(tr, QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE CODIGO <> 1")) > 0;
    // The double lack is tested first; otherwise the message would name only one of the two.
    if (!turnos && !usuarios)
        return kFaltanTurnosYUsuarios;
    if (!usuarios)
        return kFaltanUsuarios;
    if (!turnos)
        return kFaltanTurnos;
    return {};
}

int MovimientosCaja(fb::Transaction& tr, int caja) {
    return fb::Contar(tr, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM WHERE CAJA = :CAJA"),
                      {{QStringLiteral("CAJA"), caja}});
}

int ProgramacionesCaja(fb::Transaction& tr, int caja) {
    return fb::Contar(tr, QStringLiteral("SELECT COUNT(*) FROM CAJAXUSUARIOXTURNO WHERE CAJA = :CAJA"),
                      {{QStringLiteral("CAJA"), caja}});
}

TModosFel LeerModosFel(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT FPA_MODO MODO, FPA_MODO_EQUIVALENTE MODOE FROM FEL_PARAMETROS "
                               "WHERE FPA_ESTADO = 1"));
    q.ExecQuery();
    TModosFel m;
    if (!q.Eof()) {
        m.Factura = q.FieldByName(QStringLiteral("MODO")).AsInteger();
        m.Equivalente = q.FieldByName(QStringLiteral("MODOE")).AsInteger();
    }
    q.Close();
    return m;
}

// An empty text passes, since the loop finds nothing to refuse: "7" and "07" are valid, "-1" and
// "123" are not.
bool CodigoCajaValido(const QString& texto) {
    if (texto.size() > 2)
        return false;
    for (QChar c : texto)
        if (!c.isDigit())
            return false;
    return true;
}
