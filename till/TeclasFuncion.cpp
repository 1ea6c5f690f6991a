/*
 * Searches the FuncionxTecla table in both directions: from a pressed key to its function code,
 * and from a code to its key and that key's name. Both searches run inside a TParTransaccion, so
 * they also work within a transaction the caller already holds. No matching row leaves the results
 * at 0.
 */
#include "till/TeclasFuncion.h"

#include "platform/TeclasVirtuales.h"
#include "till/TransaccionesCaja.h"
#include "till/UntPsEstDMPrincipal.h"

#include <QScopeGuard>

bool BuscarFuncionTecla(Qt::KeyboardModifiers modificadores, quint16 tecla, qint16& funcion, QChar fuente) {
    funcion = 0;
    // A modifier pressed alone is no search; modifiers count only as the combination that goes
    // with a main key.
    if (plataforma::EsTeclaModificadora(tecla))
        return false;
    // The source L picks one query and any other value the other; the transaction is then taken
    // from the chosen query, so the two always match.
    fb::Query& q = fuente == u'L' ? DMPrincipal->IBSqlFunXTecE : DMPrincipal->IBSqlFunXTecA;
    TParTransaccion par(q.TR());
    // Declared after par, so it runs first on leaving: the query closes before the transaction may
    // end.
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("Select Codigo From FuncionxTecla Where Tecla_Combinacion = :Combinacion And "
                            "Tecla_Principal = :Principal"));
    q.ParamByName(QStringLiteral("Combinacion")).SetInteger(plataforma::CombinacionTecla(modificadores));
    q.ParamByName(QStringLiteral("Principal")).SetInteger(tecla);
    q.ExecQuery();
    if (q.Eof())
        return false;
    funcion = qint16(q.FieldAt(0).AsInteger());
    return true;
}

void BuscarTeclaFuncion(qint16 funcion, qint32& combinacion, qint32& tecla) {
    combinacion = 0;
    tecla = 0;
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    // Other till routines put their own SQL on this same query, so the row must be read before
    // returning.
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("Select tecla_combinacion,tecla_principal  from funcionxtecla where codigo = :codigo"));
    q.ParamByName(QStringLiteral("codigo")).SetInteger(funcion);
    q.ExecQuery();
    if (q.Eof())
        return;
    tecla = q.FieldByName(QStringLiteral("TECLA_PRINCIPAL")).AsInteger();
    combinacion = q.FieldByName(QStringLiteral("TECLA_COMBINACION")).AsInteger();
}

QString NombreTeclaFuncion(qint16 funcion) {
    qint32 combinacion = 0, tecla = 0;
    BuscarTeclaFuncion(funcion, combinacion, tecla);
    return plataforma::NombreTecla(combinacion, tecla);
}
